// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate_support.h"

#include "formats/bigEndian.h"
#include "formats/compactLayout.h"
#include "formats/newRecordImage.h"

#include <QString>
#include <QStringList>

namespace tsupport {

// Keeps the expected code mappings as text and turns them into numbers for the translation tests.
// pairs() parses a table's rows, and expectedEffect() uses it to look up an effect's kind and
// code, with the HD 400 rows laid over the HD 300 ones. The byte helpers read and write big-endian
// fields at given offsets, in presets and records that start as the images the formats code
// supplies.
QList<Pair> pairs(const char *text)
{
    QList<Pair> out;
    const QStringList items = QString::fromUtf8(text).split(u',', Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QStringList sides = item.trimmed().split(QChar(0x2192)); // →
        // A piece without exactly one arrow is dropped silently, so a plain list such as
        // kPreAmpSet would give no pairs; a side that is not a number becomes 0.
        if (sides.size() == 2)
            out.append({sides[0].toInt(), sides[1].toInt()});
    }
    return out;
}

// Each row stands at the index of its ampModel. The pre number is full + 27 up to row 20 (5 and
// 32) and full + 1 from row 21 on (82 and 83).
const AmpRow kAmpCodeRows[30] = {
    {0, 5, 32},    {1, 8, 35},    {2, 14, 41},   {3, 20, 47},    {4, 1, 28},     {5, 3, 30},
    {6, 18, 45},   {7, 0, 27},    {8, 16, 43},   {9, 17, 44},    {10, 10, 37},   {11, 13, 40},
    {12, 21, 48},  {13, 23, 50},  {14, 11, 38},  {15, 25, 52},   {16, 6, 33},    {17, 2, 29},
    {18, 4, 31},   {19, 9, 36},   {20, 12, 39},  {21, 82, 83},   {22, 85, 86},   {23, 88, 89},
    {24, 94, 95},  {25, 97, 98},  {26, 100, 101}, {27, 103, 104}, {28, 106, 107}, {29, 91, 92},
};

const char *const kCabCodeRows =
    "1→6, 2→12, 3→1, 4→4, 5→9, 6→3, 7→2, 8→0, 9→5, 10→8, 11→14, 12→17, 13→15, 14→10, 15→16, 16→11, 17→18";
const char *const kWahCodeRows = "0→11, 1→12, 2→14, 3→13, 4→17, 5→18";
const char *const kReverbCodeRows = "10→30, 85→31, 86→32, 87→33, 88→36, 90→35, 91→37, 92→38";

const SlotTableText kSlotCodeTables[10] = {
    {1, 0, "18→18, 19→14, 20→12, 22→15, 95→19"},
    {1, 5, "1→14, 11→13, 12→11, 13→22, 14→24, 15→16, 16→19, 17→18, 24→15, 25→12, 26→10, 27→20, 29→17, 30→23"},
    {1, 3, "42→46, 43→43, 44→66, 45→38"},
    {1, 10, "39→16, 40→15, 41→20, 49→28, 50→25, 51→26, 53→30"},
    {1, 12, "35→11, 36→12, 94→14"},
    {1, 4, "2→29"},
    {1, 9, "3→3, 47→2, 52→4"},
    {2, 3, "4→42, 6→32, 54→40, 55→37, 56→34, 57→35, 58→64, 59→36, 60→53, 61→45, 66→33, 67→67, 68→47"},
    {2, 10, "5→38, 62→21, 63→23, 64→20, 65→29"},
    {3, 2, "7→17, 8→44, 9→35, 69→18, 70→20, 71→21, 72→48, 73→49, 74→29, 75→19, 76→32, 77→34, 78→45, 79→42, 80→43, "
           "82→46, 83→47, 84→33"},
};

// Inverse of the hd400Rows texts in kEffectTables: 13→21 there is 21→13 here, so a change to one
// needs the other.
const SlotTableText kSlotCodesHd400[8] = {
    {1, 0, "21→13, 23→16"}, {1, 5, "28→21"},         {1, 3, "46→39"},
    {1, 10, "48→27"},       {1, 12, "33→9, 34→10, 37→13"}, {1, 4, "31→28, 32→39"},
    {2, 10, "38→19, 93→24"}, {3, 2, "81→26"},
};
const char *const kWahCodesHd400 = "6→16, 7→15";
const char *const kReverbCodesHd400 = "89→34";

// Each entry overrides a row of kSlotCodeTables: slot 2, code 64 is printed there as model 20 and
// is 18 here.
const SlotCorrection kSlotCorrections[5] = {
    {1, 19, 0, 11, "Red Comp"},
    {2, 5, 10, 17, "Seeker"},
    {2, 63, 10, 22, "Spin Cycle"},
    {2, 64, 10, 18, "Obi Wah"},
    {2, 60, 3, 69, "Script Phase"},
};

// Several models can share a code (12→20 and 13→20), so these rows cannot simply be reversed. A
// category may span two kinds, as 3 and 10 do.
const EffectTableText kEffectTables[12] = {
    {Slot1, 0, "11→19, 12→20, 13→20, 14→19, 15→22, 16→22, 18→18, 19→95", "13→21, 16→23"},
    {Slot1, 5, "10→26, 11→12, 12→25, 13→11, 14→1, 15→24, 16→15, 17→29, 18→17, 19→16, 20→27, 21→26, 22→13, 23→30, 24→14",
     "21→28"},
    {Slot1, 3, "38→45, 39→45, 43→43, 46→42, 66→44", "39→46"},
    {Slot1, 10, "15→40, 16→39, 20→41, 25→50, 26→51, 27→49, 28→49, 30→53", "27→48"},
    {Slot1, 9, "2→47, 3→3, 4→52", ""},
    {Slot1, 12, "9→35, 10→36, 11→35, 12→36, 13→36, 14→94", "9→33, 10→34, 13→37"},
    {Slot1, 4, "28→2, 29→2, 39→2", "28→31, 39→32"},
    {Slot2, 3, "32→6, 33→66, 34→56, 35→57, 36→59, 37→55, 40→54, 41→54, 42→4, 44→4, 45→61, 47→68, 64→58, 67→67, "
               "69→60, 71→54, 73→54",
     ""},
    {Slot2, 10, "17→5, 19→62, 20→64, 21→62, 22→63, 23→63, 24→63, 29→65, 38→5", "19→38, 24→93"},
    {Slot3, 2, "17→7, 18→69, 19→75, 20→70, 21→71, 26→7, 29→74, 32→76, 33→84, 34→77, 35→9, 42→79, 43→80, 44→8, "
               "45→78, 46→82, 47→83, 48→72, 49→73",
     "26→81"},
    {Reverb, 4, "30→10, 31→85, 32→86, 33→87, 34→88, 35→90, 36→88, 37→91, 38→92", "34→89"},
    {Wah, 6, "11→0, 12→1, 13→3, 14→2, 15→2, 16→4, 17→4, 18→5", "15→7, 16→6"},
};
// The exact inverse of kCabCodeRows; cab bytes 7 and 13 have no row.
const char *const kCompactCabRows =
    "0→8, 1→3, 2→7, 3→6, 4→4, 5→9, 6→1, 8→10, 9→5, 10→14, 11→16, 12→2, 14→11, 15→13, 16→15, 17→12, 18→17";
// The pre column of kAmpCodeRows in ascending order.
const char *const kPreAmpSet =
    "27, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 43, 44, 45, 47, 48, 50, 52, 83, 86, 89, 92, 95, 98, "
    "101, 104, 107";

bool expectedEffect(int category, int model, bool hd400, Expected &out)
{
    // The threshold effect has no code in any slot, so it is refused before the tables are
    // searched.
    if (category == 0 && model == 17)
        return false;
    for (const EffectTableText &t : kEffectTables) {
        if (t.category != category)
            continue;
        QList<Pair> rows = pairs(t.hd300);
        // The Obi Wah row: model 18, not 20 (20 is the Q Filter, a slot-1 effect).
        if (t.kind == Slot2 && t.category == 10)
            for (Pair &p : rows)
                if (p.from == 20)
                    p.from = 18;
        for (const Pair &p : rows) {
            if (p.from != model)
                continue;
            out = {t.kind, p.to};
            // An HD 400 row replaces the code only, never the kind: category 0, model 13 gives 20,
            // then 21. It counts only for a model that also has an HD 300 row.
            if (hd400)
                for (const Pair &d : pairs(t.hd400Rows))
                    if (d.from == model)
                        out.code = d.to;
            return true;
        }
    }
    return false;
}

std::uint8_t byteAt(const QByteArray &b, qsizetype pos) { return static_cast<std::uint8_t>(b.at(pos)); }
std::uint16_t wordAt(const QByteArray &b, qsizetype pos)
{
    // byteAt() returns unsigned bytes; a plain char of 0x80 or more could be negative and spoil
    // the high half. Bytes 0x12 0x34 give 0x1234.
    return static_cast<std::uint16_t>((byteAt(b, pos) << 8) | byteAt(b, pos + 1));
}
// When f32() yields no value, -12345 comes back in its place, so a comparison with an ordinary
// value fails.
float floatAt(const QByteArray &b, qsizetype pos) { return pm::be::f32(b, pos).value_or(-12345.0f); }
void setByte(QByteArray &b, qsizetype pos, int v) { b[pos] = static_cast<char>(v); }
void setWord(QByteArray &b, qsizetype pos, std::uint16_t v)
{
    b[pos] = static_cast<char>(v >> 8);
    b[pos + 1] = static_cast<char>(v & 0xFF);
}
void setFloat(QByteArray &b, qsizetype pos, float v) { pm::be::putF32(b, pos, v); }

QByteArray familyRecord() { return pm::layout::newRecordBytes(); }
qsizetype blockAt(int k) { return 1104 + 256 * k; }
// Writes four single bytes of block k; the rest of the block, parameters included, keeps what the
// record held.
void setEffect(QByteArray &rec, int k, int category, int model, int enable, int placement)
{
    const qsizetype b = blockAt(k);
    setByte(rec, b + 1, category);
    setByte(rec, b + 3, model);
    setByte(rec, b + 5, placement);
    setByte(rec, b + 8, enable);
}

QByteArray compactPreset() { return pm::compact::newPresetBytes(); }

} // namespace tsupport
