// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared fixtures of the translation tests: the mapping tables as the documentation prints them
// (kept as text, so the expectations do not come from the code's own tables), and small helpers
// to build and read 200-byte presets and 4136-byte records.

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace tsupport {

struct Pair {
    int from;
    int to;
};
// "11→19, 12→20" -> {{11, 19}, {12, 20}}; an empty text gives no pairs.
QList<Pair> pairs(const char *text);

// --- HD 300/400 -> family ---------------------------------------------------------------------
struct AmpRow {
    int ampModel;
    int full;
    int pre;
};
extern const AmpRow kAmpCodeRows[30];
extern const char *const kCabCodeRows;    // cabModel -> cab1Model
extern const char *const kWahCodeRows;    // wahModel -> fxModel
extern const char *const kReverbCodeRows; // reverbModel -> fxModel

struct SlotTableText {
    int slot;
    int category;
    const char *rows; // code -> fxModel
};
// The slot tables as first printed (HD 300 codes only, with the mis-mapped rows).
extern const SlotTableText kSlotCodeTables[10];
// The HD 400 codes mapped back through the HD 400 rows of the other direction.
extern const SlotTableText kSlotCodesHd400[8];
extern const char *const kWahCodesHd400;
extern const char *const kReverbCodesHd400;
// Rows mapped back to the model the HD 300 itself has.
struct SlotCorrection {
    int slot;
    int code;
    int category;
    int model;
    const char *what;
};
extern const SlotCorrection kSlotCorrections[5];

// --- family -> HD 300/400 ---------------------------------------------------------------------
enum Kind { Slot1 = 0, Slot2 = 1, Slot3 = 2, Reverb = 3, Wah = 4 };
struct EffectTableText {
    Kind kind;
    int category;
    const char *hd300;     // fxModel -> code
    const char *hd400Rows; // rows where the HD 400 differs
};
extern const EffectTableText kEffectTables[12];
extern const char *const kCompactCabRows; // cab byte -> cabModel
extern const char *const kPreAmpSet;      // "27, 28, ..."

// The code of an effect for a variant, from the tables above (slot-2 category-10 row for the
// Obi Wah read as 18→64); -1 when no table of the category holds it.
struct Expected {
    Kind kind;
    int code;
};
bool expectedEffect(int category, int model, bool hd400, Expected &out);

// --- byte helpers --------------------------------------------------------------------------------
std::uint8_t byteAt(const QByteArray &b, qsizetype pos);
std::uint16_t wordAt(const QByteArray &b, qsizetype pos);
float floatAt(const QByteArray &b, qsizetype pos);
void setByte(QByteArray &b, qsizetype pos, int v);
void setWord(QByteArray &b, qsizetype pos, std::uint16_t v);
void setFloat(QByteArray &b, qsizetype pos, float v);

// A family record: the new-record image (all effect blocks of the empty category 13).
QByteArray familyRecord();
// Puts an effect of `category`/`model` into block k with the given on-state (+8) and placement.
void setEffect(QByteArray &rec, int k, int category, int model, int enable = 1, int placement = 0);
qsizetype blockAt(int k); // 1104 + 256 k

// A compact preset: the new-preset image.
QByteArray compactPreset();

} // namespace tsupport
