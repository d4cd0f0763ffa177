// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a preset, setlist or bundle file holds, decoded into plain values: its kind and model, its
// size against its kind's, and each preset with the names the catalogue and the device give its
// bytes. Describing works on the bytes a reader hands over, so it runs the same on a file, a
// buffer in a test or a fuzzer's input. Only reads; formatting is left to whoever shows it.

#include "describe/fileRead.h"
#include "formats/familyLayout.h"
#include "formats/compactLayout.h"
#include "model/deviceVariant.h"
#include "translate/codeTables.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pm::describe {

// A byte of a record and the name of its catalogue entry ("byte N" where there is none).
struct NamedByte {
    std::uint8_t byte = 0;
    QString name;
    bool operator==(const NamedByte &) const = default;
};

// A cab of a record: its model byte and whether the cab is switched on. Switched off, its name is
// "No Cab" whatever the model byte holds.
struct CabField {
    NamedByte model;
    bool enabled = false;
    bool operator==(const CabField &) const = default;
};

enum class BlockState { Empty, Known, Unknown };
enum class Placement { Pre, Post };

// A 256-byte block by its type word: the device's name for it, "empty", or "unknown type 0x...".
struct Block {
    std::uint32_t type = 0;
    BlockState state = BlockState::Empty;
    QString name;
    QString category; // effects of a known type only
    bool operator==(const Block &) const = default;
};

// An effect block: its block, its on/off byte and its placement byte; 0..2 is before the amp and
// 3..5 after it (the values written are 0 and 5), anything else has no placement.
struct EffectBlock {
    Block block;
    std::uint8_t enableByte = 0;
    std::uint8_t placementByte = 0;
    std::optional<Placement> placement;
    bool on() const { return enableByte != 0; }
    bool operator==(const EffectBlock &) const = default;
};

struct RecordDescription {
    qsizetype offset = 0;
    int setlist = 0; // 1..8 in a bundle, 0 elsewhere
    int preset = 1;  // 1..64 within its setlist
    QString name;
    NamedByte amp1, amp2;
    CabField cab1, cab2;
    NamedByte mic1, mic2;
    NamedByte input1, input2; // by the input family of the file's extension; "code N" if it lacks one
    NamedByte guitarInZ;
    // The amp and cab blocks by the device's names, the amps' on/off bytes.
    Block ampA, ampB, cabA, cabB;
    std::uint8_t amp1Enable = 0, amp2Enable = 0;
    std::array<EffectBlock, layout::rec::kFxBlocks> effects{};
    bool operator==(const RecordDescription &) const = default;
};

// What an HD 300/400 code stands for in a record of the larger models.
struct Counterpart {
    bool exists = false;
    std::optional<std::uint8_t> byte;               // amps and cabs: the record byte
    std::optional<translate::EffectType> effect;    // effects: category and model
    std::uint32_t type = 0;                          // effects: the block's type word
    QString name;                                    // "no counterpart" when there is none
    bool operator==(const Counterpart &o) const
    {
        return exists == o.exists && byte == o.byte && type == o.type && name == o.name &&
               effect.has_value() == o.effect.has_value() &&
               (!effect || (effect->category == o.effect->category && effect->model == o.effect->model));
    }
};

struct CompactSlot {
    int slot = 1;
    std::uint8_t code = 0;
    std::uint8_t flags = 0;
    bool on = false;
    Placement placement = Placement::Pre;
    Counterpart counterpart;
    bool operator==(const CompactSlot &) const = default;
};

struct CompactPresetDescription {
    QString name;
    std::uint8_t switches = 0;
    bool ampOn = false, wahOn = false, thresholdOn = false, reverbPost = false;
    std::uint8_t ampCode = 0;
    std::uint8_t preAmp = 0; // 0 full amp, 1 pre-amp, anything else has no counterpart
    Counterpart amp;
    std::uint8_t cabCode = 0;
    bool noCab = false;
    Counterpart cab;
    NamedByte mic;
    std::array<CompactSlot, compact::kSlots> slots{};
    std::uint8_t reverbCode = 0;
    Counterpart reverb;
    std::uint8_t wahCode = 0;
    Counterpart wah;
    bool operator==(const CompactPresetDescription &) const = default;
};

struct FileDescription {
    QString path; // absolute
    // The kind and model the name gives; unset for a name of no known kind.
    std::optional<ExtensionMatch> match;
    // The bytes could be read (a known kind only); the fields below hold what they show.
    bool read = false;
    qint64 size = 0;
    // The size of the file's kind: family files and HD 300/400 presets.
    std::optional<qsizetype> expectedSize;

    // Family files: the model the model codes and first tags name (unset: none or disagreeing),
    // whether every identification byte holds that model's own values, the version bytes, and
    // every whole record in file order.
    bool familyFile = false;
    std::optional<DeviceVariant> model;
    bool tableValues = false;
    std::optional<std::array<std::uint8_t, 4>> version;
    std::vector<RecordDescription> records;

    // HD 300/400 presets: the leading bytes and, for a whole preset, its fields.
    bool compactPreset = false;
    QString magic;
    bool magicOk = false;
    std::optional<CompactPresetDescription> preset;

    // HD 300/400 bundles and setlists are only named.
    QString note;

    // Set when the file counts as failed: unreadable, of no known kind, or short.
    QString problem;

    bool sizeFits() const { return expectedSize && size == *expectedSize; }
};

// Reads at most the given number of leading bytes of the file being described, with its size.
using FileReader = std::function<FileRead(qint64 maxBytes)>;

// Describes the file at `path`; only its name decides the kind, and its bytes come from `read`
// (called at most once, not at all for a name of no known kind).
FileDescription describeFile(const QString &path, const FileReader &read);
// The absolute path of `path`, made from its text alone (so a name's undecodable bytes stay).
QString absolutePathOf(const QString &path);

// Describes the file at `path` as read from disk; a path that does not exist is a failure of
// its own, whatever its name.
FileDescription describePath(const QString &path);

// One whole record (4136 bytes) of a file whose extension names `family`, and one whole
// HD 300/400 preset (200 bytes): the fields as `describeFile` gives them. Offset and slot are
// left for the caller.
RecordDescription describeRecord(QByteArrayView record, InputFamily family);
CompactPresetDescription describeCompactPreset(QByteArrayView preset);

// A type word as "0x0007000B".
QString hex32(std::uint32_t value);

} // namespace pm::describe
