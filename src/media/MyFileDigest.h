#pragma once

#include <QString>

// The MD5 and SHA-1 of a file's content, as lower-case hexadecimal texts (32 and 40 characters).
struct MyFileDigest_c {
    QString md5;
    QString sha1;

    // Reads the file once, in blocks, feeding both digests from the same bytes, so memory stays
    // one block whatever the file's size. Throws MyException naming the path and the reason when
    // the file cannot be opened or a read fails part way. Safe on any thread.
    static MyFileDigest_c ofFile(const QString &path);
    // The same over bytes in memory (the published test vectors).
    static MyFileDigest_c ofBytes(const QByteArray &bytes);

    bool operator==(const MyFileDigest_c &) const = default;
};
