// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/compactLayout.h"

#include <QTest>

#include <limits>

using namespace pm;

namespace {

// Checks the 200-byte HD 300/400 preset: the bytes of a new one, the offsets of its words, and the
// conversions between stored codes and floats. The new preset is compared twice, byte by byte with
// newPresetTable() and again through the named offsets, so that a wrong byte and a wrong offset
// can be told apart. The conversions are tested with chosen values, among them ones that are cut,
// wrap or saturate, and everyCodeSurvivesARoundTrip() then walks whole ranges of codes there and
// back.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The new-preset image as the table of the HD 300/400 layout gives it; every other byte is 0.
struct ImageRow {
    // Rows ascend and do not overlap, so the order in which they are laid over the zeros does not
    // matter.
    int offset;
    QByteArray bytes;
};
const QList<ImageRow> &newPresetTable()
{
    static const QList<ImageRow> rows{
        {0, QByteArrayLiteral("H3EP")},
        {4, QByteArray::fromHex("00000001")},
        {8, QByteArray::fromHex("7D010025")},
        {12, QByteArray::fromHex("02010000")},
        {16, QByteArray::fromHex("00140000")},
        {20, QByteArray::fromHex("0102")},
        {40, QByteArrayLiteral("Default Preset  ")},
        {57, QByteArray::fromHex("80")},
        {62, QByteArray::fromHex("400040004000400040004000")},
        {74, QByteArray::fromHex("1F03")},
        {80, QByteArray::fromHex("7FFF127B00007FFFE8900E2F")},
        {108, QByteArray::fromHex("0A")},
        {110, QByteArray::fromHex("0104070104")},
        {118, QByteArray::fromHex("0102030004")},
        {126, QByteArray::fromHex("040506")},
        {134, QByteArray::fromHex("070809")},
        {194, QByteArray::fromHex("01")},
    };
    return rows;
}

} // namespace

class TstCompactLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newPresetImageMatchesTable();
    void newPresetFieldsHoldTheirNewValues_data();
    void newPresetFieldsHoldTheirNewValues();
    void slotAndReverbWordOffsets_data();
    void slotAndReverbWordOffsets();

    void wordToFloat_data();
    void wordToFloat();
    void floatToWord_data();
    void floatToWord();
    void thresholdWordToFloat_data();
    void thresholdWordToFloat();
    void floatToThresholdWord_data();
    void floatToThresholdWord();
    void levelByte_data();
    void levelByte();
    void everyCodeSurvivesARoundTrip();
};

void TstCompactLayout::newPresetImageMatchesTable()
{
    const QByteArray image = compact::newPresetBytes();
    QCOMPARE(image.size(), qsizetype(200));
    QVERIFY(image.startsWith("H3EP"));
    // Starting from zeros makes the gaps between the rows part of the check: a stray non-zero byte
    // in the image fails as well.
    QByteArray expected(200, '\0');
    for (const ImageRow &row : newPresetTable())
        expected.replace(row.offset, row.bytes.size(), row.bytes);
    // replace() would lengthen the array if a row ran past its end, so an unchanged size shows
    // that all rows fit.
    QCOMPARE(expected.size(), qsizetype(200));
    // Compared one byte at a time so that a failure names the offset.
    for (int i = 0; i < 200; ++i)
        QVERIFY2(image.at(i) == expected.at(i), qPrintable(QStringLiteral("byte %1").arg(i)));
    // The image also exists as an array and must hold the same bytes; 200 of them are read from
    // its data, so it may not be shorter.
    const auto &array = compact::newPresetImage();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(array.data()), 200), image);
}

// The "New" column of the field table, read through the named offsets.
void TstCompactLayout::newPresetFieldsHoldTheirNewValues_data()
{
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<QByteArray>("value");
    namespace off = compact::off;
    QTest::newRow("name") << off::name << QByteArrayLiteral("Default Preset  ");
    QTest::newRow("switches") << off::switches << QByteArray::fromHex("80");
    // The length of the value decides how far a row reaches: three bytes from ampModel on also
    // take in the fixed byte and cabModel.
    QTest::newRow("ampModel, fixed, cabModel") << off::ampModel << QByteArray::fromHex("000000");
    // Four words of 0x4000, each of which reads as just over 0.5 (16384 / 32767).
    QTest::newRow("ampWord1..4") << off::ampWord1 << QByteArray::fromHex("4000400040004000");
    QTest::newRow("ampWord6") << off::ampWord6 << QByteArray::fromHex("4000");
    QTest::newRow("ampWord5") << off::ampWord5 << QByteArray::fromHex("4000");
    QTest::newRow("mic, preAmp") << off::micModel << QByteArray::fromHex("0000");
    QTest::newRow("ampAuxWord1") << off::ampAuxWord1 << QByteArray::fromHex("0000");
    QTest::newRow("ampAuxWord2") << off::ampAuxWord2 << QByteArray::fromHex("7FFF");
    // 0xE890 is 59536, which reads as (65536 - 59536) / 9704, about 0.618.
    QTest::newRow("thresholdWord") << off::thresholdWord << QByteArray::fromHex("E890");
    QTest::newRow("thresholdWord2") << off::thresholdWord2 << QByteArray::fromHex("0E2F");
    // Ten zero bytes are the five words 7 to 11.
    QTest::newRow("ampWord7..11") << off::ampWord7 << QByteArray(10, '\0');
    QTest::newRow("reverb, wah") << off::reverbModel << QByteArray::fromHex("0A00");
    QTest::newRow("slot model copies") << off::slotModelCopy1 << QByteArray::fromHex("010407");
    // Eight bytes per slot. In the table's image this pattern is the 04 at 114, three zeros and
    // the 010203 at 118; the next two slots follow at 122 and 130.
    QTest::newRow("fxSlot1") << off::fxSlot1 << QByteArray::fromHex("0400000001020300");
    QTest::newRow("fxSlot2") << off::fxSlot2 << QByteArray::fromHex("0400000004050600");
    QTest::newRow("fxSlot3") << off::fxSlot3 << QByteArray::fromHex("0000000007080900");
    // 46 bytes from 140 reach to 185, which takes in the last reverb word at 184.
    QTest::newRow("slot and reverb words") << qsizetype(140) << QByteArray(46, '\0');
    QTest::newRow("wahPosition") << off::wahPosition << QByteArray::fromHex("00");
}

void TstCompactLayout::newPresetFieldsHoldTheirNewValues()
{
    QFETCH(qsizetype, offset);
    QFETCH(QByteArray, value);
    // An offset too near the end makes mid() return fewer bytes, and the comparison then fails on
    // the length.
    QCOMPARE(compact::newPresetBytes().mid(offset, value.size()), value);
}

void TstCompactLayout::slotAndReverbWordOffsets_data()
{
    QTest::addColumn<int>("slot"); // 0: reverb; -1: slot model copy
    QTest::addColumn<int>("n");
    QTest::addColumn<qsizetype>("offset");
    // Listed rather than computed because the spacing is uneven: slot 2 jumps from 156 to 160
    // before its fifth word, and the reverb words below jump from 180 to 184.
    const qsizetype words[3][5] = {{140, 142, 144, 146, 148}, {150, 152, 154, 156, 160}, {162, 164, 166, 168, 170}};
    for (int s = 1; s <= 3; ++s) {
        for (int n = 1; n <= 5; ++n)
            QTest::addRow("slot %d word %d", s, n) << s << n << words[s - 1][n - 1];
        // For the model copies `n` carries the slot number, giving offsets 110, 111 and 112.
        QTest::addRow("slot %d model copy", s) << -1 << s << qsizetype(109 + s);
    }
    const qsizetype reverb[4] = {176, 178, 180, 184};
    for (int n = 1; n <= 4; ++n)
        QTest::addRow("reverb word %d", n) << 0 << n << reverb[n - 1];
    // Slot 0 already means the reverb in this column, so 4 marks the row that calls slotWord()
    // with slot 0. This row and the next four ask for words that do not exist and must get -1, not
    // a neighbouring field's offset.
    QTest::newRow("slot 0") << 4 << 1 << qsizetype(-1);
    QTest::newRow("slot 2 word 6") << 2 << 6 << qsizetype(-1);
    QTest::newRow("slot 1 word 0") << 1 << 0 << qsizetype(-1);
    QTest::newRow("reverb word 5") << 0 << 5 << qsizetype(-1);
    QTest::newRow("model copy 4") << -1 << 4 << qsizetype(-1);
}

void TstCompactLayout::slotAndReverbWordOffsets()
{
    QFETCH(int, slot);
    QFETCH(int, n);
    QFETCH(qsizetype, offset);
    if (slot == 0)
        QCOMPARE(compact::reverbWord(n), offset);
    else if (slot == -1)
        QCOMPARE(compact::slotModelCopy(n), offset);
    else if (slot == 4)
        QCOMPARE(compact::slotWord(0, n), offset);
    else
        QCOMPARE(compact::slotWord(slot, n), offset);
}

void TstCompactLayout::wordToFloat_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<float>("value");
    // The value is word / 32767, so 0x7FFF is exactly 1 and 0x4000 lies slightly above one half.
    QTest::newRow("0") << 0 << 0.0f;
    QTest::newRow("1") << 1 << 3.0518509447574615e-05f;
    QTest::newRow("0x4000") << 0x4000 << 0.5000152587890625f;
    QTest::newRow("0x7FFF") << 0x7FFF << 1.0f;
    QTest::newRow("0xFFFF") << 0xFFFF << 2.0000305f; // above the range: read as it stands
}

void TstCompactLayout::wordToFloat()
{
    QFETCH(int, word);
    QFETCH(float, value);
    // QCOMPARE allows floats a small relative difference; the round-trip test below is the
    // stricter one.
    QCOMPARE(compact::wordToFloat(std::uint16_t(word)), value);
}

void TstCompactLayout::floatToWord_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("word");
    // The value times 32767 is cut toward zero to an int, of which the low 16 bits are kept. A
    // product outside the int range first saturates: 1e10 becomes 0x7FFFFFFF with low half 0xFFFF,
    // and -1e10 becomes 0x80000000 with low half 0.
    QTest::newRow("0") << 0.0f << 0;
    QTest::newRow("1") << 1.0f << 0x7FFF;
    QTest::newRow("0.5 truncates") << 0.5f << 0x3FFF;   // 16383.5
    QTest::newRow("0.25") << 0.25f << 0x1FFF;           // 8191.75
    QTest::newRow("0.1") << 0.1f << 0x0CCC;             // 3276.7
    QTest::newRow("-0.5 toward zero") << -0.5f << 0xC001; // -16383, low 16 bits
    QTest::newRow("2.0") << 2.0f << 0xFFFE;             // 65534
    QTest::newRow("3.0 wraps") << 3.0f << 0x7FFD;       // 98301 & 0xFFFF
    QTest::newRow("NaN") << kNaN << 0;
    QTest::newRow("+inf saturates") << kInf << 0xFFFF;  // INT_MAX
    QTest::newRow("-inf saturates") << -kInf << 0;      // INT_MIN
    QTest::newRow("1e10 saturates") << 1e10f << 0xFFFF;
    QTest::newRow("-1e10 saturates") << -1e10f << 0;
}

void TstCompactLayout::floatToWord()
{
    QFETCH(float, value);
    QFETCH(int, word);
    QCOMPARE(int(compact::floatToWord(value)), word);
}

void TstCompactLayout::thresholdWordToFloat_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<float>("value");
    // The value is (65536 - word) / 9704, so a higher word means a lower value. 0xED0C is 60684,
    // and 4852 / 9704 = 0.5. The lowest value a word can give is 1 / 9704, for 0xFFFF.
    QTest::newRow("0xE890") << 0xE890 << 0.6183017492294312f; // 6000 / 9704
    QTest::newRow("0xED0C") << 0xED0C << 0.5f;
    QTest::newRow("0xDA18") << 0xDA18 << 1.0f;
    QTest::newRow("0xFFFF") << 0xFFFF << 0.00010305028990842402f;
    QTest::newRow("0x0000") << 0x0000 << 6.753503799438477f; // 65536 / 9704
}

void TstCompactLayout::thresholdWordToFloat()
{
    QFETCH(int, word);
    QFETCH(float, value);
    QCOMPARE(compact::thresholdWordToFloat(std::uint16_t(word)), value);
}

void TstCompactLayout::floatToThresholdWord_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("word");
    // The inverse is 65536 - 9704 * value, cut to a whole number: 0.1 gives 64565.6 and is stored
    // as 64565. A result too large for a word is held at 0xFFFF, where floatToWord() would wrap.
    QTest::newRow("0.5") << 0.5f << 0xED0C;    // 60684
    QTest::newRow("1") << 1.0f << 0xDA18;      // 55832
    QTest::newRow("0.25") << 0.25f << 0xF686;  // 63110
    QTest::newRow("0.1") << 0.1f << 0xFC35;    // 64565.6
    QTest::newRow("0.6183") << 0.6183017492294312f << 0xE890;
    // Zero does not survive the trip: its word, 0xFFFF, reads back as 1 / 9704.
    QTest::newRow("0 keeps to the top word") << 0.0f << 0xFFFF; // 65536 does not fit
    QTest::newRow("2") << 2.0f << 0xB430;      // 46128
    QTest::newRow("-1 keeps to the top word") << -1.0f << 0xFFFF; // 75240 does not fit
    // 65536 - 67928 = -2392, and a negative result becomes 0.
    QTest::newRow("7 is negative, saturates") << 7.0f << 0;
    QTest::newRow("NaN") << kNaN << 0;
    QTest::newRow("+inf") << kInf << 0;
    QTest::newRow("-inf saturates") << -kInf << 0xFFFF; // UINT_MAX
    QTest::newRow("-1e6 saturates") << -1e6f << 0xFFFF;
}

void TstCompactLayout::floatToThresholdWord()
{
    QFETCH(float, value);
    QFETCH(int, word);
    QCOMPARE(int(compact::floatToThresholdWord(value)), word);
}

void TstCompactLayout::levelByte_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("byte");
    QTest::addColumn<float>("readBack"); // what `byte` reads as
    // The byte is the value times 255, cut toward zero, with the low 8 bits kept; it reads back as
    // byte / 255. Cutting loses up to one step, so 0.5 comes back as 127 / 255.
    QTest::newRow("0") << 0.0f << 0 << 0.0f;
    QTest::newRow("1") << 1.0f << 255 << 1.0f;
    QTest::newRow("0.5 truncates") << 0.5f << 127 << 0.49803921580314636f; // 127.5
    QTest::newRow("128/255") << 0.501960813999176f << 128 << 0.501960813999176f;
    QTest::newRow("0.1") << 0.1f << 25 << 25.0f / 255.0f;
    QTest::newRow("-0.5 toward zero") << -0.5f << 0x81 << 129.0f / 255.0f; // -127, low 8 bits
    QTest::newRow("2 wraps") << 2.0f << 0xFE << 254.0f / 255.0f;           // 510
    QTest::newRow("NaN") << kNaN << 0 << 0.0f;
    QTest::newRow("+inf saturates") << kInf << 0xFF << 1.0f;
    QTest::newRow("-inf saturates") << -kInf << 0 << 0.0f;
}

void TstCompactLayout::levelByte()
{
    QFETCH(float, value);
    QFETCH(int, byte);
    QFETCH(float, readBack);
    QCOMPARE(int(compact::floatToLevelByte(value)), byte);
    // Starts from the row's byte and not from the result above, so the row states the reading
    // direction on its own.
    QCOMPARE(compact::levelByteToFloat(std::uint8_t(byte)), readBack);
}

// A float that holds what a code reads as writes back the same code, in single precision.
// (In double precision about half of the words would come back one lower.)
void TstCompactLayout::everyCodeSurvivesARoundTrip()
{
    // Ends at 0x7FFF, which reads as 1.0. Because floatToWord() cuts instead of rounding, a
    // product even slightly below w would come back as w - 1; this loop shows that it does not
    // happen for any word in the range.
    for (int w = 0; w <= 0x7FFF; ++w) {
        const float x = compact::wordToFloat(std::uint16_t(w));
        if (compact::floatToWord(x) != w)
            QFAIL(qPrintable(QStringLiteral("word %1").arg(w)));
    }
    // The counter is an int on purpose: a byte-sized one would wrap from 255 to 0 and the loop
    // would not end. The same goes for the word loop up to 0xFFFF.
    for (int b = 0; b <= 255; ++b) {
        if (compact::floatToLevelByte(compact::levelByteToFloat(std::uint8_t(b))) != b)
            QFAIL(qPrintable(QStringLiteral("level byte %1").arg(b)));
    }
    // Threshold words of x in 0..1 lie from 55832 (x = 1) to 65535.
    for (int w = 0xDA18; w <= 0xFFFF; ++w) {
        // Includes the top word: 0xFFFF reads as 1 / 9704, and 65536 - 1 gives it back. Words
        // below 0xDA18 stand for values above 1 and are not walked here.
        if (compact::floatToThresholdWord(compact::thresholdWordToFloat(std::uint16_t(w))) != w)
            QFAIL(qPrintable(QStringLiteral("threshold word %1").arg(w)));
    }
}

QTEST_GUILESS_MAIN(TstCompactLayout)
#include "tst_compactLayout.moc"
