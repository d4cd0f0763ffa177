// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the files a setlist or bundle is taken apart into: a preset's own name made a file
// name, and made unique among the names already taken.

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace pm::ops {

// The preset name a record holds (32 bytes at 40, Latin-1), trailing spaces and NULs removed.
QString presetName(QByteArrayView record);

// Whether a preset name is one a slot holds when nothing was saved there: blank, or the name of
// the new-preset image ("New Tone").
bool isUnnamed(const QString &name);

// `name` as the part of a file name before its extension. Characters a file name cannot hold here
// or on the systems these files are shared with ('/', '\\', ':', '*', '?', '"', '<', '>', '|' and
// control characters) become '_'; leading dots (a hidden file) and spaces, and trailing dots and
// spaces, go.
// A name left empty becomes `fallback`.
QString fileStem(const QString &name, const QString &fallback);

// "STEM.EXT", or "STEM 2.EXT", "STEM 3.EXT"..., the first that `taken` does not claim. `extension`
// starts with its dot. With `number`, the search starts at that number (1: the name without one)
// and `number` is set to the number of the name given, so names given one after the other for one
// stem need not try the same names again.
QString uniqueName(const QString &stem, const QString &extension, const std::function<bool(const QString &)> &taken,
                   int *number = nullptr);

} // namespace pm::ops
