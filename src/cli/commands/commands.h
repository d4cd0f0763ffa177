// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of patchmorph-cli, one file each; the registry (cli/command.h) lists them.

#include "cli/command.h"

namespace pm::cli {

Command infoCommand();
Command lsCommand();
Command diffCommand();
Command listCommand();
Command convertCommand();
Command editCommand();
Command translateCommand();
Command undoCommand();
Command historyCommand();
Command extractCommand();
Command putCommand();
Command assembleCommand();

} // namespace pm::cli
