// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temporary directory removed by its bytes when it goes (QTemporaryDir cannot remove names that
// are not UTF-8), with files made under names given as bytes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace fx {

class RawDir {
public:
    RawDir() { m_tmp.setAutoRemove(false); }
    ~RawDir() { ::nftw(bytes().constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }
    RawDir(const RawDir &) = delete;
    RawDir &operator=(const RawDir &) = delete;
    QString path() const { return m_tmp.path(); }
    QByteArray bytes() const { return QFile::encodeName(m_tmp.path()); }
    // An empty file named `name` (bytes); false when it cannot be made.
    bool put(const QByteArray &name) const
    {
        const int fd = ::open((bytes() + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return fd >= 0 && ::close(fd) == 0;
    }

private:
    static int removeEntry(const char *path, const struct stat *, int, FTW *) { return ::remove(path); }
    QTemporaryDir m_tmp;
};

} // namespace fx
