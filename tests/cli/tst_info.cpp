// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli info, run as a program on files generated in a temporary directory.

#include "cliProcess.h"
#include "fixtures.h"

#include "formats/bigEndian.h"
#include "formats/familyLayout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace pm;
namespace rec = layout::rec;

namespace {

// patchmorph-cli info with `args`.
fx::ChildResult info(const QStringList &args)
{
    // The subcommand comes first, so `args` holds just what a user would type after `info`. The
    // result carries the exit code and both output streams of the finished process.
    return fx::runCli(QStringList{QStringLiteral("info")} + args);
}

// Returns the `files` array of a --json run. Output that doesn't parse gives a warning and an
// empty array rather than a failure here, so callers notice through their size checks or through
// values that come back as defaults.
QJsonArray jsonFiles(const fx::ChildResult &r)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", qPrintable(error.errorString()));
    return doc.object().value(QLatin1String("files")).toArray();
}

// Stores a block's 32-bit type with the high byte first, at the start of the block. For 0x0007000B
// the bytes are 00 07 00 0B, so the model byte is the fourth one; familyFile relies on this when
// it changes an amp through its model byte alone.
void putType(QByteArray &record, qsizetype block, std::uint32_t type)
{
    be::putU32(record, block, type);
}

// One record whose fields name known entries of the catalogue and of the device's models (a
// block's model byte is the low byte of its type): amp 1 / amp A Treadplate (11), amp 2 / amp B
// Flip Top pre-amp (92), cab 1 / cab A 4x12 Tread V-30 (16), cab 2 / cab B 4x12 Greenback 25
// (14) switched off, amp 1 on and amp 2 off, mics 409 Dynamic (2) and 87 Condenser (7), input 1 code 3, input 2 Same,
// In-Z 1M (7); effect 1 Noise Gate on before the amp, effect 2 Plate off after it, effect 3 of
// a type the device lacks, the others empty.
QByteArray leadRecord(const QByteArray &name)
{
    // Fields not set below stay zero, which blocksInSignalChainOrder uses: a block whose enable
    // byte is untouched counts as off.
    QByteArray r(layout::kRecordSize, '\0');
    // The name is padded with spaces and cut to exactly nameSize, so the replacement has the
    // length of what it replaces. A different length would shift the fields after it and change
    // the record's size.
    r.replace(rec::name, rec::nameSize, name.leftJustified(rec::nameSize, ' ', true));
    putType(r, rec::amp1Block, 0x0007000Bu);
    putType(r, rec::amp2Block, 0x0007005Cu);
    putType(r, rec::cab1Block, 0x01070010u);
    putType(r, rec::cab2Block, 0x0107000Eu);
    r[rec::amp1Enable] = 1;
    r[rec::amp2Enable] = 0;
    r[rec::cab1Enable] = 1;
    r[rec::cab2Enable] = 0;
    r[rec::mic1Model] = 2;
    r[rec::mic2Model] = 7;
    // The same code reads differently by model, which the expected lines use: Aux on the HD 500,
    // Guitar+Variax on the HD Pro, and plain "code 3" on the HD Desktop.
    r[rec::input1Source] = 3;
    r[rec::input2Source] = 0;
    r[rec::guitarInZ] = 7;
    // 0x020DFFFF is the type that info shows as empty. It goes into the whole chain first and the
    // three used blocks are overwritten afterwards; in the other order they would be wiped.
    for (int k = 0; k < rec::kFxBlocks; ++k)
        putType(r, rec::fxBlock(k), 0x020DFFFFu);
    putType(r, rec::fxBlock(0), 0x02000011u);
    r[rec::fxBlock(0) + rec::fxEnable] = 1;
    // Placements 0 and 5 are printed without a number in the text and as "pre" and "post" in the
    // JSON. Other values, such as 1, 3 or 9, are printed as "placement N".
    r[rec::fxBlock(0) + rec::fxPlacement] = 0;
    putType(r, rec::fxBlock(1), 0x0204001Eu);
    r[rec::fxBlock(1) + rec::fxEnable] = 0;
    r[rec::fxBlock(1) + rec::fxPlacement] = 5;
    // Shares its upper half with the empty marker 0x020DFFFF but differs in the lower half. It
    // must be shown as an unknown type, so a reader that looked at the upper half alone would
    // wrongly call it empty.
    putType(r, rec::fxBlock(2), 0x020D00FFu);
    r[rec::fxBlock(2) + rec::fxEnable] = 1;
    r[rec::fxBlock(2) + rec::fxPlacement] = 5;
    return r;
}

// A whole file of kind k: every record is leadRecord("Lead"), the last one is named "Last" and
// has amp 1 byte 7 (no catalogue entry) and mic 2 byte 200; identity of `model` if given.
QByteArray familyFile(FileKind k, std::optional<DeviceVariant> model)
{
    // Starts as zeros at the full size of the kind, so the headers between records stay zero
    // unless an identity is written into them.
    QByteArray bytes(layout::fileSize(k), '\0');
    const QByteArray record = leadRecord("Lead");
    // One offset per record: 1 for a preset, 64 for a setlist and 512 for a bundle, as the JSON
    // test counts them.
    const std::vector<qsizetype> &offsets = layout::recordOffsets(k);
    for (qsizetype o : offsets)
        bytes.replace(o, layout::kRecordSize, record);
    // A preset has a single record, which must stay "Lead" with its known models, so the odd last
    // record is made for setlists and bundles only.
    if (offsets.size() > 1) {
        const qsizetype last = offsets.back();
        bytes.replace(last, layout::kRecordSize, leadRecord("Last"));
        // Changes just the low byte of the type, so 0x0007000B becomes 0x00070007. The text output
        // then reports an unknown type and the JSON names the amp "byte 7".
        bytes[last + rec::amp1Model] = 7;
        // 200 doesn't fit a signed char, hence the cast. The output must show it as "byte 200",
        // not as a negative number.
        bytes[last + rec::mic2Model] = char(200);
    }
    // The identity goes in last because its positions can lie inside the records, where the copies
    // above would overwrite it. Without a model these bytes stay zero and info prints "model:
    // unknown". The identity is dereferenced directly, so `model` must be one that
    // layout::identity knows.
    if (model) {
        const std::optional<layout::ModelIdentity> id = layout::identity(*model);
        for (const layout::IdPosition &p : layout::identificationPositions(k))
            bytes[p.pos] = char(layout::identityValue(*id, p.field));
    }
    return bytes;
}

// HD 300 preset: "My Tone", switches 0xC9, amp 29 as pre-amp, cab 18 (none), mic 3, slot 1
// code 2 on and after the amp, slot 2 code 4 on, slot 3 code 7 off, reverb 10, wah 0.
QByteArray compactPreset()
{
    // The offsets are written out as numbers here instead of being taken from a layout header, so
    // the test doesn't share the reader's own constants. 200 bytes is the size info accepts as a
    // fitting preset.
    QByteArray c(200, '\0');
    c.replace(0, 4, "H3EP");
    c.replace(40, 16, QByteArray("My Tone").leftJustified(16, ' '));
    // Binary 1100 1001: four bits set, matching the four switches that the expected line names
    // (amp on, wah on, threshold on, reverb post).
    c[57] = char(0xC9);
    c[59] = 29;
    c[61] = 18;
    c[76] = 3;
    c[77] = 1;
    c[108] = 10;
    c[109] = 0;
    // The three slots lie 8 bytes apart, each with a state byte and, 3 bytes later, its code. The
    // expected output shows how the state reads: 6 is on and post, 4 is on and pre, 0 is off and
    // pre. In slot 2 both bytes happen to be 4.
    c[114] = 6;
    c[117] = 2;
    c[122] = 4;
    c[125] = 4;
    c[130] = 0;
    c[133] = 7;
    return c;
}

// `block` counts from 0 while the text output counts effects from 1, so block 3 is "fx 4". An
// absent entry gives an empty string, which matches no state.
QString fxState(const QJsonObject &record, int block)
{
    return record.value(QLatin1String("effects")).toArray().at(block).toObject().value(QLatin1String("state")).toString();
}

// True only if the file opened and took the full content. An existing file is truncated, and the
// file is closed on return, so the program started afterwards sees all of it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that can't be opened gives the same empty array as an empty file, so tests that expect a
// file to be absent check for that separately.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The blocks of leadRecord, each once, in the order of the signal chain.
const QStringList kLeadLines{
    QStringLiteral("    fx 1: Noise Gate (on)"),
    QStringLiteral("    amp 1: Treadplate (on)"),
    QStringLiteral("    cab 1: 412 Tread V-30 (on) | mic 1: 409 Dynamic"),
    QStringLiteral("    amp 2: Flip Top Preamp (off)"),
    QStringLiteral("    cab 2: 412 Greenback 25 (off) | mic 2: 87 Condenser"),
    QStringLiteral("    fx 2: Plate (off)"),
    QStringLiteral("    fx 3: unknown type 0x020D00FF (on)"),
    QStringLiteral("    fx 4, fx 5, fx 6, fx 7, fx 8: empty"),
};

} // namespace

// Runs the real program and checks exit code, standard output and standard error, once as text and
// once as JSON. The fixtures in m_dir are written once by initTestCase and read by the tests after
// it; they must not be modified, since several tests share them. Tests that need broken files or a
// known directory listing make their own temporary directory, so they neither depend on nor
// disturb m_dir.
class TstInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsFamilyFiles_data();
    void showsFamilyFiles();
    void blocksInSignalChainOrder();
    void jsonHoldsTheSame_data();
    void jsonHoldsTheSame();
    void showsCompactPreset();
    void failuresAreReportedAndOthersShown_data();
    void failuresAreReportedAndOthersShown();
    void directoryShowsItsModelFiles();
    void usage_data();
    void usage();

private:
    // Lives as long as the test object and removes its content when destroyed.
    QTemporaryDir m_dir;
    // Only builds the name; the file need not exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

// A failure here makes Qt Test skip the test functions, so a missing program or an unwritable
// directory is reported once instead of in every row.
void TstInfo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // PATCHMORPH_CLI_PATH is a string literal supplied by the build, which ties the test to the
    // program it was built with.
    QVERIFY(QFileInfo(QStringLiteral(PATCHMORPH_CLI_PATH)).isExecutable());
    QVERIFY(writeFile(path(QStringLiteral("Lead.h5e")), familyFile(FileKind::Preset, DeviceVariant::Hd500)));
    QVERIFY(writeFile(path(QStringLiteral("Lead.hre")), familyFile(FileKind::Preset, DeviceVariant::Pro)));
    // ProX identity under an HD 500 extension; and no identity at all.
    QVERIFY(writeFile(path(QStringLiteral("Other.h5e")), familyFile(FileKind::Preset, DeviceVariant::ProX)));
    // With no identity written, the model must be reported as unknown while the kind still comes
    // from the extension.
    QVERIFY(writeFile(path(QStringLiteral("Blank.pxe")), familyFile(FileKind::Preset, std::nullopt)));
    // As real HD 500X files hold their identity: 2, 39 at record offsets 12, 13, and 1, 50 at 20,
    // 21 of the records and 12, 13 of the headers.
    QVERIFY(writeFile(path(QStringLiteral("Real.5xb")),
                      fx::withRealIdentity(familyFile(FileKind::Bundle, std::nullopt), FileKind::Bundle,
                                           DeviceVariant::Hd500X, 2, 39, 1, 50)));
    // Longer than its kind: shown, noted, and not a failure.
    QVERIFY(writeFile(path(QStringLiteral("Long.h5e")), familyFile(FileKind::Preset, DeviceVariant::Hd500) + QByteArray(10, 'x')));
    QVERIFY(writeFile(path(QStringLiteral("Gig.hbs")), familyFile(FileKind::Setlist, DeviceVariant::Desktop)));
    // The row for this file expects the last record as setlist 8 preset 64, so it also covers how
    // 512 records are split into setlists.
    QVERIFY(writeFile(path(QStringLiteral("All.5xb")), familyFile(FileKind::Bundle, DeviceVariant::Hd500X)));
    QVERIFY(writeFile(path(QStringLiteral("My.h3e")), compactPreset()));
}

// Each row gives a fixture and lines that must occur somewhere in its output. Order and extra
// lines are not checked here; blocksInSignalChainOrder compares a complete record.
void TstInfo::showsFamilyFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines"); // each must be a whole line of the output

    QTest::newRow("HD 500 preset")
        << QStringLiteral("Lead.h5e")
        << QStringList{QStringLiteral("  kind: preset of the HD 500"),
                       QStringLiteral("  model: HD 500"),
                       QStringLiteral("  version bytes: 2.33 1.48 (as Patchmorph writes them)"),
                       QStringLiteral("  size: 4136 bytes, fits a preset"),
                       QStringLiteral("  preset 1 \"Lead\""),
                       QStringLiteral("    input 1: Aux | input 2: Same | guitar In-Z: 1M")} +
               kLeadLines;
    // Code 3 is "Guitar+Variax" in the Pro input family.
    QTest::newRow("HD Pro preset") << QStringLiteral("Lead.hre")
                                   << QStringList{QStringLiteral("  model: HD Pro"),
                                                  QStringLiteral("    input 1: Guitar+Variax | input 2: Same | guitar In-Z: 1M")};
    QTest::newRow("identity of another model")
        << QStringLiteral("Other.h5e")
        << QStringList{QStringLiteral("  kind: preset of the HD 500"), QStringLiteral("  model: HD ProX"),
                       // inputs are named by the extension's model, as every operation reads them
                       QStringLiteral("    input 1: Aux | input 2: Same | guitar In-Z: 1M")};
    // Lines are matched whole, so this row also requires that the note "(as Patchmorph writes
    // them)" is absent: 2.39 1.50 is not what familyFile writes through layout::identity.
    QTest::newRow("identity as real files hold it")
        << QStringLiteral("Real.5xb")
        << QStringList{QStringLiteral("  model: HD 500X"), QStringLiteral("  version bytes: 2.39 1.50")};
    QTest::newRow("no identity") << QStringLiteral("Blank.pxe")
                                 << QStringList{QStringLiteral("  kind: preset of the HD ProX"),
                                                QStringLiteral("  model: unknown")};
    // The 10 surplus bytes make 4136 + 10 = 4146. The preset is still read, and showsFamilyFiles
    // expects exit code 0 and nothing on standard error for it.
    QTest::newRow("longer than a preset")
        << QStringLiteral("Long.h5e")
        << QStringList{QStringLiteral("  model: HD 500"), QStringLiteral("  size: 4146 bytes, longer than a preset (4136 bytes)"),
                       QStringLiteral("  preset 1 \"Lead\"")};
    // 264760 is a 56-byte header plus 64 records of 4136 bytes. The kLeadLines come from the first
    // 63 records; the unknown amp and "byte 200" can come only from the last one.
    QTest::newRow("HD Desktop setlist")
        << QStringLiteral("Gig.hbs")
        << QStringList{QStringLiteral("  kind: setlist of the HD Desktop"), QStringLiteral("  model: HD Desktop"),
                       QStringLiteral("  size: 264760 bytes, fits a setlist"), QStringLiteral("  preset 1 \"Lead\""),
                       QStringLiteral("  preset 64 \"Last\""),
                       // the Desktop has no code 3
                       QStringLiteral("    input 1: code 3 | input 2: Same | guitar In-Z: 1M"),
                       // amp 1 byte 7 is the low byte of a type the device lacks
                       QStringLiteral("    amp 1: unknown type 0x00070007 (on)"),
                       QStringLiteral("    cab 2: 412 Greenback 25 (off) | mic 2: byte 200")}
               + kLeadLines;
    // 2118120 is eight setlists of 264760 bytes plus 40 more. The first preset of setlist 2 is
    // listed to show that preset numbers start again at 1 in each setlist.
    QTest::newRow("HD 500X bundle")
        << QStringLiteral("All.5xb")
        << QStringList{QStringLiteral("  kind: bundle of the HD 500X"), QStringLiteral("  model: HD 500X"),
                       QStringLiteral("  size: 2118120 bytes, fits a bundle"),
                       QStringLiteral("  setlist 1 preset 1 \"Lead\""), QStringLiteral("  setlist 2 preset 1 \"Lead\""),
                       QStringLiteral("  setlist 8 preset 64 \"Last\""),
                       QStringLiteral("    amp 1: unknown type 0x00070007 (on)")}
               + kLeadLines;
}

void TstInfo::showsFamilyFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    // Content and time are taken before the program runs, so that the checks at the end can tell
    // whether it touched the file.
    const QByteArray before = readFile(path(file));
    const QDateTime modified = QFileInfo(path(file)).lastModified();

    const auto r = info({path(file)});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    const QStringList got = r.out.split(QLatin1Char('\n'));
    // The path is given in the form QFileInfo makes absolute, and it must be the very first line,
    // ahead of the indented details.
    QCOMPARE(got.first(), QFileInfo(path(file)).absoluteFilePath());
    for (const QString &line : lines)
        QVERIFY2(got.contains(line), qPrintable(QStringLiteral("missing line: %1").arg(line)));

    // Reading never writes.
    QCOMPARE(readFile(path(file)), before);
    // Catches a rewrite with identical bytes, which the content comparison would let through. A
    // new QFileInfo is made so that no cached time is compared.
    QCOMPARE(QFileInfo(path(file)).lastModified(), modified);
}

void TstInfo::blocksInSignalChainOrder()
{
    // Effects 1 and 3 before the amps, 2 after them; 4 off with a placement of its own at the end.
    QByteArray bytes = familyFile(FileKind::Preset, DeviceVariant::Hd500);
    // The record offsets can be used directly on the file because a preset's only record starts at
    // offset 0. Plate moves from placement 5 to 3, which still lies after the amps but is printed
    // with its number.
    bytes[rec::fxBlock(1) + rec::fxPlacement] = 3;
    // Replaces the unknown type with Noise Gate. The enable byte stays 1 from leadRecord, so the
    // expected line says "on".
    putType(bytes, rec::fxBlock(2), 0x02000011u);
    bytes[rec::fxBlock(2) + rec::fxPlacement] = 1;
    // Only type and placement are set; the enable byte is still zero, so this Plate is shown as
    // off.
    putType(bytes, rec::fxBlock(3), 0x0204001Eu);
    bytes[rec::fxBlock(3) + rec::fxPlacement] = 9;
    const QString file = path(QStringLiteral("Chain.h5e"));
    QVERIFY(writeFile(file, bytes));
    const auto r = info({file});
    QCOMPARE(r.exitCode, 0);
    const QStringList got = r.out.split(QLatin1Char('\n'));
    const qsizetype start = got.indexOf(QStringLiteral("  preset 1 \"Lead\""));
    // indexOf gives -1 if the line is missing, and 0 can't be right either because the first line
    // is the file's path.
    QVERIFY(start > 0);
    const QStringList expected{
        QStringLiteral("    input 1: Aux | input 2: Same | guitar In-Z: 1M"),
        QStringLiteral("    fx 1: Noise Gate (on)"),
        QStringLiteral("    fx 3: Noise Gate (on, placement 1)"),
        QStringLiteral("    amp 1: Treadplate (on)"),
        QStringLiteral("    cab 1: 412 Tread V-30 (on) | mic 1: 409 Dynamic"),
        QStringLiteral("    amp 2: Flip Top Preamp (off)"),
        QStringLiteral("    cab 2: 412 Greenback 25 (off) | mic 2: 87 Condenser"),
        QStringLiteral("    fx 2: Plate (off, placement 3)"),
        QStringLiteral("    fx 4: Plate (off, placement 9)"),
        QStringLiteral("    fx 5, fx 6, fx 7, fx 8: empty"),
        QString(),
    };
    // Compares everything after the preset's heading, so a block that is missing, repeated or out
    // of order fails. The empty last string is what split leaves after the final newline.
    QCOMPARE(got.mid(start + 1), expected);
}

// In each row the last record ends the file: 264760 - 4136 = 260624 for the setlist and 2118120 -
// 4136 = 2113984 for the bundle. The offset column is a double because JSON numbers are read as
// doubles.
void TstInfo::jsonHoldsTheSame_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("records");
    QTest::addColumn<double>("lastOffset");
    QTest::newRow("preset") << QStringLiteral("Lead.h5e") << QStringLiteral("HD 500") << QStringLiteral("preset") << 1
                            << 0.0;
    QTest::newRow("setlist") << QStringLiteral("Gig.hbs") << QStringLiteral("HD Desktop") << QStringLiteral("setlist")
                             << 64 << 260624.0;
    QTest::newRow("bundle") << QStringLiteral("All.5xb") << QStringLiteral("HD 500X") << QStringLiteral("bundle") << 512
                            << 2113984.0;
}

// Checks the same fixtures through --json. The first record is compared field by field with what
// leadRecord writes; the last one mainly shows that offsets and numbering reach the end of the
// file.
void TstInfo::jsonHoldsTheSame()
{
    QFETCH(QString, file);
    QFETCH(QString, model);
    QFETCH(QString, kind);
    QFETCH(int, records);
    QFETCH(double, lastOffset);

    const auto r = info({QStringLiteral("--json"), path(file)});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray files = jsonFiles(r);
    // Ends the test early if parsing failed or gave nothing, before files.at(0) is used.
    QCOMPARE(files.size(), qsizetype(1));
    const QJsonObject f = files.at(0).toObject();
    QCOMPARE(f.value(QLatin1String("model")).toString(), model);
    QCOMPARE(f.value(QLatin1String("kind")).toString(), kind);
    QCOMPARE(f.value(QLatin1String("sizeFits")).toBool(), true);
    const QJsonArray recs = f.value(QLatin1String("records")).toArray();
    QCOMPARE(recs.size(), qsizetype(records));

    const QJsonObject first = recs.first().toObject();
    QCOMPARE(first.value(QLatin1String("name")).toString(), QStringLiteral("Lead"));
    QCOMPARE(first.value(QLatin1String("amp1")).toObject().value(QLatin1String("name")).toString(), QStringLiteral("Treadplate"));
    QCOMPARE(first.value(QLatin1String("amp1")).toObject().value(QLatin1String("byte")).toInt(), 11);
    // The JSON and the text differ for a cab that is switched off: here cab2 is named "No Cab"
    // with enabled false, while the text keeps the stored model and writes "412 Greenback 25
    // (off)".
    const QJsonObject cab2 = first.value(QLatin1String("cab2")).toObject();
    QCOMPARE(cab2.value(QLatin1String("name")).toString(), QStringLiteral("No Cab"));
    QCOMPARE(cab2.value(QLatin1String("enabled")).toBool(), false);
    QCOMPARE(first.value(QLatin1String("guitarInZ")).toObject().value(QLatin1String("name")).toString(), QStringLiteral("1M"));
    QCOMPARE(first.value(QLatin1String("cabA")).toObject().value(QLatin1String("name")).toString(),
             QStringLiteral("412 Tread V-30"));
    // ampB is amp 2's model and is named in full although amp 2 is off in leadRecord.
    QCOMPARE(first.value(QLatin1String("ampB")).toObject().value(QLatin1String("name")).toString(),
             QStringLiteral("Flip Top Preamp"));
    // Index 3 is the first block that still holds the empty marker.
    QCOMPARE(fxState(first, 3), QStringLiteral("empty"));
    const QJsonArray fx = first.value(QLatin1String("effects")).toArray();
    QCOMPARE(fx.size(), qsizetype(8));
    const QJsonObject gate = fx.at(0).toObject();
    QCOMPARE(gate.value(QLatin1String("name")).toString(), QStringLiteral("Noise Gate"));
    QCOMPARE(gate.value(QLatin1String("category")).toString(), QStringLiteral("Dynamics"));
    QCOMPARE(gate.value(QLatin1String("on")).toBool(), true);
    QCOMPARE(gate.value(QLatin1String("placement")).toString(), QStringLiteral("pre"));
    const QJsonObject plate = fx.at(1).toObject();
    QCOMPARE(plate.value(QLatin1String("on")).toBool(), false);
    QCOMPARE(plate.value(QLatin1String("placement")).toString(), QStringLiteral("post"));
    const QJsonObject unknown = fx.at(2).toObject();
    QCOMPARE(unknown.value(QLatin1String("state")).toString(), QStringLiteral("unknown"));
    // The type is a string in hexadecimal, so an unknown block can be identified exactly from the
    // JSON.
    QCOMPARE(unknown.value(QLatin1String("type")).toString(), QStringLiteral("0x020D00FF"));

    const QJsonObject last = recs.last().toObject();
    // A preset has one record, so first and last are the same object and the name stays "Lead".
    QCOMPARE(last.value(QLatin1String("name")).toString(), records > 1 ? QStringLiteral("Last") : QStringLiteral("Lead"));
    QCOMPARE(last.value(QLatin1String("offset")).toDouble(), lastOffset);
    // Only the bundle row has 512 records. Index 511 is 7 * 64 + 63, which counted from 1 is
    // setlist 8, preset 64.
    if (records == 512) {
        QCOMPARE(last.value(QLatin1String("setlist")).toInt(), 8);
        QCOMPARE(last.value(QLatin1String("preset")).toInt(), 64);
        QCOMPARE(last.value(QLatin1String("amp1")).toObject().value(QLatin1String("name")).toString(), QStringLiteral("byte 7"));
    }
}

// Compares the text and JSON forms of compactPreset, whose format has a magic and a switches byte
// instead of the model identity and version lines. Codes are shown with the entry they are
// converted to, after the arrow.
void TstInfo::showsCompactPreset()
{
    const auto r = info({path(QStringLiteral("My.h3e"))});
    QCOMPARE(r.exitCode, 0);
    const QStringList got = r.out.split(QLatin1Char('\n'));
    const QStringList lines{
        QStringLiteral("  kind: preset of the HD 300"),
        QStringLiteral("  magic: \"H3EP\""),
        QStringLiteral("  size: 200 bytes, fits a preset"),
        QStringLiteral("  name: \"My Tone\""),
        QStringLiteral("  switches: 0xC9 (amp on, wah on, threshold on, reverb post)"),
        QStringLiteral("  amp: code 29, pre-amp -> Flip Top Pre"),
        QStringLiteral("  cab: code 18 -> No Cab"),
        QStringLiteral("  mic: code 3 -> 421 Dynamic"),
        // slot 1: category 4 model 29; slot 2: category 3 model 42; slot 3: category 2 model 17
        QStringLiteral("  slot 1: code 2 (on, post) -> Spring [0x0204001D]"),
        QStringLiteral("  slot 2: code 4 (on, pre) -> Analog Chorus [0x0203002A]"),
        QStringLiteral("  slot 3: code 7 (off, pre) -> Digital Delay [0x02020011]"),
        QStringLiteral("  reverb: code 10 -> Plate [0x0204001E]"),
        QStringLiteral("  wah: code 0 -> Vetta Wah [0x0206000B]"),
    };
    // The whole output is added to the message, since a single wrong byte in the fixture usually
    // shows up as a nearly matching line.
    for (const QString &line : lines)
        QVERIFY2(got.contains(line), qPrintable(QStringLiteral("missing line: %1\n%2").arg(line, r.out)));

    const auto j = info({QStringLiteral("--json"), path(QStringLiteral("My.h3e"))});
    QCOMPARE(j.exitCode, 0);
    const QJsonObject p = jsonFiles(j).at(0).toObject().value(QLatin1String("preset")).toObject();
    QCOMPARE(p.value(QLatin1String("name")).toString(), QStringLiteral("My Tone"));
    QCOMPARE(p.value(QLatin1String("amp")).toObject().value(QLatin1String("code")).toInt(), 29);
    // toInt gives 0 for a JSON boolean, so this passes only if preAmp is written as the number 1.
    QCOMPARE(p.value(QLatin1String("amp")).toObject().value(QLatin1String("preAmp")).toInt(), 1);
    // Qt defines `slots` as an empty macro unless its keywords are turned off for the build, so
    // this variable name needs that setting. Q_SLOTS in the class works either way.
    const QJsonArray slots = p.value(QLatin1String("slots")).toArray();
    QCOMPARE(slots.size(), qsizetype(3));
    QCOMPARE(slots.at(1).toObject().value(QLatin1String("code")).toInt(), 4);
    QCOMPARE(slots.at(2).toObject().value(QLatin1String("on")).toBool(), false);
    QCOMPARE(p.value(QLatin1String("reverb")).toObject().value(QLatin1String("code")).toInt(), 10);
}

// An empty `content` means the file is never written, so a row can't stand for an existing file of
// zero bytes. `shown` separates files that were recognised but too short from those that were not
// read at all.
void TstInfo::failuresAreReportedAndOthersShown_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QByteArray>("content"); // empty: the path is not created
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("shown"); // whether the bad file still appears on standard output

    QTest::newRow("short bundle") << QStringLiteral("Cut.h5b") << QByteArray(1000, '\0')
                                  << QStringLiteral("shorter than a bundle (1000 of 2118120 bytes)") << true;
    // The cut leaves the 56-byte header, one full record of 4136 bytes and 100 bytes of the next:
    // 4292 in total. Only the complete record may be shown.
    QTest::newRow("setlist cut inside record 2")
        << QStringLiteral("Cut.hrs") << familyFile(FileKind::Setlist, DeviceVariant::Pro).left(56 + 4136 + 100)
        << QStringLiteral("shorter than a setlist (4292 of 264760 bytes); 1 of its 64 records shown") << true;
    // One byte under the full 4136, the closest length that must still be refused.
    QTest::newRow("short preset") << QStringLiteral("Cut.h5e") << QByteArray(4135, '\0')
                                  << QStringLiteral("shorter than a preset (4135 of 4136 bytes)") << true;
    QTest::newRow("short HD 400 preset") << QStringLiteral("Cut.h4e") << QByteArray("H3EP")
                                         << QStringLiteral("shorter than a preset (4 of 200 bytes)") << true;
    QTest::newRow("missing, no extension") << QStringLiteral("Gone") << QByteArray() << QStringLiteral("no such file or directory")
                                           << false;
    QTest::newRow("missing") << QStringLiteral("Gone.h5e") << QByteArray() << QStringLiteral("no such file or directory")
                             << false;
    // A file named directly is an error if its extension is unknown, whereas
    // directoryShowsItsModelFiles expects the same name to be passed over silently in a directory.
    QTest::newRow("unknown extension") << QStringLiteral("notes.txt") << QByteArray("x")
                                       << QStringLiteral("not a preset, setlist or bundle file") << false;
}

// Passes a bad file followed by a good one, so success for the second shows that the run goes on
// after an error. The exit code must still be 1 in both output forms.
void TstInfo::failuresAreReportedAndOthersShown()
{
    QFETCH(QString, bad);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QString badPath = dir.filePath(bad);
    if (!content.isEmpty())
        QVERIFY(writeFile(badPath, content));
    const QString good = dir.filePath(QStringLiteral("Good.h5e"));
    QVERIFY(writeFile(good, familyFile(FileKind::Preset, DeviceVariant::Hd500)));

    const auto r = info({badPath, good});
    QCOMPARE(r.exitCode, 1);
    // The message follows the path as it was given on the command line, which lets a user match
    // errors to arguments.
    QVERIFY2(r.err.contains(badPath + QStringLiteral(": ") + message), qPrintable(r.err));
    // The error output must concern the bad file alone.
    QVERIFY(!r.err.contains(good));
    QVERIFY(r.out.contains(QFileInfo(good).absoluteFilePath() + QLatin1Char('\n')));
    QVERIFY(r.out.contains(QLatin1String("  preset 1 \"Lead\"\n")));
    QCOMPARE(r.out.contains(QFileInfo(badPath).absoluteFilePath()), shown);
    // Neither branch may leave a trace: an existing file keeps its bytes and a missing one is not
    // created.
    if (!content.isEmpty())
        QCOMPARE(readFile(badPath), content);
    else
        QVERIFY(!QFileInfo::exists(badPath));

    const auto j = info({QStringLiteral("--json"), badPath, good});
    QCOMPARE(j.exitCode, 1);
    const QJsonArray files = jsonFiles(j);
    // Unlike the text, the JSON has an entry for the bad file even when `shown` is false, and
    // keeps the order of the arguments.
    QCOMPARE(files.size(), qsizetype(2));
    const QJsonObject badJson = files.at(0).toObject();
    QVERIFY(badJson.value(QLatin1String("error")).toString().contains(message));
    // The key is optional, because a missing or unknown file has no size to judge; where it is
    // present it must be false.
    if (badJson.contains(QLatin1String("sizeFits")))
        QCOMPARE(badJson.value(QLatin1String("sizeFits")).toBool(), false);
    QVERIFY(!files.at(1).toObject().contains(QLatin1String("error")));
}

// Passes a directory instead of files. The entries are created out of order and include an
// upper-case extension, a foreign file and a subdirectory named like a preset, so sorting and
// filtering are both exercised.
void TstInfo::directoryShowsItsModelFiles()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.hrb")), familyFile(FileKind::Bundle, DeviceVariant::Pro)));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("A.h5e")), familyFile(FileKind::Preset, DeviceVariant::Hd500)));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("c.H4E")), compactPreset()));
    // A ten-byte HD 300 setlist is listed with its size but not read, and the exit code stays 0.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("d.h3s")), QByteArray(10, '\0')));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), QByteArray("x")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.h5e")));

    const auto r = info({QStringLiteral("--json"), dir.path()});
    QCOMPARE(r.exitCode, 0);
    QStringList names;
    for (const QJsonValue &v : jsonFiles(r))
        names << QFileInfo(v.toObject().value(QLatin1String("path")).toString()).fileName();
    QCOMPARE(names, (QStringList{QStringLiteral("A.h5e"), QStringLiteral("b.hrb"), QStringLiteral("c.H4E"),
                                 QStringLiteral("d.h3s")}));

    // Text: one line a file by default, every record with --records.
    const auto text = info({dir.path()});
    QCOMPARE(text.exitCode, 0);
    const QString abs = QFileInfo(dir.path()).absoluteFilePath() + QLatin1Char('/');
    // The full output is compared, so no further line, such as one for notes.txt or sub.h5e, may
    // appear. c.H4E has the same content as the HD 300 fixture and is called an HD 400 preset
    // because of its extension.
    QCOMPARE(text.out, abs + QStringLiteral("A.h5e: preset of the HD 500, model HD 500, 4136 bytes (fits), 1 record, first \"Lead\"\n")
                           + abs + QStringLiteral("b.hrb: bundle of the HD Pro, model HD Pro, 2118120 bytes (fits), 512 records, first \"Lead\"\n")
                           + abs + QStringLiteral("c.H4E: preset of the HD 400, 200 bytes (fits), \"My Tone\"\n")
                           + abs + QStringLiteral("d.h3s: setlist of the HD 300, 10 bytes, not read\n"));
    const auto records = info({QStringLiteral("--records"), dir.path()});
    QCOMPARE(records.exitCode, 0);
    // Even with --records a setlist that isn't read shows just its kind and size.
    QVERIFY(records.out.contains(QLatin1String("  kind: setlist of the HD 300\n  size: 10 bytes\n")));
    QVERIFY(records.out.contains(QLatin1String("  kind: preset of the HD 400\n")));
    QVERIFY(records.out.contains(QLatin1String("  setlist 8 preset 64 \"Last\"\n")));
    QVERIFY(!records.out.contains(QLatin1String("notes.txt")));
}

// Exit code 2 stands for a wrong command line, as opposed to 1 for files that failed. An empty
// text column demands that the stream is empty; it does not mean the stream goes unchecked.
void TstInfo::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outText");
    QTest::addColumn<QString>("errText");
    QTest::newRow("no path") << QStringList{} << 2 << QString() << QStringLiteral("no PATH given");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus"), QStringLiteral("x.h5e")} << 2 << QString()
                                    << QStringLiteral("bogus");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--json") << QString();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << QStringLiteral(PATCHMORPH_VERSION)
                             << QString();
}

void TstInfo::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, outText);
    QFETCH(QString, errText);
    const auto r = info(args);
    QCOMPARE(r.exitCode, status);
    if (outText.isEmpty())
        QCOMPARE(r.out, QString());
    else
        QVERIFY2(r.out.contains(outText), qPrintable(r.out));
    if (errText.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.contains(errText), qPrintable(r.err));
    // Just the help row must begin with the usage line of this subcommand, not that of the whole
    // program.
    if (args == QStringList{QStringLiteral("--help")})
        QVERIFY(r.out.startsWith(QLatin1String("Usage: patchmorph-cli info ")));
}

// Runs with a QCoreApplication and so needs no display. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstInfo)
#include "tst_info.moc"
