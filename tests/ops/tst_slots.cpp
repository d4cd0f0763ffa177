// SPDX-License-Identifier: GPL-3.0-or-later
// Setlists and bundles taken apart and put together, byte by byte: the expected files are built
// here from the geometry and identification bytes the fixtures write out, and compared whole, so
// a byte changed where it should not be fails.

#include "fixtures.h"
#include "ops/outputNames.h"
#include "ops/slots.h"

#include <QSet>
#include <QTest>

#include <algorithm>

using namespace pm;

Q_DECLARE_METATYPE(FileKind)
Q_DECLARE_METATYPE(DeviceVariant)

namespace {

// The fallback inputs of these tests: codes no table gives, so a fallback shows.
const InputSelection kFallback{7, 9, 0};

QString difference(const QByteArray &actual, const QByteArray &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1, expected %2").arg(actual.size()).arg(expected.size());
    const auto [a, e] = std::mismatch(actual.cbegin(), actual.cend(), expected.cbegin());
    if (a == actual.cend())
        return {};
    return QStringLiteral("first difference at %1: %2, expected %3")
        .arg(a - actual.cbegin())
        .arg(int(static_cast<unsigned char>(*a)))
        .arg(int(static_cast<unsigned char>(*e)));
}

#define COMPARE_BYTES(actual, expected)                                                                                \
    do {                                                                                                               \
        const QString why = difference(actual, expected);                                                              \
        QVERIFY2(why.isEmpty(), qPrintable(why));                                                                      \
    } while (false)

// The record at `start` with `model`'s identification bytes as a preset file holds them.
QByteArray asPresetOf(const QByteArray &bytes, qsizetype start, DeviceVariant model)
{
    QByteArray record = bytes.mid(start, 4136);
    const fx::Identity id = fx::identityOf(model);
    record[11] = char(id.code);
    record[12] = char(id.byte12);
    record[13] = char(id.byte13);
    record[19] = char(id.tagA);
    record[20] = char(id.tagB);
    record[21] = char(id.tagC);
    return record;
}

qsizetype startOf(FileKind kind, ops::Slot s)
{
    return kind == FileKind::Bundle ? 96 + 264760 * s.setlist + 4136 * s.index : 56 + 4136 * s.index;
}

} // namespace

class TestSlots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void extractedPreset_data();
    void extractedPreset();
    void extractThenAssembleGivesTheFileBack_data();
    void extractThenAssembleGivesTheFileBack();
    void putChangesOnlyItsSlot_data();
    void putChangesOnlyItsSlot();
    void assembleOnTemplate_data();
    void assembleOnTemplate();
    void refusedShapes();
    void fileStems_data();
    void fileStems();
    void uniqueNames();
    void unnamed_data();
    void unnamed();
};

void TestSlots::extractedPreset_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<DeviceVariant>("from");
    QTest::addColumn<DeviceVariant>("to");
    QTest::addColumn<int>("setlist");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("inputs");   // input 1, input 2 in the slot
    QTest::addColumn<QList<int>>("expected"); // in the preset file
    QTest::newRow("500 setlist, first slot")
        << FileKind::Setlist << fx::H5 << fx::H5 << 0 << 0 << QList{3, 8} << QList{3, 8};
    QTest::newRow("ProX setlist, last slot")
        << FileKind::Setlist << fx::Px << fx::Px << 0 << 63 << QList{6, 12} << QList{6, 12};
    QTest::newRow("ProX bundle, set 8 slot 64")
        << FileKind::Bundle << fx::Px << fx::Px << 7 << 63 << QList{1, 0} << QList{1, 0};
    QTest::newRow("500X bundle to 500: same inputs")
        << FileKind::Bundle << fx::X5 << fx::H5 << 2 << 17 << QList{5, 4} << QList{5, 4};
    QTest::newRow("Desktop bundle to Pro")
        << FileKind::Bundle << fx::Hb << fx::Hr << 3 << 1 << QList{2, 0} << QList{12, 0};
    // "Line L" has no counterpart on the HD 500: it becomes the fallback.
    QTest::newRow("Pro setlist to 500") << FileKind::Setlist << fx::Hr << fx::H5 << 0 << 5 << QList{6, 12}
                                        << QList{7, 2};
}

// An extracted preset is the slot's record with the preset file's identification bytes, and, for
// another input family, the input codes remapped; nothing else changes.
void TestSlots::extractedPreset()
{
    QFETCH(FileKind, kind);
    QFETCH(DeviceVariant, from);
    QFETCH(DeviceVariant, to);
    QFETCH(int, setlist);
    QFETCH(int, index);
    QFETCH(QList<int>, inputs);
    QFETCH(QList<int>, expected);
    QByteArray container = fx::familyFile(kind, from, 11);
    const ops::Slot slot{setlist, index};
    const qsizetype start = startOf(kind, slot);
    container[start + 4134] = char(inputs[0]);
    container[start + 4135] = char(inputs[1]);

    const std::optional<QByteArray> preset = ops::presetFromSlot(container, kind, slot, {from, to, kFallback});
    QVERIFY(preset);
    QByteArray want = asPresetOf(container, start, to);
    want[4134] = char(expected[0]);
    want[4135] = char(expected[1]);
    COMPARE_BYTES(*preset, want);
}

void TestSlots::extractThenAssembleGivesTheFileBack_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<DeviceVariant>("model");
    for (DeviceVariant m : kFamilyVariants) {
        const QByteArray name = variantInfo(m).shortName;
        QTest::newRow(("setlist " + name).constData()) << FileKind::Setlist << m;
        QTest::newRow(("bundle " + name).constData()) << FileKind::Bundle << m;
    }
}

// A setlist made of its own 64 presets on itself as template is the setlist again, byte for byte
// (bytes 12 and 13 of each record included); a bundle made of its own eight setlists likewise.
void TestSlots::extractThenAssembleGivesTheFileBack()
{
    QFETCH(FileKind, kind);
    QFETCH(DeviceVariant, model);
    const QByteArray original = fx::familyFile(kind, model, 23, fx::Inputs::MostlyKnown);
    const ops::Recast same{model, model, kFallback};
    std::vector<QByteArray> files;
    if (kind == FileKind::Setlist) {
        for (const ops::Slot &s : ops::allSlots(kind))
            files.push_back(ops::presetFromSlot(original, kind, s, same).value_or(QByteArray()));
    } else {
        for (int s = 0; s < 8; ++s)
            files.push_back(ops::setlistFromBundle(original, s, same).value_or(QByteArray()));
    }
    std::vector<ops::Part> parts;
    for (const QByteArray &f : files)
        parts.push_back({f, model});
    // The bytes 12 and 13 the presets carry are the preset file's, not the slots'.
    if (kind == FileKind::Setlist)
        QCOMPARE(files.back().mid(12, 2), asPresetOf(original, 56, model).mid(12, 2));

    const std::optional<QByteArray> again = ops::assemble(original, kind, model, kind, model, parts, kFallback);
    QVERIFY(again);
    COMPARE_BYTES(*again, original);
}

void TestSlots::putChangesOnlyItsSlot_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<DeviceVariant>("container");
    QTest::addColumn<DeviceVariant>("preset");
    QTest::addColumn<int>("setlist");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("inputs");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("500 bundle, set 8 slot 64")
        << FileKind::Bundle << fx::H5 << fx::H5 << 7 << 63 << QList{3, 8} << QList{3, 8};
    QTest::newRow("Desktop preset into a Pro bundle")
        << FileKind::Bundle << fx::Hr << fx::Hb << 7 << 63 << QList{2, 0} << QList{12, 0};
    QTest::newRow("ProX preset into a 500X setlist")
        << FileKind::Setlist << fx::X5 << fx::Px << 0 << 0 << QList{12, 6} << QList{2, 9};
}

// Put changes the bytes of the one slot: the preset's record, converted to the container's model,
// with the bytes 12 and 13 the slot held.
void TestSlots::putChangesOnlyItsSlot()
{
    QFETCH(FileKind, kind);
    QFETCH(DeviceVariant, container);
    QFETCH(DeviceVariant, preset);
    QFETCH(int, setlist);
    QFETCH(int, index);
    QFETCH(QList<int>, inputs);
    QFETCH(QList<int>, expected);
    const QByteArray before = fx::familyFile(kind, container, 31);
    QByteArray file = fx::familyFile(FileKind::Preset, preset, 32);
    file[4134] = char(inputs[0]);
    file[4135] = char(inputs[1]);

    QByteArray after = before;
    const ops::Slot slot{setlist, index};
    QVERIFY(ops::putPreset(after, kind, slot, file, {preset, container, kFallback}));

    const qsizetype start = startOf(kind, slot);
    QByteArray want = before;
    QByteArray record = asPresetOf(file, 0, container);
    record[12] = before[start + 12];
    record[13] = before[start + 13];
    record[4134] = char(expected[0]);
    record[4135] = char(expected[1]);
    want.replace(start, 4136, record);
    COMPARE_BYTES(after, want);
}

void TestSlots::assembleOnTemplate_data()
{
    QTest::addColumn<FileKind>("templateKind");
    QTest::newRow("setlist template") << FileKind::Setlist;
    QTest::newRow("bundle template: its first setlist") << FileKind::Bundle;
}

// Three presets of two other models on a Pro template, for the HD 500: the header is the
// template's but for its identification bytes, the three slots are the presets (with the slots'
// bytes 12 and 13), and the slots after them are the template's records as a conversion makes them.
void TestSlots::assembleOnTemplate()
{
    QFETCH(FileKind, templateKind);
    QByteArray templ = fx::familyFile(templateKind, fx::Hr, 41);
    const qsizetype base = templateKind == FileKind::Bundle ? 40 : 0;
    // Pro "Line L" and "Mic": the fallback and the HD 500's "Mic".
    fx::setInRecords(templ, templateKind, 4134, 6);
    fx::setInRecords(templ, templateKind, 4135, 12);
    const std::vector<QByteArray> presets{fx::familyFile(FileKind::Preset, fx::X5, 42),
                                          fx::familyFile(FileKind::Preset, fx::H5, 43),
                                          fx::familyFile(FileKind::Preset, fx::X5, 44)};
    std::vector<ops::Part> parts;
    for (std::size_t i = 0; i < presets.size(); ++i)
        parts.push_back({presets[i], i == 1 ? fx::H5 : fx::X5});

    const std::optional<QByteArray> made =
        ops::assemble(templ, templateKind, fx::Hr, FileKind::Setlist, fx::H5, parts, kFallback);
    QVERIFY(made);

    QByteArray want = fx::withIdentity(templ.mid(base, 264760), FileKind::Setlist, fx::H5);
    fx::setInRecords(want, FileKind::Setlist, 4134, 7);
    fx::setInRecords(want, FileKind::Setlist, 4135, 2);
    for (qsizetype i = 0; i < 3; ++i) {
        const qsizetype start = 56 + 4136 * i;
        QByteArray record = asPresetOf(presets[std::size_t(i)], 0, fx::H5);
        record[12] = templ[base + start + 12];
        record[13] = templ[base + start + 13];
        want.replace(start, 4136, record);
    }
    COMPARE_BYTES(*made, want);
}

// Shapes the operations refuse, changing nothing: short files, slots that do not exist, too many
// parts, a template of the wrong kind.
void TestSlots::refusedShapes()
{
    const QByteArray setlist = fx::familyFile(FileKind::Setlist, fx::H5, 51);
    const QByteArray bundle = fx::familyFile(FileKind::Bundle, fx::H5, 52);
    const QByteArray preset = fx::familyFile(FileKind::Preset, fx::H5, 53);
    const ops::Recast same{fx::H5, fx::H5, kFallback};

    QVERIFY(!ops::presetFromSlot(setlist.first(264759), FileKind::Setlist, {0, 0}, same));
    QVERIFY(!ops::presetFromSlot(setlist, FileKind::Setlist, {1, 0}, same));
    QVERIFY(!ops::presetFromSlot(setlist, FileKind::Setlist, {0, 64}, same));
    QVERIFY(!ops::presetFromSlot(bundle, FileKind::Bundle, {8, 0}, same));
    QVERIFY(!ops::setlistFromBundle(bundle.first(2118119), 7, same));

    QByteArray target = setlist;
    QVERIFY(!ops::putPreset(target, FileKind::Setlist, {0, 3}, preset.first(4135), same));
    QVERIFY(!ops::putPreset(target, FileKind::Setlist, {0, -1}, preset, same));
    QCOMPARE(target, setlist);

    const std::vector<ops::Part> many(65, ops::Part{preset, fx::H5});
    QVERIFY(!ops::assemble(setlist, FileKind::Setlist, fx::H5, FileKind::Setlist, fx::H5, many, kFallback));
    const std::vector<ops::Part> short1{ops::Part{preset.first(100), fx::H5}};
    QVERIFY(!ops::assemble(setlist, FileKind::Setlist, fx::H5, FileKind::Setlist, fx::H5, short1, kFallback));
    const std::vector<ops::Part> one{ops::Part{setlist, fx::H5}};
    QVERIFY(!ops::assemble(setlist, FileKind::Setlist, fx::H5, FileKind::Bundle, fx::H5, one, kFallback));
    QVERIFY(!ops::assemble(preset, FileKind::Preset, fx::H5, FileKind::Setlist, fx::H5, {}, kFallback));
}

void TestSlots::fileStems_data()
{
    QTest::addColumn<QByteArray>("stored"); // the 32-byte name field, before padding
    QTest::addColumn<QString>("stem");
    QTest::newRow("trailing spaces") << QByteArray("Clean Tone") << QStringLiteral("Clean Tone");
    QTest::newRow("slash") << QByteArray("AC/DC Crunch") << QStringLiteral("AC_DC Crunch");
    QTest::newRow("control characters") << QByteArray("Tab\tName\x01\x7f") << QStringLiteral("Tab_Name__");
    QTest::newRow("other systems' reserved") << QByteArray("Why? <A|B>: \"*\\\"") << QStringLiteral("Why_ _A_B__ ____");
    QTest::newRow("leading dots: not hidden") << QByteArray("..Lead") << QStringLiteral("Lead");
    QTest::newRow("trailing dots") << QByteArray("Lead...") << QStringLiteral("Lead");
    QTest::newRow("blank") << QByteArray("") << QStringLiteral("Unnamed");
    QTest::newRow("only dots") << QByteArray("..") << QStringLiteral("Unnamed");
    QTest::newRow("NUL padded") << QByteArray("Solo\0\0\0", 7) << QStringLiteral("Solo");
    QTest::newRow("Latin-1") << QByteArray("Caf\xe9") << QStringLiteral("Caf\u00e9");
}

void TestSlots::fileStems()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, stem);
    QByteArray record = fx::familyFile(FileKind::Preset, fx::H5, 61);
    fx::setPresetName(record, 0, stored);
    QCOMPARE(ops::fileStem(ops::presetName(record), QStringLiteral("Unnamed")), stem);
}

// 64 presets all called "New Tone" give 64 names, the first without a number.
void TestSlots::uniqueNames()
{
    QSet<QString> taken{QStringLiteral("new tone 3.h5e")}; // a file already there, in another case
    QStringList names;
    for (int i = 0; i < 64; ++i) {
        const QString name = ops::uniqueName(QStringLiteral("New Tone"), QStringLiteral(".h5e"),
                                             [&](const QString &n) { return taken.contains(n.toCaseFolded()); });
        taken.insert(name.toCaseFolded());
        names << name;
    }
    QCOMPARE(names.first(), QStringLiteral("New Tone.h5e"));
    QCOMPARE(names.at(1), QStringLiteral("New Tone 2.h5e"));
    QCOMPARE(names.at(2), QStringLiteral("New Tone 4.h5e"));
    QCOMPARE(names.last(), QStringLiteral("New Tone 65.h5e"));
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 64);
}

void TestSlots::unnamed_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("blank") << QByteArray("") << true;
    QTest::newRow("spaces") << QByteArray("      ") << true;
    QTest::newRow("new-preset image's name") << QByteArray("New Tone") << true;
    QTest::newRow("a user's name") << QByteArray("New Tone 2") << false;
    QTest::newRow("other case") << QByteArray("new tone") << false;
}

void TestSlots::unnamed()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, unnamed);
    QByteArray record = fx::familyFile(FileKind::Preset, fx::H5, 71);
    fx::setPresetName(record, 0, stored);
    QCOMPARE(ops::isUnnamed(ops::presetName(record)), unnamed);
}

QTEST_APPLESS_MAIN(TestSlots)
#include "tst_slots.moc"
