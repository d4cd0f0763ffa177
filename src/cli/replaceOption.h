// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `translate --to 300|400 --replace EFFECT=PICK`: the choices of the HD 300 / 400 tab's
// "Modify Translation:" boxes on the command line.

#include "cli/command.h"
#include "translate/compactEffect.h"
#include "translate/translate.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace pm::cli {

// The values of every --replace for a translation into `variant`. EFFECT is an effect the unit
// lacks, PICK an entry of that box's list, both named as the boxes show them (without regard to
// case). nullopt with `error` set for a malformed value, an unknown name (the valid ones listed)
// or an effect named twice.
std::optional<std::vector<translate::EffectReplacement>> parseReplaceOption(translate::CompactVariant variant,
                                                                           const QStringList &values,
                                                                           UsageError &error);

} // namespace pm::cli
