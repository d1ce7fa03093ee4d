#pragma once

#include <QByteArray>
#include <QString>

// Text of tag fields that declare ISO-8859-1 but often hold other encodings: old Chinese taggers
// wrote GBK bytes there, others UTF-8. Order of the tries:
//   pure ASCII -> as is; valid UTF-8 -> UTF-8; uchardet names a Western single-byte set
//   (ISO-8859-1/15, windows-1252) -> Latin-1; valid GB18030 (a superset of GBK) -> GB18030;
//   otherwise Latin-1.
// uchardet is unreliable on short texts (it calls the GBK bytes of 晴天 Arabic), so it only
// decides between Latin-1 and the GB18030 try, never on its own. Short Latin-1 texts that are
// also valid GBK ("Ça ira") still come out as GB18030: that is the price of reading GBK tags.
struct MyTagText_c {
    static QString decodeLegacy(const QByteArray &bytes);
    // Makes TagLib's ID3v2 reader decode its ISO-8859-1 fields with decodeLegacy. Idempotent and
    // thread-safe; every reader calls it before opening a file.
    static void installId3Handler();
};
