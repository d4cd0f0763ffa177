// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's boxes as one plain Selections value, read through the same widget tables the
// form was built from.

#include "forms/selections.h"

namespace pm::ui {

class MainWindowForm;

Selections selectionsFromForm(const MainWindowForm &form);

} // namespace pm::ui
