// SPDX-License-Identifier: GPL-3.0-or-later
// The library's rows: one per preset a file holds, one for a file that cannot be shown; the texts
// of their columns; the duplicate rule and the groups of one name; filtering and sorting.

#include "describe/libraryRows.h"
#include "fixtures.h"
#include "formats/familyLayout.h"
#include "ops/transforms.h"

#include <QtTest>

using namespace pm;
using namespace pm::describe;
using C = LibraryColumn;

// Lets QTest::addColumn and QFETCH carry the enum in a QVariant, as sortByColumn() needs. The
// macro has to stand outside every namespace and before that use.
Q_DECLARE_METATYPE(pm::describe::LibraryColumn)

namespace {

FileDescription describeBytes(const QString &name, const QByteArray &bytes)
{
    // The reader gives at most maxBytes but reports the full size, so a file longer than its kind
    // can be told by its size even when the extra bytes are not handed over.
    return describeFile(name, [&bytes](qint64 maxBytes) {
        FileRead r;
        r.ok = true;
        r.size = bytes.size();
        r.bytes = bytes.left(qsizetype(maxBytes));
        return r;
    });
}

void add(LibraryTable &t, const QString &name, const QByteArray &bytes)
{
    t.addFile(name, name, [&bytes](qint64 maxBytes) {
        FileRead r;
        r.ok = true;
        r.size = bytes.size();
        r.bytes = bytes.left(qsizetype(maxBytes));
        return r;
    });
}

// The rows as a description of every record gives them.
void addDescribed(LibraryTable &t, const QString &name, const QByteArray &bytes)
{
    const FileDescription d = describeBytes(name, bytes);
    t.addFile(name, d, bytes.left(d.expectedSize.value_or(bytes.size())));
}

// The rows of each group as "file set/slot" labels.
QList<QStringList> labels(const LibraryTable &t, const std::vector<std::vector<std::size_t>> &groups)
{
    QList<QStringList> out;
    for (const auto &g : groups) {
        QStringList l;
        // A single preset file has neither set nor slot, so its label ends in a bare slash,
        // "Lead.5xe /"; slot 3 of set 2 in a bundle reads "Set.h5b 2/3".
        for (std::size_t r : g)
            l << QStringLiteral("%1 %2/%3").arg(t.text(r, C::File), t.text(r, C::Set), t.text(r, C::Slot));
        out << l;
    }
    return out;
}

QByteArray hd300Preset(const QByteArray &name)
{
    QByteArray c = fx::compactPreset(7, name.leftJustified(16, ' '));
    return c;
}

} // namespace

// Qt Test calls the private slots one after another; one ending in _data fills the table of rows
// for the test it is named after, which then runs once per row. Each test builds its own
// LibraryTable, so none depends on another's outcome.
class TstLibraryRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsOfEachKind_data();
    void rowsOfEachKind();
    void columnsNameWhatInfoNames();
    void readStraightAsDescribed_data();
    void readStraightAsDescribed();
    void sameSound_data();
    void sameSound();
    void groupsOfOneSoundAndOfOneName();
    void appendKeepsTexts();
    void filterAllWordsAnyColumn_data();
    void filterAllWordsAnyColumn();
    void sortByColumn_data();
    void sortByColumn();
};

void TstLibraryRows::rowsOfEachKind_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    // 0 in lastSet or lastSlot stands for an empty column: a preset file has neither number, a
    // setlist only slots.
    QTest::addColumn<int>("lastSet");
    QTest::addColumn<int>("lastSlot");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("problem"); // start of the problem column, empty for none
    QTest::addColumn<bool>("failed");
    using fx::toneFile;
    QTest::newRow("preset") << "A.5xe" << toneFile(FileKind::Preset, fx::X5) << 1 << 0 << 0 << "HD 500X"
                            << "" << false;
    QTest::newRow("setlist") << "S.hbs" << toneFile(FileKind::Setlist, fx::Hb) << 64 << 0 << 64 << "HD Desktop"
                             << "" << false;
    // 8 sets of 64 slots make 512 rows, so the last one is set 8, slot 64.
    QTest::newRow("bundle") << "B.hrb" << toneFile(FileKind::Bundle, fx::Hr) << 512 << 8 << 64 << "HD Pro"
                            << "" << false;
    QTest::newRow("HD 300 preset") << "T.h3e" << hd300Preset("Clean") << 1 << 0 << 0 << "HD 300"
                                   << "" << false;
    // A file of the wrong size is one failed row, whatever number of records it still holds in
    // full; 10000 bytes would cover two.
    QTest::newRow("short setlist") << "Cut.h5s" << toneFile(FileKind::Setlist, fx::H5).left(10000) << 1 << 0 << 0
                                   << "HD 500"
                                   << "shorter than a setlist (10000 of 264760 bytes)" << true;
    QTest::newRow("longer preset") << "Long.pxe" << toneFile(FileKind::Preset, fx::Px) + "x" << 1 << 0 << 0 << "HD ProX"
                                   << "longer than a preset (4137 of 4136 bytes)" << true;
    // Zeros match no model's identity. The file has the right size, so it is shown with the model
    // unknown and does not count as failed.
    QTest::newRow("unknown identity") << "U.h5e" << QByteArray(4136, '\0') << 1 << 0 << 0 << "unknown"
                                      << "" << false;
    // A problem text does not imply failure: this kind is not read at all, and its row says so
    // with failed left false.
    QTest::newRow("HD 400 setlist") << "L.h4s" << QByteArray(10, 'x') << 1 << 0 << 0 << "HD 400"
                                    << "HD 300/400 bundles and setlists are not read" << false;
}

void TstLibraryRows::rowsOfEachKind()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(int, lastSet);
    QFETCH(int, lastSlot);
    QFETCH(QString, model);
    QFETCH(QString, problem);
    QFETCH(bool, failed);
    LibraryTable t;
    add(t, file, bytes);
    // Checked first, since rowCount() - 1 below would wrap around on an empty table; QCOMPARE
    // leaves the function when it fails.
    QCOMPARE(int(t.rowCount()), rows);
    QCOMPARE(t.files().size(), std::size_t(1));
    QCOMPARE(t.files().front().failed, failed);
    const std::size_t last = t.rowCount() - 1;
    QCOMPARE(t.text(last, C::File), file);
    QCOMPARE(t.text(last, C::Set), lastSet ? QString::number(lastSet) : QString());
    QCOMPARE(t.text(last, C::Slot), lastSlot ? QString::number(lastSlot) : QString());
    QCOMPARE(t.text(last, C::Model), model);
    QVERIFY2(problem.isEmpty() || t.text(last, C::Problem).startsWith(problem), qPrintable(t.text(last, C::Problem)));
    // startsWith() is skipped for rows that expect no problem, so this line is what catches an
    // unexpected one: both are empty or neither is.
    QCOMPARE(t.text(last, C::Problem).isEmpty(), problem.isEmpty());
    if (!problem.isEmpty()) {
        // A file shown by why has no preset fields and takes part in no group.
        QCOMPARE(t.text(last, C::Name), QString());
        QVERIFY(!t.rows()[last].sound());
    }
    // Row 64 counts from zero and is the first after the 64 slots of set 1, hence set 2, slot 1.
    if (file.endsWith(QLatin1String(".hrb"))) {
        QCOMPARE(t.text(64, C::Set), QStringLiteral("2"));
        QCOMPARE(t.text(64, C::Slot), QStringLiteral("1"));
    }
}

void TstLibraryRows::columnsNameWhatInfoNames()
{
    LibraryTable t;
    // The expected texts follow from toneRecord(): its amp B and cab B are off, which the second
    // amp's column spells out, while an amp that is on gets no mark.
    add(t, QStringLiteral("Lead.h5e"), fx::toneFile(FileKind::Preset, fx::H5, "Lead Tone"));
    QCOMPARE(t.text(0, C::Name), QStringLiteral("Lead Tone"));
    QCOMPARE(t.text(0, C::Amp1), QStringLiteral("Treadplate, 412 Tread V-30, 409 Dynamic"));
    QCOMPARE(t.text(0, C::Amp2), QStringLiteral("Flip Top Preamp (off), 412 Greenback 25 (off), 87 Condenser"));
    QCOMPARE(t.text(0, C::Input1), QStringLiteral("Guitar+Variax"));
    QCOMPARE(t.text(0, C::Input2), QStringLiteral("Same"));
    QCOMPARE(t.text(0, C::GuitarInZ), QStringLiteral("1M"));
    QCOMPARE(t.text(0, C::Effects), QStringLiteral("Noise Gate on | Plate off"));

    // One amp: the second amp's column stays empty. Input 1 code 6 is another source on the Pro.
    QByteArray one = fx::toneFile(FileKind::Preset, fx::Hr);
    // Offset 336 is amp B's type word; the rest of the block stays as toneRecord() wrote it, so
    // the type alone has to empty the column.
    one.replace(336, 4, QByteArray::fromHex("0007FFFF")); // amp B: no amp
    add(t, QStringLiteral("One.hre"), one);
    QCOMPARE(t.text(1, C::Amp2), QString());
    QCOMPARE(t.text(1, C::Input1), QStringLiteral("Line L"));

    // Blocks of a type the device lacks are shown by their type word, each its own.
    QByteArray odd = fx::toneFile(FileKind::Preset, fx::H5);
    odd.replace(592, 4, QByteArray::fromHex("01070099"));
    odd.replace(1104 + 512, 4, QByteArray::fromHex("020D00FF"));
    // In an effect block, offset 5 places it (0 before the amps, 5 after) and offset 8 switches it
    // on. The third block goes after the amps, the fourth before them.
    odd[1104 + 512 + 5] = 5;
    odd[1104 + 512 + 8] = 1;
    odd.replace(1104 + 768, 4, QByteArray::fromHex("020D00FE"));
    odd[1104 + 768 + 5] = 0;
    add(t, QStringLiteral("Odd.h5e"), odd);
    QCOMPARE(t.text(2, C::Amp1), QStringLiteral("Treadplate, unknown type 0x01070099, 409 Dynamic"));
    // The bar separates effects before the amps from those after, and blocks keep their order
    // within each part: 1 and 4, then 2 and 3.
    QCOMPARE(t.text(2, C::Effects),
             QStringLiteral("Noise Gate on, unknown type 0x020D00FE off | Plate off, unknown type 0x020D00FF on"));
}

void TstLibraryRows::readStraightAsDescribed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    // Random content: unknown blocks, names with control bytes, every placement and input code.
    QTest::newRow("random HD Pro bundle")
        << "r.hrb" << fx::familyFile(FileKind::Bundle, fx::Hr, 11, fx::Inputs::MostlyKnown);
    QTest::newRow("random HD Desktop setlist") << "r.hbs" << fx::familyFile(FileKind::Setlist, fx::Hb, 12);
    QTest::newRow("random HD 500 preset") << "r.h5e" << fx::familyFile(FileKind::Preset, fx::H5, 13);
    QTest::newRow("known blocks") << "k.pxs" << fx::toneFile(FileKind::Setlist, fx::Px);
}

void TstLibraryRows::readStraightAsDescribed()
{
    // Rows read straight from the bytes hold what a description of every record would give.
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    // Two tables of the same bytes, one filled by each way in; a difference in one column of one
    // row is enough to fail.
    LibraryTable straight, described;
    add(straight, file, bytes);
    addDescribed(described, file, bytes);
    QCOMPARE(straight.rowCount(), described.rowCount());
    for (std::size_t r = 0; r < straight.rowCount(); ++r) {
        for (int c = 0; c < kLibraryColumns; ++c)
            QCOMPARE(straight.text(r, C(c)), described.text(r, C(c)));
        // Keys are compared as well, because a parameter such as the amp's gain changes the key
        // without being named in the amp's text.
        QVERIFY(straight.rows()[r].soundKey == described.rows()[r].soundKey);
    }
}

void TstLibraryRows::sameSound_data()
{
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<QString>("otherName");
    QTest::addColumn<bool>("same");
    const QByteArray tone = fx::toneFile(FileKind::Preset, fx::X5, "Lead");

    QTest::newRow("itself under another name") << fx::toneFile(FileKind::Preset, fx::X5, "Solo") << "b.5xe" << true;
    // toneFile() writes the bytes real files hold, withIdentity() the table's: offset 13 goes from
    // 39 to 33, offsets 20 and 21 from 2 and 98 to 0. The key must not depend on them.
    QTest::newRow("with the table's identity") << fx::withIdentity(tone, FileKind::Preset, fx::X5) << "b.5xe" << true;
    QTest::newRow("as an HD 500 preset") << fx::toneFile(FileKind::Preset, fx::H5, "Lead") << "b.h5e" << true;
    // Converted as a Run converts it: identity stamped, inputs through the family table.
    QByteArray converted = tone;
    ops::stampIdentity(converted, FileKind::Preset, DeviceVariant::Pro);
    // The tone's input 1 code 6, Guitar+Variax on the HD 500 models, becomes the Pro's code 3 for
    // that source, so that the key still agrees.
    ops::remapInputs(converted, FileKind::Preset, *catalogue::inputMapBetween(InputFamily::Hd500, InputFamily::Pro),
                     InputSelection{});
    QTest::newRow("converted to the HD Pro") << converted << "b.hre" << true;
    // The same input code names another source on the Pro: not the same sound.
    QTest::newRow("same input byte on the Pro") << fx::toneFile(FileKind::Preset, fx::Hr, "Lead") << "b.hre" << false;
    QByteArray gain = tone;
    // Byte 100 is 0x3F in the tone; one step up has to be enough to make another sound.
    gain[100] = 0x40;
    QTest::newRow("one parameter changed") << gain << "b.5xe" << false;
    QByteArray fx2 = tone;
    fx2[1104 + 256 + 8] = 1;
    QTest::newRow("an effect switched on") << fx2 << "b.5xe" << false;
}

void TstLibraryRows::sameSound()
{
    QFETCH(QByteArray, other);
    QFETCH(QString, otherName);
    QFETCH(bool, same);
    LibraryTable t;
    add(t, QStringLiteral("a.5xe"), fx::toneFile(FileKind::Preset, fx::X5, "Lead"));
    add(t, otherName, other);
    QCOMPARE(t.rows()[0].soundKey == t.rows()[1].soundKey, same);
    QCOMPARE(t.duplicateGroups().size(), std::size_t(same ? 1 : 0));
}

void TstLibraryRows::groupsOfOneSoundAndOfOneName()
{
    // The same preset as a .5xe file, as slot 3 of set 2 of an .h5b and converted to .hre is one
    // group; a renamed copy belongs to it too; a changed one shares only the name.
    const QByteArray tone = fx::toneRecord("Lead");
    QByteArray bundle(layout::kBundleSize, '\0');
    // Every slot first gets a filler with gain 0, unlike the 0x3F of the tone, so that the two
    // differ in sound as well as in name.
    for (qsizetype r : fx::recordStarts(FileKind::Bundle))
        bundle.replace(r, tone.size(), fx::toneRecord("Empty", 0));
    // Index 64 + 2 is the third record of the second set, shown as 2/3.
    bundle.replace(fx::recordStarts(FileKind::Bundle).at(64 + 2), tone.size(), tone);
    // Identity is stamped after the records, which would otherwise overwrite it with zeros.
    bundle = fx::withRealIdentity(bundle, FileKind::Bundle, fx::H5);
    QByteArray converted = fx::toneFile(FileKind::Preset, fx::X5, "Lead");
    ops::stampIdentity(converted, FileKind::Preset, DeviceVariant::Pro);
    ops::remapInputs(converted, FileKind::Preset, *catalogue::inputMapBetween(InputFamily::Hd500, InputFamily::Pro),
                     InputSelection{});
    QByteArray changed = fx::toneFile(FileKind::Preset, fx::X5, "Lead");
    // Gain 1 matches neither the tone's 0x3F nor the filler's 0, so this preset is in no group of
    // one sound.
    changed[100] = 0x01;

    LibraryTable t;
    add(t, QStringLiteral("Lead.5xe"), fx::toneFile(FileKind::Preset, fx::X5, "Lead"));
    add(t, QStringLiteral("Set.h5b"), bundle);
    add(t, QStringLiteral("Lead.hre"), converted);
    add(t, QStringLiteral("Renamed.5xe"), fx::toneFile(FileKind::Preset, fx::X5, "Other"));
    add(t, QStringLiteral("Changed.5xe"), changed);
    add(t, QStringLiteral("Cut.5xe"), changed.left(100)); // no sound: in no group

    const QList<QStringList> dup = labels(t, t.duplicateGroups());
    QCOMPARE(dup.size(), 2);
    QCOMPARE(dup.at(0), (QStringList{QStringLiteral("Lead.5xe /"), QStringLiteral("Set.h5b 2/3"),
                                     QStringLiteral("Lead.hre /"), QStringLiteral("Renamed.5xe /")}));
    QCOMPARE(dup.at(1).size(), 511); // the bundle's other slots: one sound, whatever their name

    const QList<QStringList> names = labels(t, t.sameNameGroups());
    // The 511 filler slots share a name and a sound and are expected in no group here; Lead, which
    // occurs with two sounds, is the only one. Renamed.5xe holds the name Other and is left out.
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.at(0), (QStringList{QStringLiteral("Lead.5xe /"), QStringLiteral("Set.h5b 2/3"),
                                       QStringLiteral("Lead.hre /"), QStringLiteral("Changed.5xe /")}));
}

void TstLibraryRows::appendKeepsTexts()
{
    LibraryTable a, b;
    add(a, QStringLiteral("a.h5e"), fx::toneFile(FileKind::Preset, fx::H5, "One"));
    add(b, QStringLiteral("b.hre"), fx::toneFile(FileKind::Preset, fx::Hr, "Two"));
    add(b, QStringLiteral("c.h5s"), QByteArray(5, 'x'));
    LibraryTable whole;
    add(whole, QStringLiteral("a.h5e"), fx::toneFile(FileKind::Preset, fx::H5, "One"));
    add(whole, QStringLiteral("b.hre"), fx::toneFile(FileKind::Preset, fx::Hr, "Two"));
    add(whole, QStringLiteral("c.h5s"), QByteArray(5, 'x'));
    // The rows of b hold another model, another input source and a problem that a does not have,
    // so texts tied to the wrong table would show up in the comparison.
    a.append(b);
    QCOMPARE(a.rowCount(), whole.rowCount());
    for (std::size_t r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < kLibraryColumns; ++c)
            QCOMPARE(a.text(r, C(c)), whole.text(r, C(c)));
    }
}

void TstLibraryRows::filterAllWordsAnyColumn_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("files"); // the files of the matching rows, in order
    QTest::newRow("empty") << "  " << QStringList{"Lead.h5e", "Clean.hre", "Cut.h5s"};
    QTest::newRow("name, any case") << "lEAD" << QStringList{"Lead.h5e"};
    // Tread is found in both tone files, line only in Line L, the Pro's name for input code 6.
    QTest::newRow("amp and input") << "tread line" << QStringList{"Clean.hre"};
    QTest::newRow("all words must match") << "tread nothing" << QStringList{};
    QTest::newRow("a word in the name and one in the file") << "clean hre" << QStringList{"Clean.hre"};
    QTest::newRow("effects column") << "noise" << QStringList{"Lead.h5e", "Clean.hre"};
    // Cut.h5s holds no whole record, yet its row still names the model and is found by it; HD Pro
    // has hd without 500.
    QTest::newRow("model") << "hd 500" << QStringList{"Lead.h5e", "Cut.h5s"};
    QTest::newRow("problem column") << "shorter" << QStringList{"Cut.h5s"};
    QTest::newRow("unknown type") << "unknown" << QStringList{"Clean.hre"};
    QTest::newRow("its type word") << "0x020d00ff" << QStringList{"Clean.hre"};
    QTest::newRow("another type word") << "020d00fe" << QStringList{};
    QTest::newRow("an effect that is off") << "plate off" << QStringList{"Lead.h5e", "Clean.hre"};
}

void TstLibraryRows::filterAllWordsAnyColumn()
{
    QFETCH(QString, query);
    QFETCH(QStringList, files);
    LibraryTable t;
    add(t, QStringLiteral("Lead.h5e"), fx::toneFile(FileKind::Preset, fx::H5, "Lead"));
    QByteArray clean = fx::toneFile(FileKind::Preset, fx::Hr, "Warm");
    // Block 3 is empty in toneRecord(); only its type word is set here, so the unknown effect
    // counts as before the amps and off.
    clean.replace(1104 + 512, 4, QByteArray::fromHex("020D00FF")); // an effect the device lacks
    add(t, QStringLiteral("Clean.hre"), clean);
    add(t, QStringLiteral("Cut.h5s"), fx::toneFile(FileKind::Setlist, fx::H5).left(100));
    const LibraryTable::Matcher m(t, query);
    QStringList got;
    for (std::size_t r = 0; r < t.rowCount(); ++r) {
        if (m.matches(r))
            got << t.text(r, C::File);
    }
    QCOMPARE(got, files);
}

void TstLibraryRows::sortByColumn_data()
{
    QTest::addColumn<C>("column");
    QTest::addColumn<QStringList>("order"); // the files in sorted order
    // Compared by character code, B would come before a.
    QTest::newRow("file ignores case") << C::File << QStringList{"a.5xe", "B.5xe", "c.h5s"};
    QTest::newRow("name ignores case") << C::Name << QStringList{"c.h5s", "a.5xe", "B.5xe"};
    QTest::newRow("input 1") << C::Input1 << QStringList{"c.h5s", "B.5xe", "a.5xe"};
    QTest::newRow("amp 1") << C::Amp1 << QStringList{"c.h5s", "B.5xe", "a.5xe"};
}

void TstLibraryRows::sortByColumn()
{
    QFETCH(C, column);
    QFETCH(QStringList, order);
    LibraryTable t;
    QByteArray a = fx::toneFile(FileKind::Preset, fx::X5, "Alpha");
    QByteArray b = fx::toneFile(FileKind::Preset, fx::X5, "zebra");
    b[4134] = 1; // Guitar, before Guitar+Variax
    // Only byte 83 changes in effect, from 11 to 12. The type number rises while the name moves
    // from T back to B, so sorting by number would give another order than sorting by text.
    for (int i = 0; i < 4; ++i)
        b[80 + i] = char((0x0007000Cu >> (8 * (3 - i))) & 0xFF); // Brit P-75 Normal, before Treadplate
    add(t, QStringLiteral("c.h5s"), QByteArray(3, 'x'));         // empty texts sort first
    add(t, QStringLiteral("a.5xe"), a);
    add(t, QStringLiteral("B.5xe"), b);
    std::vector<std::size_t> rows{0, 1, 2};
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t x, std::size_t y) { return t.less(x, y, column); });
    QStringList got;
    for (std::size_t r : rows)
        got << t.text(r, C::File);
    QCOMPARE(got, order);
}

// Makes a main() with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstLibraryRows)
#include "tst_libraryRows.moc"
