// SPDX-License-Identifier: GPL-3.0-or-later
// Describing files from their bytes: what each field of a record and of an HD 300/400 preset is
// named, which records a short file shows, and when a file counts as failed.

#include "describe/fileDescription.h"
#include "formats/bigEndian.h"
#include "model/catalogue.h"
#include "model/deviceModels.h"

#include <QtTest>

using namespace pm;
using namespace pm::describe;
namespace rec = layout::rec;

namespace {

// A reader over `bytes` that counts its calls.
FileReader readerOf(const QByteArray &bytes, int *calls)
{
    // The bytes are captured by value, so the reader may outlive the caller's array; `calls` is a
    // bare pointer and has to stay valid as long as the reader is used.
    return [bytes, calls](qint64 maxBytes) {
        ++*calls;
        FileRead r;
        r.ok = true;
        // The size is that of the whole content even when maxBytes cuts the bytes handed over.
        r.size = bytes.size();
        r.bytes = bytes.left(qsizetype(maxBytes));
        return r;
    };
}

FileDescription describeBytes(const QString &name, const QByteArray &bytes)
{
    int calls = 0;
    return describeFile(name, readerOf(bytes, &calls));
}

// A preset with amp 1 Treadplate, cab 1 switched off, effect 1 a Noise Gate with the given
// on/off and placement bytes.
QByteArray preset(std::uint8_t enable, std::uint8_t placement)
{
    // Zero first, so that fields not set below read as code 0; familyRecord() relies on this for
    // both inputs.
    QByteArray b(layout::fileSize(FileKind::Preset), '\0');
    be::putU32(b, rec::amp1Block, 0x0007000Bu);
    b[rec::amp1Model] = 11;
    // Both cabs get model byte 16 and differ in the enable byte alone, so a different name for cab
    // 1 can only come from its being switched off.
    b[rec::cab1Model] = 16;
    b[rec::cab1Enable] = 0;
    b[rec::cab2Model] = 16;
    b[rec::cab2Enable] = 1;
    // Block 0 is filled after this loop, which would otherwise reset it to the empty type.
    for (int k = 0; k < rec::kFxBlocks; ++k)
        be::putU32(b, rec::fxBlock(k), kEmptyEffectType);
    be::putU32(b, rec::fxBlock(0), 0x02000011u);
    b[rec::fxBlock(0) + rec::fxEnable] = char(enable);
    b[rec::fxBlock(0) + rec::fxPlacement] = char(placement);
    // The explicit length keeps the NUL inside the name; without it the literal would end at
    // "Lead". The inner NUL and the tab are to show as question marks, while the zeros after them
    // are dropped.
    b.replace(rec::name, 6, QByteArray("Lead\0\t", 6));
    return b;
}

} // namespace

// Feeds bytes held in memory to describeFile() through a reader function, so no file on disk is
// needed. The name's extension selects model and kind, the bytes give the content. QtTest runs
// each slot once per row of the slot with the same name plus "_data", where there is one.
class TstFileDescription : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void familyRecord();
    void effectPlacement_data();
    void effectPlacement();
    void shortFilesShowWholeRecords_data();
    void shortFilesShowWholeRecords();
    void compactPreset_data();
    void compactPreset();
    void readOnlyForKnownNames();
};

void TstFileDescription::familyRecord()
{
    // The extension decides whose code tables apply: .hbe is a preset of the HD Desktop, on which
    // the input names at the end depend.
    const FileDescription d = describeBytes(QStringLiteral("Lead.hbe"), preset(1, 0));
    QVERIFY(d.problem.isEmpty());
    QVERIFY(d.familyFile && d.sizeFits());
    // Checked before front(), which needs at least one record; a failing QCOMPARE leaves the slot
    // here.
    QCOMPARE(d.records.size(), std::size_t(1));
    const RecordDescription &r = d.records.front();
    QCOMPARE(r.name, QStringLiteral("Lead??")); // control bytes shown, trailing NULs dropped
    QCOMPARE(r.amp1.name, QStringLiteral("Treadplate"));
    QCOMPARE(r.cab1.model.name, QStringLiteral("No Cab")); // switched off, whatever its model byte
    QVERIFY(!r.cab1.enabled);
    // The expected name is looked up by code 16 instead of being spelled out, so the check
    // survives a reordered or renamed cab list.
    QCOMPARE(r.cab2.model.name, catalogue::cabList().at(catalogue::cabPosition(16).value()));
    QCOMPARE(r.ampA.state, BlockState::Known);
    QCOMPARE(r.ampA.name, QStringLiteral("Treadplate"));
    QCOMPARE(r.effects[0].block.name, QStringLiteral("Noise Gate"));
    QCOMPARE(r.effects[0].block.category, QStringLiteral("Dynamics"));
    QCOMPARE(r.effects[1].block.state, BlockState::Empty);
    // The HD Desktop has no input code 0 on input 1.
    QCOMPARE(r.input1.name, QStringLiteral("code 0"));
    // Input 2 holds the same zero as input 1 yet has a name for it: the two inputs do not share
    // one code table.
    QCOMPARE(r.input2.name, QStringLiteral("Same"));
}

void TstFileDescription::effectPlacement_data()
{
    QTest::addColumn<int>("placement");
    QTest::addColumn<int>("where"); // 0 pre, 1 post, -1 none
    // The rows sit at the borders: 2 still counts as pre, 3 is post, 5 still is, and from 6 a byte
    // has no placement; 255 is the largest byte.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("3") << 3 << 1;
    QTest::newRow("5") << 5 << 1;
    QTest::newRow("6") << 6 << -1;
    QTest::newRow("255") << 255 << -1;
}

void TstFileDescription::effectPlacement()
{
    QFETCH(int, placement);
    QFETCH(int, where);
    // The enable byte is 2, not 1, so on() must accept a value other than 1 while enableByte keeps
    // the raw byte.
    const EffectBlock e = describeBytes(QStringLiteral("a.h5e"), preset(2, std::uint8_t(placement))).records[0].effects[0];
    QCOMPARE(e.placementByte, std::uint8_t(placement));
    // An unknown placement leaves the optional empty instead of falling back to pre or post, so it
    // is dereferenced only when a row expects a value.
    QCOMPARE(e.placement.has_value(), where >= 0);
    if (where >= 0)
        QCOMPARE(*e.placement, where == 0 ? Placement::Pre : Placement::Post);
    QVERIFY(e.on());
    QCOMPARE(e.enableByte, std::uint8_t(2));
}

void TstFileDescription::shortFilesShowWholeRecords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<int>("records");
    // Start of the second record. A file ending one byte before that record's end shows just the
    // first; one ending exactly at its end shows both.
    const qsizetype second = layout::recordOffsets(FileKind::Setlist).at(1);
    QTest::newRow("setlist cut inside record 2") << "Gig.h5s" << second + layout::kRecordSize - 1 << 1;
    QTest::newRow("setlist with two whole records") << "Gig.h5s" << second + layout::kRecordSize << 2;
    QTest::newRow("preset one byte short") << "One.pxe" << layout::fileSize(FileKind::Preset) - 1 << 0;
    // An empty file is not a read error: it gets the same "shorter than" message, counting 0
    // records.
    QTest::newRow("empty bundle") << "All.hrb" << qsizetype(0) << 0;
}

void TstFileDescription::shortFilesShowWholeRecords()
{
    QFETCH(QString, name);
    QFETCH(qsizetype, size);
    QFETCH(int, records);
    // Zeros suffice, since only the record count, the size check and the message are looked at,
    // not the fields.
    const FileDescription d = describeBytes(name, QByteArray(size, '\0'));
    QCOMPARE(int(d.records.size()), records);
    QVERIFY(!d.sizeFits());
    QVERIFY2(d.problem.startsWith(QStringLiteral("shorter than a ")), qPrintable(d.problem));
    QVERIFY2(d.problem.contains(QStringLiteral("; %1 of its").arg(records)), qPrintable(d.problem));
}

void TstFileDescription::compactPreset_data()
{
    QTest::addColumn<int>("cab");
    QTest::addColumn<int>("preAmp");
    QTest::addColumn<QString>("cabName");
    QTest::addColumn<bool>("ampCounterpart");
    // The no-cab code and a cab code without counterpart must stay distinct, and only the first
    // sets noCab. Pre-amp flags 0 and 1 both leave the amp its counterpart; with flag 2 the same
    // amp code has none.
    QTest::newRow("no cab") << int(compact::kNoCabCode) << 0 << "No Cab" << true;
    QTest::newRow("cab code 0 has none") << 0 << 1 << "no counterpart" << true;
    QTest::newRow("pre-amp flag out of range") << int(compact::kNoCabCode) << 2 << "No Cab" << false;
}

void TstFileDescription::compactPreset()
{
    QFETCH(int, cab);
    QFETCH(int, preAmp);
    QFETCH(QString, cabName);
    QFETCH(bool, ampCounterpart);
    QByteArray b(compact::kSize, '\0');
    b.replace(0, compact::kMagicSize, compact::kMagic);
    b[compact::off::cabModel] = char(cab);
    b[compact::off::preAmp] = char(preAmp);
    // The amp and reverb codes are the same in every row, so a differing result comes from the cab
    // code or the pre-amp flag.
    b[compact::off::ampModel] = 29;
    b[compact::off::reverbModel] = 10;
    const FileDescription d = describeBytes(QStringLiteral("x.h4e"), b);
    QVERIFY(d.problem.isEmpty());
    QVERIFY(d.compactPreset && d.magicOk && d.preset);
    QCOMPARE(d.preset->noCab, cab == compact::kNoCabCode);
    QCOMPARE(d.preset->cab.name, cabName);
    QCOMPARE(d.preset->amp.exists, ampCounterpart);
    // Reverb code 10 is a Plate in the reverb category of the larger models.
    QCOMPARE(d.preset->reverb.name, QStringLiteral("Plate"));
    QCOMPARE(d.preset->reverb.effect->category, rec::kReverbCategory);
    QCOMPARE(hex32(d.preset->reverb.type), QStringLiteral("0x0204001E"));

    // One byte short gives no preset at all, not a partial one. The name is .h3e here and .h4e
    // above, so both compact models are covered.
    const FileDescription cut = describeBytes(QStringLiteral("x.h3e"), b.left(compact::kSize - 1));
    QVERIFY(!cut.preset);
    QVERIFY(cut.problem.startsWith(QStringLiteral("shorter than a preset (199 of 200 bytes)")));
}

void TstFileDescription::readOnlyForKnownNames()
{
    // Shared by the first two readers, so it is a running total: still 0 after the unknown
    // extension, 1 after the known one.
    int calls = 0;
    const FileDescription unknown = describeFile(QStringLiteral("notes.txt"), readerOf("x", &calls));
    QCOMPARE(calls, 0);
    QVERIFY(!unknown.match);
    QVERIFY(unknown.problem.contains(QStringLiteral("(extension \"txt\")")));

    // The upper-case extension has to match as well. The file is read, but three bytes of content
    // raise no complaint about size: the result carries a note, not a problem.
    const FileDescription note = describeFile(QStringLiteral("Set.H3S"), readerOf("abc", &calls));
    QCOMPARE(calls, 1);
    QVERIFY(note.problem.isEmpty());
    QCOMPARE(note.note, QStringLiteral("HD 300/400 bundles and setlists are not read"));

    // This reader gives only an error and never sets `ok`; its text must come through as the
    // problem unchanged.
    const FileDescription failed = describeFile(QStringLiteral("a.h5e"), [](qint64) {
        FileRead r;
        r.error = QStringLiteral("cannot be read: denied");
        return r;
    });
    QVERIFY(!failed.read);
    QCOMPARE(failed.problem, QStringLiteral("cannot be read: denied"));
}

QTEST_GUILESS_MAIN(TstFileDescription)
#include "tst_fileDescription.moc"
