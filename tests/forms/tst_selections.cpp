// SPDX-License-Identifier: GPL-3.0-or-later
// How the values the editors write are read from the boxes of all five family tabs.

#include "forms/selections.h"

#include <QtTest>

using namespace pm;

// QTest::addColumn and QFETCH pass table values by metatype, so the column types of the tests
// below are declared here. The macro has to stand at global scope, which is why the names carry
// their namespace.
Q_DECLARE_METATYPE(pm::EditSelection)
Q_DECLARE_METATYPE(pm::InputSelection)
Q_DECLARE_METATYPE(pm::DeviceVariant)
Q_DECLARE_METATYPE(pm::EditFields)

namespace {

// "tab:slot:position,..." with tab 0..4 in tab order and slot 0..5 (amp1, cab1, mic1, amp2, cab2, mic2).
Selections withEditTicks(const QString &ticks)
{
    Selections s;
    // Skipping empty parts makes "" mean no ticks at all, so those rows work on the
    // default-constructed Selections.
    for (const QString &tick : ticks.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList p = tick.split(QLatin1Char(':'));
        // The tick string is taken as well formed: three fields, a tab below 5 and a slot below 6,
        // because the numbers index the arrays directly.
        FamilyTabSelections &t = s.tabs[p[0].toUInt()];
        t.editChecked[p[1].toUInt()] = true;
        // The position is passed on as written, so a row can use one outside the editor's list,
        // such as 99.
        t.editPosition[p[1].toUInt()] = p[2].toInt();
    }
    return s;
}

// "tab:input1:input2:impedance,..." positions, tab 0..4 in tab order.
Selections withInputTicks(const QString &ticks)
{
    Selections s;
    for (const QString &tick : ticks.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList p = tick.split(QLatin1Char(':'));
        FamilyTabSelections &t = s.tabs[p[0].toUInt()];
        // One box covers both inputs and the impedance, so a tick has to give all three positions
        // together.
        t.inputsChecked = true;
        t.source1Position = p[1].toInt();
        t.source2Position = p[2].toInt();
        t.impedancePosition = p[3].toInt();
    }
    return s;
}

// The arguments follow the member order of EditSelection: amp, cab, No Cab flag and mic of the
// first chain, then the same four of the second. Swapping two of the byte arguments would still
// compile.
EditSelection edit(std::uint8_t amp1, std::uint8_t cab1, bool noCab1, std::uint8_t mic1, std::uint8_t amp2,
                   std::uint8_t cab2, bool noCab2, std::uint8_t mic2)
{
    return EditSelection{amp1, cab1, noCab1, mic1, amp2, cab2, noCab2, mic2};
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls the slot with the _data
// suffix first to get the rows of its test.
class TestSelections : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabLookup();
    void readEdit_data();
    void readEdit();
    void readInput_data();
    void readInput();
    void fields_data();
    void fields();
};

void TestSelections::tabLookup()
{
    // Values are written through tab() and read back through the array. This shows that tab()
    // returns a reference into tabs and ties ProX to index 4 and Desktop to index 2, the numbering
    // the tick strings rely on.
    Selections s;
    s.tab(DeviceVariant::ProX).translate = true;
    s.tab(DeviceVariant::Desktop).backup = false;
    QVERIFY(s.tabs[4].translate);
    QVERIFY(!s.tabs[2].backup);
    QCOMPARE(familyIndex(DeviceVariant::Hd500), 0);
    QCOMPARE(familyIndex(DeviceVariant::Pro), 3);
    // The HD 300 has no family tab, so the result has to be checked for -1 before it is used as an
    // index.
    QCOMPARE(familyIndex(DeviceVariant::Hd300), -1);
    // The window's starting state: every backup box ticked, everything else cleared.
    const Selections start;
    for (const FamilyTabSelections &t : start.tabs) {
        QVERIFY(t.backup);
        QVERIFY(!t.translate && !t.anyModify() && !t.inputsChecked);
    }
    QVERIFY(start.threeBackup && !start.threePatchH3e && !start.threePatchH4e);
}

void TestSelections::readEdit_data()
{
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<EditSelection>("before");
    QTest::addColumn<EditSelection>("expected");

    const EditSelection start; // 1, 0, false, 0, 1, 0, false, 0
    // Nearly all of these values differ from the defaults, so a read that reset them instead of
    // leaving them alone would show.
    QTest::newRow("nothing ticked keeps the values") << "" << edit(42, 3, true, 2, 7, 4, false, 6)
                                                     << edit(42, 3, true, 2, 7, 4, false, 6);
    // "Treadplate" (21 -> 11) on the HD 500 tab, "Flip Top" (29 -> 91) on the HD Pro tab.
    QTest::newRow("last ticked tab decides") << "0:0:21,3:0:29" << start << edit(91, 0, false, 0, 1, 0, false, 0);
    // Position 51 gives byte 38, so an amp byte has to be looked up and can't be computed from the
    // position.
    QTest::newRow("pre-amp position") << "1:3:51" << start << edit(1, 0, false, 0, 38, 0, false, 0);
    QTest::newRow("amp outside the list keeps the byte") << "0:0:60" << edit(5, 0, false, 0, 1, 0, false, 0)
                                                         << edit(5, 0, false, 0, 1, 0, false, 0);
    // Position 17 is the No Cab entry. It sets the flag and leaves byte 5 where it was.
    QTest::newRow("No Cab keeps the cab byte") << "2:1:17" << edit(1, 5, false, 0, 1, 0, false, 0)
                                               << edit(1, 5, true, 0, 1, 0, false, 0);
    // "4x12 XXL V-30" is position 10, byte 11.
    QTest::newRow("a cab clears No Cab") << "2:1:10" << edit(1, 5, true, 0, 1, 0, false, 0)
                                         << edit(1, 11, false, 0, 1, 0, false, 0);
    // The later tab wins for the flag as well: tab 0 sets No Cab, then tab 4 picks position 13,
    // which stores byte 17 and clears the flag.
    QTest::newRow("No Cab early, cab later") << "0:4:17,4:4:13" << start << edit(1, 0, false, 0, 1, 17, false, 0);
    // In the opposite order both ticks leave a trace: tab 1 stores byte 11 for position 10, then
    // tab 2 sets the flag without touching that byte.
    QTest::newRow("cab early, No Cab later") << "1:4:10,2:4:17" << start << edit(1, 0, false, 0, 1, 11, true, 0);
    // The flag and the byte are handled apart: position 99 has no byte, so 3 stays, but as it
    // isn't the No Cab entry the flag still goes.
    QTest::newRow("cab outside the list still clears No Cab") << "3:4:99" << edit(1, 0, false, 0, 1, 3, true, 0)
                                                              << edit(1, 0, false, 0, 1, 3, false, 0);
    QTest::newRow("mics are their positions") << "1:2:5,4:5:7" << start << edit(1, 0, false, 5, 1, 0, false, 7);
    // Position 7 is accepted in the row above and 8 is refused here, which fixes the end of the
    // mic list.
    QTest::newRow("mic outside the list") << "0:2:8" << edit(1, 0, false, 4, 1, 0, false, 0)
                                          << edit(1, 0, false, 4, 1, 0, false, 0);
    // "4x12 Blackback 30" (13 -> 17) and "4x12 Tread V-30" (14 -> 16): the list is not in byte order.
    QTest::newRow("cab bytes are not positions") << "0:1:13,0:4:14" << start << edit(1, 17, false, 0, 1, 16, false, 0);
}

void TestSelections::readEdit()
{
    QFETCH(QString, ticks);
    QFETCH(EditSelection, before);
    QFETCH(EditSelection, expected);
    // readEditSelection changes its argument in place, so it gets a copy of the row's starting
    // value.
    EditSelection e = before;
    readEditSelection(withEditTicks(ticks), e);
    QCOMPARE(e, expected);
}

void TestSelections::readInput_data()
{
    QTest::addColumn<DeviceVariant>("variant");
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<InputSelection>("before");
    QTest::addColumn<InputSelection>("expected");

    // No default below contains a 7, so one left in a result means that the field was not written.
    const InputSelection odd{7, 7, 7};
    // With no tab ticked the variant alone decides. The rows differ in input 2: 4 for the HD Pro
    // pair, 8 for the HD 500 pair and 0 for the Desktop.
    QTest::newRow("HD Pro defaults") << DeviceVariant::Pro << "" << odd << InputSelection{1, 4, 0};
    QTest::newRow("HD ProX defaults") << DeviceVariant::ProX << "" << odd << InputSelection{1, 4, 0};
    QTest::newRow("HD 500 defaults") << DeviceVariant::Hd500 << "" << odd << InputSelection{1, 8, 0};
    QTest::newRow("HD 500X defaults") << DeviceVariant::Hd500X << "" << odd << InputSelection{1, 8, 0};
    QTest::newRow("HD Desktop defaults") << DeviceVariant::Desktop << "" << odd << InputSelection{1, 0, 0};
    QTest::newRow("HD 300 keeps the values") << DeviceVariant::Hd300 << "" << odd << odd;
    // Desktop: "Mic", "Guitar", "1M".
    QTest::newRow("HD Desktop codes") << DeviceVariant::Pro << "2:1:1:7" << odd << InputSelection{2, 1, 7};
    // HD 500: "Guitar+Aux" (3 -> 5), "Variax Mags" (input-2 position 8 -> 9), "32k".
    QTest::newRow("HD 500 codes") << DeviceVariant::Desktop << "0:3:8:2" << odd << InputSelection{5, 9, 2};
    // HD Pro: "Mic" (10 -> 12), "AES R" (input-2 position 15 -> 16), "3.5M".
    QTest::newRow("HD Pro codes") << DeviceVariant::Hd500 << "3:10:15:8" << odd << InputSelection{12, 16, 8};
    // HD Desktop "Mic" and HD ProX "SPDIF L" (11 -> 13): the ProX tab is read last.
    QTest::newRow("ProX after Desktop") << DeviceVariant::Desktop << "2:1:0:0,4:11:0:0" << odd
                                        << InputSelection{13, 0, 0};
    // The HD Desktop is read first, so the HD 500 tab ("Aux", 2 -> 3) overrides it.
    QTest::newRow("Desktop is read first") << DeviceVariant::Pro << "0:2:0:0,2:1:2:1" << odd << InputSelection{3, 0, 0};
    // The defaults of the variant go in first and a position without a code leaves them standing,
    // so the result is the Desktop's 1, 0, 0 and not the earlier 7s.
    QTest::newRow("positions outside the lists") << DeviceVariant::Desktop << "2:2:3:9" << odd
                                                 << InputSelection{1, 0, 0};
}

void TestSelections::readInput()
{
    QFETCH(DeviceVariant, variant);
    QFETCH(QString, ticks);
    QFETCH(InputSelection, before);
    QFETCH(InputSelection, expected);
    InputSelection in = before;
    readInputSelection(variant, withInputTicks(ticks), in);
    QCOMPARE(in, expected);
}

void TestSelections::fields_data()
{
    QTest::addColumn<QString>("editTicks");
    QTest::addColumn<QString>("inputTicks");
    QTest::addColumn<EditFields>("expected");
    QTest::newRow("nothing") << "" << "" << EditFields{};
    // Slots 0, 1 and 5 set the first, second and sixth flag, whichever tab they are ticked on. The
    // No Cab position 17 counts as a change of the cab too.
    QTest::newRow("slots of several tabs")
        << "0:0:1,4:5:1,2:1:17" << "" << EditFields{true, true, false, false, false, true, false};
    // Position 0 is a real choice. The ticked box sets the seventh flag, not the value of the
    // positions.
    QTest::newRow("inputs on one tab") << "" << "3:0:0:0" << EditFields{false, false, false, false, false, false, true};
}

void TestSelections::fields()
{
    QFETCH(QString, editTicks);
    QFETCH(QString, inputTicks);
    QFETCH(EditFields, expected);
    Selections s = withEditTicks(editTicks);
    const Selections inputs = withInputTicks(inputTicks);
    // Each helper builds a Selections of its own, so the input boxes are merged in here. The
    // positions stay behind because this test is about which boxes are ticked.
    for (std::size_t i = 0; i < s.tabs.size(); ++i) {
        s.tabs[i].inputsChecked = inputs.tabs[i].inputsChecked;
    }
    QCOMPARE(editFields(s), expected);
}

QTEST_GUILESS_MAIN(TestSelections)
#include "tst_selections.moc"
