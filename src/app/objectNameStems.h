// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts of the window's object names that stand for a model: the tab's prefix ("five" in
// fiveChkbxBackup) and the model's stem ("5x" in fiveChkbxPatch5xe).

#include "model/deviceVariant.h"

namespace pm {

// "five", "fiveX", "desktop", "pro", "proX", "three" (HD 300 and HD 400 share a tab).
const char *tabPrefixOf(DeviceVariant v);
// "H5", "5x", "Hb", "Hr", "Px", "H3", "H4".
const char *nameStemOf(DeviceVariant v);

} // namespace pm
