#include "MyTagFileStream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads up to `size` bytes at `offset`; the number read (short only at the end or on an error).
qint64 readAt(int fd, char *into, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

// The head buffer a stream of this thread gave back: a scan opens thousands of files one after
// the other on each reader thread, and a fresh block of a few KiB for each costs the allocator
// more than the read. One spare a thread, at most headSize bytes.
QByteArray &spareHead()
{
    thread_local QByteArray spare;
    return spare;
}

} // namespace

std::optional<MyTagFileStream_c> MyTagFileStream_c::open(const QByteArray &nativePath)
{
    // Not blocking: a pipe with that name must not hold the reader until someone writes to it.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return MyTagFileStream_c(nativePath, fd, status);
}

MyTagFileStream_c::MyTagFileStream_c(QByteArray path, int fd, const struct stat &status)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_status(status)
{
    if (!isRegularFile())
        return;
    m_length = long(std::min<qint64>(status.st_size, LONG_MAX));
    const qint64 want = std::min<qint64>(m_length, headSize);
    m_head = std::exchange(spareHead(), QByteArray());
    m_head.resize(want);
    m_head.truncate(readAt(m_fd, m_head.data(), want, 0));
}

MyTagFileStream_c::MyTagFileStream_c(MyTagFileStream_c &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_status(other.m_status)
    , m_length(other.m_length)
    , m_position(other.m_position)
    , m_head(std::move(other.m_head))
{
}

MyTagFileStream_c::~MyTagFileStream_c()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Kept for the next stream of this thread, unless another one holds its place already.
    QByteArray &spare = spareHead();
    if (spare.capacity() == 0 && m_head.capacity() > 0 && m_head.isDetached()) {
        m_head.truncate(0);   // keeps the block
        spare = std::move(m_head);
    }
}

TagLib::ByteVector MyTagFileStream_c::readBlock(unsigned long length)
{
    if (m_fd < 0 || length == 0 || m_position >= m_length)
        return {};
    const qint64 n = std::min<qint64>({qint64(length), qint64(m_length) - m_position, qint64(UINT_MAX)});
    if (m_position + n <= m_head.size()) {
        const TagLib::ByteVector block(m_head.constData() + m_position, unsigned(n));
        m_position += long(n);
        return block;
    }
    TagLib::ByteVector block(unsigned(n), '\0');
    const qint64 got = readAt(m_fd, block.data(), n, m_position);
    block.resize(unsigned(got));
    m_position += long(got);
    return block;
}

// As fseek: a place before the start is refused and the position stays; past the end is allowed.
void MyTagFileStream_c::seek(long offset, Position p)
{
    const long base = p == Beginning ? 0 : p == Current ? m_position : m_length;
    const long to = base + offset;
    if (to >= 0)
        m_position = to;
}
