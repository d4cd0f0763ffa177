// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the window's object names that stand for a model.

#include "app/objectNameStems.h"

#include <QtTest>

using namespace pm;

// Table-driven check of the two lookups that turn a DeviceVariant into parts of widget object
// names. stems_data() fills one row per variant with the expected tab prefix and name stem, and
// QtTest then calls stems() once for each row, which compares both lookups with that row. It needs
// no window, so it runs under the GUI-less main.
class TestObjectNameStems : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stems_data();
    void stems();
};

void TestObjectNameStems::stems_data()
{
    QTest::addColumn<DeviceVariant>("variant");
    QTest::addColumn<QString>("tabPrefix");
    QTest::addColumn<QString>("nameStem");
    QTest::newRow("HD 500") << DeviceVariant::Hd500 << "five"
                            << "H5";
    QTest::newRow("HD 500X") << DeviceVariant::Hd500X << "fiveX"
                             << "5x";
    QTest::newRow("HD Desktop") << DeviceVariant::Desktop << "desktop"
                                << "Hb";
    QTest::newRow("HD Pro") << DeviceVariant::Pro << "pro"
                            << "Hr";
    QTest::newRow("HD ProX") << DeviceVariant::ProX << "proX"
                             << "Px";
    QTest::newRow("HD 300") << DeviceVariant::Hd300 << "three"
                            << "H3";
    // HD 400 shares the prefix "three" with HD 300, so only the stem, "H4" against "H3", tells the
    // two apart.
    QTest::newRow("HD 400") << DeviceVariant::Hd400 << "three"
                            << "H4";
}

void TestObjectNameStems::stems()
{
    QFETCH(DeviceVariant, variant);
    QFETCH(QString, tabPrefix);
    QFETCH(QString, nameStem);
    QCOMPARE(QString::fromLatin1(tabPrefixOf(variant)), tabPrefix);
    QCOMPARE(QString::fromLatin1(nameStemOf(variant)), nameStem);
}

QTEST_GUILESS_MAIN(TestObjectNameStems)
#include "tst_objectNameStems.moc"
