// SPDX-License-Identifier: GPL-3.0-or-later
// HD 300/400 preset -> record of the larger models.

#include "translate_support.h"

#include "formats/bigEndian.h"
#include "formats/newRecordImage.h"
#include "translate/translate.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

using namespace tsupport;
using pm::translate::translateToRecord;

namespace {

// Checks the translation of a 200-byte compact preset into a 4136-byte record, field by field.
// Most tests start from the same base preset, overwrite a few source bytes, translate, and compare
// bytes or float bit patterns at fixed offsets of the result. The expected values come from code
// tables in the support header or from literals, and fields that receive nothing usable are
// expected to hold either the new-record image or an explicit empty or zero value. The helper here
// turns a refused translation into an empty array, so a test that goes on to read the record fails
// on its comparison.
QByteArray translated(const QByteArray &compact)
{
    const auto out = translateToRecord(compact);
    if (!out)
        return {};
    return *out;
}

// Reads four bytes with the byte at pos in the top bits, so masking with 0xFFFFFF leaves the bytes
// at +1 to +3. A read that yields no value becomes 0xDEADBEEF, which makes a failed read easy to
// recognise in a mismatch message.
std::uint32_t bitsAt(const QByteArray &b, qsizetype pos) { return pm::be::u32(b, pos).value_or(0xDEADBEEF); }
// Floats are compared as bit patterns because QCOMPARE on two floats is fuzzy; comparing integers
// demands the exact same value.
std::uint32_t bitsOf(float f) { return pm::be::floatBits(f); }

// Every record offset the translation may write.
QSet<qsizetype> writableOffsets()
{
    // This set is an allow-list for onlyFilledFieldsChange. If the translation gains a new
    // destination, its offsets must be added here or that test fails.
    QSet<qsizetype> s;
    auto add = [&](qsizetype from, int n) {
        for (int i = 0; i < n; ++i)
            s.insert(from + i);
    };
    add(40, 16);
    for (qsizetype p : {83, 88, 595, 603, 4128})
        s.insert(p);
    // Eleven four-byte floats spaced 20 apart, from 80 + 20 = 100 up to 80 + 220 = 300.
    for (int n = 1; n <= 11; ++n)
        add(80 + 20 * n, 4);
    add(3444, 4);
    add(3492, 4);
    // Per block: category, the byte the empty type sets, model, placement, on-state, "in use", floats.
    const QList<QList<int>> floatsOfBlock = {{1, 2}, {}, {1}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5},
                                             {1, 2, 3, 4}, {}};
    for (int k = 0; k < 8; ++k) {
        const qsizetype b = blockAt(k);
        for (int off : {1, 2, 3, 8, 11})
            s.insert(b + off);
        // Placement at +5 may change only in blocks 3 to 6, the three slots and the reverb; in the
        // other four blocks that byte must keep the image.
        if (k >= 3 && k <= 6)
            s.insert(b + 5);
        // Numbers in the list are 1-based float positions within the block, so 1 means +20 and 5
        // means +100.
        for (int n : floatsOfBlock[k])
            add(b + 20 * n, 4);
    }
    return s;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Values streamed into a row must match the declared columns in order and type, and
// QFETCH looks them up by column name, so a renamed column has to change in both places.
class TestTranslateToRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sourceSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("translated");
        QTest::newRow("empty") << 0 << false;
        // The pair 199 and 200 pins the minimum length exactly. Extra bytes after the first 200
        // are accepted and do not change the size of the result.
        QTest::newRow("one byte short") << 199 << false;
        QTest::newRow("exact") << 200 << true;
        QTest::newRow("longer") << 260 << true;
    }
    void sourceSize()
    {
        QFETCH(int, size);
        QFETCH(bool, translated);
        QByteArray src = compactPreset();
        // Cuts the preset for the short rows and appends zero bytes for the 260 row.
        src.resize(size, '\0');
        const auto out = translateToRecord(src);
        QCOMPARE(out.has_value(), translated);
        if (out)
            QCOMPARE(out->size(), 4136);
    }

    // Whatever the source holds, bytes outside the filled fields keep the new-record image,
    // including the HD 500 identity and the image's input codes.
    void onlyFilledFieldsChange()
    {
        const QByteArray image = pm::layout::newRecordBytes();
        const QSet<qsizetype> writable = writableOffsets();
        // The fixed seed gives the same 40 random sources on each run, so a failure can be
        // reproduced.
        QRandomGenerator rng(4201);
        QList<QByteArray> sources{compactPreset(), QByteArray(200, '\xFF'), QByteArray(200, '\0')};
        for (int i = 0; i < 40; ++i) {
            QByteArray s(200, '\0');
            for (char &c : s)
                c = static_cast<char>(rng.bounded(256));
            sources.append(s);
        }
        for (const QByteArray &src : sources) {
            const QByteArray out = translated(src);
            // The size check comes first because the loop below indexes both the result and the
            // image up to out.size().
            QCOMPARE(out.size(), 4136);
            for (qsizetype p = 0; p < out.size(); ++p)
                if (!writable.contains(p) && out[p] != image[p])
                    QFAIL(qPrintable(QStringLiteral("offset %1 changed").arg(p)));
        }
        // None of these offsets is in the writable set, so the loop above already ties them to the
        // image. The literals here also pin the image itself: a changed image would pass the loop
        // but fail these comparisons.
        const QByteArray out = translated(compactPreset());
        const QList<int> identity{39, 2, 33, 2, 1, 48};
        const QList<int> at{11, 12, 13, 19, 20, 21};
        for (int i = 0; i < at.size(); ++i)
            QCOMPARE(int(byteAt(out, at[i])), identity[i]);
        QCOMPARE(int(byteAt(out, 4134)), 3);
    }

    void name_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("short, space padded") << QByteArray("Lead            ");
        QTest::newRow("full") << QByteArray("ABCDEFGHIJKLMNOP");
        // The explicit length is required because the data starts with a zero byte; without it the
        // array would end there and be empty.
        QTest::newRow("raw bytes") << QByteArray("\x00\x01\x7F\x80\xFF  x\x00yz\t\n\r!~", 16);
    }
    void name()
    {
        QFETCH(QByteArray, name);
        QByteArray src = compactPreset();
        // Each name must be exactly 16 bytes long, since a replacement of another length would
        // shift all source fields behind it.
        src.replace(40, 16, name);
        const QByteArray out = translated(src);
        QCOMPARE(out.mid(40, 16), name);
        // The 20 bytes after the name must still hold the image's values, which shows that the
        // copy stops after 16 bytes.
        QCOMPARE(out.mid(56, 16), QByteArray(16, ' '));
        QCOMPARE(out.mid(72, 4), QByteArray("\x00\x01\x00\x07", 4));
    }

    void switches_data()
    {
        QTest::addColumn<int>("switches");
        QTest::addColumn<int>("amp1Enable");
        QTest::addColumn<int>("thresholdOn");
        QTest::addColumn<int>("block0Type"); // bytes +1..+3
        QTest::addColumn<int>("wahOn");
        QTest::addColumn<int>("reverbOn");
        QTest::addColumn<int>("reverbPlacement");
        // The accepted rows fit one bit per field: 0x80 enables the amp, 0x40 the wah, 0x01 the
        // threshold, and 0x08 selects reverb placement 5 instead of 0. For example 0x09 is 0x08 +
        // 0x01, so the threshold is on and the placement is 5 while amp and wah are off. Reverb on
        // and the type of block 0 do not depend on the bits, but are set only when the byte is
        // accepted.
        QTest::newRow("0xC9") << 0xC9 << 1 << 1 << 0x000011 << 1 << 1 << 5;
        QTest::newRow("0x09") << 0x09 << 0 << 1 << 0x000011 << 0 << 1 << 5;
        QTest::newRow("0x80") << 0x80 << 1 << 0 << 0x000011 << 0 << 1 << 0;
        QTest::newRow("0x41") << 0x41 << 0 << 1 << 0x000011 << 1 << 1 << 0;
        QTest::newRow("0x00") << 0x00 << 0 << 0 << 0x000011 << 0 << 1 << 0;
        // Any other bit: the seven fields keep the image; block 0 stays untyped and so empty.
        QTest::newRow("0x02") << 0x02 << 1 << 0 << 0x0DFFFF << 0 << 0 << 5;
        // 0x90 contains the known bit 0x80 plus an unknown one. The byte is refused as a whole,
        // not masked, so the known bit has no effect either.
        QTest::newRow("0x90") << 0x90 << 1 << 0 << 0x0DFFFF << 0 << 0 << 5;
        QTest::newRow("0xFF") << 0xFF << 1 << 0 << 0x0DFFFF << 0 << 0 << 5;
    }
    void switches()
    {
        QFETCH(int, switches);
        QFETCH(int, amp1Enable);
        QFETCH(int, thresholdOn);
        QFETCH(int, block0Type);
        QFETCH(int, wahOn);
        QFETCH(int, reverbOn);
        QFETCH(int, reverbPlacement);
        QByteArray src = compactPreset();
        setByte(src, 57, switches);
        const QByteArray out = translated(src);
        QCOMPARE(int(byteAt(out, 88)), amp1Enable);
        QCOMPARE(int(byteAt(out, 1112)), thresholdOn);
        // The mask drops the byte at +0. An expected 0x000011 therefore means category 0 and model
        // 0x11, while 0x0DFFFF is the empty type.
        QCOMPARE(int(bitsAt(out, 1104) & 0xFFFFFF), block0Type);
        QCOMPARE(int(byteAt(out, 1624)), wahOn);
        QCOMPARE(int(byteAt(out, 2648)), reverbOn);
        QCOMPARE(int(byteAt(out, 2645)), reverbPlacement);
    }

    // Each table row is tested twice, because the selector at source byte 77 decides which of two
    // models a code maps to: 0 takes the full one, 1 the pre-amp one.
    void amp_data()
    {
        QTest::addColumn<int>("ampModel");
        QTest::addColumn<int>("preAmp");
        QTest::addColumn<int>("amp1Model");
        for (const AmpRow &r : kAmpCodeRows) {
            QTest::addRow("amp %d", r.ampModel) << r.ampModel << 0 << r.full;
            QTest::addRow("pre-amp %d", r.ampModel) << r.ampModel << 1 << r.pre;
        }
        // An unknown amp code writes model 0, whereas an unknown selector, as in the last row,
        // writes nothing and leaves the image's 0x0B.
        QTest::newRow("miss 30") << 30 << 0 << 0;
        QTest::newRow("miss 255 pre-amp") << 255 << 1 << 0;
        QTest::newRow("preAmp 2 keeps the image") << 3 << 2 << 0x0B;
    }
    void amp()
    {
        QFETCH(int, ampModel);
        QFETCH(int, preAmp);
        QFETCH(int, amp1Model);
        QByteArray src = compactPreset();
        setByte(src, 59, ampModel);
        setByte(src, 77, preAmp);
        QCOMPARE(int(byteAt(translated(src), 83)), amp1Model);
    }

    void cab_data()
    {
        QTest::addColumn<int>("cabModel");
        QTest::addColumn<int>("cab1Model");
        QTest::addColumn<int>("cab1Enable");
        for (const Pair &p : pairs(kCabCodeRows))
            QTest::addRow("cab %d", p.from) << p.from << p.to << 1;
        // Code 18 and an unknown code both give model 0; the enable byte tells them apart. Code 18
        // switches the cab off, and a miss leaves it on.
        QTest::newRow("no cab") << 18 << 0 << 0;
        QTest::newRow("miss 0") << 0 << 0 << 1;
        QTest::newRow("miss 19") << 19 << 0 << 1;
    }
    void cab()
    {
        QFETCH(int, cabModel);
        QFETCH(int, cab1Model);
        QFETCH(int, cab1Enable);
        QByteArray src = compactPreset();
        setByte(src, 61, cabModel);
        const QByteArray out = translated(src);
        QCOMPARE(int(byteAt(out, 595)), cab1Model);
        QCOMPARE(int(byteAt(out, 603)), cab1Enable);
    }

    void micCopied()
    {
        // The value 200 shows that the byte is passed through without a table lookup or a range
        // limit.
        for (int mic : {0, 5, 7, 200}) {
            QByteArray src = compactPreset();
            setByte(src, 76, mic);
            QCOMPARE(int(byteAt(translated(src), 4128)), mic);
        }
    }

    // Wah (block 2, category 6) and reverb (block 6, category 4). A code without a counterpart
    // leaves the block empty instead of writing model 0, which the device does not have.
    void wahAndReverb_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("type"); // expected bytes +0..+3
        // Builds the expected first four bytes of the block as one word: 02, the category, then
        // the model in the low 16 bits. Category 6 with model 5 would give 0x02060005. The
        // parentheses keep the shift of the category apart from the streaming operators around it.
        auto rows = [](const char *what, int source, int block, int category, const char *table) {
            for (const Pair &p : pairs(table))
                QTest::addRow("%s %d", what, p.from) << source << p.from << block << (0x02000000 | category << 16 | p.to);
        };
        rows("wah", 109, 2, 6, kWahCodeRows);
        rows("HD 400 wah", 109, 2, 6, kWahCodesHd400);
        rows("reverb", 108, 6, 4, kReverbCodeRows);
        rows("HD 400 reverb", 108, 6, 4, kReverbCodesHd400);
        // An empty block keeps 02 at +0, so the expected word is 02 0D FF FF and not a category
        // with model 0.
        QTest::newRow("wah miss 8") << 109 << 8 << 2 << 0x020DFFFF;
        QTest::newRow("reverb miss 0") << 108 << 0 << 6 << 0x020DFFFF;
        QTest::newRow("reverb miss 93") << 108 << 93 << 6 << 0x020DFFFF;
    }
    void wahAndReverb()
    {
        QFETCH(int, source);
        QFETCH(int, code);
        QFETCH(int, block);
        QFETCH(int, type);
        QByteArray src = compactPreset();
        setByte(src, source, code);
        const QByteArray out = translated(src);
        QCOMPARE(bitsAt(out, blockAt(block)), std::uint32_t(type));
        // The in-use byte at +11 has no column of its own; it follows from the type, 0 for the
        // empty type and 1 for any other.
        QCOMPARE(int(byteAt(out, blockAt(block) + 11)), type == 0x020DFFFF ? 0 : 1);
    }

    void slotModels_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("category"); // -1: the block stays empty
        QTest::addColumn<int>("model");
        // Looks for an exception to the plain table. A correction is matched by slot and code
        // together, since the same code can mean something else in another slot.
        auto corrected = [](int slot, int code) -> const SlotCorrection * {
            for (const SlotCorrection &c : kSlotCorrections)
                if (c.slot == slot && c.code == code)
                    return &c;
            return nullptr;
        };
        for (const SlotTableText &t : kSlotCodeTables)
            for (const Pair &p : pairs(t.rows)) {
                // A correction replaces both category and model of the table row, and its text
                // goes into the row name so a failure shows which exception broke.
                if (const SlotCorrection *c = corrected(t.slot, p.from))
                    QTest::addRow("slot %d code %d (%s)", t.slot, p.from, c->what)
                        << t.slot << p.from << c->category << c->model;
                else
                    QTest::addRow("slot %d code %d", t.slot, p.from) << t.slot << p.from << t.category << p.to;
            }
        // These rows are expected exactly as the tables state them, without consulting the
        // corrections.
        for (const SlotTableText &t : kSlotCodesHd400)
            for (const Pair &p : pairs(t.rows))
                QTest::addRow("slot %d HD 400 code %d", t.slot, p.from) << t.slot << p.from << t.category << p.to;
        QTest::newRow("slot 1 miss 0") << 1 << 0 << -1 << 0;
        // Each slot has its own code table, so a code that is valid in slot 1 must still miss in
        // slot 2.
        QTest::newRow("slot 2 miss 2 (a slot-1 code)") << 2 << 2 << -1 << 0;
        QTest::newRow("slot 3 miss 1") << 3 << 1 << -1 << 0;
        QTest::newRow("slot 3 miss 255") << 3 << 255 << -1 << 0;
    }
    void slotModels()
    {
        QFETCH(int, slot);
        QFETCH(int, code);
        QFETCH(int, category);
        QFETCH(int, model);
        QByteArray src = compactPreset();
        // Source slots are 8 bytes apart from 114, with the model code at +3: slots 1, 2 and 3 use
        // bytes 117, 125 and 133. They land in blocks 3, 4 and 5.
        setByte(src, 114 + 8 * (slot - 1) + 3, code);
        const QByteArray out = translated(src);
        const qsizetype block = blockAt(2 + slot);
        if (category < 0) {
            QCOMPARE(bitsAt(out, block), 0x020DFFFFu);
            QCOMPARE(int(byteAt(out, block + 11)), 0);
        } else {
            QCOMPARE(bitsAt(out, block), std::uint32_t(0x02000000 | category << 16 | model));
            QCOMPARE(int(byteAt(out, block + 11)), 1);
        }
    }

    void slotFlags_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("enable");    // block +8
        QTest::addColumn<int>("placement"); // block +5
        // Bit 4 drives the enable byte and bit 2 the placement, 5 when set and 0 when clear. The
        // four combinations 0, 2, 4 and 6 are the accepted values.
        for (int slot = 1; slot <= 3; ++slot) {
            QTest::addRow("slot %d flags 0", slot) << slot << 0 << 0 << 0;
            QTest::addRow("slot %d flags 2", slot) << slot << 2 << 0 << 5;
            QTest::addRow("slot %d flags 4", slot) << slot << 4 << 1 << 0;
            QTest::addRow("slot %d flags 6", slot) << slot << 6 << 1 << 5;
        }
        // Other values keep the image: +8 is 0 in all three blocks, +5 is 0, 5, 5.
        QTest::newRow("slot 1 flags 7") << 1 << 7 << 0 << 0;
        // Masking off the unknown bit of 5 would leave 4, giving enable 1 and placement 0. The
        // expected 0 and 5 prove that the whole value is ignored.
        QTest::newRow("slot 2 flags 5") << 2 << 5 << 0 << 5;
        QTest::newRow("slot 3 flags 0x0C") << 3 << 0x0C << 0 << 5;
        QTest::newRow("slot 3 flags 0x86") << 3 << 0x86 << 0 << 5;
    }
    void slotFlags()
    {
        QFETCH(int, slot);
        QFETCH(int, flags);
        QFETCH(int, enable);
        QFETCH(int, placement);
        QByteArray src = compactPreset();
        setByte(src, 114 + 8 * (slot - 1), flags);
        const QByteArray out = translated(src);
        const qsizetype block = blockAt(2 + slot);
        QCOMPARE(int(byteAt(out, block + 8)), enable);
        QCOMPARE(int(byteAt(out, block + 5)), placement);
    }

    // Every parameter field of the source lands in its own float. All fields are filled at once
    // with distinct words, so a swapped or shifted destination shows.
    void parameters_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        // The order is not uniform: 70 goes to 200 but 72 to 180, and 92 goes to 220 but 94 to
        // 240. Do not replace the list with a formula.
        const QList<QPair<int, int>> map{
            {62, 100},   {64, 120},   {66, 140},   {68, 160},   {72, 180},   {70, 200},   {78, 3444},
            {80, 3492},  {100, 300},  {94, 240},   {92, 220},   {96, 260},   {98, 280},   {90, 1144},
            {140, 1892}, {142, 1912}, {144, 1932}, {146, 1952}, {148, 1972}, {150, 2148}, {152, 2168},
            {154, 2188}, {156, 2208}, {160, 2228}, {162, 2404}, {164, 2424}, {166, 2444}, {168, 2464},
            {170, 2484}, {176, 2660}, {178, 2680}, {180, 2700}, {184, 2720},
        };
        for (const auto &m : map)
            QTest::addRow("word at %d", m.first) << m.first << m.second;
    }
    void parameters()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QByteArray src = compactPreset();
        // Fields 158 and 182 are filled although no row maps them. They sit inside the gaps
        // between 156 and 160 and between 180 and 184, so a translation that read them by mistake
        // would produce a word no row expects.
        const QList<int> fields{62, 64, 66, 68, 70, 72, 78, 80, 90, 92, 94, 96, 98, 100, 140, 142, 144,
                                146, 148, 150, 152, 154, 156, 158, 160, 162, 164, 166, 168, 170, 176, 178, 180, 182, 184};
        // Words run from 300 to 300 + 700 * 34 = 24100, all distinct and below 32767, so each
        // expected float stays under 1. Source 64 has index 1, so it holds 1000 and must arrive as
        // 1000 / 32767.
        for (int i = 0; i < fields.size(); ++i)
            setWord(src, fields[i], static_cast<std::uint16_t>(300 + 700 * i));
        const auto word = static_cast<std::uint16_t>(300 + 700 * fields.indexOf(source));
        QCOMPARE(bitsAt(translated(src), target), bitsOf(float(word) / 32767.0f));
    }

    void codecEdges_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("width"); // 1 or 2
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("target");
        QTest::addColumn<float>("expected");
        QTest::newRow("word 0") << 62 << 2 << 0 << 100 << 0.0f;
        QTest::newRow("word 32767") << 62 << 2 << 32767 << 100 << 1.0f;
        QTest::newRow("word 0x4000") << 62 << 2 << 0x4000 << 100 << 16384.0f / 32767.0f;
        // Words above 32767 are not clamped; this one gives slightly more than 2.
        QTest::newRow("word 65535") << 62 << 2 << 65535 << 100 << 65535.0f / 32767.0f;
        // The threshold is scaled as (65536 - word) / 9704. 0xE890 is 59536, which leaves 6000;
        // 0xED0C is 60684, which leaves 4852, exactly half of 9704.
        QTest::newRow("threshold 0xE890") << 88 << 2 << 0xE890 << 1124 << 6000.0f / 9704.0f;
        QTest::newRow("threshold 0xED0C") << 88 << 2 << 0xED0C << 1124 << 0.5f;
        QTest::newRow("threshold 0xFFFF") << 88 << 2 << 0xFFFF << 1124 << 1.0f / 9704.0f;
        // Zero gives the largest result, about 6.75, and is not limited to 1.
        QTest::newRow("threshold 0") << 88 << 2 << 0 << 1124 << 65536.0f / 9704.0f;
        QTest::newRow("wah position 0") << 186 << 1 << 0 << 1636 << 0.0f;
        QTest::newRow("wah position 128") << 186 << 1 << 128 << 1636 << 128.0f / 255.0f;
        QTest::newRow("wah position 255") << 186 << 1 << 255 << 1636 << 1.0f;
    }
    void codecEdges()
    {
        QFETCH(int, source);
        QFETCH(int, width);
        QFETCH(int, value);
        QFETCH(int, target);
        QFETCH(float, expected);
        QByteArray src = compactPreset();
        // The wah position is a single byte, so writing it as a word would also overwrite its
        // neighbour.
        if (width == 1)
            setByte(src, source, value);
        else
            setWord(src, source, static_cast<std::uint16_t>(value));
        QCOMPARE(bitsAt(translated(src), target), bitsOf(expected));
    }

    // Effect blocks whose type the translation did not write are empty (02 0D FF FF, not in use);
    // written ones keep 0 at +2 and 1 at +11.
    void emptyBlocks_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QList<int>>("empty");
        // The new preset's slot models are 0, which no slot table holds.
        QTest::newRow("new preset") << compactPreset() << QList<int>{3, 4, 5, 7};
        // Gives each of the three slots a code its own table holds, so block 7 is the only empty
        // one left. Later rows start from a copy of this source and spoil selected fields.
        QByteArray hits = compactPreset();
        setByte(hits, 117, 1);
        setByte(hits, 125, 4);
        setByte(hits, 133, 7);
        QTest::newRow("every code a hit") << hits << QList<int>{7};
        QByteArray s = hits;
        setByte(s, 57, 0x02);
        // Block 0 gets its type only along with an accepted switches byte, so refusing that byte
        // empties the block.
        QTest::newRow("unknown switches") << s << QList<int>{0, 7};
        s = hits;
        setByte(s, 125, 2);
        QTest::newRow("slot 2 miss") << s << QList<int>{4, 7};
        s = hits;
        setByte(s, 108, 0);
        setByte(s, 109, 9);
        QTest::newRow("wah and reverb misses") << s << QList<int>{2, 6, 7};
    }
    void emptyBlocks()
    {
        QFETCH(QByteArray, source);
        QFETCH(QList<int>, empty);
        const QByteArray out = translated(source);
        for (int k = 0; k < 8; ++k) {
            const qsizetype b = blockAt(k);
            // The list has to be complete: a block missing from it is required to have a type and
            // be in use. Block 1 appears in no row, so it must be filled for all of these sources.
            if (empty.contains(k)) {
                QCOMPARE(bitsAt(out, b), 0x020DFFFFu);
                QCOMPARE(int(byteAt(out, b + 11)), 0);
            } else {
                QCOMPARE(int(byteAt(out, b + 2)), 0);
                QCOMPARE(int(byteAt(out, b + 11)), 1);
                QVERIFY(byteAt(out, b + 1) != 0x0D);
            }
        }
    }
};

// Provides a main function with a QCoreApplication, so the test needs no display. The moc file is
// included afterwards because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestTranslateToRecord)
#include "tst_translateToRecord.moc"
