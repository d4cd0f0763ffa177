// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one Run does, in the domain's own terms: the model it works for, the files of other models
// it converts, the translations it makes, the values it edits and what it copies into backup/
// first. The window builds one from its boxes, the command line from its options; the Run
// (run/execute.h) carries it out and knows nothing of either.

#include "model/deviceVariant.h"
#include "ops/editValues.h"
#include "ops/slots.h"
#include "translate/compactEffect.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace pm {

// Kinds by position: preset, bundle, setlist (the order of kAllKinds).
using KindSet = std::array<bool, 3>;

inline bool anyKind(const KindSet &k)
{
    return k[0] || k[1] || k[2];
}

// The files of one other family model converted into the target model's files.
struct Conversion {
    DeviceVariant source = DeviceVariant::Hd500;
    KindSet kinds{};
    bool operator==(const Conversion &) const = default;
};

struct BackupPlan {
    // Converted files of these kinds are copied into backup/ before they are converted; a kind is
    // copied even where the conversion finds a name taken.
    KindSet converted{};
    // The target model's own files of these kinds are copied before the edit pass; a kind may be
    // copied here although the pass does not edit it.
    KindSet edited{};
    // The presets read as translation sources are copied (a translation never changes them).
    bool translationSources = false;
    bool operator==(const BackupPlan &) const = default;
};

// Setlists and bundles taken apart or put together. Paths are absolute; what the Run writes lies in
// its directory.
struct SetlistWork {
    enum class Action { Extract, Put, Assemble };
    Action action = Action::Extract;
    // Extract: the setlist or bundle taken apart. Put: the setlist or bundle whose slots are replaced.
    QString container;
    // Extract: the slots written as preset files, all when empty. Put: the slot each part goes into.
    std::vector<ops::Slot> slots;
    // Extract: a bundle's setlists as setlist files, in place of its presets: those of the setlists
    // `slots` name (their index left out), all eight when empty.
    bool setlists = false;
    // Extract: a slot whose preset name is blank or "New Tone" gives no file (it is counted).
    bool skipUnnamed = false;
    // Put and assemble: the preset files (or, for a bundle, setlist files) put in, in order.
    QStringList parts;
    // Assemble: the setlist or bundle the new file's header and remaining slots come from, and the
    // new file.
    QString templateFile;
    QString output;
    // The model the files written are for: extract's --to (unset: the container's model), the
    // model of the new file. Put writes the container's model.
    std::optional<DeviceVariant> to;
    // Put: the container is copied into backup/ before it is replaced.
    bool backup = true;
    bool operator==(const SetlistWork &) const = default;
};

struct RunPlan {
    // The model that conversions, translations of HD 300/400 presets and the edit pass are for.
    // Unset for a Run that only translates the family's presets into HD 300/400 presets.
    std::optional<DeviceVariant> target;

    // In the order they run.
    std::vector<Conversion> conversions;
    // HD 300, then HD 400 presets translated into presets of the target.
    bool translateFromCompact = false;
    // Presets of the HD 500, HD 500X, HD Desktop and HD Pro translated into HD 300 and/or HD 400
    // presets (a Run without a target).
    bool translateToHd300 = false;
    bool translateToHd400 = false;
    // Effects the HD 300 or HD 400 lacks, translated as a chosen effect of that unit in place of
    // the fixed tables' rows for them. Empty: the tables alone.
    std::vector<translate::EffectReplacement> hd300Replacements;
    std::vector<translate::EffectReplacement> hd400Replacements;

    // The edit pass over the target's own files of these kinds: the target's identity, then the
    // values of `edit`, then `ampDirection`.
    KindSet editKinds{};
    EditValues edit;
    AmpDirection ampDirection = AmpDirection::None;

    // The target's input codes where a converted or translated record holds one the target's
    // input family lacks.
    InputSelection inputs;

    BackupPlan backup;
    // Instead of the steps above: a setlist or bundle taken apart or put together.
    std::optional<SetlistWork> setlistWork;

    // Report what would change; write nothing, backups included.
    bool dryRun = false;

    bool operator==(const RunPlan &) const = default;
};

} // namespace pm
