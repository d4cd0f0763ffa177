// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Run's failures as lines of "PATH: reason", for the message of a failed check.

#include "run/runReport.h"

#include <QStringList>

namespace fx {

inline QString failureLines(const pm::RunReport &r)
{
    QStringList lines;
    for (const pm::Failure &f : r.failures)
        lines << f.path + QStringLiteral(": ") + f.reason;
    return lines.join(QLatin1Char('\n'));
}

} // namespace fx
