// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/spillFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pm {

namespace {

// A file no other process can open: no name at all where the file system allows it, else a name
// taken out again at once.
int openUnnamed()
{
    const QString path = QDir::tempPath(); // empty when TMPDIR names no directory
    if (path.isEmpty())
        return -1;
    const QByteArray directory = QFile::encodeName(path);
    // O_EXCL together with O_TMPFILE keeps the file from being linked to a name later.
    int fd = ::open(directory.constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // For file systems without O_TMPFILE. mkostemp writes the chosen name over the X's in place,
    // so unlink below removes the file that was really created; the descriptor stays usable after
    // that.
    QByteArray pattern = directory + "/patchmorph-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(pattern.constData());
    return fd;
}

bool writeAll(int fd, const char *data, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        // pwrite may take fewer bytes than asked. If 40000 of 65536 go out, the next pass writes
        // the other 25536 at offset + 40000.
        const ssize_t n = ::pwrite(fd, data, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
        offset += std::uint64_t(n);
    }
    return true;
}

bool readAll(int fd, char *out, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of file does not set errno, and unreadable() prints errno as the reason.
            if (n == 0)
                errno = EIO; // the file is shorter than what was written to it
            return false;
        }
        out += n;
        size -= std::size_t(n);
        offset += std::uint64_t(n);
    }
    return true;
}

[[noreturn]] void unreadable()
{
    // Saved first, because the calls that build the message may change errno.
    const int error = errno;
    std::fprintf(stderr, "patchmorph: the Run's temporary file in %s cannot be read back: %s\n",
                 QFile::encodeName(QDir::tempPath()).constData(), std::strerror(error));
    std::abort();
}

} // namespace

SpillFile::~SpillFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::uint64_t SpillFile::append(const void *data, std::size_t size)
{
    const std::uint64_t at = m_size;
    const auto *bytes = static_cast<const char *>(data);
    m_size += size;
    if (m_inMemory) {
        m_memory.insert(m_memory.end(), bytes, bytes + size);
        return at;
    }
    if (m_buffer.capacity() < kBufferBytes)
        m_buffer.reserve(kBufferBytes);
    while (size > 0) {
        // Fills the buffer to exactly kBufferBytes before each write. With 65000 bytes held, an
        // append of 1000 puts in 536, writes out 65536 and then buffers the remaining 464.
        const std::size_t n = std::min(size, kBufferBytes - m_buffer.size());
        m_buffer.insert(m_buffer.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        if (m_buffer.size() == kBufferBytes) {
            writeBuffer();
            // The write failed, and keepInMemory() has already moved the file's bytes and the full
            // buffer into m_memory. Only the rest of this append is missing; buffering it would
            // hide it from read(), which now looks in m_memory alone.
            if (m_inMemory) {
                m_memory.insert(m_memory.end(), bytes, bytes + size);
                break;
            }
        }
    }
    return at;
}

void SpillFile::writeBuffer()
{
    if (!m_tried) {
        m_tried = true;
        m_fd = openUnnamed();
    }
    // m_inFile grows only after a complete write. A partial one is ignored: the whole buffer is
    // still held, and keepInMemory() reads back only the first m_inFile bytes.
    if (m_fd < 0 || !writeAll(m_fd, m_buffer.data(), m_buffer.size(), m_inFile)) {
        keepInMemory();
        return;
    }
    m_inFile += m_buffer.size();
    m_buffer.clear();
}

// From now on every byte is kept in memory: those in the file are read back into it.
void SpillFile::keepInMemory()
{
    // File bytes first, then the buffer: this is the order of appending, so offsets handed out
    // earlier stay valid.
    m_memory.resize(std::size_t(m_inFile));
    if (m_inFile > 0 && !readAll(m_fd, m_memory.data(), m_memory.size(), 0))
        unreadable();
    m_memory.insert(m_memory.end(), m_buffer.begin(), m_buffer.end());
    m_buffer = {};
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_inFile = 0;
    m_inMemory = true;
}

void SpillFile::read(std::uint64_t offset, void *out, std::size_t size) const
{
    Q_ASSERT(offset + size <= m_size);
    auto *to = static_cast<char *>(out);
    if (m_inMemory) {
        std::memcpy(to, m_memory.data() + offset, size);
        return;
    }
    // A range may straddle file and buffer. With m_inFile at 65536, reading 1000 bytes at 65000
    // takes 536 from the file and 464 from the start of the buffer.
    if (offset < m_inFile) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(size, m_inFile - offset));
        if (!readAll(m_fd, to, n, offset))
            unreadable();
        to += n;
        offset += n;
        size -= n;
    }
    if (size > 0)
        std::memcpy(to, m_buffer.data() + (offset - m_inFile), size);
}

} // namespace pm
