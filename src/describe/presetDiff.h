// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two presets, setlists or bundles compared in the unit's terms: the name, the model, the inputs,
// the guitar In-Z, each amp with its cab and mic, each effect block (model, on/off, position) and,
// for a block whose model is the same on both sides, the parameters that changed. Every byte that
// none of these fields holds is only counted, with where it lies. Files of many presets are
// compared slot by slot. Inputs of models of two input families are compared by meaning: a code the
// family table maps onto the other side's code is the same input.
//
// Comparing works on bytes the caller hands over; it reads nothing and decodes each field through
// the same description `info` shows.

#include "model/deviceVariant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace pm::describe {

// One side: the file's name (its extension gives the kind and the model), its bytes, and, to
// compare one preset of a setlist or bundle alone, that record's index in file order.
struct DiffSide {
    QString name;
    QByteArray bytes;
    std::optional<int> record;
};

// A field as the unit names it ("amp 1", "effect 3 position"), before and after. Where the names
// agree but the bytes do not, both carry their byte.
struct FieldChange {
    QString field;
    QString before;
    QString after;
    bool operator==(const FieldChange &) const = default;
};

// A parameter of a block, numbered from 1, with where it lies (in the record, or in the HD 300/400
// preset) and its values as the 0.0-1.0 numbers they are.
struct ParameterChange {
    int parameter = 0;
    qsizetype offset = 0;
    float before = 0;
    float after = 0;
    bool operator==(const ParameterChange &) const = default;
};

// A block of the same model on both sides whose parameters changed.
struct BlockChange {
    QString block; // "amp 1", "effect 3", "reverb"
    QString model;
    QList<ParameterChange> parameters;
    bool operator==(const BlockChange &) const = default;
};

// Consecutive bytes outside the known fields that differ.
struct ByteRange {
    qsizetype offset = 0;
    qsizetype length = 0;
    bool operator==(const ByteRange &) const = default;
};
qsizetype byteCount(const QList<ByteRange> &ranges);

// One preset: its slot (setlist 1..8 in a bundle, 0 elsewhere; preset 1..64), its name on each side,
// and what differs. Offsets of other bytes are within the record (or the HD 300/400 preset).
struct PresetDiff {
    int setlist = 0;
    int preset = 1;
    QString nameBefore;
    QString nameAfter;
    QList<FieldChange> fields;
    QList<BlockChange> blocks;
    QList<ByteRange> otherBytes;
    bool equal() const { return fields.isEmpty() && blocks.isEmpty() && otherBytes.isEmpty(); }
    bool operator==(const PresetDiff &) const = default;
};

struct FileDiff {
    // Set when the two sides cannot be compared (kinds of different shape, a file of no known
    // kind); nothing else is then filled.
    QString problem;
    QString kind; // "preset", "setlist", "bundle", "HD 300/400 preset"
    // The file as a whole: its model, its size.
    QList<FieldChange> fields;
    // The presets that differ, in file order, out of `slots`.
    std::vector<PresetDiff> presets;
    int slots = 0;
    int unchangedSlots = 0;
    // Bytes outside every record (headers, anything past the kind's size) that differ, as file
    // offsets of side A.
    QList<ByteRange> otherBytes;
    bool equal() const { return problem.isEmpty() && fields.isEmpty() && presets.empty() && otherBytes.isEmpty(); }
};

FileDiff diffFiles(const DiffSide &a, const DiffSide &b);

// One change as it runs through a file: the same field from the same to the same in `presets`
// presets ("amp 1: Treadplate → Flip Top in 64 presets"), or, with `parameters` set, the
// parameters of one block model that changed in that many presets. In order of first appearance.
struct ToneChange {
    QString field;
    QString before;
    QString after;
    bool parameters = false;
    int presets = 0;
    bool operator==(const ToneChange &) const = default;
};
QList<ToneChange> toneSummary(const FileDiff &d);
// "amp 1: Treadplate → Flip Top in 64 presets", "effect 2 (Tube Comp): parameters in 3 presets"
QString toneChangeText(const ToneChange &c);

// A parameter value as the shortest decimal that reads back as the same float ("0.5", "0.2").
QString valueText(float value);

} // namespace pm::describe
