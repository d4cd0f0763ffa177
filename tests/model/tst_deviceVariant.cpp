// SPDX-License-Identifier: GPL-3.0-or-later
// The seven models: key strings, names and stems, extensions and filter lists, recognising a
// file by its extension, and the order in which a tab takes its source models.

#include "model/deviceVariant.h"

#include <QTest>

using namespace pm;

// Checks the lookups on device models against tables of expected values, so a change to a key, an
// extension or the tab order has to be made here too. Each slot ending in _data fills a table, and
// Qt Test then runs the slot of the same name once per row, where QFETCH reads the columns back.
// The rows share no state. The enums are declared as metatypes because the table stores its cells
// by metatype, and a column of an undeclared type may not compile.
Q_DECLARE_METATYPE(pm::DeviceVariant)
Q_DECLARE_METATYPE(pm::FileKind)
Q_DECLARE_METATYPE(pm::InputFamily)

class TestDeviceVariant : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: identity_data feeds identity, and so on. Renaming only one
    // of a pair leaves the test without its rows, and QFETCH then fails.
    void identity_data();
    void identity();
    void keys_data();
    void keys();
    void matchExtension_data();
    void matchExtension();
    void sourceOrder_data();
    void sourceOrder();
};

// One row per model: its names, input family and the three extensions in kind order.
void TestDeviceVariant::identity_data()
{
    QTest::addColumn<DeviceVariant>("variant");
    QTest::addColumn<QString>("key");
    // The family is not one to one with the model: HD 500X shares Hd500 and HD ProX shares Pro,
    // while HD 300 and HD 400 have None.
    QTest::addColumn<InputFamily>("family");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QStringList>("extensions");

    QTest::newRow("HD 500") << DeviceVariant::Hd500 << "500" << InputFamily::Hd500 << "HD 500"
                            << QStringList{".h5e", ".h5b", ".h5s"};
    QTest::newRow("HD 500X") << DeviceVariant::Hd500X << "500X" << InputFamily::Hd500 << "HD 500X"
                             << QStringList{".5xe", ".5xb", ".5xs"};
    QTest::newRow("HD Desktop") << DeviceVariant::Desktop << "Desktop" << InputFamily::Desktop << "HD Desktop"
                                << QStringList{".hbe", ".hbb", ".hbs"};
    QTest::newRow("HD Pro") << DeviceVariant::Pro << "Pro" << InputFamily::Pro << "HD Pro"
                            << QStringList{".hre", ".hrb", ".hrs"};
    QTest::newRow("HD ProX") << DeviceVariant::ProX << "ProX" << InputFamily::Pro << "HD ProX"
                             << QStringList{".pxe", ".pxb", ".pxs"};
    QTest::newRow("HD 300") << DeviceVariant::Hd300 << "300" << InputFamily::None << "HD 300"
                            << QStringList{".h3e", ".h3b", ".h3s"};
    QTest::newRow("HD 400") << DeviceVariant::Hd400 << "" << InputFamily::None << "HD 400"
                            << QStringList{".h4e", ".h4b", ".h4s"};
}

void TestDeviceVariant::identity()
{
    QFETCH(DeviceVariant, variant);
    QFETCH(QString, key);
    QFETCH(InputFamily, family);
    QFETCH(QString, displayName);
    QFETCH(QStringList, extensions);

    const VariantInfo &info = variantInfo(variant);
    QCOMPARE(info.variant, variant);
    QCOMPARE(variantKey(variant), key);
    QCOMPARE(info.inputFamily, family);
    QCOMPARE(QString::fromLatin1(info.displayName), displayName);
    // Ties two answers together: isFamily must be true exactly for the models whose input family
    // is not None, so it is false for HD 300 and HD 400.
    QCOMPARE(isFamily(variant), family != InputFamily::None);

    QCOMPARE(extensionList(variant), extensions);
    const QList<QStringList> filters = filterList(variant);
    // Checked before the loop because QCOMPARE leaves the function on failure, so filters.at(i) is
    // not reached with a list of the wrong length.
    QCOMPARE(filters.size(), 3);
    for (FileKind k : kAllKinds) {
        // The enum value serves as the list index, so the kinds must be numbered from 0 in the
        // order preset, bundle, setlist. Renumbering FileKind would make these rows compare the
        // wrong extensions.
        const auto i = static_cast<int>(k);
        QCOMPARE(extension(variant, k), extensions.at(i));
        // Each kind has a filter list of its own with a single pattern, the extension behind a
        // star: ".5xb" gives "*.5xb".
        QCOMPARE(filters.at(i), QStringList{QLatin1Char('*') + extensions.at(i)});
        // The kind letter is the last character of the extension for every model: e for a preset,
        // b for a bundle, s for a setlist.
        QCOMPARE(QLatin1Char(kindLetter(k)), extensions.at(i).back());
    }
}

void TestDeviceVariant::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("known");
    QTest::addColumn<DeviceVariant>("variant");

    QTest::newRow("500") << "500" << true << DeviceVariant::Hd500;
    QTest::newRow("500X") << "500X" << true << DeviceVariant::Hd500X;
    QTest::newRow("Desktop") << "Desktop" << true << DeviceVariant::Desktop;
    QTest::newRow("Pro") << "Pro" << true << DeviceVariant::Pro;
    QTest::newRow("ProX") << "ProX" << true << DeviceVariant::ProX;
    QTest::newRow("300") << "300" << true << DeviceVariant::Hd300;
    // In the rows marked false the variant is only a filler, since the table needs a value in each
    // column; keys() doesn't compare it.
    QTest::newRow("no key for HD 400") << "400" << false << DeviceVariant::Hd500;
    QTest::newRow("empty") << "" << false << DeviceVariant::Hd500;
    // Keys match exactly: letter case, a trailing space and the display name in place of the key
    // each make the lookup fail.
    QTest::newRow("case: 500x") << "500x" << false << DeviceVariant::Hd500;
    QTest::newRow("case: desktop") << "desktop" << false << DeviceVariant::Hd500;
    QTest::newRow("case: PROX") << "PROX" << false << DeviceVariant::Hd500;
    QTest::newRow("trailing space") << "Pro " << false << DeviceVariant::Hd500;
    QTest::newRow("display name") << "HD 500" << false << DeviceVariant::Hd500;
}

void TestDeviceVariant::keys()
{
    QFETCH(QString, key);
    QFETCH(bool, known);
    QFETCH(DeviceVariant, variant);

    const std::optional<DeviceVariant> got = variantFromKey(key);
    // Must come before the dereference below: if a known key gives no value, QCOMPARE returns here
    // and the empty optional is not read.
    QCOMPARE(got.has_value(), known);
    if (known)
        QCOMPARE(*got, variant);
}

void TestDeviceVariant::matchExtension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<DeviceVariant>("variant");
    QTest::addColumn<FileKind>("kind");

    QTest::newRow("Lead.5xe") << "Lead.5xe" << true << DeviceVariant::Hd500X << FileKind::Preset;
    // Unlike keys, extensions match in any letter case: "B.5XE" is the same HD 500X preset as
    // "b.5xe".
    QTest::newRow("upper case B.5XE") << "B.5XE" << true << DeviceVariant::Hd500X << FileKind::Preset;
    QTest::newRow("Set.5xb") << "Set.5xb" << true << DeviceVariant::Hd500X << FileKind::Bundle;
    QTest::newRow("mixed case Hbs") << "Gig.Hbs" << true << DeviceVariant::Desktop << FileKind::Setlist;
    QTest::newRow("with a directory") << "/tmp/some.dir/Lead.hre" << true << DeviceVariant::Pro << FileKind::Preset;
    // Only what follows the last dot counts, so the ".v2" in the middle doesn't disturb the match.
    QTest::newRow("several dots") << "Lead.v2.pxb" << true << DeviceVariant::ProX << FileKind::Bundle;
    QTest::newRow("HD 300 preset") << "Clean.h3e" << true << DeviceVariant::Hd300 << FileKind::Preset;
    QTest::newRow("HD 400 setlist") << "Show.H4S" << true << DeviceVariant::Hd400 << FileKind::Setlist;
    QTest::newRow("HD 500 bundle") << "All.h5b" << true << DeviceVariant::Hd500 << FileKind::Bundle;

    // Fillers for the rows that expect no match; matchExtension() reads them but compares them
    // only when a match is expected.
    const DeviceVariant v = DeviceVariant::Hd500;
    const FileKind k = FileKind::Preset;
    QTest::newRow("other extension") << "Lead.txt" << false << v << k;
    QTest::newRow("no extension") << "Lead" << false << v << k;
    // The known extension must end the name. Here ".h5e" is followed by a further suffix, so the
    // file isn't taken for a preset.
    QTest::newRow("temporary name after the extension") << "Lead.h5e.a1B2c3" << false << v << k;
    QTest::newRow("unknown kind letter") << "Lead.h5x" << false << v << k;
    QTest::newRow("stem only") << "Lead.h5" << false << v << k;
    QTest::newRow("extension inside a longer one") << "Lead.h5ee" << false << v << k;
    // Only the file name is looked at: the directory ends in ".h5e", but "Lead" itself has no
    // extension.
    QTest::newRow("directory carries the extension") << "/tmp/x.h5e/Lead" << false << v << k;
    QTest::newRow("empty") << "" << false << v << k;
}

void TestDeviceVariant::matchExtension()
{
    QFETCH(QString, fileName);
    QFETCH(bool, matches);
    QFETCH(DeviceVariant, variant);
    QFETCH(FileKind, kind);

    // The pm:: is needed because inside the class the plain name finds this test slot, which hides
    // the function under test.
    const std::optional<ExtensionMatch> got = pm::matchExtension(fileName);
    QCOMPARE(got.has_value(), matches);
    if (matches) {
        QCOMPARE(got->variant, variant);
        QCOMPARE(got->kind, kind);
    }
}

// A family tab takes the other four family models in tab order. The HD 300 / 400 tab takes
// the first four (its sources are .h5e, .5xe, .hbe, .hre; never .pxe).
void TestDeviceVariant::sourceOrder_data()
{
    QTest::addColumn<DeviceVariant>("target");
    QTest::addColumn<QList<DeviceVariant>>("expected");

    using V = DeviceVariant;
    QTest::newRow("HD 500") << V::Hd500 << QList<V>{V::Hd500X, V::Desktop, V::Pro, V::ProX};
    QTest::newRow("HD 500X") << V::Hd500X << QList<V>{V::Hd500, V::Desktop, V::Pro, V::ProX};
    QTest::newRow("HD Desktop") << V::Desktop << QList<V>{V::Hd500, V::Hd500X, V::Pro, V::ProX};
    QTest::newRow("HD Pro") << V::Pro << QList<V>{V::Hd500, V::Hd500X, V::Desktop, V::ProX};
    QTest::newRow("HD ProX") << V::ProX << QList<V>{V::Hd500, V::Hd500X, V::Desktop, V::Pro};
    // HD 300 and HD 400 share one tab, which is asked for through Hd300 here; no row passes Hd400.
    QTest::newRow("HD 300 / 400") << V::Hd300 << QList<V>{V::Hd500, V::Hd500X, V::Desktop, V::Pro};
}

void TestDeviceVariant::sourceOrder()
{
    QFETCH(DeviceVariant, target);
    QFETCH(QList<DeviceVariant>, expected);

    const std::array<DeviceVariant, 4> got = pm::sourceOrder(target);
    // The fixed array of four is copied into a QList to match the column type. The comparison
    // covers order as well as content, so the same models in another order fail.
    QCOMPARE(QList<DeviceVariant>(got.begin(), got.end()), expected);
}

// Runs the slots under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDeviceVariant)
#include "tst_deviceVariant.moc"
