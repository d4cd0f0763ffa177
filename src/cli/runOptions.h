// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands that carry out a Run (convert, edit, translate) share: their DIR argument,
// model and kind names (matched without regard to case, the valid names listed on error), the
// options every one of them takes, and carrying out the plan their options make.

#include "cli/command.h"
#include "cli/runReportWriter.h"
#include "model/deviceVariant.h"
#include "plan/runPlan.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace pm::cli {

// --no-backup, --dry-run and --json, as every Run command lists them.
std::vector<Option> runOutputOptions();

// The options every Run command reads before its own: DIR (which must be a directory that can
// be listed and entered), --no-backup, --dry-run, --json.
struct RunBasics {
    QString directory;
    bool noBackup = false;
    bool dryRun = false;
    bool json = false;
};
std::variant<RunBasics, UsageError> readRunBasics(const CommandLine &line);

// Why DIR cannot be worked in or listed ("no such directory", "not a directory", ...); empty if
// it can.
QString directoryProblem(const QString &directory);

// The five family models by their command-line names ("500", "500X", "Desktop", "Pro", "ProX").
std::optional<DeviceVariant> familyModelNamed(const QString &name);
QStringList familyModelNames();
// The same for help texts: "500, 500X, Desktop, Pro or ProX".
QString familyModelList();

// Position of `name` in `list`, without regard to case or to the kind of apostrophe.
std::optional<int> positionOf(const QStringList &list, const QString &name);
// "unknown amp 'plexi'. Did you mean: Plexi Lead 100 Normal, ...?", the valid names where the list
// is short or nothing is close, and the hint to `patchmorph-cli list WHAT`.
QString unknownNameMessage(const QString &what, const QString &name, const QStringList &valid,
                           const QString &listArguments = {});

// LIST of kinds: comma-separated preset, bundle, setlist (plurals accepted).
std::optional<KindSet> parseKinds(const QString &list, UsageError &error);
// --kinds, all three when not given.
KindSet kindsOption(const CommandLine &line, UsageError &error);

// The plan every Run command starts from: the target, its default inputs, dry run and whether
// the status reports backups (not with --no-backup); nothing to do yet.
RunPlan planFor(std::optional<DeviceVariant> target, const RunBasics &basics);

// The `run` of a command with a `plan`: a usage error is reported (exit 2, nothing touched),
// else the plan is carried out in the directory and its report written.
int carryOutPlan(const CommandLine &line);
// The same, with what `notes` make of the plan and its report written with it.
int carryOutPlanWith(const CommandLine &line,
                     const std::function<FileNotes(const RunRequest &, const RunReport &)> &notes);

} // namespace pm::cli
