// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/familyLayout.h"

#include <QTest>

#include <algorithm>

using namespace pm;
using layout::IdPosition;

// Checks the byte layout of preset, setlist and bundle files against literal numbers: sizes,
// record and header offsets, the bytes that identify a device model, and the detection that reads
// them. The numbers nest: a setlist is a 56-byte header plus 64 records of 4136 bytes, and a
// bundle is a 40-byte header plus eight setlists. Test slots take their rows from a _data partner,
// and the enums are declared as meta types here so that they can be row values. Detection runs on
// files that stamped() builds from the layout's own tables, so the literal comparisons in the
// other tests are what tie those tables to fixed numbers.
Q_DECLARE_METATYPE(pm::FileKind)
Q_DECLARE_METATYPE(pm::DeviceVariant)

namespace {

struct ExpectedId {
    qsizetype pos;
    IdPosition::Field field;
};

// A zero-filled file of kind k whose identification positions all hold model v's values.
QByteArray stamped(FileKind k, DeviceVariant v)
{
    // The zero fill matters beyond the size: stampedBytes() expects bytes outside the
    // identification positions, such as 68 and 69 of a setlist, to be still 0.
    QByteArray bytes(layout::fileSize(k), '\0');
    // A variant without an identity is no error here; the caller gets a full-size file of zeros.
    const std::optional<layout::ModelIdentity> id = layout::identity(v);
    if (!id)
        return bytes;
    // The position list says which field goes where, so one loop serves all kinds: the HD 500 code
    // 0x27 lands on byte 11 of a preset but on byte 23 of a setlist header.
    for (const IdPosition &p : layout::identificationPositions(k))
        bytes[p.pos] = static_cast<char>(layout::identityValue(*id, p.field));
    return bytes;
}

} // namespace

// Qt Test runs the private slots in declaration order, calling a _data slot first and then its
// partner once per row. The pair is tied only by the _data suffix, and the columns only by the
// names that QFETCH looks up at run time, so a rename on one side must be repeated on the other.
class TstFamilyLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizesAndRecords_data();
    void sizesAndRecords();
    void headerOffsets_data();
    void headerOffsets();
    void fieldPositionsInFirstRecords_data();
    void fieldPositionsInFirstRecords();
    void identities_data();
    void identities();
    void identificationPositions_data();
    void identificationPositions();
    void stampedBytes_data();
    void stampedBytes();
    void identifyModel_data();
    void identifyModel();
};

void TstFamilyLayout::sizesAndRecords_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QList<qsizetype>>("probe"); // index, offset, index, offset, ...

    // The casts are needed: a streamed value must have exactly the type of its column, and a plain
    // literal would be an int.
    QTest::newRow("preset") << FileKind::Preset << qsizetype(4136) << qsizetype(1) << QList<qsizetype>{0, 0};
    // 56 + 64 * 4136 = 264760, and record 63 starts at 56 + 63 * 4136 = 260624.
    QTest::newRow("setlist") << FileKind::Setlist << qsizetype(264760) << qsizetype(64)
                             << QList<qsizetype>{0, 56, 1, 4192, 63, 260624};
    // Block 1 record 0 follows block 0 record 63 after the 56-byte setlist header.
    QTest::newRow("bundle") << FileKind::Bundle << qsizetype(2118120) << qsizetype(512)
                            << QList<qsizetype>{0, 96, 1, 4232, 63, 260664, 64, 264856, 511, 2113984};
}

void TstFamilyLayout::sizesAndRecords()
{
    QFETCH(FileKind, kind);
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, count);
    QFETCH(QList<qsizetype>, probe);

    QCOMPARE(layout::fileSize(kind), size);
    QCOMPARE(layout::recordCount(kind), count);
    const std::vector<qsizetype> &offsets = layout::recordOffsets(kind);
    // A failed QCOMPARE leaves the function, so the indexing and back() below run only on a list
    // of the expected, non-zero length.
    QCOMPARE(qsizetype(offsets.size()), count);
    // The probe list is read in pairs, index then offset; the i + 1 bound keeps an unpaired last
    // entry from being read past the end.
    for (qsizetype i = 0; i + 1 < probe.size(); i += 2)
        QCOMPARE(offsets.at(std::size_t(probe.at(i))), probe.at(i + 1));
    // File order, no overlap, and the last record ends exactly at the end of the file.
    for (std::size_t i = 1; i < offsets.size(); ++i)
        QVERIFY(offsets[i] >= offsets[i - 1] + layout::kRecordSize);
    // For a setlist this is 260624 + 4136 = 264760.
    QCOMPARE(offsets.back() + layout::kRecordSize, size);
}

void TstFamilyLayout::headerOffsets_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QList<qsizetype>>("expected");
    // A preset is a bare record, so its list of headers is empty.
    QTest::newRow("preset") << FileKind::Preset << QList<qsizetype>{};
    QTest::newRow("setlist") << FileKind::Setlist << QList<qsizetype>{0};
    // The bundle's own header comes first, then the eight setlist headers, 264760 bytes apart from
    // 40 on: 40 + 7 * 264760 = 1853360.
    QTest::newRow("bundle") << FileKind::Bundle
                            << QList<qsizetype>{0, 40, 264800, 529560, 794320, 1059080, 1323840, 1588600, 1853360};
}

void TstFamilyLayout::headerOffsets()
{
    QFETCH(FileKind, kind);
    QFETCH(QList<qsizetype>, expected);
    // Binding the result once makes begin() and end() below come from the same vector.
    const std::vector<qsizetype> &got = layout::headerOffsets(kind);
    QCOMPARE(QList<qsizetype>(got.begin(), got.end()), expected);
}

void TstFamilyLayout::fieldPositionsInFirstRecords_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<qsizetype>("amp1");
    QTest::addColumn<qsizetype>("amp2");
    QTest::addColumn<qsizetype>("input1");
    QTest::addColumn<qsizetype>("input2");
    // In a preset the record starts at 0, so these are also the offsets within a record. The rows
    // below add the start of their first record: 83 + 56 = 139 for a setlist and 83 + 96 = 179 for
    // a bundle.
    QTest::newRow("preset") << FileKind::Preset << qsizetype(83) << qsizetype(339) << qsizetype(4134) << qsizetype(4135);
    QTest::newRow("setlist") << FileKind::Setlist << qsizetype(139) << qsizetype(395) << qsizetype(4190) << qsizetype(4191);
    QTest::newRow("bundle") << FileKind::Bundle << qsizetype(179) << qsizetype(435) << qsizetype(4230) << qsizetype(4231);
}

void TstFamilyLayout::fieldPositionsInFirstRecords()
{
    QFETCH(FileKind, kind);
    QFETCH(qsizetype, amp1);
    QFETCH(qsizetype, amp2);
    QFETCH(qsizetype, input1);
    QFETCH(qsizetype, input2);
    // The rec constants count from the start of a record, so they must be added to a record offset
    // before they index a file.
    const qsizetype first = layout::recordOffsets(kind).front();
    QCOMPARE(first + layout::rec::amp1Model, amp1);
    QCOMPARE(first + layout::rec::amp2Model, amp2);
    QCOMPARE(first + layout::rec::input1Source, input1);
    QCOMPARE(first + layout::rec::input2Source, input2);
    // The input fields are the last two bytes of every record.
    const qsizetype last = layout::recordOffsets(kind).back();
    // With the last setlist record at 260624 this is 260624 + 4135 = 264759, one less than the
    // size.
    QCOMPARE(last + layout::rec::input2Source, layout::fileSize(kind) - 1);
    QCOMPARE(last + layout::rec::input1Source, layout::fileSize(kind) - 2);
}

void TstFamilyLayout::identities_data()
{
    QTest::addColumn<DeviceVariant>("variant");
    QTest::addColumn<QByteArray>("values"); // code, A, B, C, byte 12, byte 13
    // The explicit length is needed because some rows hold zero bytes, at which a constructor
    // working from the pointer alone would stop.
    QTest::newRow("HD 500") << DeviceVariant::Hd500 << QByteArray("\x27\x02\x01\x30\x02\x21", 6);
    QTest::newRow("HD 500X") << DeviceVariant::Hd500X << QByteArray("\x2D\x05\x00\x00\x02\x21", 6);
    QTest::newRow("HD Desktop") << DeviceVariant::Desktop << QByteArray("\x28\x03\x01\x01\x02\x21", 6);
    QTest::newRow("HD Pro") << DeviceVariant::Pro << QByteArray("\x29\x04\x00\x02\x02\x21", 6);
    QTest::newRow("HD ProX") << DeviceVariant::ProX << QByteArray("\x2E\x06\x00\x00\x02\x23", 6);
    // An empty value stands for a variant that must have no identity.
    QTest::newRow("HD 300") << DeviceVariant::Hd300 << QByteArray();
    QTest::newRow("HD 400") << DeviceVariant::Hd400 << QByteArray();
}

void TstFamilyLayout::identities()
{
    QFETCH(DeviceVariant, variant);
    QFETCH(QByteArray, values);
    const std::optional<layout::ModelIdentity> id = layout::identity(variant);
    // Presence is compared before the identity is dereferenced, so a missing one fails here and an
    // expected absence ends the test at the return below.
    QCOMPARE(id.has_value(), !values.isEmpty());
    if (!id)
        return;
    // The members are listed in the order of the values column, not in file order; the array below
    // must keep the same order, since both are compared by index.
    const std::uint8_t fields[] = {id->modelCode, id->modelTagA, id->modelTagB,
                                   id->modelTagC, id->presetByte12, id->presetByte13};
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(fields), 6), values);
    const IdPosition::Field order[] = {IdPosition::ModelCode, IdPosition::TagA,   IdPosition::TagB,
                                       IdPosition::TagC,      IdPosition::Byte12, IdPosition::Byte13};
    // The same six values are read again through identityValue(), which catches a field mapped to
    // the wrong member even when the members themselves are right.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(layout::identityValue(*id, order[i]), std::uint8_t(values.at(i)));
}

void TstFamilyLayout::identificationPositions_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QList<qsizetype>>("first"); // positions of the first entries, in order
    QTest::addColumn<QList<qsizetype>>("last");  // positions of the last entries, in order
    QTest::addColumn<QList<qsizetype>>("checks"); // pos, field, pos, field, ...

    using F = IdPosition;
    // Only six positions exist here, so the first and last lists both hold the whole set. The
    // enumerators convert to qsizetype, which lets them share a list with the positions.
    QTest::newRow("preset") << FileKind::Preset << qsizetype(6) << QList<qsizetype>{11, 12, 13, 19, 20, 21}
                            << QList<qsizetype>{11, 12, 13, 19, 20, 21}
                            << QList<qsizetype>{11, F::ModelCode, 12, F::Byte12, 13, F::Byte13,
                                                19, F::TagA, 20, F::TagB, 21, F::TagC};
    // One header and 64 records with four positions each give 4 + 256 = 260. A header has the tags
    // at +11 to +13 and the code at +23, while a record has the code at +11 and the tags at +19 to
    // +21: 56 + 11 = 67 is a code.
    QTest::newRow("setlist") << FileKind::Setlist << qsizetype(260)
                             << QList<qsizetype>{11, 12, 13, 23, 67, 75, 76, 77}
                             << QList<qsizetype>{260635, 260643, 260644, 260645}
                             << QList<qsizetype>{11, F::TagA, 12, F::TagB, 13, F::TagC, 23, F::ModelCode,
                                                 67, F::ModelCode, 75, F::TagA, 76, F::TagB, 77, F::TagC,
                                                 260635, F::ModelCode, 260645, F::TagC};
    // Nine headers and 512 records give (9 + 512) * 4 = 2084. The first twelve entries cover the
    // bundle header at 0, the setlist header at 40 and the record at 96.
    QTest::newRow("bundle") << FileKind::Bundle << qsizetype(2084)
                            << QList<qsizetype>{11, 12, 13, 23, 51, 52, 53, 63, 107, 115, 116, 117}
                            << QList<qsizetype>{2113995, 2114003, 2114004, 2114005}
                            << QList<qsizetype>{11, F::TagA, 23, F::ModelCode, 51, F::TagA, 52, F::TagB,
                                                53, F::TagC, 63, F::ModelCode, 107, F::ModelCode, 115, F::TagA,
                                                117, F::TagC,
                                                // record (6, 63), setlist header 7, record (7, 0)
                                                1849235, F::ModelCode, 1853371, F::TagA, 1853383, F::ModelCode,
                                                1853427, F::ModelCode, 2114005, F::TagC};
}

void TstFamilyLayout::identificationPositions()
{
    QFETCH(FileKind, kind);
    QFETCH(qsizetype, count);
    QFETCH(QList<qsizetype>, first);
    QFETCH(QList<qsizetype>, last);
    QFETCH(QList<qsizetype>, checks);

    const std::vector<IdPosition> &positions = layout::identificationPositions(kind);
    QCOMPARE(qsizetype(positions.size()), count);
    for (qsizetype i = 0; i < first.size(); ++i)
        QCOMPARE(positions.at(std::size_t(i)).pos, first.at(i));
    // Counts back from the end: with 260 positions and four expected entries, i = 0 reads index
    // 256.
    for (qsizetype i = 0; i < last.size(); ++i)
        QCOMPARE(positions.at(positions.size() - std::size_t(last.size() - i)).pos, last.at(i));
    for (qsizetype i = 0; i + 1 < checks.size(); i += 2) {
        // Looks the position up by value, so a check can point into the middle of a bundle without
        // knowing its index.
        const auto it = std::find_if(positions.begin(), positions.end(),
                                     [&](const IdPosition &p) { return p.pos == checks.at(i); });
        QVERIFY2(it != positions.end(), qPrintable(QString::number(checks.at(i))));
        QCOMPARE(qsizetype(it->field), checks.at(i + 1));
    }
    // File order: strictly ascending, and every position inside the file.
    for (std::size_t i = 1; i < positions.size(); ++i)
        QVERIFY(positions[i].pos > positions[i - 1].pos);
    // The list is ascending by now, so checking its last entry bounds them all; stamped() writes
    // through these positions without a check of its own.
    QVERIFY(positions.back().pos < layout::fileSize(kind));
    // Every record carries its four values at +11, +19, +20, +21; in setlists and bundles
    // offsets 12 and 13 of a record are not identification bytes.
    for (qsizetype record : layout::recordOffsets(kind)) {
        for (qsizetype f : {11, 19, 20, 21}) {
            QVERIFY(std::any_of(positions.begin(), positions.end(),
                                [&](const IdPosition &p) { return p.pos == record + f; }));
        }
        // A preset is left out because its bytes 12 and 13 are identification bytes.
        if (kind != FileKind::Preset) {
            QVERIFY(std::none_of(positions.begin(), positions.end(), [&](const IdPosition &p) {
                return p.pos == record + 12 || p.pos == record + 13;
            }));
        }
    }
}

void TstFamilyLayout::stampedBytes_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<DeviceVariant>("variant");
    QTest::addColumn<QList<qsizetype>>("positions");
    QTest::addColumn<QByteArray>("values");

    // Values follow file order here, so bytes 12 and 13 come right after the code, unlike in the
    // identities() table.
    QTest::newRow("ProX preset") << FileKind::Preset << DeviceVariant::ProX
                                 << QList<qsizetype>{11, 12, 13, 19, 20, 21} << QByteArray("\x2E\x02\x23\x06\x00\x00", 6);
    QTest::newRow("500X preset") << FileKind::Preset << DeviceVariant::Hd500X
                                 << QList<qsizetype>{11, 12, 13, 19, 20, 21} << QByteArray("\x2D\x02\x21\x05\x00\x00", 6);
    QList<qsizetype> headers;
    QByteArray headerValues;
    // Builds positions and values side by side, four per header; the values run tag A, B, C, then
    // code, to match +11, +12, +13 and +23.
    for (qsizetype h : {0, 40, 264800, 529560, 794320, 1059080, 1323840, 1588600, 1853360}) {
        headers << h + 11 << h + 12 << h + 13 << h + 23;
        headerValues += QByteArray("\x02\x01\x30\x27", 4);
    }
    QTest::newRow("HD 500 bundle headers") << FileKind::Bundle << DeviceVariant::Hd500 << headers << headerValues;
    QTest::newRow("Desktop bundle records") << FileKind::Bundle << DeviceVariant::Desktop
                                            << QList<qsizetype>{107, 115, 116, 117, 2113995, 2114003, 2114004, 2114005}
                                            << QByteArray("\x28\x03\x01\x01\x28\x03\x01\x01", 8);
    // The last two positions are offsets 12 and 13 of the first record. They must stay 0, although
    // the Pro has 0x02 and 0x21 for those fields in a preset.
    QTest::newRow("Pro setlist") << FileKind::Setlist << DeviceVariant::Pro
                                 << QList<qsizetype>{11, 12, 13, 23, 67, 75, 76, 77, 68, 69}
                                 << QByteArray("\x04\x00\x02\x29\x29\x04\x00\x02\x00\x00", 10);
}

void TstFamilyLayout::stampedBytes()
{
    QFETCH(FileKind, kind);
    QFETCH(DeviceVariant, variant);
    QFETCH(QList<qsizetype>, positions);
    QFETCH(QByteArray, values);
    const QByteArray bytes = stamped(kind, variant);
    for (qsizetype i = 0; i < positions.size(); ++i)
        QCOMPARE(std::uint8_t(bytes.at(positions.at(i))), std::uint8_t(values.at(i)));
}

void TstFamilyLayout::identifyModel_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<DeviceVariant>("variant");
    // Crosses each kind with each family variant. A variant listed there needs an identity:
    // without one stamped() returns zeros, which the test expects to name no model.
    for (FileKind k : kAllKinds) {
        for (DeviceVariant v : kFamilyVariants) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(kindName(k)),
                                                                 QLatin1String(variantInfo(v).displayName))))
                << k << v;
        }
    }
}

void TstFamilyLayout::identifyModel()
{
    QFETCH(FileKind, kind);
    QFETCH(DeviceVariant, variant);
    QByteArray bytes = stamped(kind, variant);
    QCOMPARE(layout::identifyModel(bytes, kind), std::optional<DeviceVariant>(variant));

    // One identification byte of another value anywhere (here the last) names no model.
    const qsizetype lastPos = layout::identificationPositions(kind).back().pos;
    QByteArray changed = bytes;
    changed[lastPos] = char(0x7F);
    QCOMPARE(layout::identifyModel(changed, kind), std::nullopt);

    // A short file is judged by the positions it holds; none at all names nothing.
    QCOMPARE(layout::identifyModel(QByteArrayView(bytes).first(lastPos), kind), std::optional<DeviceVariant>(variant));
    // The first position is 11 in each kind, so a view of bytes 0 to 10 holds none of them.
    QCOMPARE(layout::identifyModel(QByteArrayView(bytes).first(11), kind), std::nullopt);
    QCOMPARE(layout::identifyModel(QByteArrayView(), kind), std::nullopt);
    // A full-size file of zeros has every position but matches no model, since no model code is 0.
    QCOMPARE(layout::identifyModel(QByteArray(layout::fileSize(kind), '\0'), kind), std::nullopt);
}

// Supplies main() with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TstFamilyLayout)
#include "tst_familyLayout.moc"
