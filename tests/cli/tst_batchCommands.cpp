// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli convert, edit and translate, run as a separate process on generated directories:
// what each option ticks, the output, the exit status, and usage errors that touch nothing.

#include "cliProcess.h"
#include "fixtures.h"

#include "translate/translate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using enum pm::FileKind;
using fx::allRecords;
using fx::compactPreset;
using fx::Dir;
using fx::familyFile;
using fx::H5;
using fx::Hb;
using fx::Hr;
using fx::Px;
using fx::setInRecords;
using fx::X5;

// Whether every record of `b` holds at `field` what the same record of `before` holds.
bool keptInRecords(const QByteArray &b, const QByteArray &before, pm::FileKind k, qsizetype field)
{
    // One byte per record is compared, at the same offset in both arrays, and the first difference
    // ends the search. Both arrays must reach `field` bytes past the last record start.
    for (qsizetype r : fx::recordStarts(k)) {
        if (b.at(r + field) != before.at(r + field))
            return false;
    }
    return true;
}

// Output that is not JSON parses to a null document and so to an empty object, whose toInt() gives
// 0. A check for 0 alone would pass on it, so the tests pair such checks with a status text or a
// count above 0.
QJsonObject json(const fx::ChildResult &r)
{
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

} // namespace

class TestBatchCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertPresetsOfOneModel();
    void convertKindsOfAllModelsWithoutBackup();
    void convertWithInputFallback();
    void convertJsonAndFailures();
    void dryRunListsAndTouchesNothing();
    void editEverySlotAndDirection();
    void editJson();
    void translateIntoFamily();
    void translateIntoHd400();
    void translateShortSource();
    void translateWithReplace();
    void translateAccount();
    void usageErrors_data();
    void usageErrors();
    void help_data();
    void help();
};

// Three files tell the two filters apart: Clean.5xe passes both, Set.5xb has the right model but
// is a bundle, and Desk.hbe is a preset of a model that --from leaves out. Hence one file is
// converted out of three.
void TestBatchCommands::convertPresetsOfOneModel()
{
    Dir d;
    const QByteArray clean = familyFile(Preset, X5, 1);
    const QByteArray set = familyFile(Bundle, X5, 2);
    d.put("Clean.5xe", clean);
    d.put("Set.5xb", set);
    d.put("Desk.hbe", familyFile(Preset, Hb, 3));
    const auto r = fx::runCli({"convert", d.path(), "--to", "500", "--from", "500x", "--kinds", "Presets"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lastLine(), QStringLiteral("Done: 1 file patched and renamed. Backup created."));
    QVERIFY(r.err.isEmpty());
    // The backup directory is missing from this list although the run made one: the last check of
    // the test reads a file from it.
    QCOMPARE(d.names(), (QStringList{"Clean.h5e", "Desk.hbe", "Set.5xb"}));
    QByteArray expected = clean;
    // Identity bytes of the target, laid over the header from offset 11. Indexes 0 to 2 go to
    // offsets 11 to 13 as 39, 2, 33, and indexes 8 to 10 to offsets 19 to 21 as 2, 1, 48. The
    // zeros at indexes 3 to 7 are skipped by the loop: offsets 14 to 18 must keep the source's
    // bytes.
    const char id[] = {39, 2, 33, 0, 0, 0, 0, 0, 2, 1, 48};
    for (int i = 0; i < 11; ++i) {
        if (i < 3 || i > 7)
            expected[11 + i] = id[i];
    }
    // Comparing the whole file shows that conversion touches nothing beyond those six offsets.
    QCOMPARE(d.get("Clean.h5e"), expected);
    QCOMPARE(d.get("Set.5xb"), set);
    QCOMPARE(d.get("backup/Clean.5xe"), clean);
}

// Without --from, the files of several models are sources in one run. d.hre falls out on two
// counts, as a preset and as a file of the target model, so 3 of the 5 files are converted.
void TestBatchCommands::convertKindsOfAllModelsWithoutBackup()
{
    Dir d;
    d.put("a.h5b", familyFile(Bundle, H5, 4));
    d.put("b.5xs", familyFile(Setlist, X5, 5));
    d.put("c.pxs", familyFile(Setlist, Px, 6));
    d.put("d.hre", familyFile(Preset, Hr, 7));
    d.put("e.hrs", familyFile(Setlist, Hr, 8)); // the target's own: not a source
    // Kinds come as a comma-separated list, in singular or plural and without regard to case.
    const auto r = fx::runCli({"convert", d.path(), "--to", "PRO", "--kinds", "bundle,SETLISTS", "--no-backup"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lastLine(), QStringLiteral("Done: 3 files patched and renamed."));
    QCOMPARE(d.names(), (QStringList{"a.hrb", "b.hrs", "c.hrs", "d.hre", "e.hrs"}));
    QVERIFY(!d.has("backup"));
    // HD Pro identity in the headers: 4, 0, 2 at 11..13 and 41 at 23.
    const QByteArray b = d.get("b.hrs");
    // The length is given because the second byte is zero: without it the array would end after
    // the 4.
    QCOMPARE(b.mid(11, 3), QByteArray("\x04\x00\x02", 3));
    QCOMPARE(std::uint8_t(b.at(23)), std::uint8_t(41));
}

void TestBatchCommands::convertWithInputFallback()
{
    Dir d;
    QByteArray pro = familyFile(Setlist, Hr, 9);
    setInRecords(pro, Setlist, 4134, 6); // "Line L": no HD 500 counterpart
    setInRecords(pro, Setlist, 4135, 7); // "Line R"
    d.put("Pro.hrs", pro);
    const auto r = fx::runCli({"convert", d.path(), "--to", "500x", "--from", "pro", "--input1", "MIC"});
    QCOMPARE(r.exitCode, 0);
    const QByteArray out = d.get("Pro.5xs");
    QVERIFY(allRecords(out, Setlist, 4134, 2)); // "Mic"
    QVERIFY(allRecords(out, Setlist, 4135, 0)); // input 2 not given: position 0, "Same"
    QVERIFY(!allRecords(out, Setlist, 3578, 7)); // conversion does not write the impedance
}

// One good file and two that must fail go through two runs, a dry run with text output and then a
// real one with JSON. The order matters: the real run renames Good.hbe to Good.pxe, so a dry run
// after it would have nothing left to convert.
void TestBatchCommands::convertJsonAndFailures()
{
    Dir d;
    d.put("Good.hbe", familyFile(Preset, Hb, 10));
    const QByteArray ro = familyFile(Preset, Hb, 11);
    d.put("Locked.hbe", ro);
    QVERIFY(QFile::setPermissions(d.file("Locked.hbe"), QFileDevice::ReadOwner));
    // The cut file keeps the start of a real bundle, so its size is what gives it away.
    d.put("Short.hbb", familyFile(Bundle, Hb, 12).left(5000));

    const auto text =
        fx::runCli({"convert", d.path(), "--to", "proX", "--from", "Desktop", "--no-backup", "--dry-run"});
    QCOMPARE(text.exitCode, 1);
    QCOMPARE(text.lastLine(), QStringLiteral("Dry run: 1 file patched and renamed."));
    // trimmed() removes the final line break, which split() would turn into a third, empty entry.
    // Sorting frees the checks from the order in which failures are printed; "Locked.hbe" comes
    // before "Short.hbb".
    QStringList errLines = text.err.trimmed().split(QLatin1Char('\n'));
    errLines.sort();
    QCOMPARE(errLines.size(), 2);
    QVERIFY2(errLines[0].startsWith(d.file("Locked.hbe") + ": read-only"), qPrintable(errLines[0]));
    QVERIFY2(errLines[1].startsWith(d.file("Short.hbb") + ": shorter than a bundle file (5000 of 2118120 bytes)"),
             qPrintable(errLines[1]));

    const auto r = fx::runCli({"convert", d.path(), "--to", "proX", "--from", "Desktop", "--json"});
    QCOMPARE(r.exitCode, 1);
    // With --json the failures move into the object and standard error stays empty, while the exit
    // status is still 1.
    QVERIFY(r.err.isEmpty());
    const QJsonObject o = json(r);
    QCOMPARE(o.value("status").toString(), QStringLiteral("Done: 1 file patched and renamed. Backup created."));
    QCOMPARE(o.value("converted").toInt(), 1);
    QCOMPARE(o.value("modified").toInt(), 0);
    QCOMPARE(o.value("written").toArray(), QJsonArray{d.file("Good.pxe")});
    // All three files are backed up, including the two that fail, though just one is written.
    QCOMPARE(o.value("backedUp").toArray().size(), 3);
    QCOMPARE(o.value("failures").toArray().size(), 2);
    QCOMPARE(o.value("failures").toArray().first().toObject().value("path").toString(), d.file("Locked.hbe"));
    QCOMPARE(d.get("Locked.hbe"), ro);
}

// Both dry runs work on the same directory. Had the first really converted Clean.5xe, the edit
// would find two Desktop files and report 2 instead of 1. The snapshot is compared once, after
// both, so a change made by either would show.
void TestBatchCommands::dryRunListsAndTouchesNothing()
{
    Dir d;
    d.put("Clean.5xe", familyFile(Preset, X5, 13));
    d.put("Own.hbs", familyFile(Setlist, Hb, 14));
    const QMap<QString, QByteArray> before = d.snapshot();
    const auto c = fx::runCli({"convert", d.path(), "--to", "desktop", "--dry-run"});
    QCOMPARE(c.exitCode, 0);
    // One row per file, as the window's preview shows it.
    QVERIFY2(c.out.contains(d.file("Clean.5xe") + ": backed up; converted to Clean.hbe\n"), qPrintable(c.out));
    QCOMPARE(c.lastLine(), QStringLiteral("Dry run: 1 file patched and renamed."));
    const auto e = fx::runCli({"edit", d.path(), "--model", "Desktop", "--mic2", "87 condenser", "--dry-run"});
    QCOMPARE(e.exitCode, 0);
    QVERIFY2(e.out.contains(d.file("Own.hbs") + ": backed up; edited: mic 2 87 Condenser\n"), qPrintable(e.out));
    QCOMPARE(e.lastLine(), QStringLiteral("Dry run: 1 file edited."));
    QCOMPARE(d.snapshot(), before);
}

// One run sets several slots and switches amps to their pre-amps. The switch applies to the amp
// just chosen, not to the one the file held: "flip top" alone would leave 91 at offset 83, and the
// switch makes it 92.
void TestBatchCommands::editEverySlotAndDirection()
{
    Dir d;
    QByteArray set = familyFile(Setlist, Hb, 15);
    // Clearing this byte first means that the 1 found there afterwards must have been written by
    // the edit.
    setInRecords(set, Setlist, 88, 0);
    d.put("Set.hbs", set);
    const QByteArray preset = familyFile(Preset, Hb, 16);
    d.put("Tone.hbe", preset);
    // clang-format off
    const auto r = fx::runCli({"edit", d.path(), "--model", "desktop", "--kinds", "setlist", "--amp1", "flip top",
                               "--cab1", "4x12 xxl v-30", "--cab2", "NO CAB", "--mic1", "121 ribbon", "--amp2",
                               "Treadplate Pre", "--input1", "mic", "--amps-to-preamps", "--no-backup"});
    // clang-format on
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lastLine(), QStringLiteral("Done: 1 file edited."));
    const QByteArray out = d.get("Set.hbs");
    QVERIFY(allRecords(out, Setlist, 83, 92));  // "Flip Top" 91, switched to its pre-amp
    QVERIFY(allRecords(out, Setlist, 88, 1));
    // The second amp lies 256 bytes after the first: 83 + 256 = 339.
    QVERIFY(allRecords(out, Setlist, 339, 38)); // already a pre-amp
    QVERIFY(allRecords(out, Setlist, 595, 11));
    // Offsets 603 and 859 are also 256 apart. The slot that got a cab ends with 1, the slot set to
    // "No Cab" with 0.
    QVERIFY(allRecords(out, Setlist, 603, 1));
    QVERIFY(allRecords(out, Setlist, 859, 0));
    QVERIFY(allRecords(out, Setlist, 4128, 5));
    QVERIFY(allRecords(out, Setlist, 4134, 2));
    // --input1 alone: input 2 and the impedance keep what each record holds.
    QVERIFY(keptInRecords(out, set, Setlist, 4135));
    QVERIFY(keptInRecords(out, set, Setlist, 3578));
    // The preset is of the right model, but --kinds leaves it out, so its bytes must not change.
    QCOMPARE(d.get("Tone.hbe"), preset);
    QVERIFY(!d.has("backup"));
}

// With no --kinds, the two presets and the bundle are all edited. The counters keep the two sorts
// of work apart: `modified` is 3 for files edited under their own names, and `converted` stays 0
// because none changes its model.
void TestBatchCommands::editJson()
{
    Dir d;
    d.put("a.pxe", familyFile(Preset, Px, 17));
    d.put("b.pxe", familyFile(Preset, Px, 18));
    d.put("c.pxb", familyFile(Bundle, Px, 19));
    const auto r =
        fx::runCli({"edit", d.path(), "--model", "prox", "--preamps-to-amps", "--amp1", "Line 6 Doom Pre", "--json"});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = json(r);
    QCOMPARE(o.value("modified").toInt(), 3);
    QCOMPARE(o.value("converted").toInt(), 0);
    QCOMPARE(o.value("status").toString(), QStringLiteral("Done: 3 files edited. Backup created."));
    QCOMPARE(o.value("written").toArray().size(), 3);
    QCOMPARE(o.value("backedUp").toArray().size(), 3);
    QVERIFY(o.value("failures").toArray().isEmpty());
    QVERIFY(allRecords(d.get("c.pxb"), Bundle, 83, 103)); // 104, switched back to its amp
}

// Translation writes a new file beside the source, where conversion renames it. Lead.h3e must
// therefore still hold its bytes, and the backup must hold them too. The result is read back
// through the program's `info` command instead of by offset.
void TestBatchCommands::translateIntoFamily()
{
    Dir d;
    const QByteArray source = compactPreset(20);
    d.put("Lead.h3e", source);
    const auto r = fx::runCli({"translate", d.path(), "--to", "desktop"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lastLine(), QStringLiteral("Done: 1 file translated. Backup created."));
    QCOMPARE(d.get("Lead.h3e"), source);
    QCOMPARE(d.get("backup/Lead.h3e"), source);
    // What the written file holds, as `info` reads it: an HD Desktop preset with a Desktop input.
    const auto info = fx::runCli({"info", d.file("Lead.hbe"), "--json"});
    QCOMPARE(info.exitCode, 0);
    const QJsonObject file = json(info).value("files").toArray().first().toObject();
    QCOMPARE(file.value("model").toString(), QStringLiteral("HD Desktop"));
    const QJsonObject record = file.value("records").toArray().first().toObject();
    QCOMPARE(record.value("input1").toObject().value("code").toInt(), 1);
    QCOMPARE(record.value("input1").toObject().value("name").toString(), QStringLiteral("Guitar"));
}

void TestBatchCommands::translateIntoHd400()
{
    Dir d;
    d.put("Lead.h5e", fx::presetWithoutEffects(H5, 21, false));
    d.put("Wide.pxe", fx::presetWithoutEffects(Px, 22, false)); // HD ProX presets are sources too
    const auto r = fx::runCli({"translate", d.path(), "--to", "400", "--no-backup"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lastLine(), QStringLiteral("Done: 2 files translated."));
    QCOMPARE(d.names(), (QStringList{"Lead.h5e", "Lead00000.h4e", "Wide.pxe", "Wide00000.h4e"}));
    for (const char *name : {"Lead00000.h4e", "Wide00000.h4e"}) {
        const QByteArray out = d.get(name);
        QCOMPARE(out.size(), 200);
        QVERIFY(out.startsWith("H3EP"));
    }
    const auto r3 = fx::runCli({"translate", d.path(), "--to", "300", "--json"});
    QCOMPARE(r3.exitCode, 0);
    QCOMPARE(json(r3).value("written").toArray(), (QJsonArray{d.file("Lead00000.h3e"), d.file("Wide00000.h3e")}));
    QCOMPARE(json(r3).value("translatedInto").toInt(), 2);
    QCOMPARE(json(r3).value("upToDate").toInt(), 0);
    // Again: the output holds its bytes already, and is neither written nor copied.
    const auto again = fx::runCli({"translate", d.path(), "--to", "300", "--json"});
    QCOMPARE(again.exitCode, 0);
    const QJsonObject o = json(again);
    QCOMPARE(o.value("status").toString(), QStringLiteral("Done: 2 files translated, 2 files already up to date."));
    QCOMPARE(o.value("translated").toInt(), 2);
    QCOMPARE(o.value("translatedInto").toInt(), 0);
    QCOMPARE(o.value("upToDate").toInt(), 2);
    QCOMPARE(o.value("written").toArray(), QJsonArray());
    QVERIFY(!d.has("backup/Lead00000.h3e"));
    QVERIFY(!d.has("backup/Wide00000.h3e"));
}

// One byte less than the 200 of a whole HD 300 or HD 400 preset is enough to fail. The backup is
// made all the same, hence "Backup created." beside 0 translated files, and no target file may be
// left behind.
void TestBatchCommands::translateShortSource()
{
    Dir d;
    d.put("Cut.h4e", compactPreset(23).left(199));
    const auto r = fx::runCli({"translate", d.path(), "--to", "500X"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(d.file("Cut.h4e") + ": shorter than"), qPrintable(r.err));
    QCOMPARE(r.lastLine(), QStringLiteral("Done: 0 files translated. Backup created."));
    QVERIFY(!d.has("Cut.5xe"));
}

// The same preset is translated twice, first with picks and then without, so the different slot of
// the Vocoder comes from --replace alone.
void TestBatchCommands::translateWithReplace()
{
    Dir d;
    QByteArray rec = fx::presetWithoutEffects(H5, 27, false);
    // Effect blocks start at offset 1104 and lie 256 bytes apart; byte 1 of a block is the
    // category and byte 3 the effect. Block 2 has its effect at 1104 + 512 + 3 = 1619, block 4 its
    // pair at 2129 and 2131.
    rec[1104 + 2 * 256 + 3] = 14; // block 2: Tube Comp (category 0)
    rec[1104 + 4 * 256 + 1] = 10; // block 4: Vocoder
    rec[1104 + 4 * 256 + 3] = 38;
    d.put("Lead.h5e", rec);
    // The argument is split at the equals sign, and neither the spaces around a name nor its
    // letter case count. The option may be repeated, which --amp1 may not.
    const auto r = fx::runCli({"translate", d.path(), "--to", "300", "--no-backup", "--replace",
                               " tube comp = BOOST COMP ", "--replace", "Vocoder=Digital Delay"});
    QCOMPARE(r.exitCode, 0);
    // The Vocoder, as a delay, is the one slot-3 effect.
    QCOMPARE(d.names(), (QStringList{"Lead.h5e", "Lead10100.h3e"}));
    using pm::translate::EffectKind;
    // The two picks typed above, written as codes: on the left the category and effect as stored
    // in the block, on the right the kind of slot and the effect within it.
    const std::vector<pm::translate::EffectReplacement> chosen{{{0, 14}, {EffectKind::Slot1, 18}},
                                                               {{10, 38}, {EffectKind::Slot3, 7}}};
    // The expected bytes come from the library called directly, so this test shows that the
    // command line hands the picks on correctly, not that the translation tables are right. The
    // size is checked before expected[0] is read.
    const auto expected = pm::translate::translateToCompact(rec, pm::translate::CompactVariant::Hd300, chosen);
    QCOMPARE(expected.size(), std::size_t(1));
    QCOMPARE(d.get("Lead10100.h3e"), expected[0].bytes);

    // Without --replace the table's rows decide: the Vocoder stays a modulation.
    const auto plain = fx::runCli({"translate", d.path(), "--to", "300", "--no-backup"});
    QCOMPARE(plain.exitCode, 0);
    // Lead10100.h3e from the first run is still there, so the check asks for the new name instead
    // of listing the directory. Now the second digit is set instead of the third.
    QVERIFY(d.has("Lead11000.h3e"));
    QCOMPARE(quint8(d.get("Lead11000.h3e")[117]), quint8(19));
}

void TestBatchCommands::translateAccount()
{
    Dir d;
    QByteArray rec = fx::presetWithoutEffects(H5, 28, true);
    rec[1104 + 0 * 256 + 3] = 14; // block 1: Tube Comp, picked below
    rec[1104 + 1 * 256 + 1] = 10; // block 2: Vocoder, translated by its table row
    rec[1104 + 1 * 256 + 3] = 38;
    rec[1104 + 2 * 256 + 1] = 7; // block 3: Volume, which the HD 300 lacks
    rec[1104 + 2 * 256 + 3] = 4;
    d.put("Lead.h5e", rec);
    const auto dry =
        fx::runCli({"translate", d.path(), "--to", "300", "--dry-run", "--replace", "Tube Comp=Boost Comp"});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(
        dry.out.contains(QStringLiteral("\n    effect 1: Tube Comp \u2192 Boost Comp in slot 1 (Modify Translation: "
                                        "Tube Comp)\n")),
        qPrintable(dry.out));
    QVERIFY2(dry.out.contains(QStringLiteral("\n    effect 2: Vocoder \u2192 ")) &&
                 dry.out.contains(QStringLiteral(" in slot 2 (the mapping table)\n")),
             qPrintable(dry.out));
    QVERIFY2(dry.out.contains(QStringLiteral("\n    effect 3: Volume dropped (no counterpart on the HD 300)\n")),
             qPrintable(dry.out));
    QVERIFY2(dry.out.contains(QStringLiteral("\n    Lead110002ndAmp.h3e: effects 1 and 2, amp 2\n")),
             qPrintable(dry.out));
    QCOMPARE(d.names(), QStringList{"Lead.h5e"});

    const auto run = fx::runCli(
        {"translate", d.path(), "--to", "300", "--json", "--no-backup", "--replace", "Tube Comp=Boost Comp"});
    QCOMPARE(run.exitCode, 0);
    const QJsonArray files = json(run).value("files").toArray();
    QCOMPARE(files.size(), 1);
    const QJsonObject into =
        files.first().toObject().value("translation").toObject().value("into").toArray().first().toObject();
    QCOMPARE(into.value("to").toString(), QStringLiteral("HD 300"));
    const QJsonArray outputs = into.value("outputs").toArray();
    QCOMPARE(outputs.size(), 2);
    QCOMPARE(outputs.at(0).toObject().value("file").toString(), QStringLiteral("Lead11000.h3e"));
    QVERIFY(d.has("Lead11000.h3e") && d.has("Lead110002ndAmp.h3e"));
    QCOMPARE(outputs.at(1).toObject().value("secondAmp").toBool(), true);
    QJsonObject comp;
    for (const QJsonValue &line : into.value("lines").toArray()) {
        if (line.toObject().value("part").toString() == QLatin1String("effect 1"))
            comp = line.toObject();
    }
    QCOMPARE(comp.keys(), (QStringList{"by", "fate", "part", "place", "result", "source"}));
    QCOMPARE(comp.value("fate").toString(), QStringLiteral("substituted"));
}

void TestBatchCommands::usageErrors_data()
{
    QTest::addColumn<QStringList>("args"); // "DIR" stands for the directory
    QTest::addColumn<QString>("message");
    const QString models = QStringLiteral("500, 500X, Desktop, Pro, ProX");
    QTest::newRow("unknown command") << QStringList{"convrt", "DIR"} << "unknown command 'convrt'";
    QTest::newRow("no target") << QStringList{"convert", "DIR"} << "--to MODEL is required; valid models: " + models;
    QTest::newRow("unknown target") << QStringList{"convert", "DIR", "--to", "5000"}
                                    << "unknown model '5000'. Did you mean: 500, 500X? Valid names: " + models + ".";
    QTest::newRow("source is the target") << QStringList{"convert", "DIR", "--to", "pro", "--from", "Pro"} << "is the target";
    QTest::newRow("unknown source") << QStringList{"convert", "DIR", "--to", "pro", "--from", "300"} << "unknown model '300'";
    QTest::newRow("unknown kind") << QStringList{"convert", "DIR", "--to", "500", "--kinds", "preset,patch"}
                                  << "unknown kind 'patch'. Valid names: preset, bundle, setlist";
    QTest::newRow("input of another family") << QStringList{"convert", "DIR", "--to", "500", "--input1", "Line L"}
                                             << "unknown input 1 source 'Line L'. Valid names: Guitar, Mic, Aux";
    QTest::newRow("unknown option") << QStringList{"convert", "DIR", "--to", "500", "--frobnicate"}
                                    << "convert: unknown option '--frobnicate'.\n";
    QTest::newRow("misspelt option") << QStringList{"convert", "DIR", "--to", "500", "--dryrun"}
                                     << "convert: unknown option '--dryrun'. Did you mean --dry-run?\n";
    QTest::newRow("misspelt option with its value")
        << QStringList{"edit", "DIR", "--model", "500", "--amp=Flip Top"}
        << "edit: unknown option '--amp'. Did you mean: --amp1, --amp2, --amps-to-preamps?\n";
    QTest::newRow("impedance on a conversion") << QStringList{"convert", "DIR", "--to", "500", "--inz", "1M"}
                                               << "set it with 'patchmorph-cli edit DIR --model MODEL --inz NAME'";
    QTest::newRow("misspelt command") << QStringList{"convrt", "DIR"}
                                      << "unknown command 'convrt'. Did you mean convert?\n";
    QTest::newRow("close amp names")
        << QStringList{"edit", "DIR", "--model", "500", "--amp1", "plexi"}
        << "unknown amp 'plexi'. Did you mean: Plexi Lead 100 Normal, Plexi Lead 100 Bright, "
           "Plexi Lead 100 Normal Preamp, Plexi Lead 100 Bright Preamp? (see "
           "'patchmorph-cli list amps')\n";
    QTest::newRow("a slip in a cab name")
        << QStringList{"edit", "DIR", "--model", "500", "--cab1", "412 Greenbak 25"}
        << "unknown cab '412 Greenbak 25'. Did you mean: 412 Greenback 25, 412 Greenback 30?";
    QTest::newRow("missing DIR") << QStringList{"edit", "--model", "500"} << "missing DIR";
    QTest::newRow("DIR missing") << QStringList{"edit", "DIR/nowhere", "--model", "500"} << "no such directory";
    QTest::newRow("DIR is a file") << QStringList{"edit", "DIR/Clean.5xe", "--model", "500"}
                                   << "Clean.5xe: is a file, not a directory";
    QTest::newRow("two directories") << QStringList{"edit", "DIR", "DIR", "--model", "500"} << "unexpected argument";
    QTest::newRow("unknown amp")
        << QStringList{"edit", "DIR", "--model", "500", "--amp1", "Nope"}
        << "unknown amp 'Nope'. Valid names: Blackface Double Normal, Blackface Double Vibrato";
    QTest::newRow("unknown cab") << QStringList{"edit", "DIR", "--model", "500", "--cab2", "No Cabs"} << "unknown cab";
    QTest::newRow("an amp of the device that edit does not set")
        << QStringList{"edit", "DIR", "--model", "500X", "--amp2", "small tweed"}
        << "edit: amp 'small tweed' is one info can show, but not one of those edit sets (see 'patchmorph-cli list "
           "amps')\n";
    QTest::newRow("unknown impedance") << QStringList{"edit", "DIR", "--model", "500", "--inz", "2M"}
                                       << "Valid names: Auto, 22k, 32k";
    QTest::newRow("Desktop has no Aux") << QStringList{"edit", "DIR", "--model", "desktop", "--input2", "Aux"}
                                        << "Valid names: Same, Guitar, Mic";
    QTest::newRow("both directions") << QStringList{"edit", "DIR", "--model", "500", "--amps-to-preamps", "--preamps-to-amps"}
                                     << "exclude each other";
    QTest::newRow("edit without anything to edit")
        << QStringList{"edit", "DIR", "--model", "500", "--kinds", "preset", "--dry-run"} << "nothing to edit";
    QTest::newRow("edit without model") << QStringList{"edit", "DIR", "--amp1", "Flip Top"} << "--model MODEL is required";
    QTest::newRow("amp given twice") << QStringList{"edit", "DIR", "--model", "500", "--amp1", "Flip Top", "--amp1", "Treadplate"}
                                     << "--amp1 given more than once";
    QTest::newRow("translate to 401") << QStringList{"translate", "DIR", "--to", "401"}
                                      << "unknown model '401'. Did you mean 400? Valid names: " + models +
                                             ", 300, 400.";
    QTest::newRow("translate without target") << QStringList{"translate", "DIR"} << "--to MODEL is required";
    QTest::newRow("replace an effect the HD 300 has")
        << QStringList{"translate", "DIR", "--to", "300", "--replace", "Red Comp=Boost Comp"}
        << "unknown effect to replace 'Red Comp'. Valid names: Tube Comp, Blue Comp Treb, Vetta Juice, Buzz Saw";
    QTest::newRow("replace an HD 300 box on the HD 400")
        << QStringList{"translate", "DIR", "--to", "400", "--replace", "Buzz Saw=Fuzz Pi"}
        << "unknown effect to replace 'Buzz Saw'. Valid names: Tube Comp, Tri Chorus, Jet Flanger, AC Flanger, "
           "80A Flanger, Vocoder, Comet Trails.\n";
    QTest::newRow("replace by an effect the HD 300 lacks")
        << QStringList{"translate", "DIR", "--to", "300", "--replace", "Tube Comp=Vetta Juice"}
        << "unknown HD 300 effect for Tube Comp 'Vetta Juice'. Valid names: Screamer, Tube Drive, Classic Distortion";
    QTest::newRow("replace without a pick") << QStringList{"translate", "DIR", "--to", "300", "--replace", "Tube Comp"}
                                            << "--replace takes EFFECT=PICK, not 'Tube Comp'";
    QTest::newRow("replace one effect twice")
        << QStringList{"translate", "DIR", "--to", "300", "--replace", "Tube Comp=Red Comp", "--replace", "tube comp=Boost Comp"}
        << "--replace names Tube Comp twice";
    QTest::newRow("replace into the family")
        << QStringList{"translate", "DIR", "--to", "500", "--replace", "Tube Comp=Red Comp"}
        << "--replace applies to --to 300 and --to 400 only";
}

// The directory holds a preset of the 500X, one of the 500 and an HD 300 one, so the commands
// would have work to do if a wrong argument slipped through. Equal snapshots then show that
// arguments are checked before files are written.
void TestBatchCommands::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    Dir d;
    d.put("Clean.5xe", familyFile(Preset, X5, 24));
    d.put("Own.h5e", familyFile(Preset, H5, 25));
    d.put("Tone.h3e", compactPreset(26));
    const QMap<QString, QByteArray> before = d.snapshot();
    // The placeholder is replaced inside an argument as well, so "DIR/nowhere" becomes a path
    // below the directory. The loop needs references because `args` itself is passed on.
    for (QString &a : args)
        a.replace(QLatin1String("DIR"), d.path());
    const auto r = fx::runCli(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(d.snapshot(), before);
}

void TestBatchCommands::help_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("usage");
    QTest::newRow("convert") << "convert" << "Usage: patchmorph-cli convert DIR --to MODEL";
    QTest::newRow("edit") << "edit" << "Usage: patchmorph-cli edit DIR --model MODEL";
    QTest::newRow("translate") << "translate" << "Usage: patchmorph-cli translate DIR --to MODEL";
}

// The arguments a command otherwise requires, such as --to, are left out here, yet the status is 0
// and the text goes to standard output: --help takes precedence over the checks for missing
// arguments.
void TestBatchCommands::help()
{
    QFETCH(QString, command);
    QFETCH(QString, usage);
    const auto r = fx::runCli({command, "--help"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith(usage));
}

QTEST_GUILESS_MAIN(TestBatchCommands)
#include "tst_batchCommands.moc"
