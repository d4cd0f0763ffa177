// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The edit tests' rows say which fields are written (EditFields) and their values (EditSelection,
// InputSelection), as the window holds them; toEditValues gives the values the edit pass takes,
// as the window's plan does.

#include "forms/selections.h"

namespace pm {

inline EditValues toEditValues(const EditSelection &e, const InputSelection &in, const EditFields &f)
{
    return editValuesOf(e, in, f);
}

} // namespace pm
