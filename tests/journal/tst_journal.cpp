// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of a Run: the old bytes it keeps are enough to put every file back, and a journal
// that is damaged or of another version is refused rather than half read.

#include "journal/journal.h"
#include "journal/journalFile.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

using namespace pm::journal;

namespace {

// Builds a sample run in memory, writes it with toJson and reads it back with fromJson, both as
// one JSON object per line and in the earlier form of a single object. Damaged or cut-off variants
// come from editing the earlier form or from appending raw text to the current one, so a case
// differs from a good journal in a known place. Other tests cover patches, hashes, file names, the
// text of an entry's line and the set of names. Contents come from a seeded generator, so a
// failure repeats with the same bytes.
QByteArray noise(qsizetype size, quint32 seed)
{
    QRandomGenerator g(seed);
    // May stay uninitialised because the loop below writes the whole array.
    QByteArray b(size, Qt::Uninitialized);
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// Four entries in an order that other tests use by index: 0 converted, 1 created, 2 replaced, 3
// removed. before and after differ at offset 6 and at 4135, the last byte. Adding or moving an
// entry shifts the indices and the line numbers expected further down.
RunRecord sampleRun()
{
    const QByteArray before = noise(4136, 1);
    QByteArray after = before;
    after[6] = char(after[6] ^ 0x5a);
    after[4135] = char(after[4135] ^ 1);
    RunRecord run;
    run.number = 12;
    run.time = QDateTime(QDate(2026, 12, 21), QTime(4, 0), Qt::UTC);
    run.command = QStringLiteral("convert");
    run.summary = QStringLiteral("convert to 500 from 500X: 2 files");
    run.options = QJsonObject{{QStringLiteral("to"), QStringLiteral("500")}};
    run.counts = QJsonObject{{QStringLiteral("converted"), 2}};
    run.files << changedEntry(Action::ConvertedAndRenamed, QStringLiteral("Lead v1.2.5xe"),
                              QStringLiteral("Lead v1.2.h5e"), before, after)
              << createdEntry(QStringLiteral("New.h5e"), after)
              << replacedEntry(QStringLiteral("Old.h3e"), noise(200, 2), noise(200, 3))
              << removedEntry(QStringLiteral("Gone.h5e"), before);
    return run;
}

// A run in the single-object form earlier versions wrote: the header's fields, the end's, "undone"
// and the files in an array.
QJsonObject version1Of(const RunRecord &run)
{
    // The header is the first line; the others hold a file or the end. The newline at the very end
    // also yields an empty last piece, which parses to an empty object and matches neither test in
    // the loop.
    const QList<QByteArray> lines = toJson(run).split('\n');
    QJsonObject o = QJsonDocument::fromJson(lines.first()).object();
    o["version"] = 1;
    QJsonArray files;
    for (const QByteArray &line : lines.mid(1)) {
        const QJsonObject l = QJsonDocument::fromJson(line).object();
        if (l.contains("file"))
            files << l["file"];
        if (l.contains("end")) {
            o["summary"] = l["end"]["summary"];
            o["counts"] = l["end"]["counts"];
        }
    }
    o["files"] = files;
    // Taken from the record itself, as the loop picks up nothing but files and the end.
    o["undone"] = run.undone;
    return o;
}

// sampleRun() in the earlier form with one change made to it.
QByteArray sampleWith(const std::function<void(QJsonObject &)> &change)
{
    QJsonObject o = version1Of(sampleRun());
    change(o);
    // Indented output, so the reader also meets the earlier form spread over many lines;
    // earlierVersionRead gives it the compact one.
    return QJsonDocument(o).toJson();
}

// The lines of sampleRun() as a Run appends them, with `extra` in place of its end.
QByteArray appendedWith(const QByteArray &extra)
{
    RunRecord run = sampleRun();
    // Summary and counts go as well, since they belong to the end that this journal does not have
    // yet.
    run.summary.clear();
    run.counts = {};
    run.ended = false;
    return toJson(run) + extra;
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void patchesPutTheOldBytesBack_data();
    void patchesPutTheOldBytesBack();
    void roundTrip();
    void hashIsSha256();
    void earlierVersionRead();
    void appendedJournals_data();
    void appendedJournals();
    void refused_data();
    void refused();
    void fileNames();
    void entryLinesAreCanonical_data();
    void entryLinesAreCanonical();
    void nameSetIsExact();
};

void TestJournal::patchesPutTheOldBytesBack_data()
{
    QTest::addColumn<QList<qsizetype>>("changed");
    QTest::addColumn<int>("patches");
    QTest::newRow("nothing") << QList<qsizetype>{} << 0;
    QTest::newRow("first byte") << QList<qsizetype>{0} << 1;
    QTest::newRow("last byte") << QList<qsizetype>{4135} << 1;
    // The gaps between 83, 88 and 90 are 4 and 1 unchanged bytes, short enough to be taken into
    // one patch. In the next row the nearest two changes are 254 apart and stay separate.
    QTest::newRow("neighbours joined") << QList<qsizetype>{83, 88, 90} << 1;
    QTest::newRow("far apart") << QList<qsizetype>{6, 260, 2084} << 3;
}

void TestJournal::patchesPutTheOldBytesBack()
{
    QFETCH(QList<qsizetype>, changed);
    QFETCH(int, patches);
    const QByteArray before = noise(4136, 7);
    QByteArray after = before;
    // Inverting changes the byte whatever the generator put there, so the listed offsets are
    // exactly the ones that differ.
    for (qsizetype i : changed)
        after[i] = char(~after[i]);
    const QList<Patch> p = diff(before, after);
    QCOMPARE(p.size(), patches);
    // restore() works backwards, from the new bytes and the patches to the old ones; with no
    // patches it has to give back its input.
    QCOMPARE(restore(after, p), std::optional<QByteArray>(before));
    // A patch that does not fit the file is refused, not applied in part.
    if (!p.isEmpty())
        QVERIFY(!restore(after.left(p.last().offset), p));
}

void TestJournal::roundTrip()
{
    const RunRecord run = sampleRun();
    QString error;
    const auto read = fromJson(toJson(run), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, run);
}

void TestJournal::hashIsSha256()
{
    // Fixed digests tie the function to SHA-256 itself, without leaning on Qt's implementation.
    QCOMPARE(sha256Hex(""), QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QCOMPARE(sha256Hex("abc"), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Over 33000 blocks of 64 bytes, where the inputs above fit in a single one; Qt's hash serves
    // as the reference.
    const QByteArray bundle = noise(2118120, 9);
    QCOMPARE(sha256Hex(bundle), QCryptographicHash::hash(bundle, QCryptographicHash::Sha256).toHex());
}

void TestJournal::earlierVersionRead()
{
    RunRecord run = sampleRun();
    // Set to true because a flag lost on the way through the earlier form would read as false and
    // go unnoticed.
    run.undone = true;
    QString error;
    const auto read = fromJson(QJsonDocument(version1Of(run)).toJson(QJsonDocument::Compact), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, run);
}

// What a Run leaves as it goes, or when it is killed: the changes it wrote ahead, less those it
// noted as not put in place; the last undone mark holds.
void TestJournal::appendedJournals_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QList<int>>("files"); // indices into sampleRun().files
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<bool>("ended");
    const QList<int> all{0, 1, 2, 3};
    QTest::newRow("killed: no end") << appendedWith({}) << all << "" << false << false;
    // The last line breaks off inside its JSON and has no newline, as an interrupted write leaves
    // it. It is dropped and the four whole entries count. Broken text with another line after it
    // is refused instead, see refused_data.
    QTest::newRow("killed while writing a line")
        << appendedWith("{\"file\": {\"action\": \"chan") << all << "" << false << false;
    // notPlaced holds indices from 0 into the files above it: 1 and 3 take out New.h5e and
    // Gone.h5e, which leaves entries 0 and 2.
    QTest::newRow("two not placed") << appendedWith("{\"notPlaced\":[1,3]}\n") << QList<int>{0, 2} << "" << false
                                    << false;
    QTest::newRow("ended") << appendedWith("{\"end\":{\"summary\":\"s\",\"counts\":{}}}\n") << all << "s" << false
                           << true;
    QTest::newRow("undone, then put back")
        << appendedWith("{\"undone\":true}\n{\"undone\":false}\n{\"undone\":true}\n") << all << "" << true << false;
}

void TestJournal::appendedJournals()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<int>, files);
    QFETCH(QString, summary);
    QFETCH(bool, undone);
    QFETCH(bool, ended);
    QString error;
    const auto read = fromJson(json, &error);
    QVERIFY2(read, qPrintable(error));
    const RunRecord sample = sampleRun();
    // Built from a fresh sample by index, so the order of the entries that remain is checked too.
    QList<FileEntry> expected;
    for (int i : files)
        expected << sample.files.at(i);
    QCOMPARE(read->files, expected);
    QCOMPARE(read->summary, summary);
    QCOMPARE(read->undone, undone);
    QCOMPARE(read->ended, ended);
    QCOMPARE(read->number, sample.number);
    // Written whole again (as an undo marks it), it says the same.
    QCOMPARE(fromJson(toJson(*read), &error), read);
}

void TestJournal::refused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << QByteArray("{\"format\": \"patchm") << "damaged journal";
    QTest::newRow("another format") << sampleWith([](QJsonObject &o) { o["format"] = "other"; })
                                    << "not a journal of this program";
    QTest::newRow("newer version") << sampleWith([](QJsonObject &o) { o["version"] = 3; })
                                   << "journal version 3 is not known";
    QTest::newRow("a damaged line") << appendedWith("{\"end\": \n{\"undone\":true}\n") << "line 6 is not a JSON";
    QTest::newRow("an unknown line") << appendedWith("{\"moved\":1}\n") << "line 6 is not known";
    // Indices run from 0, so 4 is the first one past the four files.
    QTest::newRow("not placed: no such file") << appendedWith("{\"notPlaced\":[4]}\n") << "line 6 names no file";
    // Keeps the header line alone and adds one bad entry after it. Messages number the files from
    // 1, unlike notPlaced.
    QTest::newRow("a damaged entry") << QByteArray(appendedWith({}).split('\n').first() +
                                                   "\n{\"file\":{\"action\":\"moved\"}}\n")
                                     << "file 1: unknown action";
    QTest::newRow("no files") << sampleWith([](QJsonObject &o) { o.remove("files"); }) << "damaged journal";
    // Qt's JSON values are copies, so the changed entry goes back into the array and the array
    // back into the object; leaving out either step would hand the reader an undamaged journal.
    auto firstFile = [](const std::function<void(QJsonObject &)> &change) {
        return sampleWith([change](QJsonObject &o) {
            QJsonArray files = o["files"].toArray();
            QJsonObject f = files[0].toObject();
            change(f);
            files[0] = f;
            o["files"] = files;
        });
    };
    QTest::newRow("name with a path") << firstFile([](QJsonObject &f) { f["before"] = "../elsewhere.5xe"; })
                                      << "file 1: file names or hashes";
    // Three hex digits, where a SHA-256 has 64.
    QTest::newRow("short hash") << firstFile([](QJsonObject &f) { f["sha256After"] = "abc"; })
                                << "file 1: file names or hashes";
    // The changed bytes of this entry lie at offsets 6 and 4135, both outside a file of 3 bytes.
    QTest::newRow("patch outside the file")
        << firstFile([](QJsonObject &f) { f["size"] = 3; }) << "file 1: a patch is malformed";
    QTest::newRow("unknown action") << firstFile([](QJsonObject &f) { f["action"] = "moved"; })
                                    << "file 1: unknown action";
    // files[2] is the replaced Old.h3e, whose former contents are kept whole. The substitute is
    // valid base64 and also 200 bytes long, so neither decoding nor the length gives it away.
    QTest::newRow("old bytes not matching") << sampleWith([](QJsonObject &o) {
        QJsonArray files = o["files"].toArray();
        QJsonObject f = files[2].toObject();
        f["old"] = QString::fromLatin1(QByteArray(200, 'x').toBase64());
        files[2] = f;
        o["files"] = files;
    }) << "file 3: the old contents do not match";
}

void TestJournal::refused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!fromJson(json, &error));
    // A part of the message is enough, so its wording around the reason may change.
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestJournal::fileNames()
{
    QCOMPARE(fileNameOf(7), QStringLiteral("000007.json"));
    QCOMPARE(numberOf(fileNameOf(123456)), std::optional<int>(123456));
    // Refused in turn: too few digits, something after .json, a leading dot, the number zero, and
    // letters, although abcdef would pass as hexadecimal.
    for (const char *other : {"7.json", "000007.json.tmp", ".000007.json", "000000.json", "abcdef.json"})
        QVERIFY2(!numberOf(QLatin1String(other)), other);
}

// An entry's line is written without QJsonObject: it must be the very line Qt writes for the same
// object (so journals do not change form), and read back as the entry.
void TestJournal::entryLinesAreCanonical_data()
{
    QTest::addColumn<FileEntry>("entry");
    const QByteArray before = noise(2118120, 4);
    QByteArray after = before;
    // Changes 517 bytes, 4099 apart, so the entry carries a long list of patches.
    for (qsizetype i = 11; i < after.size(); i += 4099)
        after[i] = char(after[i] ^ 0x21);
    QTest::newRow("bundle converted") << changedEntry(Action::ConvertedAndRenamed, "Bundle 1.hrb", "Bundle 1.h5b",
                                                      before, after);
    QTest::newRow("no change") << changedEntry(Action::ChangedInPlace, "Same.h5e", "Same.h5e", before, before);
    // Lengths 0 to 5 go twice through the three base64 endings: no padding for 0 and 3, two signs
    // for 1 and 4, one sign for 2 and 5.
    for (qsizetype size : {0, 1, 2, 3, 4, 5})
        QTest::addRow("created, %lld bytes", static_cast<long long>(size)) << createdEntry("New.h3e", noise(size, 5));
    QTest::newRow("replaced") << replacedEntry("Old.h3e", noise(301, 6), noise(300, 7));
    QTest::newRow("removed") << removedEntry("Gone.h5e", noise(4136, 8));
    // Names whose stored form holds characters JSON escapes, or that are not ASCII.
    QTest::newRow("quote and backslash") << createdEntry("say \"hi\" \\ there.h3e", "x");
    QTest::newRow("control characters") << createdEntry(QString::fromUtf8("a\tb\nc\x01\x1f\x7f.h3e"), "x");
    QTest::newRow("not ASCII") << removedEntry(QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac.h5e"), "y");
    // A low surrogate with no high one before it has no valid UTF-8 form, so the name must survive
    // by way of its stored form.
    QTest::newRow("not UTF-8") << removedEntry(QString(QChar(0xdce9)) + QStringLiteral(".h5e"), "y");
    FileEntry big = changedEntry(Action::ChangedInPlace, "Big.h5e", "Big.h5e", "ab", "ba");
    // Beyond 32 bits but below 2^53, so a JSON number still holds it exactly. The offset goes to 2
    // below the size, which keeps the two-byte patch inside the file. No file that large is made;
    // the entry is just written and read.
    big.size = qsizetype(1) << 40;
    big.patches.first().offset = (qsizetype(1) << 40) - 2;
    QTest::newRow("large numbers") << big;
}

void TestJournal::entryLinesAreCanonical()
{
    QFETCH(FileEntry, entry);
    const QByteArray line = entryLine(entry);
    QVERIFY(line.endsWith('\n'));
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(line, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // QJsonObject keeps its keys sorted, so parsing the line and writing it again gives Qt's own
    // form. Equality therefore covers key order, escapes and the way numbers are written.
    QCOMPARE(line, parsed.toJson(QJsonDocument::Compact) + '\n');
    RunRecord run = sampleRun();
    run.files = {entry};
    QString why;
    const std::optional<RunRecord> read = fromJson(toJson(run), &why);
    QVERIFY2(read, qPrintable(why));
    QCOMPARE(read->files, run.files);
}

void TestJournal::nameSetIsExact()
{
    // Names of every kind, told apart by case, by a unit beyond Latin-1 and by a lone surrogate
    // (a name that is not UTF-8 on disk), through several growths of the table and many blocks.
    pm::journal::NameSet set;
    // The order matters: even positions are inserted and odd ones are not, so a name stands beside
    // a near twin that must stay out. Lead.h5e goes in and lead.h5e does not; the name with U+00E9
    // goes in and the one with U+0119 does not.
    QStringList names{QStringLiteral("Lead.h5e"),
                      QStringLiteral("lead.h5e"),
                      QStringLiteral("Caf\u00e9.h5e"),
                      QStringLiteral("Caf\u0119.h5e"),
                      QString(QChar(0xdc80)) + QStringLiteral(".h5e"),
                      QString()};
    for (int i = 0; i < 60000; ++i)
        names << QStringLiteral("Preset %1 with a longer name to fill blocks.h5e").arg(i);
    for (qsizetype i = 0; i < names.size(); i += 2)
        set.insert(names.at(i));
    set.insert(names.at(0)); // again: once
    for (qsizetype i = 0; i < names.size(); ++i)
        QVERIFY2(set.contains(names.at(i)) == (i % 2 == 0), qPrintable(names.at(i)));
    // One character short and one too many: a match has to cover the whole name.
    QVERIFY(!set.contains(QStringLiteral("Lead.h5")));
    QVERIFY(!set.contains(QStringLiteral("Lead.h5e ")));
}

QTEST_APPLESS_MAIN(TestJournal)
#include "tst_journal.moc"
