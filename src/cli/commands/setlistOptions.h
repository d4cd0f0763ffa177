// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What extract, put and assemble share: slot lists, the kind and model a file's name gives, paths
// made absolute, the Run options they take and the plan they hand to the Run.

#include "cli/command.h"
#include "model/deviceVariant.h"
#include "ops/slots.h"

#include <optional>
#include <vector>

namespace pm::cli {

// --dry-run, --json and --no-wait; with `backup`, --no-backup too.
std::vector<Option> setlistRunOptions(bool backup);

// The kind and model a file's extension names, when it is one of the larger models'.
std::optional<ExtensionMatch> familyFileNamed(const QString &path);

// A slot list of a setlist (S, S-T: 1..64) or of a bundle (SET:S, SET:S-T: 1..8, 1..64), items
// separated by commas, in the order given; a slot given twice is an error.
std::optional<std::vector<ops::Slot>> parseSlots(const QString &list, FileKind kind, UsageError &error);

// The path made absolute (not resolving links).
QString absolutePath(const QString &path);

// The request for a setlist Run in `directory` (which must be one a Run can work in).
std::variant<RunRequest, UsageError> setlistRequest(const CommandLine &line, const QString &directory, SetlistWork work,
                                                    DeviceVariant written);

} // namespace pm::cli
