// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bigEndian.h"

#include <QTest>

#include <limits>

using namespace pm;

// Checks the be:: reads and writes on small buffers: the byte order, the refusal of fields that do
// not lie wholly inside, and the exact bits of floats. A refused read gives an empty optional, a
// refused write gives false. The write test takes its rows from the read test's data slot, so both
// directions are held to the same bounds.
class TstBigEndian : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsMostSignificantByteFirst();
    void readsInsideBoundsOnly_data();
    void readsInsideBoundsOnly();
    void writesInsideBoundsOnly_data();
    void writesInsideBoundsOnly();
    void floatsRoundTripByBits_data();
    void floatsRoundTripByBits();
};

void TstBigEndian::readsMostSignificantByteFirst()
{
    // Five bytes leave room for unaligned reads: u16 at 3 takes 00 FE, the last two bytes, and u32
    // at 1 takes 80 00 00 FE.
    const QByteArray bytes = QByteArray::fromHex("3F800000FE");
    QCOMPARE(be::u8(bytes, 4), std::optional<std::uint8_t>(0xFE));
    QCOMPARE(be::u16(bytes, 0), std::optional<std::uint16_t>(0x3F80));
    QCOMPARE(be::u16(bytes, 3), std::optional<std::uint16_t>(0x00FE));
    QCOMPARE(be::u32(bytes, 0), std::optional<std::uint32_t>(0x3F800000u));
    QCOMPARE(be::u32(bytes, 1), std::optional<std::uint32_t>(0x800000FEu));
    QCOMPARE(be::f32(bytes, 0), std::optional<float>(1.0f));
}

// Buffer of 6 bytes: a field fits when it ends at or before 6.
void TstBigEndian::readsInsideBoundsOnly_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qsizetype>("pos");
    QTest::addColumn<bool>("fits");
    // For width 4 the last position that fits is 2 and the first refused is 3. For width 1, "one
    // past" and "at the size" are both position 6.
    for (int width : {1, 2, 4}) {
        const QByteArray w = QByteArray::number(width);
        QTest::newRow(w + " at 0") << width << qsizetype(0) << true;
        QTest::newRow(w + " ending at the end") << width << qsizetype(6 - width) << true;
        QTest::newRow(w + " one past") << width << qsizetype(7 - width) << false;
        QTest::newRow(w + " at the size") << width << qsizetype(6) << false;
        QTest::newRow(w + " negative") << width << qsizetype(-1) << false;
        // Here pos + width exceeds the range of qsizetype, so a bounds check built on that sum
        // would overflow.
        QTest::newRow(w + " huge") << width << std::numeric_limits<qsizetype>::max() << false;
        QTest::newRow(w + " most negative") << width << std::numeric_limits<qsizetype>::min() << false;
    }
}

void TstBigEndian::readsInsideBoundsOnly()
{
    QFETCH(int, width);
    QFETCH(qsizetype, pos);
    QFETCH(bool, fits);
    const QByteArray bytes = QByteArray::fromHex("010203040506");
    bool got = false;
    switch (width) {
    case 1:
        got = be::u8(bytes, pos).has_value();
        break;
    case 2:
        got = be::u16(bytes, pos).has_value();
        break;
    // Width 4 also covers f32, which must accept and refuse exactly where u32 does.
    default:
        got = be::u32(bytes, pos).has_value();
        QCOMPARE(be::f32(bytes, pos).has_value(), fits);
        break;
    }
    QCOMPARE(got, fits);
    QVERIFY(!be::u8(QByteArrayView(), 0));
}

void TstBigEndian::writesInsideBoundsOnly_data()
{
    readsInsideBoundsOnly_data();
}

void TstBigEndian::writesInsideBoundsOnly()
{
    QFETCH(int, width);
    QFETCH(qsizetype, pos);
    QFETCH(bool, fits);
    const QByteArray before = QByteArray::fromHex("010203040506");
    QByteArray bytes = before;
    bool ok = false;
    // Each pattern is the leading part of AABBCCDD with all bytes different, so swapped bytes show
    // and one string serves as the expectation for every width.
    switch (width) {
    case 1:
        ok = be::putU8(bytes, pos, 0xAA);
        break;
    case 2:
        ok = be::putU16(bytes, pos, 0xAABB);
        break;
    default:
        ok = be::putU32(bytes, pos, 0xAABBCCDDu);
        break;
    }
    QCOMPARE(ok, fits);
    QCOMPARE(bytes.size(), before.size());
    // A refused write must not leave part of the value behind. The slices further down need a
    // position inside the buffer, hence the return.
    if (!fits) {
        QCOMPARE(bytes, before);
        return;
    }
    const QByteArray written = QByteArray::fromHex("AABBCCDD").left(width);
    // The field, what precedes it and what follows are compared apart. Width 2 at position 4
    // expects AABB after an untouched 01020304, with nothing behind it.
    QCOMPARE(bytes.mid(pos, width), written);
    QCOMPARE(bytes.left(pos), before.left(pos));
    QCOMPARE(bytes.mid(pos + width), before.mid(pos + width));
}

void TstBigEndian::floatsRoundTripByBits_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("1.0") << 1.0f << QByteArray::fromHex("3F800000");
    // 0.1 has no exact binary form, so this row also pins the rounded last digit.
    QTest::newRow("0.1") << 0.1f << QByteArray::fromHex("3DCCCCCD");
    QTest::newRow("0.5") << 0.5f << QByteArray::fromHex("3F000000");
    QTest::newRow("-1.0") << -1.0f << QByteArray::fromHex("BF800000");
    QTest::newRow("0") << 0.0f << QByteArray::fromHex("00000000");
}

void TstBigEndian::floatsRoundTripByBits()
{
    QFETCH(float, value);
    QFETCH(QByteArray, bytes);
    // The write goes to position 1, leaving a 0x11 on either side that a write too wide or
    // misplaced would change.
    QByteArray buffer(6, '\x11');
    QVERIFY(be::putF32(buffer, 1, value));
    QCOMPARE(buffer.mid(1, 4), bytes);
    QCOMPARE(buffer.at(0), '\x11');
    QCOMPARE(buffer.at(5), '\x11');
    QCOMPARE(be::f32(buffer, 1), std::optional<float>(value));
    QCOMPARE(be::floatFromBits(be::floatBits(value)), value);
    // From position 3 only three bytes remain, one too few for a float.
    QVERIFY(!be::putF32(buffer, 3, value));
}

QTEST_GUILESS_MAIN(TstBigEndian)
#include "tst_bigEndian.moc"
