#pragma once

#include <QByteArray>

#include <taglib/tiostream.h>

#include <sys/stat.h>

#include <optional>

// A file opened read-only for TagLib's readers: one open, the status from that open, and reads
// by offset. TagLib's own FileStream goes through stdio and asks the system to seek before most
// reads; the tag readers read the head of a file in many small reads and a few bytes at its
// end, so the first 64 KiB are read once, at open, and answered from memory (a small file is
// read whole by that one call), and every other read is one pread.
//
// Reading only: the write operations do nothing and readOnly() is true. The file and its length
// are taken as they are at open.
class MyTagFileStream_c : public TagLib::IOStream {
public:
    // Opens the file (following a link, as every reader of the name does). Nothing when it
    // cannot be opened or its status cannot be read.
    static std::optional<MyTagFileStream_c> open(const QByteArray &nativePath);

    MyTagFileStream_c(MyTagFileStream_c &&other) noexcept;
    MyTagFileStream_c &operator=(MyTagFileStream_c &&) = delete;
    MyTagFileStream_c(const MyTagFileStream_c &) = delete;
    ~MyTagFileStream_c() override;

    // The status read at open.
    const struct stat &status() const { return m_status; }
    bool isRegularFile() const { return S_ISREG(m_status.st_mode); }

    TagLib::FileName name() const override { return m_path.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector &) override {}
    void insert(const TagLib::ByteVector &, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_fd >= 0; }
    void seek(long offset, Position p = Beginning) override;
    long tell() const override { return m_position; }
    long length() override { return m_length; }
    void truncate(long) override {}

    static constexpr long headSize = 64 * 1024;

private:
    MyTagFileStream_c(QByteArray path, int fd, const struct stat &status);

    QByteArray m_path;
    int m_fd = -1;
    struct stat m_status {};
    long m_length = 0;
    long m_position = 0;
    QByteArray m_head;   // the first bytes of the file, up to headSize
};
