// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli diff, run as a program: two files, slots of setlists and bundles, a file against
// its backups, and what a Run of the journal changed; exit status and JSON keys.

#include "cliProcess.h"
#include "fixtures.h"

#include "formats/bigEndian.h"
#include "formats/familyLayout.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace pm;
namespace rec = layout::rec;

namespace {

// Byte offset of the first preset record in a setlist file. Records follow one another every 4136
// bytes, so slot n starts at 56 + 4136 * (n - 1).
constexpr qsizetype kSetlistRecord0 = 56;
// Offset of the first record of the first set in a bundle. Sets follow every 264760 bytes, which
// is 64 * 4136 + 56, so the step from the last record of one set to the first of the next is 56
// bytes longer than a record.
constexpr qsizetype kBundleRecord0 = 96;

fx::ChildResult diff(const QStringList &args)
{
    // The subcommand goes first, so the tests pass only what follows "diff" on the command line.
    return fx::runCli(QStringList{QStringLiteral("diff")} + args);
}

// Output that does not parse only warns, with the text that was printed, and gives an empty
// object. The caller's comparisons then fail on missing keys, and the log shows why.
QJsonObject jsonOf(const fx::ChildResult &r)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s\n%s", qPrintable(error.errorString()), qPrintable(r.out));
    return doc.object();
}

// Keys in a fixed order, so that a test can compare the whole list: a key that is missing and one
// that is new both fail. Expected lists must be written in the same case-sensitive order, where
// "otherByteRanges" comes before "otherBytes" because 'R' sorts before 's'.
QStringList keysOf(const QJsonObject &o)
{
    QStringList k = o.keys();
    k.sort();
    return k;
}

// An HD 500 preset of random content with amp 1 Treadplate, named "Lead".
QByteArray leadPreset(std::uint32_t seed)
{
    // MostlyKnown asks the fixture for inputs that are mostly ones with a known meaning.
    QByteArray b = fx::familyFile(FileKind::Preset, fx::H5, seed, fx::Inputs::MostlyKnown);
    // A known amp gives the tests a model name to look for in the output, whatever the random
    // content was.
    be::putU32(b, rec::amp1Block, 0x0007000Bu);
    // Padded with spaces to the full width of the field. A shorter replacement would shorten the
    // array and shift every offset after the name.
    b.replace(rec::name, rec::nameSize, QByteArray("Lead").leftJustified(rec::nameSize, ' '));
    return b;
}

} // namespace

// Each test builds its files in a temporary directory of its own, runs the program there, and
// checks the exit status first and then pieces of the text or JSON. Expected differences are made
// by changing chosen bytes of a copy, at offsets from the record layout, so the random remainder
// of both files stays equal. The tests of a Run first let the program itself convert, edit or
// translate, since that is what writes the journal diff reads.
class TstDiff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exitStatus_data();
    void exitStatus();
    void presetsThatDiffer();
    void slotsOfSetlistsAndBundles();
    void setlistWithOneSlotChanged();
    void fileWithItsBackups();
    void runAfterConvert();
    void runAfterEdit();
    void runKeepsTranslationAccounts();
    void jsonKeys();
};

// One row for each way the status is decided: 0 when nothing differs, 1 when something does, 2
// when the comparison could not be made. Qt Test pairs this function with exitStatus() by the
// _data suffix, and QFETCH finds the columns by the names given here.
void TstDiff::exitStatus_data()
{
    QTest::addColumn<QStringList>("files"); // to put in the directory: NAME=SEED, SEED 0 a copy of A
    QTest::addColumn<QStringList>("args");  // relative to the directory
    QTest::addColumn<int>("status");

    // Seed 0 takes the bytes of the first file in the list, so that file must come first and have
    // a seed of its own.
    QTest::newRow("equal") << QStringList{"A.h5e=1", "B.h5e=0"} << QStringList{"A.h5e", "B.h5e"} << 0;
    QTest::newRow("itself") << QStringList{"A.h5e=1"} << QStringList{"A.h5e", "A.h5e"} << 0;
    QTest::newRow("different") << QStringList{"A.h5e=1", "B.h5e=2"} << QStringList{"A.h5e", "B.h5e"} << 1;
    QTest::newRow("one argument") << QStringList{"A.h5e=1"} << QStringList{"A.h5e"} << 2;
    QTest::newRow("three arguments") << QStringList{"A.h5e=1"} << QStringList{"A.h5e", "A.h5e", "A.h5e"} << 2;
    QTest::newRow("missing file") << QStringList{"A.h5e=1"} << QStringList{"A.h5e", "none.h5e"} << 2;
    QTest::newRow("slot of a preset") << QStringList{"A.h5e=1"} << QStringList{"A.h5e@1", "A.h5e"} << 2;
    // A setlist has 64 slots, so 65 is the first number past the end.
    QTest::newRow("slot past a setlist") << QStringList{"S.h5s=1", "A.h5e=1"} << QStringList{"S.h5s@65", "A.h5e"} << 2;
    // In a bundle a slot is written as set and preset, as in @3:12, so a lone 12 does not say
    // which set is meant.
    QTest::newRow("bundle slot without set")
        << QStringList{"B.h5b=1", "A.h5e=1"} << QStringList{"B.h5b@12", "A.h5e"} << 2;
    QTest::newRow("setlist and preset") << QStringList{"S.h5s=1", "A.h5e=1"} << QStringList{"S.h5s", "A.h5e"} << 2;
    QTest::newRow("backup and run") << QStringList{"A.h5e=1"} << QStringList{"A.h5e", "--backup", "--run", "1"} << 2;
    QTest::newRow("no backup") << QStringList{"A.h5e=1"} << QStringList{"A.h5e", "--backup"} << 2;
    // The dot becomes the path of the test's directory, in which no Run has been made.
    QTest::newRow("no such run") << QStringList{"A.h5e=1"} << QStringList{".", "--run", "3"} << 2;
}

// Builds the files of the row, completes the arguments with the directory's path, runs diff and
// compares the status.
void TstDiff::exitStatus()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    fx::Dir d;
    QByteArray first;
    // Kind and model of each file follow from its extension through matchExtension(), so a row
    // needs only a name and a seed.
    for (const QString &f : files) {
        const QStringList parts = f.split(QLatin1Char('='));
        const std::uint32_t seed = parts.at(1).toUInt();
        const std::optional<ExtensionMatch> m = matchExtension(parts.at(0));
        QVERIFY(m);
        const QByteArray bytes = seed == 0 ? first : fx::familyFile(m->kind, m->variant, seed);
        // Kept from the first file on, for later entries with seed 0.
        if (first.isEmpty())
            first = bytes;
        d.put(parts.at(0), bytes);
    }
    QStringList full;
    // Options and bare numbers, such as the 3 after --run, are passed unchanged; the rest is taken
    // as a name in the directory. A file name in the table must therefore not begin with a digit
    // or a dash, and no argument may be empty.
    for (const QString &a : args)
        full << (a.startsWith(QLatin1Char('-')) || a.front().isDigit() ? a : d.file(a));
    const fx::ChildResult r = diff(full);
    // The exit code is meaningful only if the process ended by itself, so this is checked before
    // it.
    QVERIFY(r.exited);
    QCOMPARE(r.exitCode, status);
    if (status == 2)
        QVERIFY2(!r.err.isEmpty(), "trouble is told on standard error");
}

// Three changes to one preset: the amp's model, one of that amp's parameters, and a byte that
// belongs to no named field. The first run shows how a change of model hides the parameter; the
// second puts the model back so that the parameter is reported.
void TstDiff::presetsThatDiffer()
{
    fx::Dir d;
    const QByteArray a = leadPreset(3);
    QByteArray b = a;
    b[rec::amp1Model] = 0x0C;
    be::putF32(b, rec::amp1Param(2), 0.25f);
    // Exclusive or with a mask that is not zero changes the byte whatever its random value, where
    // assigning a constant might happen to leave it equal.
    b[rec::fxBlock(1) + 30] = char(a[rec::fxBlock(1) + 30] ^ 0x40);
    d.put("A.h5e", a);
    d.put("B.h5e", b);

    const fx::ChildResult plain = diff({d.file("A.h5e"), d.file("B.h5e")});
    QCOMPARE(plain.exitCode, 1);
    QVERIFY2(plain.out.contains(QStringLiteral("amp 1: Treadplate \u2192 Brit P-75 Nrm")), qPrintable(plain.out));
    // Just the one flipped byte is counted here: the four bytes of the amp's parameter differ too,
    // but are not added to the other bytes.
    QVERIFY2(plain.out.contains(QStringLiteral("1 other byte differs\n")), qPrintable(plain.out));
    // The amp's model changed: its parameters are not counted.
    QVERIFY(!plain.out.contains(QStringLiteral("parameter")));

    // With equal models on both sides the parameters can be compared one to one. The changed
    // parameter and the flipped byte stay in B.
    b[rec::amp1Model] = a[rec::amp1Model];
    d.put("B.h5e", b);
    const fx::ChildResult values = diff({d.file("A.h5e"), d.file("B.h5e"), "--values", "--bytes"});
    QCOMPARE(values.exitCode, 1);
    QVERIFY2(values.out.contains(QStringLiteral("amp 1 (Treadplate): 1 parameter changed")), qPrintable(values.out));
    // The old value is random, so it is read back from the file. Only its first three characters
    // are compared, which for 0.734 would be "0.7", and so the test does not depend on how many
    // digits diff prints.
    QVERIFY2(values.out.contains(QStringLiteral("parameter 2: ") +
                                 QString::number(double(be::f32(a, rec::amp1Param(2)).value()), 'g', 9).left(3)),
             qPrintable(values.out));
    // 0.25 is exact in a 32-bit float, so it prints without rounding digits.
    QVERIFY2(values.out.contains(QStringLiteral(" \u2192 0.25\n")), qPrintable(values.out));
    // Offsets are counted from the start of the preset's record, not of the file. In a preset file
    // the two are the same.
    QVERIFY2(values.out.contains(QStringLiteral("(record offsets %1)").arg(rec::fxBlock(1) + 30)),
             qPrintable(values.out));
}

// Compares single slots across kinds of files. A slot's record, cut out and given the identity of
// a preset, must equal the slot it came from and differ from its neighbour.
void TstDiff::slotsOfSetlistsAndBundles()
{
    fx::Dir d;
    const QByteArray setlist = fx::familyFile(FileKind::Setlist, fx::H5, 5);
    const QByteArray bundle = fx::familyFile(FileKind::Bundle, fx::H5, 6);
    // Slots count from 1 on the command line, so slot 12 is eleven records in: 56 + 4136 * 11 =
    // 45552.
    const qsizetype twelve = kSetlistRecord0 + 4136 * 11;
    // Set 3, preset 12: two whole sets and eleven records in, 96 + 529520 + 45496 = 575112.
    const qsizetype set3preset12 = kBundleRecord0 + 264760 * 2 + 4136 * 11;
    QByteArray preset = fx::withIdentity(setlist.mid(twelve, 4136), FileKind::Preset, fx::H5);
    d.put("Live.h5s", setlist);
    d.put("Live.h5b", bundle);
    d.put("Twelve.h5e", preset);

    QCOMPARE(diff({d.file("Live.h5s@12"), d.file("Twelve.h5e")}).exitCode, 0);
    // The neighbouring slot must differ. Without this, slots counted from 0, or a diff that finds
    // everything equal, could go unnoticed.
    QCOMPARE(diff({d.file("Live.h5s@11"), d.file("Twelve.h5e")}).exitCode, 1);
    // One bit of a named field, so the difference is told as "mic 1" and not as another byte.
    preset[rec::mic1Model] = char(preset[rec::mic1Model] ^ 0x01);
    d.put("Twelve.h5e", preset);
    const fx::ChildResult r = diff({d.file("Live.h5s@12"), d.file("Twelve.h5e")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.contains(QStringLiteral("mic 1: ")), qPrintable(r.out));

    QByteArray fromBundle = bundle.mid(set3preset12, 4136);
    // A setlist holding the same record in all 64 slots after 56 bytes of header, so any slot,
    // here 40, compares equal to preset 12 of set 3.
    d.put("Other.h5s", fx::withIdentity(QByteArray(56, '\0') + fromBundle.repeated(64), FileKind::Setlist, fx::H5));
    QCOMPARE(diff({d.file("Live.h5b@3:12"), d.file("Other.h5s@40")}).exitCode, 0);
    QCOMPARE(diff({d.file("Live.h5b@3:11"), d.file("Other.h5s@40")}).exitCode, 1);
}

// The change is made in the last slot, number 64, so that the walk over the records must reach the
// end of the file.
void TstDiff::setlistWithOneSlotChanged()
{
    fx::Dir d;
    const QByteArray a = fx::familyFile(FileKind::Setlist, fx::Hr, 8);
    QByteArray b = a;
    // 63 records in: the record of slot 64 starts at 56 + 4136 * 63 = 260624.
    b[kSetlistRecord0 + 4136 * 63 + rec::guitarInZ] = char(a[kSetlistRecord0 + 4136 * 63 + rec::guitarInZ] ^ 0x01);
    d.put("Live.hrs", a);
    d.put("Changed.hrs", b);
    const fx::ChildResult r = diff({d.file("Live.hrs"), d.file("Changed.hrs")});
    QCOMPARE(r.exitCode, 1);
    // The line break before "preset" ties the match to the start of a line, as the count below
    // also does, so that the closing "presets unchanged" line is not taken for a heading.
    QVERIFY2(r.out.contains(QStringLiteral("\npreset 64 \"")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("guitar In-Z: ")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("63 of 64 presets unchanged")), qPrintable(r.out));
    QCOMPARE(r.out.count(QStringLiteral("\npreset ")), 1); // the changed one only
}

// The unnumbered backup equals the present file and the numbered one does not, so the status alone
// tells which of them was read.
void TstDiff::fileWithItsBackups()
{
    fx::Dir d;
    const QByteArray now = leadPreset(4);
    QByteArray older = now;
    // Two bits are flipped, so the microphone differs whatever the random value was.
    older[rec::mic2Model] = char(now[rec::mic2Model] ^ 0x03);
    QVERIFY(QDir(d.path()).mkdir("backup"));
    d.put("Lead.h5e", now);
    d.put("backup/Lead.h5e", now);
    d.put("backup/Lead.h5e.~1~", older);

    QCOMPARE(diff({d.file("Lead.h5e"), "--backup"}).exitCode, 0);
    const fx::ChildResult numbered = diff({d.file("Lead.h5e"), "--backup=1"});
    QCOMPARE(numbered.exitCode, 1);
    // The backup is the old side and the file itself the new side, although the command line names
    // only the file.
    QVERIFY2(numbered.out.startsWith(
                 QStringLiteral("--- %1\n+++ %2\n").arg(d.file("backup/Lead.h5e.~1~"), d.file("Lead.h5e"))),
             qPrintable(numbered.out));
    QVERIFY2(numbered.out.contains(QStringLiteral("mic 2: ")), qPrintable(numbered.out));
    const fx::ChildResult missing = diff({d.file("Lead.h5e"), "--backup=2"});
    QCOMPARE(missing.exitCode, 2);
    // The message names the backup that was looked for, and the status is 2, since a missing
    // backup is trouble and not a difference.
    QVERIFY2(missing.err.contains(QStringLiteral("Lead.h5e.~2~")), qPrintable(missing.err));
    // The number after --backup= must be a number; a word is refused.
    QCOMPARE(diff({d.file("Lead.h5e"), "--backup=two"}).exitCode, 2);
}

// Converts a setlist and a preset from the HD 500 to the HD Desktop and reads the Run back as
// JSON. Both files must show the change of model, and beyond it only inputs may differ.
void TstDiff::runAfterConvert()
{
    fx::Dir d;
    // Preset 1 with inputs the family table maps onto the HD Desktop's codes, preset 2 with an
    // input 1 the HD Desktop lacks.
    QByteArray setlist = fx::familyFile(FileKind::Setlist, fx::H5, 12, fx::Inputs::MostlyKnown);
    setlist[kSetlistRecord0 + rec::input1Source] = 2;
    setlist[kSetlistRecord0 + rec::input2Source] = 0;
    setlist[kSetlistRecord0 + 4136 + rec::input1Source] = 9;
    d.put("Live.h5s", setlist);
    d.put("Lead.h5e", leadPreset(13));
    const fx::ChildResult convert = fx::runCli({"convert", d.path(), "--to", "desktop", "--from", "500"});
    QCOMPARE(convert.exitCode, 0);

    // The directory is new, so the conversion is Run 1 of its journal.
    const fx::ChildResult r = diff({d.path(), "--run", "1", "--json"});
    QCOMPARE(r.exitCode, 1);
    const QJsonObject o = jsonOf(r);
    QCOMPARE(o.value("run").toInt(), 1);
    QCOMPARE(o.value("command").toString(), QStringLiteral("convert"));
    const QJsonArray files = o.value("files").toArray();
    QCOMPARE(files.size(), 2);
    for (const QJsonValue &v : files) {
        const QJsonObject f = v.toObject();
        QCOMPARE(f.value("action").toString(), QStringLiteral("converted and renamed"));
        const QJsonObject diffObject = f.value("diff").toObject();
        const QJsonArray fields = diffObject.value("fields").toArray();
        // The only difference at the level of the file is the model; differences inside presets
        // are listed apart, under "presets".
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.first().toObject().value("field").toString(), QStringLiteral("model"));
        QCOMPARE(fields.first().toObject().value("after").toString(), QStringLiteral("HD Desktop"));
        // A conversion changes nothing but inputs the HD Desktop lacks, and those only to another.
        for (const QJsonValue &p : diffObject.value("presets").toArray()) {
            // A file whose presets are all unchanged has an empty list and passes here.
            for (const QJsonValue &pf : p.toObject().value("fields").toArray()) {
                const QString field = pf.toObject().value("field").toString();
                QVERIFY2(field == QLatin1String("input 1") || field == QLatin1String("input 2"), qPrintable(field));
            }
            // A conversion that touched bytes outside the named fields would be counted here.
            QCOMPARE(p.toObject().value("otherBytes").toInt(), 0);
        }
        // Only the setlist had its inputs set by hand, so only there is it known which preset must
        // change. The preset file has passed the general checks above.
        if (f.value("after").toString() != QLatin1String("Live.hbs"))
            continue;
        const QJsonArray presets = diffObject.value("presets").toArray();
        QVERIFY(!presets.isEmpty());
        // Preset 1 is missing from the list because its inputs carry over unchanged, so the first
        // entry is preset 2.
        QCOMPARE(presets.first().toObject().value("preset").toInt(), 2);
        const QJsonObject input1 = presets.first().toObject().value("fields").toArray().first().toObject();
        QCOMPARE(input1.value("field").toString(), QStringLiteral("input 1"));
        // Which input takes the place of the missing one is left open; only that it is another.
        QVERIFY(input1.value("before").toString() != input1.value("after").toString());
    }
}

// Two edits of the same setlist, each shown by itself, and then a change made outside the program.
// To show Run 1 after Run 2, diff must take back what Run 2 did, which works only while the file
// is still as Run 2 left it.
void TstDiff::runAfterEdit()
{
    fx::Dir d;
    d.put("Live.h5s", fx::familyFile(FileKind::Setlist, fx::H5, 21));
    QCOMPARE(fx::runCli({"edit", d.path(), "--model", "500", "--amp1", "flip top"}).exitCode, 0);
    const fx::ChildResult r = diff({d.path(), "--run", "1"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.startsWith(QStringLiteral("Run 1: ")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Live.h5s: changed in place\n")), qPrintable(r.out));
    // The number of presets depends on the random content, so any number is accepted. The dot does
    // not match a line break, so the old and the new amp must stand on one line.
    QVERIFY2(r.out.contains(QRegularExpression(QStringLiteral("amp 1: .* \u2192 Flip Top in (\\d+) presets\n"))),
             qPrintable(r.out));

    // A later Run changed the same file again: Run 1 is shown as it left the file, through the
    // journal of Run 2.
    QCOMPARE(fx::runCli({"edit", d.path(), "--model", "500", "--mic1", "87 condenser"}).exitCode, 0);
    const fx::ChildResult first = diff({d.path(), "--run", "1"});
    QCOMPARE(first.exitCode, 1);
    QVERIFY2(first.out.contains(QStringLiteral("Flip Top in ")), qPrintable(first.out));
    // The microphone belongs to Run 2. Seeing it here would mean that Run 1 was compared with the
    // present file.
    QVERIFY2(!first.out.contains(QStringLiteral("mic 1")), qPrintable(first.out));
    const fx::ChildResult second = diff({d.path(), "--run", "2"});
    QVERIFY2(second.out.contains(QStringLiteral("mic 1: ")), qPrintable(second.out));
    QVERIFY2(!second.out.contains(QStringLiteral("amp 1")), qPrintable(second.out));

    // Changed behind the journal's back: what Run 2 left can no longer be known.
    QByteArray now = d.get("Live.h5s");
    // Byte 100 lies in the first record, which covers bytes 56 to 4191. One flipped bit is enough
    // for the file no longer to match the journal.
    now[100] = char(now[100] ^ 0x01);
    d.put("Live.h5s", now);
    const fx::ChildResult unknown = diff({d.path(), "--run", "1"});
    // Still status 1 and not 2: the Run can be shown, but the file's part in it is told as changed
    // since.
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY2(unknown.out.contains(QStringLiteral("changed since the Run")), qPrintable(unknown.out));
    QVERIFY2(!unknown.out.contains(QStringLiteral("Flip Top")), qPrintable(unknown.out));
}

// What a translation kept, substituted and dropped is kept in the Run's journal: diff --run shows it
// afterwards, with the files each source gave, the same the Run wrote.
void TstDiff::runKeepsTranslationAccounts()
{
    fx::Dir d;
    d.put("Lead.h5e", leadPreset(31));
    // Without backups the account cannot be worked out again from an old copy.
    QCOMPARE(fx::runCli({"translate", d.path(), "--to", "300", "--no-backup"}).exitCode, 0);
    // The directory held only an .h5e file, so each .h3e file in it was written by the
    // translation. There may be more than one.
    QStringList written = QDir(d.path()).entryList({QStringLiteral("*.h3e")}, QDir::Files);
    QVERIFY(!written.isEmpty());

    const fx::ChildResult text = diff({d.path(), "--run", "1"});
    QVERIFY2(text.out.contains(QStringLiteral("Lead.h5e into the HD 300:\n")), qPrintable(text.out));
    QVERIFY2(text.out.contains(QStringLiteral("  amp 1: Treadplate")), qPrintable(text.out));
    QVERIFY2(text.out.contains(QStringLiteral("  ") + written.first() + QStringLiteral(": ")), qPrintable(text.out));

    const QJsonArray translations = jsonOf(diff({d.path(), "--run", "1", "--json"})).value("translations").toArray();
    QCOMPARE(translations.size(), 1);
    const QJsonObject account = translations.first().toObject();
    QCOMPARE(account.value("source").toString(), QStringLiteral("Lead.h5e"));
    QCOMPARE(account.value("to").toString(), QStringLiteral("HD 300"));
    QVERIFY(!account.value("lines").toArray().isEmpty());
    QStringList files;
    for (const QJsonValue &o : account.value("outputs").toArray())
        files << o.toObject().value("file").toString();
    // Both lists are sorted by the same rule before they are compared, since the journal and the
    // directory listing need not name the files in the same order.
    files.sort();
    written.sort();
    QCOMPARE(files, written);

    // The history says the Run kept them.
    const fx::ChildResult history = fx::runCli({"history", d.path()});
    // The hint gives the command with this Run's number, so a reader of the history finds the
    // account.
    QVERIFY2(history.out.contains(QStringLiteral("(what each translation kept and dropped: diff DIR --run 1)")),
             qPrintable(history.out));
}

// Pins the exact key set at each level of the JSON, so that a key added, renamed or dropped is
// noticed. One preset differs, by one parameter and one other byte, which fills every list that is
// looked into.
void TstDiff::jsonKeys()
{
    fx::Dir d;
    const QByteArray a = fx::familyFile(FileKind::Setlist, fx::H5, 30);
    QByteArray b = a;
    const qsizetype two = kSetlistRecord0 + 4136;
    // Written to b before c is copied from it, so both sides have the same effect and its
    // parameters are compared; with random content the model might be an unknown one.
    be::putU32(b, two + rec::fxBlock(0), 0x02000011u);
    QByteArray c = b;
    be::putF32(c, two + rec::fxBlock(0) + rec::fxParam(1), 0.5f);
    // Offset 2000 of the second record, which is byte 4192 + 2000 = 6192 of the file. The JSON
    // must give 2000, the offset in the record.
    c[two + 2000] = char(b[two + 2000] ^ 0x01);
    d.put("B.h5s", b);
    d.put("C.h5s", c);
    const fx::ChildResult r = diff({d.file("B.h5s"), d.file("C.h5s"), "--json", "--values", "--bytes"});
    QCOMPARE(r.exitCode, 1);
    const QJsonObject o = jsonOf(r);
    QCOMPARE(keysOf(o), (QStringList{"a", "b", "equal", "fields", "kind", "otherByteRanges", "otherBytes", "presets",
                                     "slots", "summary", "unchangedSlots"}));
    QCOMPARE(o.value("slots").toInt(), 64);
    QCOMPARE(o.value("unchangedSlots").toInt(), 63);
    const QJsonObject p = o.value("presets").toArray().first().toObject();
    QCOMPARE(keysOf(p), (QStringList{"blocks", "fields", "nameAfter", "nameBefore", "otherByteRanges", "otherBytes",
                                     "preset", "setlist"}));
    QCOMPARE(p.value("preset").toInt(), 2);
    QCOMPARE(p.value("otherBytes").toInt(), 1);
    QCOMPARE(p.value("otherByteRanges").toArray().first().toObject().value("offset").toInt(), 2000);
    const QJsonObject block = p.value("blocks").toArray().first().toObject();
    QCOMPARE(keysOf(block), (QStringList{"block", "changedParameters", "model", "parameters"}));
    QCOMPARE(block.value("model").toString(), QStringLiteral("Noise Gate"));
    const QJsonObject parameter = block.value("parameters").toArray().first().toObject();
    QCOMPARE(keysOf(parameter), (QStringList{"after", "before", "offset", "parameter"}));
    QCOMPARE(parameter.value("after").toDouble(), 0.5);
    // The parameter's offset also counts from the record: start of the effect block plus place of
    // the parameter in it.
    QCOMPARE(parameter.value("offset").toInt(), int(rec::fxBlock(0) + rec::fxParam(1)));
    const QJsonObject summary = o.value("summary").toArray().first().toObject();
    QCOMPARE(keysOf(summary), (QStringList{"field", "model", "parameters", "presets"}));

    const fx::ChildResult same = diff({d.file("B.h5s"), d.file("B.h5s"), "--json"});
    QCOMPARE(same.exitCode, 0);
    QCOMPARE(jsonOf(same).value("equal").toBool(), true);
    // Neither --bytes nor a difference here, so the key is left out altogether and not given as an
    // empty list.
    QVERIFY(!jsonOf(same).contains("otherByteRanges"));
}

// Runs the slots under a QCoreApplication, so no display is needed. The include after it brings in
// moc's output, needed because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstDiff)
#include "tst_diff.moc"
