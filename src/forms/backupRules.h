// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which lists each backup pass copies. Every ticked backup box of every tab takes part, not only
// the box of the tab whose Run is going: a list is copied when some ticked backup box pairs with a
// ticked box of its group. A file is copied once per pass however many boxes call for it.

#include "forms/selections.h"
#include "plan/runPlan.h"

namespace pm {

// backupConverted: the conversion group being processed, paired with each family backup box.
KindSet backupConvertedKinds(const Selections &s, const KindSet &conversionGroup);
// backupModified: each family tab's backup box with that tab's own modify group.
KindSet backupModifiedKinds(const Selections &s);
// backupTranslated: each family tab's backup box with its translate box, then the HD 300 / 400
// tab's backup box with either of its two target boxes. Only presets (position 0) are copied.
bool backupTranslatedPresets(const Selections &s);

} // namespace pm
