// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/directoryView.h"

#include <QDir>
#include <QFileInfo>

namespace pm {

DirectoryView::DirectoryView(const QString &directory)
    : m_directory(QDir::cleanPath(QFileInfo(directory.isEmpty() ? QStringLiteral(".") : directory).absoluteFilePath()))
{
}

QString DirectoryView::pathOf(const QString &fileName) const
{
    return m_directory == QLatin1String("/") ? m_directory + fileName : m_directory + QLatin1Char('/') + fileName;
}

QString DirectoryView::backupDirectory() const
{
    return pathOf(QStringLiteral("backup"));
}

QString DirectoryView::backupPathOf(const QString &fileName) const
{
    return backupDirectory() + QLatin1Char('/') + fileName;
}

} // namespace pm
