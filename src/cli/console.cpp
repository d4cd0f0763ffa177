// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/console.h"

#include <cstdio>

namespace pm::cli {

// Holds one stream each for standard output and standard error, made on first use and shared by
// its callers.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int reportUsageError(const QString &command, const QString &message)
{
    // Buffered output goes out before the error.
    out().flush();
    err() << "patchmorph-cli " << command << ": " << message << "\n"
          << "Run 'patchmorph-cli " << command << " --help' for its options." << Qt::endl;
    return kExitUsage;
}

} // namespace pm::cli
