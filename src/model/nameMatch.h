// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names as people type them: a name matches without regard to case or to the kind of apostrophe
// (the device writes "Blackface ‘Lux", a keyboard gives "Blackface 'Lux"), and a name that matches
// none is answered with the known names closest to it.

#include <QString>
#include <QStringList>

namespace pm {

// The form two names are compared in: case folded, typographic apostrophes as '.
QString nameKey(const QString &name);
bool sameName(const QString &a, const QString &b);

// Up to `most` of `known` that `given` most likely meant, best first (list order among equals):
// those that hold it once spaces, dashes and the like are left out ("plexi" for "Plexi Lead 100
// Normal", "dryrun" for "dry-run"), then those a few typing slips away. Empty when none is close.
QStringList closestNames(const QString &given, const QStringList &known, int most = 5);

// " Did you mean X?" for one name, " Did you mean: X, Y?" for several, empty for none.
QString didYouMean(const QStringList &names);

} // namespace pm
