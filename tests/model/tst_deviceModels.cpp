// SPDX-License-Identifier: GPL-3.0-or-later
// The device model table: lookups by the type word that opens a 256-byte block, the two empty
// block types, and the shape of every type word.

#include "model/deviceModels.h"

#include <QSet>
#include <QTest>

using namespace pm;

// Checks the device model table through its two lookups, its test for empty block types and the
// function that reads a type word from a block's bytes. Qt Test calls each slot ending in _data
// first to fill the rows, then runs the slot of the same stem once per row. The rows probe chosen
// words, while one check without rows walks the whole table for its byte layout, uniqueness and
// entry counts. The checks share no state, so they can run alone or in any order.
class TestDeviceModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void unknownTypes_data();
    void unknownTypes();
    void emptyBlockTypes_data();
    void emptyBlockTypes();
    void typeWordsMatchTheirGroup();
    void blockType_data();
    void blockType();
};

void TestDeviceModels::lookup_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("group"); // empty: look up by type alone
    QTest::addColumn<QString>("expectedGroup");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name");

    QTest::newRow("first amp") << 0x00070000u << "" << "amp" << "" << "phD Motorway";
    QTest::newRow("amp with curly apostrophe") << 0x00070003u << "" << "amp" << ""
                                               << QStringLiteral(u"Blackface \u2018Lux Normal");
    QTest::newRow("pre-amp with curly apostrophe") << 0x0007001Fu << "" << "amp" << ""
                                                   << QStringLiteral(u"Blackface \u2018Lux Vibrato Preamp");
    QTest::newRow("amp with straight apostrophe") << 0x00070087u << "" << "amp" << "" << "Variac'ed Plexi";
    QTest::newRow("last amp") << 0x0007008Bu << "" << "amp" << "" << "Acoustic";
    QTest::newRow("cab with straight apostrophe") << 0x01070003u << "" << "cab" << "" << "112 BF 'Lux";
    QTest::newRow("cab 0x0F") << 0x0107000Fu << "" << "cab" << "" << "412 Brit T-75";
    QTest::newRow("last cab") << 0x01070016u << "" << "cab" << "" << "410 Rhino";
    QTest::newRow("dynamics") << 0x02000013u << "" << "pedal" << "Dynamics" << "Hard Gate";
    QTest::newRow("delay") << 0x0202001Du << "" << "pedal" << "Delay" << "Low Res Delay";
    QTest::newRow("modulation") << 0x02030049u << "" << "pedal" << "Modulation" << "80A Flanger";
    QTest::newRow("reverb") << 0x0204001Cu << "" << "pedal" << "Reverb" << "'63 Spring";
    QTest::newRow("distortion") << 0x02050018u << "" << "pedal" << "Distortion" << "Color Drive";
    QTest::newRow("wah") << 0x0206000Fu << "" << "pedal" << "Wah" << "Chrome Custom";
    QTest::newRow("volume/pan") << 0x02070005u << "" << "pedal" << "Volume/Pan" << "Pan";
    QTest::newRow("fx loop") << 0x02080000u << "" << "pedal" << "FX Loop" << "FX Loop";
    QTest::newRow("pitch") << 0x02090004u << "" << "pedal" << "Pitch" << "Bass Octaver";
    QTest::newRow("filter") << 0x020A0026u << "" << "pedal" << "Filter" << "Vocoder";
    QTest::newRow("preamp+eq") << 0x020C000Eu << "" << "pedal" << "Preamp+EQ" << "Vintage Pre";
    QTest::newRow("empty effect") << 0x020DFFFFu << "" << "pedal" << "None" << "None";
    // The empty amp and the empty cab share one type word.
    QTest::newRow("empty amp by type") << 0x0007FFFFu << "" << "amp" << "" << "Amp Disabled";
    // The group settles which of the two entries comes back for 0x0007FFFF: "amp" gives Amp
    // Disabled and "cab" gives No Cab. Without a group, the row above expects the amp.
    QTest::newRow("empty amp by group") << 0x0007FFFFu << "amp" << "amp" << "" << "Amp Disabled";
    QTest::newRow("empty cab by group") << 0x0007FFFFu << "cab" << "cab" << "" << "No Cab";
    QTest::newRow("cab by group") << 0x01070012u << "cab" << "cab" << "" << "115 Flip Top";
}

void TestDeviceModels::lookup()
{
    QFETCH(uint, type);
    QFETCH(QString, group);
    QFETCH(QString, expectedGroup);
    QFETCH(QString, category);
    QFETCH(QString, name);

    // An empty group cell selects the overload that takes the type alone, so one body serves both
    // lookups.
    const std::optional<DeviceModel> m = group.isEmpty() ? deviceModel(type) : deviceModel(type, group.toStdString());
    QVERIFY(m.has_value());
    QCOMPARE(m->type, type);
    // The table's strings are decoded as UTF-8 because some names hold the curly apostrophe
    // U+2018, which is outside ASCII.
    QCOMPARE(QString::fromUtf8(m->group), expectedGroup);
    QCOMPARE(QString::fromUtf8(m->category), category);
    QCOMPARE(QString::fromUtf8(m->name), name);
}

void TestDeviceModels::unknownTypes_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("group");

    QTest::newRow("amp gap 0x07") << 0x00070007u << "";
    QTest::newRow("past the last amp") << 0x0007008Cu << "";
    // The cab numbers have holes at 0x07 and 0x0D, so a number below the last cab, 0x16, is no
    // proof that a model exists.
    QTest::newRow("cab gap 0x07") << 0x01070007u << "";
    QTest::newRow("cab gap 0x0D") << 0x0107000Du << "";
    QTest::newRow("empty cab word with cab family") << 0x0107FFFFu << "";
    QTest::newRow("category without models") << 0x02010000u << "";
    QTest::newRow("zero") << 0x00000000u << "";
    QTest::newRow("all ones") << 0xFFFFFFFFu << "";
    // This is 0x00070005 with its four bytes reversed, so a lookup that confused the byte order
    // would find an amp here.
    QTest::newRow("byte-swapped amp") << 0x05000700u << "";
    QTest::newRow("amp asked as cab") << 0x00070005u << "cab";
    QTest::newRow("cab asked as amp") << 0x01070000u << "amp";
    // Effects are filed under the group "pedal". The type alone is not enough once a group is
    // given: the group must match too.
    QTest::newRow("unknown group") << 0x0204001Eu << "effect";
}

void TestDeviceModels::unknownTypes()
{
    QFETCH(uint, type);
    QFETCH(QString, group);
    QVERIFY(!(group.isEmpty() ? deviceModel(type) : deviceModel(type, group.toStdString())).has_value());
}

void TestDeviceModels::emptyBlockTypes_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<bool>("empty");

    QTest::newRow("empty amp or cab") << 0x0007FFFFu << true;
    QTest::newRow("empty effect") << 0x020DFFFFu << true;
    // The low half FFFF does not make a word empty by itself. The whole word has to be one of the
    // two empty types, so the cab family 0x01 fails here.
    QTest::newRow("cab family, model FFFF") << 0x0107FFFFu << false;
    QTest::newRow("effect category 0D, model 0") << 0x020D0000u << false;
    QTest::newRow("first amp") << 0x00070000u << false;
    QTest::newRow("all ones") << 0xFFFFFFFFu << false;
}

void TestDeviceModels::emptyBlockTypes()
{
    QFETCH(uint, type);
    QFETCH(bool, empty);
    QCOMPARE(isEmptyBlockType(type), empty);
}

// Amps and cabs carry the family byte 0x07 after their group byte (0x00, 0x01); effects start
// with 0x02 followed by their category. No (type, group) stands twice.
void TestDeviceModels::typeWordsMatchTheirGroup()
{
    // The key is the pair and not the type alone, because 0x0007FFFF stands once under "amp" and
    // once under "cab".
    QSet<QPair<uint, QString>> seen;
    int amps = 0, cabs = 0, pedals = 0;
    for (const DeviceModel &m : deviceModels()) {
        const QString group = QString::fromUtf8(m.group);
        const uint top = m.type >> 24;
        // For the effect 0x02050018 the top byte is 0x02 and this gives 0x05, the distortion
        // category.
        const uint second = (m.type >> 16) & 0xFFu;
        if (group == QLatin1String("amp")) {
            ++amps;
            QVERIFY2(top == 0x00 && second == 0x07, m.name);
            QVERIFY2(*m.category == '\0', m.name);
        } else if (group == QLatin1String("cab")) {
            ++cabs;
            // The empty cab is the one cab entry allowed a top byte other than 0x01, since its
            // word is 0x0007FFFF.
            QVERIFY2((top == 0x01 || m.type == kEmptyAmpOrCabType) && second == 0x07, m.name);
            QVERIFY2(*m.category == '\0', m.name);
        } else {
            // Whatever is neither amp nor cab must be a pedal, so an entry with a fourth or
            // misspelt group fails here instead of being counted.
            QCOMPARE(group, QStringLiteral("pedal"));
            ++pedals;
            QVERIFY2(top == 0x02, m.name);
            QVERIFY2(*m.category != '\0', m.name);
        }
        QVERIFY2(*m.name != '\0', m.group);
        QVERIFY2(!seen.contains({m.type, group}), m.name);
        seen.insert({m.type, group});
    }
    // The table holds 92 amp, 22 cab and 115 effect entries, each empty type included.
    QCOMPARE(amps, 92);
    // This agrees with the lookup rows: numbers 0x00 to 0x16 are 23, less the two gaps is 21, plus
    // No Cab is 22. Adding a model to the table means raising the count of its group.
    QCOMPARE(cabs, 22);
    QCOMPARE(pedals, 115);
}

void TestDeviceModels::blockType_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("type");

    QByteArray full(256, '\x55');
    // The length 4 is passed because the bytes include a zero, at which a plain C string would
    // end.
    full.replace(0, 4, QByteArray("\x02\x04\x00\x1E", 4));
    QTest::newRow("256-byte reverb block") << full << true << 0x0204001Eu;
    // Bytes of 0x80 and above are negative where char is signed. Widened without a cast to
    // unsigned, they would spill ones into the higher bytes of the word.
    QTest::newRow("empty effect, high bytes") << QByteArray("\x02\x0D\xFF\xFF", 4) << true << 0x020DFFFFu;
    QTest::newRow("first amp, leading zeros") << QByteArray("\x00\x07\x00\x00", 4) << true << 0x00070000u;
    QTest::newRow("three bytes") << QByteArray("\x00\x07\x00", 3) << false << 0u;
    QTest::newRow("nothing") << QByteArray() << false << 0u;
}

void TestDeviceModels::blockType()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, valid);
    QFETCH(uint, type);

    // The pm:: prefix is needed because the slot of the same name hides the library function
    // inside this class.
    const std::optional<std::uint32_t> got = pm::blockType(block);
    QCOMPARE(got.has_value(), valid);
    // Rows without a valid type carry 0 only to fill the column, and reading an empty optional is
    // undefined.
    if (valid)
        QCOMPARE(*got, type);
}

QTEST_GUILESS_MAIN(TestDeviceModels)
#include "tst_deviceModels.moc"
