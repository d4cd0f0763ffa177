// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's license and where its license terms and source code are. Defined once; the About
// window shows them. The project has no public address or contact yet, so none is made up here.

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace pm {

// SPDX identifier of the license every file of the program is under.
inline constexpr char kLicenseName[] = "GPL-3.0-or-later";
inline constexpr char kLicenseTitle[] = "GNU General Public License, version 3 or later";

// The installed copyright file (the license of every file, and where its full text is), relative to
// the directory of the installed programs. The install rules put it there.
inline constexpr char kCopyrightFileFromPrograms[] = "../share/doc/patchmorph/copyright";

// Where the source code is published, as the build was told (PATCHMORPH_SOURCE_URL); empty when
// the build names no address.
inline constexpr char kSourceAddress[] = PATCHMORPH_SOURCE_URL;

// The copyright file of the running program; it exists once the program is installed.
inline QString installedCopyrightFile()
{
    const QDir programs(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(programs.filePath(QLatin1String(kCopyrightFileFromPrograms)));
}

} // namespace pm
