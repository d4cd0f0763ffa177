// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/backupRules.h"

namespace pm {

// Combines the ticked boxes of all tabs by OR into the kinds each backup pass copies. A single
// ticked backup box is enough to select the whole conversion group, while with none ticked every
// kind is false.
KindSet backupConvertedKinds(const Selections &s, const KindSet &conversionGroup)
{
    for (const FamilyTabSelections &t : s.tabs) {
        if (t.backup)
            return conversionGroup;
    }
    return {};
}

KindSet backupModifiedKinds(const Selections &s)
{
    KindSet kinds{};
    for (const FamilyTabSelections &t : s.tabs) {
        if (!t.backup)
            continue;
        // Kinds accumulate across tabs, so a later tab can add one but not clear it.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            kinds[i] = kinds[i] || t.modify[i];
    }
    return kinds;
}

bool backupTranslatedPresets(const Selections &s)
{
    for (const FamilyTabSelections &t : s.tabs) {
        if (t.backup && t.translate)
            return true;
    }
    return s.threeBackup && (s.threePatchH4e || s.threePatchH3e);
}

} // namespace pm
