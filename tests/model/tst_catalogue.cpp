// SPDX-License-Identifier: GPL-3.0-or-later
// The combo-box catalogue: names, the bytes behind list positions, amp/pre-amp pairs, input
// codes and their remapping between input families, and the HD 300 / 400 effect lists.
// What holds for a whole list is checked over the list (sizes, unique bytes, round trips, pairs
// that undo each other); the data itself is written out once per list, as the device defines it,
// and the edge rows are checked on their own.

#include "model/catalogue.h"

#include <QHash>
#include <QSet>
#include <QTest>

using namespace pm;
using namespace pm::catalogue;

// Checks lookups that tie list positions to bytes, names and input codes, in both directions.
// Absence travels through the tests as one number: orNone turns an empty optional into -1, so a
// missing entry fits an int column and shows plainly in a failed comparison. The tests over whole
// lists walk the positions and then the byte values 0 to 255, which also catches a reverse lookup
// that answers for a byte it should not know. The metatype declarations let the enums travel
// through QTest's data columns.
Q_DECLARE_METATYPE(pm::InputFamily)
Q_DECLARE_METATYPE(pm::catalogue::InputMap)

namespace {

// Bytes run from 0 to 255 and list positions start at 0, so -1 cannot be mistaken for a real
// answer.
constexpr int kNone = -1;

// Widens the byte to int, so that 255 stays 255 and does not meet kNone.
int orNone(std::optional<std::uint8_t> b)
{
    return b ? int{*b} : kNone;
}

// The same for positions; with both overloads a byte lookup and its reverse are compared in the
// same way.
int orNone(std::optional<int> p)
{
    return p ? *p : kNone;
}

// Names the lookup a row wants, so one table can serve functions with different parameters. The
// two Source values also need an input family. namedLookups uses the first three.
enum class ByteList { Amp, Cab, Mic, GuitarInZ, Source1, Source2 };

} // namespace

// Stands outside the unnamed namespace because the macro specialises one of Qt's templates and has
// to be used at global scope.
Q_DECLARE_METATYPE(ByteList)

class TestCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ampNamesAndBytes();
    void deviceNames_data();
    void deviceNames();
    void namedLookups_data();
    void namedLookups();
    void ampPairsUndoEachOther();
    void cabNamesAndBytes();
    void byteAtPosition_data();
    void byteAtPosition();
    void bytesWithoutEntry_data();
    void bytesWithoutEntry();
    void plainLists_data();
    void plainLists();
    void sourceLists_data();
    void sourceLists();
    void inputNameMisses_data();
    void inputNameMisses();
    void remapTables_data();
    void remapTables();
    void remapTablesUndoEachOther();
    void inputMapBetween_data();
    void inputMapBetween();
    void effectLists_data();
    void effectLists();
    void effectEntries_data();
    void effectEntries();
};

// The 30 full amps in list order with their bytes; each pre-amp at 30 + i is named after its
// amp with " Pre" appended, and every position maps to a byte of its own and back.
void TestCatalogue::ampNamesAndBytes()
{
    const QStringList amps{
        "Blackface Dbl Nrm", "Blackface Dbl Vib", "Highway 100",        "Super O",         "Gibtone 185",
        "Tweet B-Man Nrm",   "Tweet B-Man Brt",   "Blackface 'Lux Nrm", "Blackface 'Lux Vib", "Divide 9/15",
        "PhD Motorway",      "Class A-15",        "Class A-30 TB",      "Brit J-45 Nrm",   "Brit J-45 Brt",
        "Plexi Lead 100 Nrm", "Plexi Lead 100 Brt", "Brit P-75 Nrm",    "Brit P-75 Brt",   "Brit J-800",
        "Bomber Uber",       "Treadplate",        "Angel F-Ball",       "Line 6 Elektrik", "Solo 100 Clean",
        "Solo 100 Crunch",   "Solo 100 Overdrive", "Line 6 Doom",       "Line 6 Epic",     "Flip Top"};
    // In list order and not sorted: position 0 has byte 5, position 29 has byte 91. Just the full
    // amps are written out here, as ampPairsUndoEachOther derives the bytes of the pre-amps from
    // them.
    const QList<int> ampBytes{5,  6,  8,  14, 20, 1,  2,  3,  4,   18,  0,   16,  17, 9,  10,
                              85, 88, 12, 13, 21, 23, 11, 25, 82, 94, 97, 100, 103, 106, 91};

    const QStringList &list = ampList();
    QCOMPARE(list.size(), 60);
    QCOMPARE(list.mid(0, 30), amps);
    QList<int> bytes;
    for (int p = 0; p < 30; ++p) {
        QCOMPARE(list.at(30 + p), list.at(p) + QStringLiteral(" Pre"));
        // Collected first and compared as one list below; a missing byte would show up as -1 in
        // its place.
        bytes << orNone(ampByte(p));
    }
    QCOMPARE(bytes, ampBytes);

    // 60 names and 60 bytes, none twice; name -> byte -> name for every position.
    QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), 60);
    QSet<int> seen;
    for (int p = 0; p < 60; ++p) {
        const std::optional<std::uint8_t> b = ampByte(p);
        // Ends the test before the empty optional is dereferenced in the lines that follow.
        QVERIFY2(b, qPrintable(list.at(p)));
        QVERIFY2(!seen.contains(*b), qPrintable(list.at(p)));
        seen.insert(*b);
        QCOMPARE(orNone(ampPosition(*b)), p);
    }
    // byte -> name -> byte for every byte that has a name.
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<std::uint8_t>(b);
        // Holds in both directions: a byte found above must have a position, and one that no entry
        // owns, such as 7 or 255, must have none.
        QCOMPARE(ampPosition(u).has_value(), seen.contains(b));
        if (const std::optional<int> p = ampPosition(u))
            QCOMPARE(orNone(ampByte(*p)), b);
    }
}

// The pairs of the amp list: the amp at i and the pre-amp at 30 + i, whose byte is the amp byte
// plus 27 below 27 and plus 1 from 82 up. preAmpOf and ampOf undo each other and take only their
// own side's bytes; bytes outside the pairs have no partner.
void TestCatalogue::ampPairsUndoEachOther()
{
    QSet<int> amps;
    QSet<int> preAmps;
    for (int p = 0; p < 30; ++p) {
        const int amp = orNone(ampByte(p));
        const int preAmp = orNone(ampByte(30 + p));
        QVERIFY(amp >= 0 && preAmp >= 0);
        // Two traced cases: byte 5 is below 27 and gives 32, byte 91 gives 92. The upper amp bytes
        // are 3 apart, from 82, 85 and 88 up to 106, so the next byte is free for the pre-amp.
        QCOMPARE(preAmp, amp < 27 ? amp + 27 : amp + 1);
        // An amp byte from 27 to 81 would fit neither half of the rule, and adding 27 to 0 through
        // 26 lands on 27 through 53, where it could meet a pre-amp.
        QVERIFY2(amp < 27 || amp >= 82, qPrintable(QString::number(amp)));
        amps.insert(amp);
        preAmps.insert(preAmp);
    }
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<std::uint8_t>(b);
        const std::optional<std::uint8_t> pre = preAmpOf(u);
        const std::optional<std::uint8_t> amp = ampOf(u);
        // The side matters: 38 is a pre-amp, so ampOf answers for it and preAmpOf does not.
        // Without this check, a function that merely added 27 would give 65.
        QCOMPARE(pre.has_value(), amps.contains(b));
        QCOMPARE(amp.has_value(), preAmps.contains(b));
        if (pre) {
            QCOMPARE(orNone(ampOf(*pre)), b);
            // Ties the byte pairs to the list: byte 5 is at position 0 and its partner 32 at
            // position 30.
            QCOMPARE(orNone(ampPosition(*pre)), orNone(ampPosition(u)) + 30);
        }
        if (amp) {
            QCOMPARE(orNone(preAmpOf(*amp)), b);
            QCOMPARE(orNone(ampPosition(*amp)), orNone(ampPosition(u)) - 30);
        }
    }
    // "Treadplate Pre" (51) is 38, whose partner is 11, "Treadplate" at 21.
    QCOMPARE(orNone(ampOf(38)), 11);
    QCOMPARE(orNone(ampPosition(11)), 21);
    QCOMPARE(orNone(preAmpOf(11)), 38);
}

// The cabs in list order with their bytes; "No Cab" last carries none, bytes 7 and 13 belong to
// no cab, and every other position maps to a byte of its own and back.
void TestCatalogue::cabNamesAndBytes()
{
    const QStringList cabs{"2x12 PhD Ported",    "1x(6x9) Super O",   "1x12 Celest 12-H",  "1x12 Blackface 'Lux",
                           "1x12 Gibtone F-Coll", "1x12 Blue Bell",   "2x12 Blackface Dbl", "2x12 Silver Bell",
                           "4x10 Tweed B-Man",   "4x12 Uber",         "4x12 XXL V-30",     "4x12 Highway",
                           "4x12 Greenback 25",  "4x12 Blackback 30", "4x12 Tread V-30",   "4x12 Brit T-75",
                           "115 Flip Flop",      "No Cab"};
    // The bytes leave list order near the end: positions 13, 14 and 15 have 17, 16 and 15. A
    // lookup that added a fixed offset to the position would swap the first and the last of them.
    const QList<int> cabBytes{0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14, 17, 16, 15, 18, kNone};

    QCOMPARE(cabList(), cabs);
    // Ties the constant to the end of the list, so a cab added without moving it fails here.
    QCOMPARE(kNoCabPosition, int(cabs.size()) - 1);
    QList<int> bytes;
    QSet<int> seen;
    for (int p = 0; p < cabs.size(); ++p) {
        bytes << orNone(cabByte(p));
        // A missing byte is allowed at this point, unlike for the amps; the comparison with
        // cabBytes after the loop makes sure that No Cab is the one entry without it.
        if (const std::optional<std::uint8_t> b = cabByte(p)) {
            QVERIFY2(!seen.contains(*b), qPrintable(cabs.at(p)));
            seen.insert(*b);
            QCOMPARE(orNone(cabPosition(*b)), p);
        }
    }
    QCOMPARE(bytes, cabBytes);
    for (int b = 0; b < 256; ++b) {
        const std::optional<int> p = cabPosition(static_cast<std::uint8_t>(b));
        QCOMPARE(p.has_value(), seen.contains(b));
        if (p)
            QCOMPARE(orNone(cabByte(*p)), b);
    }
}

// Positions to bytes for every list with a byte behind it, including positions outside a list.
void TestCatalogue::byteAtPosition_data()
{
    QTest::addColumn<ByteList>("list");
    QTest::addColumn<InputFamily>("family");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected");

    // A filler for lists that take no family. In the last two rows it is the value under test:
    // position 0 exists for the other families, but here it has no code.
    const InputFamily none = InputFamily::None;
    QTest::newRow("amp 51 Treadplate Pre") << ByteList::Amp << none << 51 << 38;
    QTest::newRow("amp 29 Flip Top") << ByteList::Amp << none << 29 << 91;
    QTest::newRow("amp 59 Flip Top Pre") << ByteList::Amp << none << 59 << 92;
    QTest::newRow("amp -1") << ByteList::Amp << none << -1 << kNone;
    // The list holds 60 names, so 59 above is the last position and 60 the first one outside.
    QTest::newRow("amp 60") << ByteList::Amp << none << 60 << kNone;
    QTest::newRow("cab 13 Blackback 30") << ByteList::Cab << none << 13 << 17;
    QTest::newRow("cab 14 Tread V-30") << ByteList::Cab << none << 14 << 16;
    QTest::newRow("cab 17 No Cab") << ByteList::Cab << none << kNoCabPosition << kNone;
    QTest::newRow("cab 18") << ByteList::Cab << none << 18 << kNone;
    QTest::newRow("cab -1") << ByteList::Cab << none << -1 << kNone;
    QTest::newRow("mic 0") << ByteList::Mic << none << 0 << 0;
    QTest::newRow("mic 7") << ByteList::Mic << none << 7 << 7;
    QTest::newRow("mic 8") << ByteList::Mic << none << 8 << kNone;
    QTest::newRow("mic -1") << ByteList::Mic << none << -1 << kNone;
    QTest::newRow("guitarInZ 2 32k") << ByteList::GuitarInZ << none << 2 << 2;
    QTest::newRow("guitarInZ 8 3.5M") << ByteList::GuitarInZ << none << 8 << 8;
    QTest::newRow("guitarInZ 9") << ByteList::GuitarInZ << none << 9 << kNone;
    QTest::newRow("guitarInZ -1") << ByteList::GuitarInZ << none << -1 << kNone;

    // HD 500 has no code 4, so position 3 on input 1 has code 5. Input 2 has Same in front, which
    // makes its position 3 Aux, with code 3.
    QTest::newRow("source1 HD 500 3 Guitar+Aux") << ByteList::Source1 << InputFamily::Hd500 << 3 << 5;
    QTest::newRow("source2 HD 500 3 Aux") << ByteList::Source2 << InputFamily::Hd500 << 3 << 3;
    QTest::newRow("source2 HD 500 0 Same") << ByteList::Source2 << InputFamily::Hd500 << 0 << 0;
    // Eight sources: the last position is 7 on input 1 and 8 on input 2, so 8 and 9 are the first
    // ones outside.
    QTest::newRow("source1 HD 500 8") << ByteList::Source1 << InputFamily::Hd500 << 8 << kNone;
    QTest::newRow("source2 HD 500 9") << ByteList::Source2 << InputFamily::Hd500 << 9 << kNone;
    // Pro has 15 sources, at positions 0 to 14 on input 1 and, behind Same, 1 to 15 on input 2.
    // Position 15 is therefore AES R on the one and past the end on the other.
    QTest::newRow("source1 Pro 10 Mic") << ByteList::Source1 << InputFamily::Pro << 10 << 12;
    QTest::newRow("source2 Pro 15 AES R") << ByteList::Source2 << InputFamily::Pro << 15 << 16;
    QTest::newRow("source1 Pro 15") << ByteList::Source1 << InputFamily::Pro << 15 << kNone;
    QTest::newRow("source1 Desktop 1 Mic") << ByteList::Source1 << InputFamily::Desktop << 1 << 2;
    QTest::newRow("source2 Desktop 0 Same") << ByteList::Source2 << InputFamily::Desktop << 0 << 0;
    QTest::newRow("source1 Desktop 2") << ByteList::Source1 << InputFamily::Desktop << 2 << kNone;
    QTest::newRow("source2 Desktop 3") << ByteList::Source2 << InputFamily::Desktop << 3 << kNone;
    QTest::newRow("source1 HD 500 -1") << ByteList::Source1 << InputFamily::Hd500 << -1 << kNone;
    QTest::newRow("source2 Pro -1") << ByteList::Source2 << InputFamily::Pro << -1 << kNone;
    QTest::newRow("source1 no family") << ByteList::Source1 << none << 0 << kNone;
    QTest::newRow("source2 no family") << ByteList::Source2 << none << 0 << kNone;
}

void TestCatalogue::byteAtPosition()
{
    QFETCH(ByteList, list);
    QFETCH(InputFamily, family);
    QFETCH(int, position);
    QFETCH(int, expected);

    std::optional<std::uint8_t> got;
    // Positions go in unchecked, -1 included, as refusing them is the lookup's own task. The
    // switch has no default, so a list added to the enum without a case would leave got empty.
    switch (list) {
    case ByteList::Amp:
        got = ampByte(position);
        break;
    case ByteList::Cab:
        got = cabByte(position);
        break;
    case ByteList::Mic:
        got = micByte(position);
        break;
    case ByteList::GuitarInZ:
        got = guitarInZByte(position);
        break;
    case ByteList::Source1:
        got = source1Code(family, position);
        break;
    case ByteList::Source2:
        got = source2Code(family, position);
        break;
    }
    QCOMPARE(orNone(got), expected);
}

// Reverse lookups of bytes that some lists lack: a byte outside the amp list has no position and
// no partner; cab bytes 7 and 13 have no cab entry.
void TestCatalogue::bytesWithoutEntry_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("isAmpByte");
    QTest::addColumn<bool>("isCabByte");

    QTest::newRow("7: neither") << 7 << false << false;
    // Both lists use small numbers, so a byte means nothing without its list: 13 is Brit P-75 Brt
    // among the amps and has no cab, while 15 is 4x12 Brit T-75 among the cabs and has no amp.
    QTest::newRow("13: amp only") << 13 << true << false;
    QTest::newRow("15: cab only") << 15 << false << true;
    QTest::newRow("26: neither") << 26 << false << false;
    // Gaps right beside bytes in use. 34 is 7 plus 27, but 7 is no amp; 84 follows the pair 82 and
    // 83; 108 follows 106 and 107. Pairing by arithmetic alone would find a partner for 34.
    QTest::newRow("34: neither") << 34 << false << false;
    QTest::newRow("84: neither") << 84 << false << false;
    QTest::newRow("108: neither") << 108 << false << false;
    QTest::newRow("255: neither") << 255 << false << false;
}

void TestCatalogue::bytesWithoutEntry()
{
    QFETCH(int, byte);
    QFETCH(bool, isAmpByte);
    QFETCH(bool, isCabByte);
    const auto b = static_cast<std::uint8_t>(byte);

    QCOMPARE(ampPosition(b).has_value(), isAmpByte);
    QCOMPARE(cabPosition(b).has_value(), isCabByte);
    // Byte 13 is passed over here because it belongs to an amp and so has a partner, 13 + 27 = 40.
    if (!isAmpByte) {
        QCOMPARE(orNone(preAmpOf(b)), kNone);
        QCOMPARE(orNone(ampOf(b)), kNone);
    }
}

// The lists whose byte is the position, with their reverse lookups.
void TestCatalogue::plainLists_data()
{
    QTest::addColumn<bool>("mics");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("micList") << true
                             << QStringList{"57 On Axis",  "57 Off Axis", "409 Dynamic",  "421 Dynamic",
                                            "4038 Ribbon", "121 Ribbon",  "67 Condenser", "87 Condenser"};
    QTest::newRow("guitarInZList") << false
                                   << QStringList{"Auto", "22k", "32k", "70k", "90k", "136k", "320k", "1M", "3.5M"};
}

void TestCatalogue::plainLists()
{
    QFETCH(bool, mics);
    QFETCH(QStringList, expected);

    QCOMPARE(mics ? micList() : guitarInZList(), expected);
    // The byte is the position, both ways.
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<std::uint8_t>(b);
        // The loop goes on past the end of the list, from 8 for the mics and from 9 for the other
        // list, and expects no entry there in either direction.
        const int inList = b < expected.size() ? b : kNone;
        QCOMPARE(orNone(mics ? micByte(b) : guitarInZByte(b)), inList);
        QCOMPARE(orNone(mics ? micPosition(u) : guitarInZPosition(u)), inList);
    }
}

// Every source of each input family, its code on input 1 and input 2, and its name by code.
void TestCatalogue::sourceLists_data()
{
    QTest::addColumn<InputFamily>("family");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("codes");

    // names and codes run side by side, so they must be the same length; sourceLists takes its
    // count from names and reads codes at the same index.
    QTest::newRow("HD 500") << InputFamily::Hd500
                            << QStringList{"Guitar", "Mic", "Aux", "Guitar+Aux", "Guitar+Variax", "Gtr+Aux+Variax",
                                           "Variax", "Variax Mags"}
                            << QList<int>{1, 2, 3, 5, 6, 7, 8, 9};
    QTest::newRow("HD Desktop") << InputFamily::Desktop << QStringList{"Guitar", "Mic"} << QList<int>{1, 2};
    QTest::newRow("Pro") << InputFamily::Pro
                         << QStringList{"Guitar",        "Guitar+Variax",  "Variax",         "Variax+Mags", "Line L",
                                        "Line R",        "Guitar+Line L",  "Guitar+Line R",  "Gtr+Line L+Var",
                                        "Gtr+Line R+Var", "Mic",           "SPDIF L",        "SPDIF R",     "AES L",
                                        "AES R"}
                         << QList<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // A family without sources has two empty lists, not even Same on input 2. The loop in
    // sourceLists then has nothing to do, and the checks of code 0 still run.
    QTest::newRow("HD 300/400") << InputFamily::None << QStringList{} << QList<int>{};
}

void TestCatalogue::sourceLists()
{
    QFETCH(InputFamily, family);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, codes);

    QCOMPARE(source1List(family), names);
    // Same in front moves the positions of input 2 up by one: Guitar is at 0 on input 1 and at 1
    // on input 2, with code 1 on both.
    QCOMPARE(source2List(family), names.isEmpty() ? QStringList{} : QStringList{"Same"} + names);

    for (int i = 0; i < names.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(codes.at(i));
        QCOMPARE(orNone(source1Code(family, i)), codes.at(i));
        QCOMPARE(orNone(source2Code(family, i + 1)), codes.at(i));
        // The last argument tells whether input 2 is meant. For the codes in this loop the answer
        // does not depend on it.
        QCOMPARE(inputName(family, code, false), std::optional<QString>(names.at(i)));
        QCOMPARE(inputName(family, code, true), std::optional<QString>(names.at(i)));
    }
    // Code 0 is "Same", on input 2 only.
    QCOMPARE(inputName(family, 0, false), std::optional<QString>());
    QCOMPARE(inputName(family, 0, true), names.isEmpty() ? std::optional<QString>() : std::optional<QString>("Same"));
}

void TestCatalogue::inputNameMisses_data()
{
    QTest::addColumn<InputFamily>("family");
    QTest::addColumn<int>("code");

    // Two kinds of miss: a hole inside a family's codes, as 4 here and 2 for Pro, and the first
    // code past its end, which is 10 for HD 500, 3 for Desktop and 17 for Pro.
    QTest::newRow("HD 500 code 4") << InputFamily::Hd500 << 4;
    QTest::newRow("HD 500 code 10") << InputFamily::Hd500 << 10;
    QTest::newRow("Desktop code 3") << InputFamily::Desktop << 3;
    QTest::newRow("Pro code 2") << InputFamily::Pro << 2;
    QTest::newRow("Pro code 17") << InputFamily::Pro << 17;
    QTest::newRow("Pro code 255") << InputFamily::Pro << 255;
    QTest::newRow("no family code 1") << InputFamily::None << 1;
}

void TestCatalogue::inputNameMisses()
{
    QFETCH(InputFamily, family);
    QFETCH(int, code);
    QCOMPARE(inputName(family, static_cast<std::uint8_t>(code), false), std::optional<QString>());
    QCOMPARE(inputName(family, static_cast<std::uint8_t>(code), true), std::optional<QString>());
}

// Each remapping table over every code 0..255: listed codes map, all others have no mapping.
void TestCatalogue::remapTables_data()
{
    QTest::addColumn<InputMap>("table");
    QTest::addColumn<QString>("entries");

    QTest::newRow("HD 500 to Desktop") << InputMap::Hd500ToDesktop << "0:0, 1:1, 2:2";
    // Code before the colon, target code after it. Mic goes from 2 to 12 and Guitar+Variax from 6
    // to 3. Codes 3, 5 and 7, the sources with Aux, are left out because Pro has no such source.
    QTest::newRow("HD 500 to Pro") << InputMap::Hd500ToPro << "0:0, 1:1, 2:12, 6:3, 8:4, 9:5";
    QTest::newRow("Desktop to HD 500") << InputMap::DesktopToHd500 << "0:0, 1:1, 2:2";
    QTest::newRow("Desktop to Pro") << InputMap::DesktopToPro << "0:0, 1:1, 2:12";
    QTest::newRow("Pro to HD 500") << InputMap::ProToHd500 << "0:0, 1:1, 3:6, 4:8, 5:9, 12:2";
    // Only three entries, as Desktop has just Guitar and Mic besides Same; Pro's other codes must
    // come back without a mapping.
    QTest::newRow("Pro to Desktop") << InputMap::ProToDesktop << "0:0, 1:1, 12:2";
}

void TestCatalogue::remapTables()
{
    QFETCH(InputMap, table);
    QFETCH(QString, entries);

    int expected[256];
    // Starts with no mapping anywhere, so a code that a row does not list is checked as well and
    // not skipped.
    std::fill(std::begin(expected), std::end(expected), kNone);
    for (const QString &entry : entries.split(QStringLiteral(", "))) {
        const QStringList fromTo = entry.split(QLatin1Char(':'));
        // Stops at a badly written entry before toInt() would turn it into 0. A good one such as
        // 6:3 sets expected[6] to 3.
        QCOMPARE(fromTo.size(), 2);
        expected[fromTo.at(0).toInt()] = fromTo.at(1).toInt();
    }
    for (int code = 0; code < 256; ++code) {
        QCOMPARE(orNone(remapInput(table, static_cast<std::uint8_t>(code))), expected[code]);
    }
}

// A table and the one back between the same two families undo each other, and a code that maps
// names a source of the source family and lands on a source of the target family (or on "Same").
void TestCatalogue::remapTablesUndoEachOther()
{
    // InputFamily::None is left out, since it has no table in either direction;
    // inputMapBetween_data covers it.
    const InputFamily families[] = {InputFamily::Hd500, InputFamily::Desktop, InputFamily::Pro};
    for (InputFamily from : families) {
        for (InputFamily to : families) {
            const std::optional<InputMap> there = catalogue::inputMapBetween(from, to);
            const std::optional<InputMap> back = catalogue::inputMapBetween(to, from);
            // Within one family there is no table, not even one that maps codes to themselves, so
            // a caller has to treat an empty answer as a case of its own.
            QCOMPARE(there.has_value(), from != to);
            if (!there)
                continue;
            QVERIFY(back);
            for (int code = 0; code < 256; ++code) {
                const auto u = static_cast<std::uint8_t>(code);
                const std::optional<std::uint8_t> mapped = remapInput(*there, u);
                if (!mapped)
                    continue;
                // HD 500 code 6 becomes 3 on Pro, and 3 must become 6 again. Two codes sent to the
                // same target would fail here, since the way back can give just one of them.
                QCOMPARE(orNone(remapInput(*back, *mapped)), code);
                // Asked as for input 2 because code 0 maps to 0 and has a name, Same, on that
                // input alone.
                QVERIFY(inputName(from, u, true));
                QVERIFY(inputName(to, *mapped, true));
            }
        }
    }
}

void TestCatalogue::inputMapBetween_data()
{
    QTest::addColumn<InputFamily>("from");
    QTest::addColumn<InputFamily>("to");
    QTest::addColumn<int>("expected"); // an InputMap, or kNone

    // The tables become ints so that they can share a column with kNone.
    const auto map = [](InputMap m) { return static_cast<int>(m); };
    QTest::newRow("HD 500 -> Desktop") << InputFamily::Hd500 << InputFamily::Desktop << map(InputMap::Hd500ToDesktop);
    QTest::newRow("HD 500 -> Pro") << InputFamily::Hd500 << InputFamily::Pro << map(InputMap::Hd500ToPro);
    QTest::newRow("Desktop -> HD 500") << InputFamily::Desktop << InputFamily::Hd500 << map(InputMap::DesktopToHd500);
    QTest::newRow("Desktop -> Pro") << InputFamily::Desktop << InputFamily::Pro << map(InputMap::DesktopToPro);
    QTest::newRow("Pro -> HD 500") << InputFamily::Pro << InputFamily::Hd500 << map(InputMap::ProToHd500);
    QTest::newRow("Pro -> Desktop") << InputFamily::Pro << InputFamily::Desktop << map(InputMap::ProToDesktop);
    QTest::newRow("HD 500 -> HD 500") << InputFamily::Hd500 << InputFamily::Hd500 << kNone;
    QTest::newRow("Desktop -> Desktop") << InputFamily::Desktop << InputFamily::Desktop << kNone;
    QTest::newRow("Pro -> Pro") << InputFamily::Pro << InputFamily::Pro << kNone;
    QTest::newRow("none -> HD 500") << InputFamily::None << InputFamily::Hd500 << kNone;
    QTest::newRow("Pro -> none") << InputFamily::Pro << InputFamily::None << kNone;
}

void TestCatalogue::inputMapBetween()
{
    QFETCH(InputFamily, from);
    QFETCH(InputFamily, to);
    QFETCH(int, expected);

    const std::optional<InputMap> got = catalogue::inputMapBetween(from, to);
    QCOMPARE(got ? static_cast<int>(*got) : kNone, expected);
}

void TestCatalogue::effectLists_data()
{
    QTest::addColumn<bool>("hd400");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("starts");

    // A category ends where the next one starts. On the HD 300 the first covers 0 to 36 and the
    // last 81 to 86; on the HD 400 they cover 0 to 48 and 95 to 102.
    QTest::newRow("HD 300") << false << 87 << QList<int>{0, 37, 55, 73, 81};
    QTest::newRow("HD 400") << true << 103 << QList<int>{0, 49, 67, 86, 95};
}

void TestCatalogue::effectLists()
{
    QFETCH(bool, hd400);
    QFETCH(int, size);
    QFETCH(QList<int>, starts);

    const QStringList &list = hd400 ? effectListHd400() : effectListHd300();
    QCOMPARE(list.size(), size);

    // The first entry of each category, in category order.
    const QStringList firsts{"Screamer", "Analog Chorus", "Digital Delay", "Plate", "Vetta Wah"};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(list.at(starts.at(c)), firsts.at(c));

    // The modulation category is the same 18 names on both units.
    const QStringList &other = hd400 ? effectListHd300() : effectListHd400();
    // The row carries the starts of its own unit, so the other unit's start is repeated here by
    // hand and has to follow effectLists_data when a list changes.
    const int otherStart = hd400 ? 37 : 49;
    QCOMPARE(list.mid(starts.at(1), 18), other.mid(otherStart, 18));
    // Shows that 18 is the full length of the category and not just a part that agrees: 55 - 37
    // and 67 - 49 both give it.
    QCOMPARE(starts.at(2) - starts.at(1), 18);
}

void TestCatalogue::effectEntries_data()
{
    QTest::addColumn<bool>("hd400");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");

    QTest::newRow("300 last stomp") << false << 36 << "Hard Gate";
    // Entry 14 of the shared category, counted from 0: 37 + 14 = 51 here and 49 + 14 = 63 on the
    // HD 400.
    QTest::newRow("300 Opto Remolo") << false << 51 << "Opto Remolo";
    QTest::newRow("300 Lo Red Delay") << false << 61 << "Lo Red Delay";
    QTest::newRow("300 Reverse Delay") << false << 72 << "Reverse Delay";
    QTest::newRow("300 Echo") << false << 80 << "Echo";
    QTest::newRow("300 Colorful") << false << 86 << "Colorful";
    QTest::newRow("400 Blue Comp Treb") << true << 11 << "Blue Comp Treb";
    QTest::newRow("400 '63 Spring") << true << 21 << "'63 Spring";
    QTest::newRow("400 Rotary Drum & Horn") << true << 37 << "Rotary Drum & Horn";
    QTest::newRow("400 last stomp") << true << 48 << "Hard Gate";
    QTest::newRow("400 Opto Remolo") << true << 63 << "Opto Remolo";
    // Six past the start of its category, 67 + 6, as Lo Red Delay is on the HD 300 with 55 + 6.
    // The two lists spell the name differently, and the rows hold each to its own text.
    QTest::newRow("400 Lo Res Delay") << true << 73 << "Lo Res Delay";
    QTest::newRow("400 Multi-Head-Delay") << true << 81 << "Multi-Head-Delay";
    QTest::newRow("400 Ducking") << true << 91 << "Ducking";
    QTest::newRow("400 Chrome Custom") << true << 102 << "Chrome Custom";
}

void TestCatalogue::effectEntries()
{
    QFETCH(bool, hd400);
    QFETCH(int, position);
    QFETCH(QString, name);
    // at() needs a position inside the list, so a row may go no further than 86 for the HD 300 and
    // 102 for the HD 400.
    QCOMPARE((hd400 ? effectListHd400() : effectListHd300()).at(position), name);
}

// The device's names stand beside the list's texts, position for position, and no name of one
// entry (list text or device name, without regard to case) is a name of another.
void TestCatalogue::deviceNames_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("device");
    QTest::newRow("amps") << ampList() << ampDeviceNames();
    QTest::newRow("cabs") << cabList() << cabDeviceNames();
}

void TestCatalogue::deviceNames()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, device);
    // Comes before the loop, which reads both lists with the same index.
    QCOMPARE(device.size(), list.size());
    QHash<QString, qsizetype> owner;
    for (qsizetype i = 0; i < list.size(); ++i) {
        for (const QString &name : {list.at(i), device.at(i)}) {
            const QString key = name.toCaseFolded();
            // A name not seen before falls back to i and passes, and so does an entry whose two
            // names are equal once case is folded. The check fails when an earlier entry already
            // owns the name, since a lookup by name could then mean either.
            QVERIFY2(owner.value(key, i) == i, qPrintable(name));
            owner.insert(key, i);
        }
    }
}

void TestCatalogue::namedLookups_data()
{
    QTest::addColumn<ByteList>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    // Class A-30 TB is at 12, so its pre-amp is at 30 + 12 = 42. The next row reaches the same
    // position by the device's longer name.
    QTest::newRow("amp by the window's text") << ByteList::Amp << "Class A-30 TB Pre" << 42;
    QTest::newRow("amp by the device's name") << ByteList::Amp << "Class A-30 TB Preamp" << 42;
    QTest::newRow("amp the window misspells") << ByteList::Amp << "Tweed B-Man Bright" << 6;
    // The list's own text, Tweet, stays valid beside the device's Tweed; it is in lower case here
    // to show that case does not count.
    QTest::newRow("the window's misspelling") << ByteList::Amp << "tweet b-man brt" << 6;
    QTest::newRow("curly apostrophe typed straight") << ByteList::Amp << "Blackface 'Lux Vibrato Preamp" << 38;
    QTest::newRow("amp named Preamp in full only") << ByteList::Amp << "Treadplate Preamp" << 51;
    // The two names of this entry differ in a word and not just in form. A search for the nearest
    // text could end at 4x12 Greenback 25, position 12, instead of 13.
    QTest::newRow("cab the device names otherwise") << ByteList::Cab << "412 Greenback 30" << 13;
    QTest::newRow("cab by the window's text") << ByteList::Cab << "4x12 Blackback 30" << 13;
    QTest::newRow("no cab") << ByteList::Cab << "no cab" << kNoCabPosition;
    // The lookup stays within its own list and does not settle for part of a name, as Bomber Uber
    // among the amps would be.
    QTest::newRow("a cab is no amp") << ByteList::Amp << "412 Uber" << kNone;
    QTest::newRow("mic") << ByteList::Mic << "121 RIBBON" << 5;
    QTest::newRow("device amp not in the list") << ByteList::Amp << "Small Tweed" << kNone;
}

void TestCatalogue::namedLookups()
{
    QFETCH(ByteList, list);
    QFETCH(QString, name);
    QFETCH(int, position);
    // Picks by list and sends whatever is neither Amp nor Cab to micNamed, so rows for the
    // remaining lists would be looked up among the mics.
    const std::optional<int> found = list == ByteList::Amp   ? ampNamed(name)
                                     : list == ByteList::Cab ? cabNamed(name)
                                                             : micNamed(name);
    QCOMPARE(orNone(found), position);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
