// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard output and standard error of patchmorph-cli, and how a usage error is told.

#include <QString>
#include <QTextStream>

namespace pm::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailures = 1;
inline constexpr int kExitUsage = 2;

// Standard output and standard error (UTF-8). Whoever writes flushes before handing over.
QTextStream &out();
QTextStream &err();

// "patchmorph-cli COMMAND: message" and the hint to its --help on standard error; returns 2.
int reportUsageError(const QString &command, const QString &message);

} // namespace pm::cli
