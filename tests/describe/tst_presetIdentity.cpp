// SPDX-License-Identifier: GPL-3.0-or-later
// Naming the model of a family file as real files hold their identification bytes: the model code
// and first tag decide, the bytes that vary between firmware versions are shown, not judged.

#include "describe/fileDescription.h"
#include "describe/presetIdentity.h"
#include "fixtures.h"

#include <QtTest>

using namespace pm;
using namespace pm::describe;
using Version = std::array<std::uint8_t, 4>;

Q_DECLARE_METATYPE(pm::FileKind)
Q_DECLARE_METATYPE(pm::DeviceVariant)

class TstPresetIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realFilesNameTheirModel_data();
    void realFilesNameTheirModel();
    void disagreeingPlacesNameNoModel_data();
    void disagreeingPlacesNameNoModel();
    void shortFilesAreJudgedByWholePlaces();
    void describedFileCarriesIt();
};

void TstPresetIdentity::realFilesNameTheirModel_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<DeviceVariant>("model");
    QTest::addColumn<int>("tagB");
    QTest::addColumn<int>("tagC");
    // The pairs real files hold at record offsets 20, 21.
    const std::array<std::pair<int, int>, 4> versions{{{0, 0}, {2, 98}, {1, 50}, {1, 0}}};
    for (FileKind k : kAllKinds) {
        for (DeviceVariant v : kFamilyVariants) {
            for (const auto &[b, c] : versions)
                QTest::addRow("%s %s %d.%d", kindName(k), variantInfo(v).shortName, b, c) << k << v << b << c;
        }
    }
}

void TstPresetIdentity::realFilesNameTheirModel()
{
    QFETCH(FileKind, kind);
    QFETCH(DeviceVariant, model);
    QFETCH(int, tagB);
    QFETCH(int, tagC);
    const QByteArray bytes = fx::withRealIdentity(QByteArray(fx::sizeOf(kind), '\0'), kind, model, 2, 39,
                                                  std::uint8_t(tagB), std::uint8_t(tagC));
    const FileIdentity id = identifyFile(bytes, kind);
    QCOMPARE(id.model, std::optional<DeviceVariant>(model));
    QCOMPARE(id.version, std::optional<Version>(Version{2, 39, std::uint8_t(tagB), std::uint8_t(tagC)}));
    // Outside preset files, 12 and 13 of a record are no identification bytes: a setlist or a
    // bundle holds the table's values when its 20, 21 do.
    const fx::Identity table = fx::identityOf(model);
    QCOMPARE(id.tableValues, kind != FileKind::Preset && table.tagB == tagB && table.tagC == tagC);

    // The same file as a conversion writes it holds the table's values throughout.
    const FileIdentity stamped = identifyFile(fx::withIdentity(bytes, kind, model), kind);
    QCOMPARE(stamped.model, std::optional<DeviceVariant>(model));
    QVERIFY(stamped.tableValues);
}

void TstPresetIdentity::disagreeingPlacesNameNoModel_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<qsizetype>("pos");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("named");   // whether the file still names its model
    QTest::addColumn<bool>("version"); // whether the version bytes are still one set
    const qsizetype lastRecord = fx::recordStarts(FileKind::Bundle).back();
    const qsizetype block7 = fx::headerStarts(FileKind::Bundle).back();
    // HD 500X files: code 45, first tag 5. Code 41 is the HD Pro's, tag 4 too.
    QTest::newRow("preset code of no model") << FileKind::Preset << qsizetype(11) << 77 << false << true;
    QTest::newRow("preset code of another model") << FileKind::Preset << qsizetype(11) << 41 << false << true;
    QTest::newRow("preset tag of another model") << FileKind::Preset << qsizetype(19) << 4 << false << true;
    QTest::newRow("preset version byte") << FileKind::Preset << qsizetype(13) << 33 << true << true;
    QTest::newRow("bundle's last record code") << FileKind::Bundle << lastRecord + 11 << 41 << false << true;
    QTest::newRow("bundle's last setlist header tag") << FileKind::Bundle << block7 + 11 << 4 << false << true;
    QTest::newRow("bundle header code") << FileKind::Bundle << qsizetype(23) << 0 << false << true;
    QTest::newRow("bundle's last record version byte") << FileKind::Bundle << lastRecord + 21 << 0 << true << false;
    QTest::newRow("setlist header version byte") << FileKind::Setlist << qsizetype(12) << 1 << true << false;
}

void TstPresetIdentity::disagreeingPlacesNameNoModel()
{
    QFETCH(FileKind, kind);
    QFETCH(qsizetype, pos);
    QFETCH(int, value);
    QFETCH(bool, named);
    QFETCH(bool, version);
    QByteArray bytes = fx::withRealIdentity(QByteArray(fx::sizeOf(kind), '\0'), kind, DeviceVariant::Hd500X);
    bytes[pos] = char(value);
    const FileIdentity id = identifyFile(bytes, kind);
    QCOMPARE(id.model.has_value(), named);
    if (named)
        QCOMPARE(*id.model, DeviceVariant::Hd500X);
    QCOMPARE(id.version.has_value(), version);
    QVERIFY(!id.tableValues);
}

void TstPresetIdentity::shortFilesAreJudgedByWholePlaces()
{
    const QByteArray setlist =
        fx::withRealIdentity(QByteArray(fx::sizeOf(FileKind::Setlist), '\0'), FileKind::Setlist, DeviceVariant::Pro);
    // Cut between the second record's model code and its tag: the header and first record decide.
    const qsizetype second = fx::recordStarts(FileKind::Setlist).at(1);
    QCOMPARE(identifyFile(QByteArrayView(setlist).first(second + 15), FileKind::Setlist).model,
             std::optional<DeviceVariant>(DeviceVariant::Pro));
    QCOMPARE(identifyFile(QByteArrayView(setlist).first(23), FileKind::Setlist).model, std::nullopt);
    QCOMPARE(identifyFile(QByteArrayView(), FileKind::Preset).model, std::nullopt);
    QCOMPARE(identifyFile(QByteArray(fx::sizeOf(FileKind::Preset), '\0'), FileKind::Preset).model, std::nullopt);
}

void TstPresetIdentity::describedFileCarriesIt()
{
    const QByteArray bytes =
        fx::withRealIdentity(QByteArray(fx::sizeOf(FileKind::Preset), '\0'), FileKind::Preset, DeviceVariant::Hd500X);
    const FileDescription d = describeFile(QStringLiteral("Real.5xe"), [&bytes](qint64 maxBytes) {
        FileRead r;
        r.ok = true;
        r.size = bytes.size();
        r.bytes = bytes.left(qsizetype(maxBytes));
        return r;
    });
    QCOMPARE(d.model, std::optional<DeviceVariant>(DeviceVariant::Hd500X));
    QCOMPARE(d.version, std::optional<Version>(Version{2, 39, 2, 98}));
    QCOMPARE(versionText(*d.version), QStringLiteral("2.39 2.98"));
}

QTEST_GUILESS_MAIN(TstPresetIdentity)
#include "tst_presetIdentity.moc"
