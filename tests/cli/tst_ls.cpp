// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli ls, run as a program on a directory of every kind of file: the rows as text, CSV
// and JSON, the groups of one sound and of one name, and the exit statuses.

#include "cliProcess.h"
#include "fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace pm;

namespace {

// Lists one shared directory in several output forms and checks the rows. initTestCase fills the
// directory before the other tests run, and those tests index its rows by fixed numbers, so a file
// added or renamed there moves the expected positions. The helpers start the program with the ls
// command, parse its JSON and shorten a row to "file set/slot", the form in which groups_data
// states its expectations. Because one file in the directory is too short, a listing of it ends
// with status 1; the status 0 cases use directories of their own.
fx::ChildResult ls(const QStringList &args)
{
    return fx::runCli(QStringList{QStringLiteral("ls")} + args);
}

// Output that does not parse, or is not an array, is logged and comes back as an empty array.
// Callers therefore compare the size before they index into the result.
QJsonArray jsonArray(const fx::ChildResult &r)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        qWarning("not a JSON array: %s", qPrintable(error.errorString()));
    return doc.array();
}

// "file set/slot" of a JSON row.
QString where(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    // A JSON null becomes an empty string, so a lone preset reads "Lead.5xe /" and a setlist row
    // "Gig.hbs /1". A key that is missing altogether is Undefined rather than Null and would show
    // as 0, which keeps the two cases apart.
    const auto number = [&](const char *key) {
        return o.value(QLatin1String(key)).isNull() ? QString() : QString::number(o.value(QLatin1String(key)).toInt());
    };
    return QStringLiteral("%1 %2/%3").arg(o.value(QLatin1String("file")).toString(), number("set"), number("slot"));
}

// The two amp columns as one piece of CSV text, filled into the expected lines through %1. Each
// column is quoted because its amp, cab and mic are themselves separated by commas; the comma
// between the two literals is the column separator.
constexpr const char *kToneColumns =
    "\"Treadplate, 412 Tread V-30, 409 Dynamic\","
    "\"Flip Top Preamp (off), 412 Greenback 25 (off), 87 Condenser\"";

} // namespace

class TstLs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void csvRows();
    void jsonRows();
    void textRows();
    void groups_data();
    void groups();
    void usageErrors_data();
    void usageErrors();

private:
    // Shared by the test functions, which run the program on it but add nothing to it after
    // initTestCase.
    fx::Dir m_dir;
};

// In name order these files give JSON rows 0 to 511 (All.h5b), 512 (Clean.h3e), 513 (Cut.hre), 514
// to 577 (Gig.hbs), 578 (Lead.5xe) and 579 (Lead.pxe). CSV and text have a title line first, so
// their indices are one higher.
void TstLs::initTestCase()
{
    // A preset; a setlist whose slot 64 has a name CSV must quote; a bundle holding the preset's
    // sound at set 8 slot 64 and one other sound elsewhere; an HD ProX preset of the same name
    // and another gain; an HD 300 preset; a short file.
    m_dir.put(QStringLiteral("Lead.5xe"), fx::toneFile(FileKind::Preset, fx::X5, "Lead"));
    QByteArray setlist = fx::toneFile(FileKind::Setlist, fx::Hb, "Gig");
    // The name is a field of 32 bytes at offset 40 of a record. Padding the 14 characters to 32
    // keeps the file at its size; a shorter replacement would shift what follows.
    setlist.replace(fx::recordStarts(FileKind::Setlist).back() + 40, 32,
                    QByteArray("Last, \"quoted\"").leftJustified(32, ' '));
    m_dir.put(QStringLiteral("Gig.hbs"), setlist);
    // The 512 records start out identical, and the last is then overwritten. That leaves 511 equal
    // ones, the first group that groups_data expects, from 1/1 to 8/63.
    QByteArray bundle(fx::sizeOf(FileKind::Bundle), '\0');
    for (qsizetype r : fx::recordStarts(FileKind::Bundle))
        bundle.replace(r, 4136, fx::toneRecord("Empty", 0));
    bundle.replace(fx::recordStarts(FileKind::Bundle).back(), 4136, fx::toneRecord("Lead"));
    m_dir.put(QStringLiteral("All.h5b"), fx::withRealIdentity(bundle, FileKind::Bundle, fx::H5));
    QByteArray other = fx::toneFile(FileKind::Preset, fx::Px, "Lead");
    // This one byte keeps Lead.pxe out of the duplicates group that ends with Lead.5xe. The name
    // stays equal, so the same-names group does reach Lead.pxe.
    other[100] = 0x10;
    m_dir.put(QStringLiteral("Lead.pxe"), other);
    m_dir.put(QStringLiteral("Clean.h3e"), fx::compactPreset(3, "Clean           "));
    m_dir.put(QStringLiteral("Cut.hre"), fx::toneFile(FileKind::Preset, fx::Hr).left(100));
    // Gives neither a row nor a message: the row counts and the exact comparison of the error
    // output in csvRows leave no place for it.
    m_dir.put(QStringLiteral("notes.txt"), "not a preset");
}

void TstLs::csvRows()
{
    const auto before = m_dir.snapshot();
    const fx::ChildResult r = ls({m_dir.path(), QStringLiteral("--csv")});
    QCOMPARE(r.exitCode, 1); // the short file
    QCOMPARE(r.err, QStringLiteral("patchmorph-cli ls: %1: shorter than a preset (100 of 4136 bytes)\n")
                        .arg(m_dir.file(QStringLiteral("Cut.hre"))));
    // The last row ends in a line break too. It is chopped off before the split, which would
    // otherwise add an empty 582nd element.
    QVERIFY(r.out.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = r.out.chopped(2).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 1 + 512 + 1 + 1 + 64 + 1 + 1);
    QCOMPARE(lines.at(0),
             QStringLiteral("File,Set,Slot,Model,Name,Amp 1,Amp 2,Input 1,Input 2,Guitar In-Z,Effects,Problem"));
    // Files in name order ignoring case, records in file order.
    QCOMPARE(lines.at(1), QStringLiteral("All.h5b,1,1,HD 500,Empty,%1,Guitar+Variax,Same,1M,Noise Gate on | Plate off,")
                              .arg(QLatin1String(kToneColumns)));
    // The last of the bundle's 512 records: index 511 is set 511 / 64 + 1 = 8 and slot 511 % 64 +
    // 1 = 64. The comma at the end stands before an empty Problem column.
    QCOMPARE(lines.at(512),
             QStringLiteral("All.h5b,8,64,HD 500,Lead,%1,Guitar+Variax,Same,1M,Noise Gate on | Plate off,")
                 .arg(QLatin1String(kToneColumns)));
    QVERIFY2(lines.at(513).startsWith(QStringLiteral("Clean.h3e,,,HD 300,Clean,")), qPrintable(lines.at(513)));
    // A file that cannot be read keeps its row, with the file, the model and the reason; the seven
    // columns from Name to Effects stay empty.
    QCOMPARE(lines.at(514), QStringLiteral("Cut.hre,,,HD Pro,,,,,,,,shorter than a preset (100 of 4136 bytes)"));
    // The HD Desktop names input code 6 by none of its sources.
    QCOMPARE(
        lines.at(578),
        QStringLiteral("Gig.hbs,,64,HD Desktop,\"Last, \"\"quoted\"\"\",%1,code 6,Same,1M,Noise Gate on | Plate off,")
            .arg(QLatin1String(kToneColumns)));
    QCOMPARE(m_dir.snapshot(), before); // only read
}

void TstLs::jsonRows()
{
    const fx::ChildResult r = ls({m_dir.path(), QStringLiteral("--json")});
    QCOMPARE(r.exitCode, 1);
    const QJsonArray rows = jsonArray(r);
    QCOMPARE(rows.size(), 512 + 1 + 1 + 64 + 1 + 1);
    // QJsonObject::keys() returns the keys sorted, so this list has to stay in alphabetical order
    // when a key is added.
    const QStringList keys{"amp1",  "amp2", "effects", "effectsBeforeAmps", "file", "guitarInZ", "input1", "input2",
                           "model", "name", "path",    "problem",           "set",  "slot"};
    for (const QJsonValue &v : rows)
        QCOMPARE(v.toObject().keys(), keys); // every row has every key
    const QJsonObject last = rows.at(511).toObject();
    QCOMPARE(where(last), QStringLiteral("All.h5b 8/64"));
    QCOMPARE(last.value("name").toString(), QStringLiteral("Lead"));
    QCOMPARE(last.value("model").toString(), QStringLiteral("HD 500"));
    QCOMPARE(last.value("effects").toArray(), (QJsonArray{"Noise Gate on", "Plate off"}));
    // One of the two effects comes before the amps, the same split that the CSV column shows with
    // its bar.
    QCOMPARE(last.value("effectsBeforeAmps").toInt(), 1);
    QCOMPARE(last.value("path").toString(), m_dir.file(QStringLiteral("All.h5b")));
    // isNull() is false for a missing key, so this asks for an explicit null.
    QVERIFY(last.value("problem").isNull());
    const QJsonObject cut = rows.at(513).toObject();
    QCOMPARE(where(cut), QStringLiteral("Cut.hre /"));
    QCOMPARE(cut.value("problem").toString(), QStringLiteral("shorter than a preset (100 of 4136 bytes)"));
    QVERIFY(cut.value("name").isNull());
    QVERIFY(cut.value("amp1").isNull());
    QCOMPARE(where(rows.at(578)), QStringLiteral("Lead.5xe /"));

    // Without the short file every file is read: 0.
    fx::Dir whole;
    whole.put(QStringLiteral("Lead.5xe"), fx::toneFile(FileKind::Preset, fx::X5, "Lead"));
    const fx::ChildResult ok = ls({whole.path(), QStringLiteral("--json")});
    QCOMPARE(ok.exitCode, 0);
    QCOMPARE(ok.err, QString());
    QCOMPARE(jsonArray(ok).size(), 1);
    // A directory without files is no error: status 0 and an empty array.
    fx::Dir empty;
    const fx::ChildResult none = ls({empty.path(), QStringLiteral("--json")});
    QCOMPARE(none.exitCode, 0);
    QCOMPARE(jsonArray(none).size(), 0);
}

void TstLs::textRows()
{
    const fx::ChildResult r = ls({m_dir.path()});
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 580);
    // Aligned: each column starts where its title does.
    const QString head = lines.at(0);
    // The column positions are read from the title line, not fixed here, so the widths may change
    // with the data as long as rows and titles move together.
    const qsizetype nameAt = head.indexOf(QStringLiteral("Name"));
    const qsizetype ampAt = head.indexOf(QStringLiteral("Amp 1"));
    const qsizetype slotAt = head.indexOf(QStringLiteral("Slot"));
    for (const QString &line : lines.mid(1, 512)) {
        QCOMPARE(line.indexOf(QStringLiteral("Treadplate")), ampAt);
        QVERIFY(line.mid(nameAt).startsWith(QStringLiteral("Empty")) ||
                line.mid(nameAt).startsWith(QStringLiteral("Lead")));
    }
    QCOMPARE(lines.at(512).mid(slotAt, 2), QStringLiteral("64"));
    QVERIFY2(lines.at(514).startsWith(QStringLiteral("Cut.hre")) &&
                 lines.at(514).endsWith(QStringLiteral("shorter than a preset (100 of 4136 bytes)")),
             qPrintable(lines.at(514)));
}

void TstLs::groups_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QList<QStringList>>("expected"); // each group's rows, or its first and last
    // The setlist's records hold the preset's bytes, but the HD Desktop has no input code 6 to take
    // into the HD 500 family: a sound of their own.
    QTest::newRow("duplicates") << "--duplicates"
                                << QList<QStringList>{{"All.h5b 1/1", "All.h5b 8/63"},
                                                      {"All.h5b 8/64", "Lead.5xe /"},
                                                      {"Gig.hbs /1", "Gig.hbs /64"}};
    // The group has a third row, Lead.5xe, between the two given. The 511 rows named "Empty" share
    // a name as well but are one sound, and they make no group here.
    QTest::newRow("same names") << "--same-names" << QList<QStringList>{{"All.h5b 8/64", "Lead.pxe /"}};
}

// Compares the first and last row of each group and asks for at least two rows; the rows between
// are not looked at.
void TstLs::groups()
{
    QFETCH(QString, option);
    QFETCH(QList<QStringList>, expected);
    const fx::ChildResult r = ls({m_dir.path(), option, QStringLiteral("--json")});
    QCOMPARE(r.exitCode, 1);
    const QJsonArray groups = jsonArray(r);
    QCOMPARE(groups.size(), expected.size());
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QJsonArray rows = groups.at(g).toArray();
        QVERIFY(rows.size() >= 2);
        QCOMPARE(where(rows.first()), expected.at(g).first());
        QCOMPARE(where(rows.last()), expected.at(g).last());
    }

    // The text form: a head line per group, then its rows.
    const fx::ChildResult text = ls({m_dir.path(), option});
    // A head line at the very start of the output has no line break before it, so the count misses
    // it and startsWith adds it back.
    QCOMPARE(text.out.count(QStringLiteral("\ngroup ")) + int(text.out.startsWith(QStringLiteral("group "))),
             int(expected.size()));
}

void TstLs::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString dir = m_dir.path();
    QTest::newRow("no DIR") << QStringList{} << "missing DIR";
    QTest::newRow("two DIRs") << QStringList{dir, dir} << "unexpected argument";
    QTest::newRow("csv and json") << QStringList{dir, "--csv", "--json"} << "--csv and --json exclude each other";
    QTest::newRow("both groups") << QStringList{dir, "--duplicates", "--same-names"}
                                 << "--duplicates and --same-names exclude each other";
    QTest::newRow("a file") << QStringList{m_dir.file("Lead.5xe")} << "not a directory";
    QTest::newRow("no such directory") << QStringList{dir + "/none"} << "no such directory";
    // Looks just for the option's name in the message, not for its wording.
    QTest::newRow("unknown option") << QStringList{dir, "--xml"} << "xml";
}

void TstLs::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const fx::ChildResult r = ls(args);
    // Status 2 marks a command line that was refused, as against 1 for a listing with an
    // unreadable file. Nothing may reach the standard output then.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TstLs)
#include "tst_ls.moc"
