#include "run/directoryView.h"

#include "run/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pm {

DirectoryView::DirectoryView(const QString &directory)
    : m_directory(QDir::cleanPath(QFileInfo(directory.isEmpty() ? QStringLiteral(".") : directory).absoluteFilePath())),
      m_nameLimit(platform::nameLimit(platform::at(m_directory)))
{
}

bool DirectoryView::nameTooLong(const QString &path) const
{
    return QFile::encodeName(QFileInfo(path).fileName()).size() > m_nameLimit;
}

QString DirectoryView::pathOf(const QString &fileName) const
{
    return m_directory == QLatin1String("/") ? m_directory + fileName : m_directory + QLatin1Char('/') + fileName;
}

QString DirectoryView::backupDirectory() const
{
    return pathOf(QStringLiteral("backup"));
}

QString DirectoryView::backupDirectoryRefusal() const
{
    return fs::isSymbolicLink(backupDirectory()) ? QStringLiteral("backup is a symbolic link, not used") : QString();
}

QString DirectoryView::backupPathOf(const QString &fileName) const
{
    return backupDirectory() + QLatin1Char('/') + fileName;
}

} // namespace pm
