// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/directoryView.h"

#include "formats/familyLayout.h"
#include "fs/fileAccess.h"
#include "fs/fileNames.h"
#include "fs/platform.h"

#include <QDir>
#include <QFileInfo>

namespace pm {

qsizetype largestFileRead()
{
    qsizetype largest = 0;
    for (FileKind kind : kAllKinds)
        largest = std::max(largest, layout::fileSize(kind));
    return largest;
}

namespace {

// A directory that cannot be opened is not bound (the Run then fails on its first file).
platform::DirectoryBinding bindOrLeaveUnbound(const QString &path)
{
    Result<platform::DirectoryBinding> bound = platform::DirectoryBinding::bind(path);
    return bound ? std::move(*bound) : platform::DirectoryBinding();
}

} // namespace

// The path is made absolute and cleaned first, because the names, the binding and the name limit
// are all initialised from m_directory; an empty argument means the current directory.
DirectoryView::DirectoryView(const QString &directory, RunNames::Batches batches)
    : m_directory(QDir::cleanPath(QFileInfo(directory.isEmpty() ? QStringLiteral(".") : directory).absoluteFilePath()))
    , m_names(m_directory, batches)
    , m_binding(bindOrLeaveUnbound(m_directory))
    , m_nameLimit(platform::nameLimit(platform::at(m_directory)))
{
    // backup/ may not exist yet; it then stays unheld, and a later call can try again.
    holdBackupDirectory();
}

int DirectoryView::removeLeftoverTemporaries() const
{
    int removed = 0;
    for (const QString &name : m_names.temporaries()) {
        if (fs::removeFile(pathOf(name)))
            ++removed;
    }
    return removed;
}

void DirectoryView::holdBackupDirectory() const
{
    if (!m_binding.isBound())
        return;
    // Check and bind happen under one lock, so two threads cannot both replace the binding.
    const std::lock_guard lock(m_backupLock);
    if (m_backupBinding.isBound())
        return;
    if (auto held = platform::DirectoryBinding::bindInside(m_binding, QStringLiteral("backup"), backupDirectory())) {
        m_backupBinding = std::move(*held);
        // Set only after the binding is stored: the release pairs with the acquire in
        // holdsBackupDirectory, so a thread that reads true also sees the finished binding.
        m_backupHeld.store(true, std::memory_order_release);
    }
}

bool DirectoryView::nameTooLong(const QString &path) const
{
    // The limit counts encoded bytes, not characters: in UTF-8, 200 letters "é" take 400 bytes and
    // exceed a limit of 255.
    return encodeFileName(QFileInfo(path).fileName()).size() > m_nameLimit;
}

QString DirectoryView::pathOf(const QString &fileName) const
{
    // The root already ends in a slash: "a" there gives "/a", not "//a", which would also break
    // the exact comparison in listedFree.
    return m_directory == QLatin1String("/") ? m_directory + fileName : m_directory + QLatin1Char('/') + fileName;
}

bool DirectoryView::listedFree(const QString &path) const
{
    const QStringView name = fileNameOf(path);
    // Rebuilding the path proves that the name lies directly in the directory. For "/d/backup/x"
    // the name is "x" and the rebuilt path "/d/x" differs, so the answer is false, meaning "not
    // known to be free" rather than "taken".
    if (name.isEmpty() || pathOf(name.toString()) != path)
        return false;
    return !m_names.mayBeThere(name);
}

QString DirectoryView::backupDirectory() const
{
    return pathOf(QStringLiteral("backup"));
}

QString DirectoryView::backupDirectoryRefusal() const
{
    return fs::isSymbolicLink(backupDirectory()) ? QStringLiteral("backup is a symbolic link, not used") : QString();
}

QString DirectoryView::backupPathRefusal(const QString &backupPath) const
{
    if (fs::pathKind(backupPath) == fs::PathKind::Directory)
        return QStringLiteral("backup failed: ") + backupPath + QStringLiteral(" is a directory");
    // A copy by link or by move needs the same right as a written one: without it, a converted
    // file would be placed and its old name could not go.
    const QString dir = backupDirectory();
    // Creation rights are tested only when backup/ is already a directory; otherwise this gives no
    // refusal.
    if (fs::pathKind(dir) == fs::PathKind::Directory) {
        if (const Result<void> writable = platform::mayCreateIn(platform::at(dir)); !writable)
            return QStringLiteral("backup failed: cannot create a file in ") + dir + QStringLiteral(": ") +
                   writable.error().reason;
    }
    return {};
}

QString DirectoryView::backupPathOf(const QString &fileName) const
{
    return backupDirectory() + QLatin1Char('/') + fileName;
}

} // namespace pm
