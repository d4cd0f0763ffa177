// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pure transforms over the bytes of one file of a known kind. Each changes only positions that
// lie inside both the buffer and the kind's size: a short buffer is never lengthened and never
// indexed past its end.

#include "model/catalogue.h"
#include "model/deviceVariant.h"
#include "ops/editValues.h"

#include <QByteArray>

namespace pm::ops {

// Writes the identity of `target` (a family model) at every identification position of the kind.
void stampIdentity(QByteArray &bytes, FileKind kind, DeviceVariant target);

// For every record: input 1 and input 2 codes through `table`; a code without mapping becomes
// `fallback.source1` / `fallback.source2`.
void remapInputs(QByteArray &bytes, FileKind kind, catalogue::InputMap table, const InputSelection &fallback);

// The edit pass of one file: amp 1, amp 2, cab 1, cab 2, mic 1, mic 2, then the inputs, each into
// every record, for the fields `edit` sets. Amp enable bytes are only raised from 0; amp 2's
// enable is `dualAmp` (347) in preset files and `amp2Enable` (344) in bundles and setlists.
void applyEdits(QByteArray &bytes, FileKind kind, const EditValues &edit);

// Every amp-1 and amp-2 model byte of every record through the pair table of `direction`.
void switchAmps(QByteArray &bytes, FileKind kind, AmpDirection direction);

} // namespace pm::ops
