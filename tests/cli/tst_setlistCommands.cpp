// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli extract, put and assemble, run as a separate process on generated directories:
// the files they write byte for byte, the names they give, their status lines, undo of each, and
// usage errors that touch nothing.

#include "cli/command.h"
#include "cliProcess.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using enum pm::FileKind;
using fx::Dir;
using fx::H5;
using fx::Hb;
using fx::Hr;
using fx::Px;
using fx::X5;

// A setlist of `model` whose 64 presets are named "Tone 01" to "Tone 64" (so their files sort in
// slot order), with input codes every family knows.
QByteArray namedSetlist(pm::DeviceVariant model, std::uint32_t seed)
{
    // The presets follow a header of 56 bytes, 4136 bytes each: 56 + 64 * 4136 = 264760, the size
    // of a setlist file.
    QByteArray b = fx::familyFile(Setlist, model, seed);
    // The number is padded to two digits. Without that "Tone 10" would sort before "Tone 2", and
    // the files would no longer come in slot order.
    for (qsizetype r = 0; r < 64; ++r)
        fx::setPresetName(b, 56 + 4136 * r, QStringLiteral("Tone %1").arg(r + 1, 2, 10, QLatin1Char('0')).toLatin1());
    // The last two bytes of a record are its input codes. With 1 and 0 they mean the same in each
    // family, so remapping leaves them as they are.
    fx::setInRecords(b, Setlist, 4134, 1);
    fx::setInRecords(b, Setlist, 4135, 0);
    return b;
}

// The user's files, without backup/ (undo never touches it).
QMap<QString, QByteArray> userFiles(const Dir &d)
{
    // Drops the directory's own entry and what lies below it. A file whose name merely begins with
    // "backup" stays in the comparison.
    QMap<QString, QByteArray> files = d.snapshot();
    files.removeIf([](const auto &it) { return it.key() == "backup" || it.key().startsWith("backup/"); });
    return files;
}

// The matching files sorted by name, as full paths that can go straight into an argv.
QStringList filesIn(const Dir &d, const QString &pattern)
{
    QStringList names = QDir(d.path()).entryList({pattern}, QDir::Files, QDir::Name);
    for (QString &n : names)
        n = d.file(n);
    return names;
}

// For failure messages: the status line with the error output, if there is some, behind it.
QString lastLine(const fx::ChildResult &r)
{
    return r.lastLine() + (r.err.isEmpty() ? QString() : QStringLiteral(" / ") + r.err);
}

} // namespace

class TestSetlistCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void extractThenAssembleGivesTheSetlistBack_data();
    void extractThenAssembleGivesTheSetlistBack();
    void bundleFromItsOwnSetlists();
    void extractToAnotherModel();
    void putReplacesOnlyItsSlots();
    void putBackWhatWasExtracted();
    void undoGivesTheDirectoryBack_data();
    void undoGivesTheDirectoryBack();
    void namesOfExtractedPresets();
    void refusedFiles();
    void usageErrors_data();
    void usageErrors();
    void plansOfTheCommands();
};

// Two models, so that the extensions and identification bytes of more than one are put through the
// round trip.
void TestSetlistCommands::extractThenAssembleGivesTheSetlistBack_data()
{
    QTest::addColumn<pm::DeviceVariant>("model");
    QTest::newRow("HD 500") << H5;
    QTest::newRow("HD ProX") << Px;
}

// Takes a setlist apart and puts it together again on itself as template. What the preset files
// don't hold, such as the header, comes from the template, so the result can be compared byte for
// byte.
void TestSetlistCommands::extractThenAssembleGivesTheSetlistBack()
{
    QFETCH(pm::DeviceVariant, model);
    Dir d;
    const QString ext = fx::extensionOf(model, Setlist);
    const QByteArray original = namedSetlist(model, 3);
    d.put("Live" + ext, original);
    QVERIFY(QDir(d.path()).mkdir("parts"));

    const auto extracted = fx::runCli({"extract", d.file("Live" + ext), "--into", d.file("parts")});
    QCOMPARE(extracted.exitCode, 0);
    QCOMPARE(extracted.lastLine(), QStringLiteral("Done: 64 presets extracted."));
    // The presets go to a directory of their own, so this listing holds nothing but the 64 parts.
    const QStringList parts = QDir(d.file("parts")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(parts.size(), 64);
    QCOMPARE(parts.first(), "Tone 01" + fx::extensionOf(model, Preset));

    // assemble fills the slots in the order of its arguments. The names sort in slot order, so the
    // listing can be passed on as it is.
    QStringList args{"assemble"};
    for (const QString &p : parts)
        args << d.file("parts/" + p);
    args << "--template" << d.file("Live" + ext) << "-o" << d.file("Again" + ext);
    const auto assembled = fx::runCli(args);
    QCOMPARE(assembled.exitCode, 0);
    QCOMPARE(assembled.lastLine(), "Done: 64 presets assembled into Again" + ext + ".");
    QCOMPARE(d.get("Again" + ext), original);
}

// A bundle made of its own eight extracted setlists, on itself as template, is the bundle again;
// the same eight put in the other order by --order make another bundle.
void TestSetlistCommands::bundleFromItsOwnSetlists()
{
    Dir d;
    const QByteArray original = fx::familyFile(Bundle, Hr, 5);
    d.put("Gig.hrb", original);
    const auto extracted = fx::runCli({"extract", d.file("Gig.hrb"), "--setlists"});
    QCOMPARE(extracted.exitCode, 0);
    QCOMPARE(extracted.lastLine(), QStringLiteral("Done: 8 setlists extracted."));
    QCOMPARE(extracted.err, QString()); // no word from the option parser about options extract lacks
    // The sets are numbered 1 to 8, one digit each, so sorting by name gives them in set order.
    const QStringList setlists = filesIn(d, "Gig Setlist *.hrs");
    QCOMPARE(setlists.size(), 8);
    // A bundle is a header of 40 bytes and eight setlists of 264760, 2118120 bytes together. The
    // eighth setlist starts at 40 + 7 * 264760 = 1853360.
    QCOMPARE(d.get("Gig Setlist 8.hrs"), original.mid(40 + 7 * 264760, 264760));

    const auto same = fx::runCli(QStringList{"assemble"} + setlists +
                                 QStringList{"--template", d.file("Gig.hrb"), "-o", d.file("Same.hrb")});
    QCOMPARE(same.exitCode, 0);
    QCOMPARE(same.lastLine(), QStringLiteral("Done: 8 setlists assembled into Same.hrb."));
    QCOMPARE(same.err, QString());
    QCOMPARE(d.get("Same.hrb"), original);

    // Reversed by the order file; the bundle header stays the template's.
    QStringList reversed;
    // The order file holds bare file names, one a line, while the arguments are full paths.
    for (int s = 8; s >= 1; --s)
        reversed << QStringLiteral("Gig Setlist %1.hrs").arg(s);
    d.put("order.txt", reversed.join('\n').toUtf8() + "\n");
    // The arguments still come in the order 1 to 8, so the reversal can come from the order file
    // alone.
    const auto ordered = fx::runCli(
        QStringList{"assemble"} + setlists +
        QStringList{"--order", d.file("order.txt"), "--template", d.file("Gig.hrb"), "-o", d.file("Reversed.hrb")});
    QCOMPARE(ordered.exitCode, 0);
    const QByteArray r = d.get("Reversed.hrb");
    // Header, first set and last set are compared; the first set must now be the old eighth and
    // the last the old first.
    QCOMPARE(r.left(40), original.left(40));
    QCOMPARE(r.mid(40, 264760), original.mid(40 + 7 * 264760, 264760));
    QCOMPARE(r.mid(40 + 7 * 264760), original.mid(40, 264760));
}

// --to converts as a conversion does: the preset file's identification bytes of the model, the
// input codes remapped between families (HD 500 "Mic", 2, is the Pro's 12).
void TestSetlistCommands::extractToAnotherModel()
{
    Dir d;
    QByteArray setlist = namedSetlist(H5, 7);
    // Slot 10 is record 9 counted from 0. Its input 1 byte is at 56 + 4136 * 9 + 4134 = 41414.
    setlist[56 + 4136 * 9 + 4134] = 2;
    d.put("Live.h5s", setlist);
    const auto r = fx::runCli({"extract", d.file("Live.h5s"), "--slot", "10", "--to", "Pro"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lastLine(), QStringLiteral("Done: 1 preset extracted."));
    // The file is named after the preset, and its extension is that of the model written, not of
    // the setlist.
    QCOMPARE(d.names(), (QStringList{"Live.h5s", "Tone 10.hre"}));
    // Starts from the record as it was and changes just the bytes a conversion may touch, so a
    // change anywhere else in the 4136 bytes fails the test.
    QByteArray want = setlist.mid(56 + 4136 * 9, 4136);
    want[11] = 41;
    want[12] = 2;
    want[13] = 33;
    want[19] = 4;
    want[20] = 0;
    want[21] = 2;
    want[4134] = 12;
    QCOMPARE(d.get("Tone 10.hre"), want);
}

// Put changes the slot it is given and nothing else; the container's copy goes to backup/, and a
// second put keeps the first copy as a numbered one.
void TestSetlistCommands::putReplacesOnlyItsSlots()
{
    Dir d;
    const QByteArray bundle = fx::familyFile(Bundle, Hr, 11);
    QByteArray preset = fx::familyFile(Preset, Hb, 12);
    preset[4134] = 2; // Desktop "Mic": the Pro's 12
    preset[4135] = 0; // "Same" everywhere
    d.put("Gig.hrb", bundle);
    d.put("Desk.hbe", preset);
    d.put("Other.h5e", fx::familyFile(Preset, H5, 13));

    const auto first = fx::runCli({"put", d.file("Desk.hbe"), "--into", d.file("Gig.hrb"), "--slots", "8:64"});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.lastLine(), QStringLiteral("Done: 1 slot replaced in Gig.hrb. Backup created."));
    // Set 8 slot 64 is the last record: 40 + 7 * 264760 + 56 + 63 * 4136 = 2113984, which is the
    // bundle's size less 4136.
    const qsizetype start = 2113984;
    QByteArray want = bundle;
    // The preset as it should stand in the slot: the Pro's identification bytes and input code,
    // but bytes 12 and 13 as the slot had them. In a preset file of its own those two would be set
    // for the model, as extractToAnotherModel expects.
    QByteArray record = preset;
    record[11] = 41;
    record[12] = bundle[start + 12];
    record[13] = bundle[start + 13];
    record[19] = 4;
    record[20] = 0;
    record[21] = 2;
    record[4134] = 12;
    want.replace(start, 4136, record);
    const QByteArray afterFirst = d.get("Gig.hrb");
    QCOMPARE(afterFirst.size(), bundle.size());
    // Checked ahead of the whole file, so that damage before the slot shows up as such.
    QCOMPARE(afterFirst.left(start), bundle.left(start));
    QCOMPARE(afterFirst, want);
    QCOMPARE(d.backups(), QStringList{"Gig.hrb"});
    QCOMPARE(d.backup("Gig.hrb"), bundle);

    // Two presets for a range of two slots, filled in the order given.
    const auto second =
        fx::runCli({"put", d.file("Other.h5e"), d.file("Desk.hbe"), "--into", d.file("Gig.hrb"), "--slots", "1:1-1:2"});
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.lastLine(), QStringLiteral("Done: 2 slots replaced in Gig.hrb. Backup created."));
    QCOMPARE(d.backups(), (QStringList{"Gig.hrb", "Gig.hrb.~1~"}));
    // The older copy, the untouched bundle, moves to the numbered name. The plain name holds the
    // newest copy, the bundle as it was before the second put.
    QCOMPARE(d.backup("Gig.hrb.~1~"), bundle);
    QCOMPARE(d.backup("Gig.hrb"), afterFirst);
    const QByteArray afterSecond = d.get("Gig.hrb");
    // The first record of a bundle starts at 40 + 56 = 96, so two slots end at 96 + 2 * 4136 =
    // 8368. From there on nothing may differ, and neither may the headers before 96.
    QCOMPARE(afterSecond.mid(96 + 2 * 4136), afterFirst.mid(96 + 2 * 4136));
    QVERIFY(afterSecond.left(96 + 2 * 4136) != afterFirst.left(96 + 2 * 4136));
    QCOMPARE(afterSecond.left(96), afterFirst.left(96));
}

// A preset extracted (for another model, even) and put back into its slot gives the bundle back
// byte for byte: bytes 12 and 13 of the slot are the bundle's, not the preset file's. Nothing is
// written then, and no copy made.
void TestSetlistCommands::putBackWhatWasExtracted()
{
    Dir d;
    QByteArray bundle = fx::familyFile(Bundle, H5, 15);
    fx::setInRecords(bundle, Bundle, 4134, 1); // inputs every family has
    fx::setInRecords(bundle, Bundle, 4135, 0);
    // The name given to the last slot is what makes the extracted file Last.pxe.
    fx::setPresetName(bundle, 2113984, "Last");
    d.put("Gig.h5b", bundle);

    const auto extracted = fx::runCli({"extract", d.file("Gig.h5b"), "--slot", "8:64", "--to", "ProX"});
    QCOMPARE(extracted.exitCode, 0);
    // The extracted file has to differ from the slot. If it were equal, putting it back would not
    // show that the differences are undone.
    QVERIFY(d.get("Last.pxe") != bundle.mid(2113984, 4136));
    // The dry run tells that there is nothing to write, the same finding the real put below has to
    // act on.
    const auto dry =
        fx::runCli({"put", d.file("Last.pxe"), "--into", d.file("Gig.h5b"), "--slots", "8:64", "--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(dry.out.contains("Gig.h5b: left unchanged: its slots hold these presets already\n"), qPrintable(dry.out));
    const auto back = fx::runCli({"put", d.file("Last.pxe"), "--into", d.file("Gig.h5b"), "--slots", "8:64"});
    QCOMPARE(back.exitCode, 0);
    // The slot still counts as replaced, but the line lacks "Backup created." because no copy was
    // needed.
    QCOMPARE(back.lastLine(), QStringLiteral("Done: 1 slot replaced in Gig.h5b."));
    QCOMPARE(d.get("Gig.h5b"), bundle);
    QVERIFY(!d.has("backup"));
}

void TestSetlistCommands::undoGivesTheDirectoryBack_data()
{
    QTest::addColumn<QStringList>("args"); // "@NAME" stands for the file NAME of the directory
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("history");
    QTest::newRow("extract") << QStringList{"extract", "@Live.h5s", "--to", "ProX"}
                             << QStringLiteral("Done: 64 presets extracted.")
                             << QStringLiteral("extract from Live.h5s: 64 files");
    // A bundle without --setlists comes apart into its presets, 8 * 64 = 512 files.
    QTest::newRow("extract from a bundle")
        << QStringList{"extract", "@Gig.5xb"} << QStringLiteral("Done: 512 presets extracted.")
        << QStringLiteral("extract from Gig.5xb: 512 files");
    // In a setlist the slots are given without a set. The history counts files changed, so two
    // presets into one setlist are 1 file.
    QTest::newRow("put") << QStringList{"put", "@A.hbe", "@B.hre", "--into", "@Live.h5s", "--slots", "63-64"}
                         << QStringLiteral("Done: 2 slots replaced in Live.h5s. Backup created.")
                         << QStringLiteral("put 2 presets into Live.h5s: 1 file");
    // Undo has to work without a copy in backup/ as well; the status line then leaves out the
    // words on the backup.
    QTest::newRow("put without backup") << QStringList{"put",     "@A.hbe", "--into",     "@Gig.5xb",
                                                       "--slots", "8:64",   "--no-backup"}
                                        << QStringLiteral("Done: 1 slot replaced in Gig.5xb.")
                                        << QStringLiteral("put 1 preset into Gig.5xb: 1 file");
    // The name after -o has no extension, so --to decides it: New.hbs. A bundle can be the
    // template of a setlist, and two presets are enough to make one.
    QTest::newRow("assemble") << QStringList{"assemble", "@A.hbe", "@B.hre", "--template", "@Gig.5xb",
                                             "-o",       "@New",   "--to",   "Desktop"}
                              << QStringLiteral("Done: 2 presets assembled into New.hbs.")
                              << QStringLiteral("assemble New.hbs: 1 file");
}

void TestSetlistCommands::undoGivesTheDirectoryBack()
{
    QFETCH(QStringList, args);
    QFETCH(QString, status);
    QFETCH(QString, history);
    Dir d;
    d.put("Live.h5s", namedSetlist(H5, 21));
    d.put("Gig.5xb", fx::familyFile(Bundle, X5, 22));
    d.put("A.hbe", fx::familyFile(Preset, Hb, 23));
    d.put("B.hre", fx::familyFile(Preset, Hr, 24));
    // The full path is known only once the directory exists, so the rows write "@" and it is
    // filled in here.
    for (QString &a : args) {
        if (a.startsWith('@'))
            a = d.file(a.mid(1));
    }
    // Taken without backup/, since the copies a put makes stay there after the undo.
    const auto before = userFiles(d);

    const auto run = fx::runCli(args);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lastLine(), status);
    // Makes sure that the command changed something; otherwise the comparison after the undo would
    // hold even if undo did nothing.
    QVERIFY(userFiles(d) != before);
    const auto listed = fx::runCli({"history", d.path()});
    QVERIFY2(listed.out.contains(history), qPrintable(listed.out));

    const auto undo = fx::runCli({"undo", d.path()});
    QVERIFY2(undo.exitCode == 0 && undo.out.contains("Undone: "), qPrintable(lastLine(undo)));
    QCOMPARE(userFiles(d), before);
}

// Every slot gives a file: 64 presets of one name get 64 names, the first without a number and
// none the same as a file already there; characters no file name holds are replaced; with
// --skip-unnamed, "New Tone" and blank slots are counted instead.
void TestSetlistCommands::namesOfExtractedPresets()
{
    Dir d;
    QByteArray setlist = fx::familyFile(Setlist, H5, 31);
    for (qsizetype r = 0; r < 64; ++r)
        fx::setPresetName(setlist, 56 + 4136 * r, "New Tone");
    d.put("Fresh.h5s", setlist);
    // Takes number 2 before the extraction, so the numbering has to step over it and leave this
    // file as it is.
    d.put("New Tone 2.h5e", "a user's file");

    QVERIFY(QDir(d.path()).mkdir("skip"));
    const auto skipped = fx::runCli({"extract", d.file("Fresh.h5s"), "--skip-unnamed", "--into", d.file("skip")});
    QCOMPARE(skipped.exitCode, 0);
    // Nothing to extract is no failure: status 0, and the skipped slots are counted in the status
    // line.
    QCOMPARE(skipped.lastLine(), QStringLiteral("Done: 0 presets extracted, 64 unnamed slots skipped."));
    QCOMPARE(QDir(d.file("skip")).entryList(QDir::Files).size(), 0);

    const auto all = fx::runCli({"extract", d.file("Fresh.h5s")});
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(all.lastLine(), QStringLiteral("Done: 64 presets extracted."));
    QCOMPARE(d.get("New Tone 2.h5e"), QByteArray("a user's file"));
    const QStringList made = QDir(d.path()).entryList({"New Tone*.h5e"}, QDir::Files);
    // The 64 new files are "New Tone" and the numbers 3 to 65, which is 1 + 63. With the user's
    // own number 2 the pattern matches 65 files, and number 66 must not exist.
    QCOMPARE(made.size(), 65);
    QVERIFY(made.contains("New Tone.h5e"));
    QVERIFY(made.contains("New Tone 3.h5e"));
    QVERIFY(made.contains("New Tone 65.h5e"));
    QVERIFY(!made.contains("New Tone 66.h5e"));

    // Four names in slots 1 to 4 that cannot serve as file names as they stand: a slash, control
    // characters, blanks alone, and a path to the parent directory.
    QByteArray odd = fx::familyFile(Setlist, H5, 32);
    fx::setPresetName(odd, 56, "AC/DC");
    fx::setPresetName(odd, 56 + 4136, "Line\nBreak\x01");
    fx::setPresetName(odd, 56 + 4136 * 2, "   ");
    fx::setPresetName(odd, 56 + 4136 * 3, "../Up");
    d.put("Odd.h5s", odd);
    QVERIFY(QDir(d.path()).mkdir("odd"));
    const auto r = fx::runCli({"extract", d.file("Odd.h5s"), "--slot", "1-4", "--into", d.file("odd")});
    QCOMPARE(r.exitCode, 0);
    // The blank name is the one counted as unnamed. Odd characters do not make a slot unnamed, so
    // the other three are extracted.
    QCOMPARE(fx::runCli({"extract", d.file("Odd.h5s"), "--slot", "1-4", "--skip-unnamed", "--dry-run"}).lastLine(),
             QStringLiteral("Dry run: 3 presets extracted, 1 unnamed slot skipped."));
    // The slash, the line break and the control character each become an underscore. Blanks give
    // "Unnamed", and "../Up" loses its leading dots as well, so the file stays in the directory.
    // The underscore sorts after the capitals, which puts "_Up" last.
    QCOMPARE(QDir(d.file("odd")).entryList(QDir::Files, QDir::Name),
             (QStringList{"AC_DC.h5e", "Line_Break_.h5e", "Unnamed.h5e", "_Up.h5e"}));
    // Only the file's name is changed: the name field inside the preset, 32 bytes at offset 40,
    // still reads "AC/DC".
    QCOMPARE(fx::readFile(d.file("odd/AC_DC.h5e")).mid(40, 32), odd.mid(56 + 40, 32));
}

// A file not of its kind's size, and a name taken, are reported (exit 1) and nothing is written.
void TestSetlistCommands::refusedFiles()
{
    Dir d;
    // 760 bytes short of a setlist's 264760; the bundle below is one byte over its 2118120. The
    // sizes have to match exactly in both directions.
    d.put("Short.h5s", fx::familyFile(Setlist, H5, 41).left(264000));
    d.put("Long.h5b", fx::familyFile(Bundle, H5, 42) + "x");
    d.put("Taken.h5s", "a user's file");
    d.put("A.h5e", fx::familyFile(Preset, H5, 43));
    d.put("Tiny.h5e", "tiny");
    const auto before = d.snapshot();

    const auto shortOne = fx::runCli({"extract", d.file("Short.h5s")});
    QCOMPARE(shortOne.exitCode, 1);
    // The status line is printed all the same, with a count of 0; the exit status and the error
    // output tell of the refusal.
    QCOMPARE(shortOne.lastLine(), QStringLiteral("Done: 0 presets extracted."));
    QVERIFY2(shortOne.err.contains("264000 bytes, not the 264760 of a setlist file, nothing extracted"),
             qPrintable(shortOne.err));

    const auto longOne = fx::runCli({"put", d.file("A.h5e"), "--into", d.file("Long.h5b"), "--slots", "1:1"});
    QCOMPARE(longOne.exitCode, 1);
    QVERIFY2(longOne.err.contains("2118121 bytes, not the 2118120 of a bundle file, left unchanged"),
             qPrintable(longOne.err));

    const auto tiny = fx::runCli({"put", d.file("Tiny.h5e"), "--into", d.file("Long.h5b"), "--slots", "1:1"});
    QCOMPARE(tiny.exitCode, 1);

    const auto taken =
        fx::runCli({"assemble", d.file("A.h5e"), "--template", d.file("Long.h5b"), "-o", d.file("Taken.h5s")});
    QCOMPARE(taken.exitCode, 1);
    QVERIFY2(taken.err.contains("Taken.h5s: name taken, not written"), qPrintable(taken.err));

    // A part of the wrong size is named in the message with its own size, and New.h5s must not
    // come into being.
    const auto badPart =
        fx::runCli({"assemble", d.file("Tiny.h5e"), "--template", d.file("Short.h5s"), "-o", d.file("New.h5s")});
    QCOMPARE(badPart.exitCode, 1);
    QVERIFY2(badPart.err.contains("Tiny.h5e: 4 bytes, not the 4136 of a preset file"), qPrintable(badPart.err));
    // One comparison for the five runs above: none of them may add, change or remove a file.
    QCOMPARE(d.snapshot(), before);
}

void TestSetlistCommands::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("assemble without a template")
        << QStringList{"assemble", "@A.h5e", "-o", "@New.h5s"} << QStringLiteral("--template FILE is required");
    QTest::newRow("assemble without -o") << QStringList{"assemble", "@A.h5e", "--template", "@Live.h5s"}
                                         << QStringLiteral("-o NEW is required");
    // A bundle's template has to be a bundle, while a setlist may also take a bundle, as the undo
    // test does.
    QTest::newRow("assemble, a setlist template for a bundle")
        << QStringList{"assemble", "@Live.h5s", "--template", "@Live.h5s", "-o", "@New.h5b"}
        << QStringLiteral("cannot be the template of a bundle");
    QTest::newRow("assemble, presets into a bundle name")
        << QStringList{"assemble", "@A.h5e", "--template", "@Live.h5s", "-o", "@New.h5b"}
        << QStringLiteral("names a bundle, but presets make a setlist");
    // The extension says HD 500 and --to says Pro. The command refuses to choose between them.
    QTest::newRow("assemble, --to against the extension")
        << QStringList{"assemble", "@A.h5e", "--template", "@Live.h5s", "-o", "@New.h5s", "--to", "Pro"}
        << QStringLiteral("name different models");
    QTest::newRow("assemble, no extension and no --to")
        << QStringList{"assemble", "@A.h5e", "--template", "@Live.h5s", "-o", "@New"}
        << QStringLiteral("give one, or --to MODEL");
    // The parts have to be of one kind. With a preset first, the setlist is the one reported.
    QTest::newRow("assemble, presets and setlists")
        << QStringList{"assemble", "@A.h5e", "@Live.h5s", "--template", "@Live.h5s", "-o", "@New.h5s"}
        << QStringLiteral("not a preset file of the larger models");
    QTest::newRow("put, more presets than slots")
        << QStringList{"put", "@A.h5e", "@A.h5e", "--into", "@Live.h5s", "--slots", "1"}
        << QStringLiteral("2 presets given for 1 slots");
    QTest::newRow("put without --slots") << QStringList{"put", "@A.h5e", "--into", "@Live.h5s"}
                                         << QStringLiteral("--slots LIST is required");
    // The message gives 8:64 as an example of how a slot of a bundle is written.
    QTest::newRow("put, a bundle slot without its set")
        << QStringList{"put", "@A.h5e", "--into", "@Gig.h5b", "--slots", "64"} << QStringLiteral("8:64");
    QTest::newRow("put, slot 65") << QStringList{"put", "@A.h5e", "--into", "@Live.h5s", "--slots", "65"}
                                  << QStringLiteral("bad slot '65'");
    // A setlist has a single set, so a slot that names set 2 is refused and not read as slot 1.
    QTest::newRow("put, set 2 of a setlist")
        << QStringList{"put", "@A.h5e", "--into", "@Live.h5s", "--slots", "2:1"} << QStringLiteral("bad slot '2:1'");
    // The two slots are neighbours in the file, and two presets are given, but a range has to stay
    // within one set.
    QTest::newRow("put, a range across setlists")
        << QStringList{"put", "@A.h5e", "@A.h5e", "--into", "@Gig.h5b", "--slots", "1:64-2:1"}
        << QStringLiteral("bad slot '1:64-2:1'");
    // The list stands for slots 3, 1, 2 and 3, so slot 3 would be filled twice. That is what the
    // message has to say, although four slots for two presets do not match either.
    QTest::newRow("put, a slot twice") << QStringList{"put",       "@A.h5e",  "@A.h5e", "--into",
                                                      "@Live.h5s", "--slots", "3,1-3"}
                                       << QStringLiteral("given twice");
    QTest::newRow("extract a preset") << QStringList{"extract", "@A.h5e"} << QStringLiteral("not a setlist or bundle");
    QTest::newRow("extract --setlists of a setlist")
        << QStringList{"extract", "@Live.h5s", "--setlists"} << QStringLiteral("--setlists takes a bundle apart");
    QTest::newRow("extract into a missing directory")
        << QStringList{"extract", "@Live.h5s", "--into", "@nowhere"} << QStringLiteral("no such directory");
    QTest::newRow("extract --to an unknown model")
        << QStringList{"extract", "@Live.h5s", "--to", "600"} << QStringLiteral("unknown model '600'");
}

void TestSetlistCommands::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    Dir d;
    d.put("Live.h5s", fx::familyFile(Setlist, H5, 51));
    d.put("Gig.h5b", fx::familyFile(Bundle, H5, 52));
    d.put("A.h5e", fx::familyFile(Preset, H5, 53));
    for (QString &a : args) {
        if (a.startsWith('@'))
            a = d.file(a.mid(1));
    }
    const auto before = d.snapshot();
    const auto r = fx::runCli(args);
    // A command line refused ends with 2, while files refused in refusedFiles end with 1.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(d.snapshot(), before);
    // The refusal comes before a Run begins, so no .patchmorph may be left in the directory.
    QVERIFY(!d.has(".patchmorph"));
}

// What each command hands to the Run: the directory it works in, absolute paths, the slots in the
// order given, the model written.
void TestSetlistCommands::plansOfTheCommands()
{
    Dir d;
    QVERIFY(QDir(d.path()).mkdir("out"));
    d.put("Gig.h5b", fx::familyFile(Bundle, H5, 61));
    // After a usage error it logs the message and returns an empty request, so the log tells why
    // the checks that follow fail.
    const auto planOf = [](const QStringList &args) {
        const pm::cli::PlanOutcome o = pm::cli::planFromArguments(args);
        if (const auto *e = std::get_if<pm::cli::UsageError>(&o))
            qWarning("%s", qPrintable(e->message));
        return std::get_if<pm::cli::RunRequest>(&o) ? std::get<pm::cli::RunRequest>(o) : pm::cli::RunRequest{};
    };

    const pm::cli::RunRequest extract =
        planOf({"extract", d.file("Gig.h5b"), "--slot", "8:64,1:1-1:2", "--to", "Pro", "--into", d.file("out")});
    // An extraction works in the directory it writes to, the one given with --into, and not in the
    // bundle's.
    QCOMPARE(extract.directory, d.file("out"));
    QVERIFY(extract.plan.setlistWork);
    const pm::SetlistWork &e = *extract.plan.setlistWork;
    QCOMPARE(e.action, pm::SetlistWork::Action::Extract);
    QCOMPARE(e.container, d.file("Gig.h5b"));
    // Slots are counted from 0 in the plan, so 8:64 is {7, 63}. The range opens into its single
    // slots, and the list keeps the order of the command line instead of the order in the file.
    QCOMPARE(e.slots, (std::vector<pm::ops::Slot>{{7, 63}, {0, 0}, {0, 1}}));
    QCOMPARE(e.to, std::optional(Hr));
    QCOMPARE(extract.plan.inputs.source2, std::uint8_t(4)); // the Pro's own default

    // The two presets do not exist. Planning only turns their names into paths, so this gives no
    // usage error.
    const pm::cli::RunRequest put = planOf(
        {"put", "A.hre", "B.5xe", "--into", d.file("Gig.h5b"), "--slots", "2:3,1:1", "--no-backup", "--dry-run"});
    // A put changes the container, so the container's directory is the one it works in, wherever
    // the presets are.
    QCOMPARE(put.directory, d.path());
    const pm::SetlistWork &p = *put.plan.setlistWork;
    QCOMPARE(p.slots, (std::vector<pm::ops::Slot>{{1, 2}, {0, 0}}));
    // Relative names are resolved against the current directory, not against the container's.
    QCOMPARE(p.parts,
             (QStringList{QDir::current().absoluteFilePath("A.hre"), QDir::current().absoluteFilePath("B.5xe")}));
    QVERIFY(!p.backup);
    QVERIFY(put.plan.dryRun);
    QVERIFY(!put.plan.target); // no step of the other commands

    const pm::cli::RunRequest assemble =
        planOf({"assemble", "A.hre", "--template", d.file("Gig.h5b"), "-o", d.file("out/New"), "--to", "ProX"});
    // An assembly works in the directory of the file it makes.
    QCOMPARE(assemble.directory, d.file("out"));
    const pm::SetlistWork &a = *assemble.plan.setlistWork;
    // "New" has no extension, so the plan adds the one for a setlist of the model named by --to.
    QCOMPARE(a.output, d.file("out/New.pxs"));
    QCOMPARE(a.to, std::optional(Px));
}

QTEST_GUILESS_MAIN(TestSetlistCommands)
#include "tst_setlistCommands.moc"
