// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion and edit steps of a family tab's Run, on files in a temporary directory: the
// bytes written, the names, the counts, and the files that must be left alone.

#include "fixtures.h"
#include "reportText.h"
#include "forms/tabPlan.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using namespace pm;
using fx::Dir;

// Registers the enum so that it can be a column type of the data tables: addColumn and QFETCH
// carry each value in a QVariant, which needs the metatype.
Q_DECLARE_METATYPE(pm::DeviceVariant)
Q_DECLARE_METATYPE(pm::FileKind)

namespace {

// The five names are listed in the order that the index tables of sourceIndex and ext follow. A
// reordering here is harmless, but one in those tables is not.
constexpr DeviceVariant H5 = DeviceVariant::Hd500;
constexpr DeviceVariant X5 = DeviceVariant::Hd500X;
constexpr DeviceVariant Hb = DeviceVariant::Desktop;
constexpr DeviceVariant Hr = DeviceVariant::Pro;
constexpr DeviceVariant Px = DeviceVariant::ProX;

// Position of `source` in the Run order of `tab`'s conversion groups.
std::size_t sourceIndex(DeviceVariant tab, DeviceVariant source)
{
    // One row for each tab, picked by familyIndex, holding the other four models in family order
    // with the tab's own left out. The position of a model therefore depends on the tab: HD Pro is
    // 2 on the HD 500 tab, while HD ProX is 3 there and also 3 on the HD Pro tab.
    static const QList<QList<DeviceVariant>> orders{
        {X5, Hb, Hr, Px}, {H5, Hb, Hr, Px}, {H5, X5, Hr, Px}, {H5, X5, Hb, Px}, {H5, X5, Hb, Hr}};
    const QList<DeviceVariant> &order = orders.at(familyIndex(tab));
    // The source must differ from the tab. A tab's own model is not in its row, so indexOf would
    // give -1, and the cast would turn that into a huge index.
    return std::size_t(order.indexOf(source));
}

void tickConversion(Selections &s, DeviceVariant tab, DeviceVariant source, FileKind kind)
{
    // The first index is the tab's own source order, the second the file kind. Going through
    // sourceIndex keeps the tests from ticking the wrong group when the tab changes.
    s.tab(tab).convert[sourceIndex(tab, source)][std::size_t(kind)] = true;
}

QString ext(DeviceVariant v, FileKind k)
{
    // The extension is a stem for the model followed by a letter for the kind: the third stem and
    // the third letter give ".hbs" for a Desktop setlist. Both tables are indexed by enum order,
    // so they must change together with the enums.
    static const QStringList stems{"h5", "5x", "hb", "hr", "px"};
    static const QString letters = QStringLiteral("ebs");
    return QLatin1Char('.') + stems.at(familyIndex(v)) + letters.at(int(k));
}

// Runs the tab on the test's directory and returns the report. Each call starts from a fresh
// RunState, so a test that runs twice carries over only what lies on disk.
RunReport run(DeviceVariant tab, const Selections &s, const Dir &d, const RunOptions &o = {}, bool dryRun = false)
{
    RunState state;
    return runTab(tab, s, d.path(), state, o, dryRun);
}

// The path must match exactly, while the reason needs only to contain the given text, so a test
// can name the decisive words and leave out the rest of the message.
bool failedWith(const RunReport &r, const QString &path, const QString &reasonPart)
{
    for (const Failure &f : r.failures) {
        if (f.path == path && f.reason.contains(reasonPart))
            return true;
    }
    return false;
}

// Changes one byte in a single record, where fx::setInRecords gives all records the same value.
// The field counts from the start of the record, and the record number must be below the number of
// records of that kind.
void setRecordByte(QByteArray &b, FileKind k, int record, qsizetype field, std::uint8_t v)
{
    b[fx::recordStarts(k).at(record) + field] = char(v);
}

} // namespace

// Each test fills its own temporary directory with fixture files, ticks boxes in a Selections,
// runs one tab and then compares files, backups and report with what it expects. Conversion comes
// before editing in a Run, so the tests take the two steps alone first and then together. Contents
// are compared whole where possible, which also catches a byte changed by accident.
class TestFamilyRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertsTickedKindOnly();
    // Qt Test calls the slot with the _data suffix first and then repeats the test of the same
    // name once for every row, so the two names must stay paired.
    void conversionBytes_data();
    void conversionBytes();
    void conversionLeavesFileAlone_data();
    void conversionLeavesFileAlone();
    void twoFilesClaimingOneName_data();
    void twoFilesClaimingOneName();
    void interruptedConversionIsFinished();
    void longerFileIsLeftAlone();
    void permissionsAreKept();
    void fifoSwappedInDoesNotHang();
    void editWritesEveryRecord_data();
    void editWritesEveryRecord();
    void editedFilesAreStampedFirst();
    void editLeavesFileAlone_data();
    void editLeavesFileAlone();
    void unchangedFileIsNotRewritten();
    void convertedFilesAreEditedInTheSameRun();
    void runsInTheWorkingDirectoryByDefault();
};

void TestFamilyRun::convertsTickedKindOnly()
{
    Dir d;
    const QByteArray clean = fx::familyFile(FileKind::Preset, X5, 1);
    // The second dot checks that only the last suffix is replaced: the result must be
    // Lead.Solo.h5e, not Lead.h5e.
    const QByteArray solo = fx::familyFile(FileKind::Preset, X5, 2);
    const QByteArray bundle = fx::familyFile(FileKind::Bundle, X5, 3);
    const QByteArray setlist = fx::familyFile(FileKind::Setlist, X5, 4);
    d.put("Clean.5xe", clean);
    d.put("Lead.Solo.5xe", solo);
    d.put("Set.5xb", bundle);
    d.put("List.5xs", setlist);

    Selections s;
    tickConversion(s, H5, X5, FileKind::Preset);
    const RunReport r = run(H5, s, d);

    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(d.names(), (QStringList{"Clean.h5e", "Lead.Solo.h5e", "List.5xs", "Set.5xb"}));
    // 39, 2, 33, 2, 1, 48 at 11, 12, 13, 19, 20, 21; nothing else changes.
    QByteArray expected = clean;
    // The bytes are spelled out rather than taken from fx::withIdentity, on which other tests rest
    // their expected contents. Replacing three bytes by three keeps every later offset in place.
    const char id[] = {39, 2, 33};
    expected.replace(11, 3, id, 3);
    const char tags[] = {2, 1, 48};
    expected.replace(19, 3, tags, 3);
    QCOMPARE(d.get("Clean.h5e"), expected);
    QVERIFY(fx::hasIdentity(d.get("Lead.Solo.h5e"), FileKind::Preset, H5));
    QCOMPARE(d.get("Set.5xb"), bundle);
    QCOMPARE(d.get("List.5xs"), setlist);
    QCOMPARE(r.tally.converted.value_or(0), 2);
    // The counts are optional. With value_or(0) the test accepts a step that left its count unset
    // as well as one that counted nothing.
    QCOMPARE(r.tally.edited.value_or(0), 0);
    QCOMPARE(r.renamed, (QList<Rename>{{d.file("Clean.5xe"), d.file("Clean.h5e")},
                                       {d.file("Lead.Solo.5xe"), d.file("Lead.Solo.h5e")}}));
    // The backup box of the tab starts ticked: the converted files were copied first, as they were.
    QCOMPARE(d.backups(), (QStringList{"Clean.5xe", "Lead.Solo.5xe"}));
    QCOMPARE(d.backup("Clean.5xe"), clean);
    QCOMPARE(r.statusText, QStringLiteral("Done: 2 files patched and renamed. Backup created."));
}

// The in columns are the two input codes before the conversion, the out columns those expected
// after it. Between HD 500 and HD 500X, and from ProX to Pro, the codes stay as they are; the
// other rows need a translation, such as 2 for "Mic" on the Desktop becoming 12 on the Pro.
void TestFamilyRun::conversionBytes_data()
{
    QTest::addColumn<DeviceVariant>("tab");
    QTest::addColumn<DeviceVariant>("source");
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QString>("inputTicks"); // "input1:input2:impedance" positions on the tab, or ""
    QTest::addColumn<int>("in1");
    QTest::addColumn<int>("in2");
    QTest::addColumn<int>("out1");
    QTest::addColumn<int>("out2");

    QTest::newRow("Desktop setlist on Pro: Mic") << Hr << Hb << FileKind::Setlist << "" << 2 << 1 << 12 << 1;
    QTest::newRow("Desktop setlist on Pro: Same") << Hr << Hb << FileKind::Setlist << "" << 1 << 0 << 1 << 0;
    QTest::newRow("500X bundle on 500 keeps inputs") << H5 << X5 << FileKind::Bundle << "" << 6 << 9 << 6 << 9;
    QTest::newRow("500 preset on Pro: Aux to Variax") << Hr << H5 << FileKind::Preset << "" << 1 << 3 << 1 << 4;
    // Code 6 has no counterpart on the HD 500 and becomes 1 as no inputs are ticked, while 12 is
    // translated to 2. The last row starts from 6 too, but gets the tab's own choice instead.
    QTest::newRow("Pro preset on 500: Line L, Mic") << H5 << Hr << FileKind::Preset << "" << 6 << 12 << 1 << 2;
    QTest::newRow("ProX bundle on Desktop: Variax") << Hb << Px << FileKind::Bundle << "" << 12 << 4 << 2 << 0;
    QTest::newRow("500 setlist on 500X") << X5 << H5 << FileKind::Setlist << "" << 7 << 8 << 7 << 8;
    QTest::newRow("ProX preset on Pro") << Hr << Px << FileKind::Preset << "" << 15 << 16 << 15 << 16;
    QTest::newRow("500X preset on ProX: Variax Mags") << Px << X5 << FileKind::Preset << "" << 9 << 2 << 5 << 12;
    // "Change Inputs:" on the running tab gives the fall-backs: "Mic" (2) and "Aux" (3).
    QTest::newRow("the tab's inputs as fall-back") << H5 << Hr << FileKind::Setlist << "1:3:0" << 6 << 7 << 2 << 3;
}

void TestFamilyRun::conversionBytes()
{
    QFETCH(DeviceVariant, tab);
    QFETCH(DeviceVariant, source);
    QFETCH(FileKind, kind);
    QFETCH(QString, inputTicks);
    QFETCH(int, in1);
    QFETCH(int, in2);
    QFETCH(int, out1);
    QFETCH(int, out2);

    Dir d;
    QByteArray original = fx::familyFile(kind, source, 7);
    // Offsets 4134 and 4135, the last two bytes of a 4136-byte preset, hold the codes of the two
    // inputs. They are set in all records, so a conversion that handled only the first one would
    // fail on bundles and setlists.
    fx::setInRecords(original, kind, 4134, std::uint8_t(in1));
    fx::setInRecords(original, kind, 4135, std::uint8_t(in2));
    d.put("File" + ext(source, kind), original);

    Selections s;
    tickConversion(s, tab, source, kind);
    if (!inputTicks.isEmpty()) {
        const QStringList p = inputTicks.split(QLatin1Char(':'));
        FamilyTabSelections &t = s.tab(tab);
        // No modify box is ticked, so the edit step does not touch the file. The inputs act only
        // as fall-backs, and the impedance byte is expected to stay as it was.
        t.inputsChecked = true;
        t.source1Position = p[0].toInt();
        t.source2Position = p[1].toInt();
        t.impedancePosition = p[2].toInt();
    }
    const RunReport r = run(tab, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(r.tally.converted.value_or(0), 1);
    QVERIFY(!d.has("File" + ext(source, kind)));

    // Built from the original, so everything but the identification and the two input codes must
    // come through the conversion unchanged.
    QByteArray expected = fx::withIdentity(original, kind, tab);
    fx::setInRecords(expected, kind, 4134, std::uint8_t(out1));
    fx::setInRecords(expected, kind, 4135, std::uint8_t(out2));
    QCOMPARE(d.get("File" + ext(tab, kind)), expected);
}

void TestFamilyRun::conversionLeavesFileAlone_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::newRow("shorter than a preset") << "short" << "shorter than a preset file (4000 of 4136 bytes)";
    QTest::newRow("read-only") << "read-only" << "read-only";
    QTest::newRow("name taken by a file") << "taken" << "name taken";
    QTest::newRow("name taken by a directory") << "directory" << "name taken";
    QTest::newRow("name taken by a link") << "link" << "name taken";
    QTest::newRow("backup cannot be written") << "backup" << "backup failed";
}

// Puts one obstacle in the way of Clean.5xe and leaves Other.5xe free beside it, to show that a
// failure keeps its own file intact and does not stop the rest of the Run.
void TestFamilyRun::conversionLeavesFileAlone()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    Dir d;
    QByteArray original = fx::familyFile(FileKind::Preset, X5, 11);
    if (obstacle == "short")
        original.truncate(4000);
    d.put("Clean.5xe", original);
    const QByteArray other = fx::familyFile(FileKind::Preset, H5, 12);
    d.put("Other.5xe", fx::familyFile(FileKind::Preset, X5, 13)); // converted all the same
    if (obstacle == "read-only")
        QVERIFY(QFile::setPermissions(d.file("Clean.5xe"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    if (obstacle == "taken")
        d.put("Clean.h5e", other);
    if (obstacle == "directory")
        QVERIFY(QDir(d.path()).mkdir("Clean.h5e"));
    // The link points to nothing. An existence test that follows links would call the name free,
    // yet it must count as taken.
    if (obstacle == "link")
        QVERIFY(QFile::link(d.file("nowhere"), d.file("Clean.h5e")));
    // A plain file holds the name that the backup directory needs, so no file can be backed up.
    // Without its backup a file must not be converted, which is why the expected count drops from
    // 1 to 0.
    if (obstacle == "backup")
        d.put("backup", "a file where the backup directory would go");

    Selections s;
    tickConversion(s, H5, X5, FileKind::Preset);
    const RunReport r = run(H5, s, d);

    QVERIFY2(failedWith(r, d.file("Clean.5xe"), reason), qPrintable(fx::failureLines(r)));
    QCOMPARE(d.get("Clean.5xe"), original);
    QCOMPARE(r.tally.converted.value_or(0), obstacle == "backup" ? 0 : 1); // files converted and renamed
    if (obstacle == "taken")
        QCOMPARE(d.get("Clean.h5e"), other);
    if (obstacle == "backup") {
        QVERIFY(d.has("Other.5xe")); // its backup failed as well
    } else {
        QVERIFY(d.has("Other.h5e"));
        QVERIFY(!d.has("Other.5xe"));
    }
    // The sentence about the backup appears only when a copy was made, and the noun follows the
    // count: "0 files" but "1 file".
    QCOMPARE(r.statusText, obstacle == "backup" ? QStringLiteral("Done: 0 files patched and renamed.")
                                                : QStringLiteral("Done: 1 file patched and renamed. Backup created."));
}

void TestFamilyRun::twoFilesClaimingOneName_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("run") << false;
    QTest::newRow("dry run") << true;
}

// The two names differ only in the case of the extension, so the test needs a case-sensitive file
// system. Both lead to Lead.h5e: the first listed gets it, the second is reported. In a dry run
// nothing is on disk to collide with, so the Run has to remember the names it has already given
// out.
void TestFamilyRun::twoFilesClaimingOneName()
{
    QFETCH(bool, dryRun);
    Dir d;
    QByteArray lead = fx::familyFile(FileKind::Preset, Hb, 15);
    // With these codes the conversion has no input to translate, and the expected file is the
    // original with new identification bytes.
    lead[4134] = 1; // "Guitar" and "Same" keep their codes on the HD 500
    lead[4135] = 0;
    const QByteArray solo = fx::familyFile(FileKind::Preset, Hb, 16);
    d.put("Lead.HBE", lead); // listed first
    d.put("Lead.hbe", solo); // would take the same name
    Selections s;
    tickConversion(s, H5, Hb, FileKind::Preset);
    const RunReport r = run(H5, s, d, {}, dryRun);
    QCOMPARE(r.failures.size(), 1);
    QVERIFY2(failedWith(r, d.file("Lead.hbe"), "name taken"), qPrintable(fx::failureLines(r)));
    // A dry run must report the same rename and the same count as a real one; only the written
    // file is checked for the real run alone.
    QCOMPARE(r.renamed, (QList<Rename>{{d.file("Lead.HBE"), d.file("Lead.h5e")}}));
    QCOMPARE(d.get("Lead.hbe"), solo);
    QCOMPARE(r.tally.converted.value_or(0), 1);
    if (!dryRun)
        QCOMPARE(d.get("Lead.h5e"), fx::withIdentity(lead, FileKind::Preset, H5));
}

// When the new name already holds exactly the bytes that the conversion would write, the Run
// completes the work: the old file goes away, and the file counts as converted and renamed. The
// comparison of contents separates this case from a name in use.
void TestFamilyRun::interruptedConversionIsFinished()
{
    Dir d;
    const QByteArray original = fx::familyFile(FileKind::Bundle, Hr, 21);
    d.put("Big.hrb", original);
    // What an earlier Run wrote under the new name before it was stopped: the converted bytes.
    const QByteArray converted = fx::withIdentity(original, FileKind::Bundle, DeviceVariant::ProX);
    d.put("Big.pxb", converted);

    Selections s;
    tickConversion(s, Px, Hr, FileKind::Bundle);
    const RunReport r = run(Px, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(d.names(), QStringList{"Big.pxb"});
    QCOMPARE(d.get("Big.pxb"), converted);
    QCOMPARE(r.renamed, (QList<Rename>{{d.file("Big.hrb"), d.file("Big.pxb")}}));
    QCOMPARE(r.tally.converted.value_or(0), 1);

    // A different file under the new name is a user's file: then the name is taken.
    d.put("Big.hrb", original);
    // The name fits the target, but the identification bytes are those of the HD 500, so the
    // contents differ from the conversion's result and nothing may be overwritten or removed.
    d.put("Big.pxb", fx::withIdentity(original, FileKind::Bundle, H5));
    const RunReport again = run(Px, s, d);
    QVERIFY(failedWith(again, d.file("Big.hrb"), "name taken"));
    QCOMPARE(d.get("Big.hrb"), original);
}

// A file longer than its kind is not one of them: it is reported by its size and left as it is,
// with no copy made of it.
void TestFamilyRun::longerFileIsLeftAlone()
{
    Dir d;
    QByteArray original = fx::familyFile(FileKind::Setlist, Hb, 31);
    // 300 extra bytes bring the setlist from 264760 to 265060, the size that the message must
    // quote.
    original += QByteArray(300, '\x07');
    d.put("Long.hbs", original);
    Selections s;
    tickConversion(s, H5, Hb, FileKind::Setlist);
    const RunReport r = run(H5, s, d);
    QCOMPARE(fx::failureLines(r), d.file("Long.hbs") + QStringLiteral(": size 265060 is not a setlist's 264760 bytes, "
                                                                      "left unchanged"));
    QCOMPARE(d.get("Long.hbs"), original);
    QVERIFY(!d.has("Long.h5s"));
    // The backup box starts ticked, so an empty list shows that the size is judged before a copy
    // is made.
    QCOMPARE(d.backups(), QStringList());
}

void TestFamilyRun::permissionsAreKept()
{
    Dir d;
    d.put("Clean.hre", fx::familyFile(FileKind::Preset, Hr, 41));
    d.put("Mine.pxe", fx::familyFile(FileKind::Preset, Px, 42));
    // The two modes differ from each other and from the common defaults, so a file created anew
    // with default permissions would show. Clean.hre takes the path through the conversion,
    // Mine.pxe that of an edit in place.
    QVERIFY(::chmod(QFile::encodeName(d.file("Clean.hre")).constData(), 0640) == 0);
    QVERIFY(::chmod(QFile::encodeName(d.file("Mine.pxe")).constData(), 0604) == 0);
    Selections s;
    tickConversion(s, Px, Hr, FileKind::Preset);
    s.tab(Px).modify[0] = true;
    s.tab(Px).editChecked[0] = true; // "1. Amp" with "Blackface Dbl Nrm"
    const RunReport r = run(Px, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(d.file("Clean.pxe")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0640u);
    QCOMPARE(::stat(QFile::encodeName(d.file("Mine.pxe")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0604u);
    // Proves that the edit was really written; otherwise the mode check would pass on a file
    // nobody had touched.
    QCOMPARE(std::uint8_t(d.get("Mine.pxe").at(83)), std::uint8_t(5));
}

// Opening a FIFO for reading blocks until a writer comes, so a Run that trusted its earlier
// listing would wait forever. The file type has to be checked again when the file's turn comes.
void TestFamilyRun::fifoSwappedInDoesNotHang()
{
    Dir d;
    // More files than the first range a Run reads before its first progress call.
    for (int i = 0; i < 100; ++i)
        d.put(QStringLiteral("A%1.h5e").arg(i, 2, 10, QLatin1Char('0')), fx::familyFile(FileKind::Preset, H5, 51));
    d.put("B.h5e", fx::familyFile(FileKind::Preset, H5, 52));
    Selections s;
    tickConversion(s, X5, H5, FileKind::Preset);
    RunOptions o;
    // After the first files, the last one is replaced by a FIFO that nobody writes to.
    o.progress = [&d](int done, int) {
        if (done == 1) {
            // The old file must go first, since mkfifo fails on a name that exists.
            QFile::remove(d.file("B.h5e"));
            ::mkfifo(QFile::encodeName(d.file("B.h5e")).constData(), 0644);
        }
    };
    const RunReport r = run(X5, s, d, o);
    QVERIFY2(failedWith(r, d.file("B.h5e"), "not a regular file"), qPrintable(fx::failureLines(r)));
    QCOMPARE(r.failures.size(), 1);
    QVERIFY(d.has("A00.5xe"));
    QCOMPARE(r.tally.converted.value_or(0), 100);
}

void TestFamilyRun::editWritesEveryRecord_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("preset") << FileKind::Preset;
    QTest::newRow("bundle") << FileKind::Bundle;
    QTest::newRow("setlist") << FileKind::Setlist;
}

// Gives the records differing start values, so that in bundles and setlists each rule meets both a
// record it changes and one it must leave. The single record of a preset, number 0, covers only
// the enable byte raised from 0 and the amp without a partner.
void TestFamilyRun::editWritesEveryRecord()
{
    QFETCH(FileKind, kind);
    Dir d;
    QByteArray original = fx::familyFile(kind, H5, 61);
    const int records = int(fx::recordStarts(kind).size());
    for (int k = 0; k < records; ++k) {
        setRecordByte(original, kind, k, 88, k % 2 ? 2 : 0);  // amp1Enable
        setRecordByte(original, kind, k, 339, k % 3 ? 106 : 7); // amp2Model: "Line 6 Epic", or no amp
        setRecordByte(original, kind, k, 82, 0);                // amp 1 block holds a model (not FF)
    }
    d.put("Tone" + ext(H5, kind), original);

    Selections s;
    s.tab(H5).modify[std::size_t(kind)] = true;
    s.tab(H5).ampToPre = true;
    // Choices from other tabs: amp 1 "Blackface Dbl Nrm" (0 -> 5) on the HD Pro tab, "No Cab" for
    // cab 1 on the HD ProX tab, mic 2 "121 Ribbon" (5) on the HD Desktop tab, inputs "Mic",
    // "Guitar", "1M" on the HD Desktop tab. Amp 2 is not edited, only switched.
    auto tick = [&s](DeviceVariant tab, EditSlot slot, int position) {
        s.tab(tab).editChecked[std::size_t(slot)] = true;
        s.tab(tab).editPosition[std::size_t(slot)] = position;
    };
    tick(Hr, EditSlot::Amp1, 0);
    tick(Px, EditSlot::Cab1, 17);
    tick(Hb, EditSlot::Mic2, 5);
    s.tab(Hb).inputsChecked = true;
    s.tab(Hb).source1Position = 1;
    s.tab(Hb).source2Position = 1;
    s.tab(Hb).impedancePosition = 7;

    const RunReport r = run(H5, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    // The count is of files, not of changes or records: several slots in many records still make
    // one edited file.
    QCOMPARE(r.tally.edited.value_or(0), 1);
    QCOMPARE(r.statusText, QStringLiteral("Done: 1 file edited. Backup created."));

    QByteArray expected = original;
    for (int k = 0; k < records; ++k) {
        const qsizetype at = fx::recordStarts(kind).at(k);
        // The order of the steps shows here: the chosen amp 5 is written first and then replaced
        // by its pre-amp 32. Switching first would leave 5 in the file.
        expected[at + 83] = char(32);                   // 5, then switched to its pre-amp
        expected[at + 88] = char(k % 2 ? 2 : 1);        // raised from 0 only
        expected[at + 339] = char(k % 3 ? 107 : 7);     // 7 has no partner
        // Only the enable byte at 603 is cleared. The cab model stays as it was, and the
        // comparison of the whole file would reveal a change to it.
        expected[at + 603] = char(0);                   // No Cab: only the enable byte
        expected[at + 4129] = char(5);
        expected[at + 4134] = char(2);
        expected[at + 4135] = char(1);
        expected[at + 3578] = char(7);
    }
    QCOMPARE(d.get("Tone" + ext(H5, kind)), expected);
    QCOMPARE(d.backup("Tone" + ext(H5, kind)), original);
}

// An edited file gets the identification bytes of the tab even when its extension already fits.
// The amps are chosen so that the switch to full amps finds nothing to do, which leaves the stamp
// as the only possible change.
void TestFamilyRun::editedFilesAreStampedFirst()
{
    Dir d;
    // An .hbe file that carries the HD Pro's identification bytes, and one of the tab's own.
    QByteArray foreign = fx::familyFile(FileKind::Preset, Hr, 71);
    fx::setInRecords(foreign, FileKind::Preset, 83, 7); // no amp of the pair table
    fx::setInRecords(foreign, FileKind::Preset, 339, 7);
    d.put("Odd.hbe", foreign);
    QByteArray own = fx::familyFile(FileKind::Setlist, Hb, 72);
    fx::setInRecords(own, FileKind::Setlist, 83, 91); // "Flip Top", a full amp
    fx::setInRecords(own, FileKind::Setlist, 339, 91);
    d.put("Own.hbs", own);
    Selections s;
    // The boxes are in the order preset, bundle, setlist, so bundles are left out here.
    s.tab(Hb).modify = {true, false, true};
    s.tab(Hb).preToAmp = true;
    s.tab(Hb).backup = false;
    const RunReport r = run(Hb, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    // Only the identification is replaced: unlike a conversion, stamping does not translate the
    // input codes.
    QCOMPARE(d.get("Odd.hbe"), fx::withIdentity(foreign, FileKind::Preset, Hb));
    // Pre-amp to amp leaves a full amp alone.
    QCOMPARE(d.get("Own.hbs"), own);
    // Own.hbs held its result already: up to date, not edited.
    QCOMPARE(r.tally.edited.value_or(0), 1);
    QCOMPARE(r.tally.upToDate, 1);
    QCOMPARE(r.statusText, QStringLiteral("Done: 1 file edited, 1 file already up to date."));
}

void TestFamilyRun::editLeavesFileAlone_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    // The reason stops after the full size because failedWith looks for a part of the message.
    QTest::newRow("short bundle") << FileKind::Bundle << "short" << "shorter than a bundle file (2000000 of 2118120";
    QTest::newRow("short setlist") << FileKind::Setlist << "short" << "shorter than a setlist file";
    QTest::newRow("read-only preset") << FileKind::Preset << "read-only" << "read-only";
}

void TestFamilyRun::editLeavesFileAlone()
{
    QFETCH(FileKind, kind);
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    Dir d;
    QByteArray original = fx::familyFile(kind, Hr, 81);
    if (obstacle == "short")
        original.truncate(kind == FileKind::Bundle ? 2000000 : 100000);
    const QString name = "Cut" + ext(Hr, kind);
    d.put(name, original);
    // An intact file of the same kind must still be edited, so exactly one edit and one failure
    // are expected.
    d.put("Fine" + ext(Hr, kind), fx::familyFile(kind, Hr, 82));
    if (obstacle == "read-only")
        QVERIFY(QFile::setPermissions(d.file(name), QFileDevice::ReadOwner));
    Selections s;
    s.tab(Hr).modify[std::size_t(kind)] = true;
    s.tab(Hr).editChecked[std::size_t(EditSlot::Mic1)] = true;
    s.tab(Hr).editPosition[std::size_t(EditSlot::Mic1)] = 5;
    const RunReport r = run(Hr, s, d);
    QVERIFY2(failedWith(r, d.file(name), reason), qPrintable(fx::failureLines(r)));
    QCOMPARE(d.get(name), original);
    // Offset 4128 is the code of mic 1, next to that of mic 2 at 4129. Position 5 is written as
    // code 5 in every record.
    QVERIFY(fx::allRecords(d.get("Fine" + ext(Hr, kind)), kind, 4128, 5));
    QCOMPARE(r.tally.edited.value_or(0), 1);
    QCOMPARE(r.failures.size(), 1);
}

void TestFamilyRun::unchangedFileIsNotRewritten()
{
    Dir d;
    const QByteArray own = fx::familyFile(FileKind::Bundle, Px, 91);
    d.put("Set.pxb", own);
    const QDateTime before = QFileInfo(d.file("Set.pxb")).lastModified();
    Selections s;
    s.tab(Px).modify[1] = true; // no slot, no input box: stamped (already), up to date, not changed
    // The wait lets the clock move past the recorded modification time. Without it a rewrite could
    // carry the same time stamp and go unnoticed.
    QTest::qWait(20);
    const RunReport r = run(Px, s, d);
    QVERIFY(r.ok());
    QCOMPARE(r.tally.edited.value_or(0), 0);
    QCOMPARE(r.tally.upToDate, 1);
    QCOMPARE(r.statusText, QStringLiteral("Done: 1 file already up to date."));
    // Backups are on by default, yet a file that needs no change gets no copy and is not listed as
    // written.
    QVERIFY(r.backedUp.isEmpty());
    QVERIFY(r.written.isEmpty());
    QCOMPARE(d.get("Set.pxb"), own);
    QCOMPARE(QFileInfo(d.file("Set.pxb")).lastModified(), before);
}

// The edit step must pick up files under the names that the conversion has just given them.
// New.5xe therefore counts twice, once as converted and once as edited, and Old.h5e only as
// edited.
void TestFamilyRun::convertedFilesAreEditedInTheSameRun()
{
    Dir d;
    d.put("New.5xe", fx::familyFile(FileKind::Preset, X5, 101));
    d.put("Old.h5e", fx::familyFile(FileKind::Preset, H5, 102));
    Selections s;
    tickConversion(s, H5, X5, FileKind::Preset);
    s.tab(H5).modify[0] = true;
    s.tab(H5).editChecked[std::size_t(EditSlot::Amp1)] = true;
    s.tab(H5).editPosition[std::size_t(EditSlot::Amp1)] = 29; // "Flip Top": 91
    const RunReport r = run(H5, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(r.tally.converted.value_or(0), 1);
    QCOMPARE(r.tally.edited.value_or(0), 2);
    QCOMPARE(std::uint8_t(d.get("New.h5e").at(83)), std::uint8_t(91));
    QCOMPARE(std::uint8_t(d.get("Old.h5e").at(83)), std::uint8_t(91));
    // The edit pass backs up the converted file as the conversion left it.
    QCOMPARE(d.backups(), (QStringList{"New.5xe", "New.h5e", "Old.h5e"}));
    // The HD 500 identification in this copy shows that it was taken between the two steps, while
    // the backup under New.5xe was made before the conversion.
    QVERIFY(fx::hasIdentity(d.backup("New.h5e"), FileKind::Preset, H5));
    QCOMPARE(r.statusText, QStringLiteral("Done: 1 file patched and renamed, 2 files edited. Backup created."));
}

void TestFamilyRun::runsInTheWorkingDirectoryByDefault()
{
    Dir d;
    d.put("Here.hbe", fx::familyFile(FileKind::Preset, Hb, 111));
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(d.path()));
    Selections s;
    tickConversion(s, Hr, Hb, FileKind::Preset);
    RunState state;
    // Calls runTab directly with an empty directory, because the run helper passes the path of the
    // test directory.
    const RunReport r = runTab(Hr, s, QString(), state);
    // The working directory belongs to the whole process. It is set back before the checks, since
    // a failing QVERIFY2 returns at once and would leave later tests in this test's temporary
    // directory.
    QDir::setCurrent(cwd);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QVERIFY(d.has("Here.hre"));
}

// This main creates no GUI application, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestFamilyRun)
#include "tst_familyRun.moc"
