// SPDX-License-Identifier: GPL-3.0-or-later
#include "fs/result.h"

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>

namespace pm::detail {

void resultMisused(const char *what, const QString &reason, CallSite where)
{
    std::fprintf(stderr, "patchmorph: internal error: %s taken at %s:%d (%s)%s%s\n", what, where.file, where.line,
                 where.function, reason.isEmpty() ? "" : ": ", reason.toLocal8Bit().constData());
    // operator* and operator-> name themselves above: the frames say who called them.
    void *frames[32];
    const int count = ::backtrace(frames, 32);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::abort();
}

} // namespace pm::detail
