// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/familyLayout.h"
#include "formats/newRecordImage.h"

#include <QTest>

using namespace pm;

namespace {

// The new-record image as its table gives it (offset, bytes); every other byte is 0.
struct ImageRow {
    // Counted from the start of the record, which is also the start of a preset file.
    int offset;
    // Written from the offset onwards; its length alone decides where the row ends.
    QByteArray bytes;
};
// Returns a list that is built on the first call and lives until the program ends, so the
// reference may be kept. Rows must not overlap and must stay within 4136 bytes. Their bounds
// follow runs of data rather than fields, so a field may begin in a gap: the row at 81 starts with
// 07 00 0B, and the zero before it, at 80, belongs to the same four-byte value.
const QList<ImageRow> &newRecordTable()
{
    // Two hex digits make one byte, so the first row fills 0 to 21. The row at 40 joins eight
    // letters, 24 spaces and four bytes, 36 in all, and ends at 75. The last row sets only 4134,
    // which leaves 4135 at 0.
    static const QList<ImageRow> rows{
        {0, QByteArray::fromHex("48354550000000017D01002702210000001400020130")},
        {40, QByteArrayLiteral("New Tone") + QByteArray(24, ' ') + QByteArray::fromHex("00010007")},
        {81, QByteArray::fromHex("07000B0507000501000001000002063F1000033F0000003ED70A3D3ED70A3D")},
        {116, QByteArray::fromHex("3F1000003F0000003E851EB83E851EB8")},
        {136, QByteArray::fromHex("3F1000013F0000003EE147AE3EE147AE")},
        {156, QByteArray::fromHex("3F1000023F0000003F0F5C293F0F5C29")},
        {176, QByteArray::fromHex("3F1000043F0000003E99999A3E99999A")},
        {196, QByteArray::fromHex("3F1000053F0000003F4CCCCD3F4CCCCD")},
        {216, QByteArray::fromHex("3F1000073F0000003F3333333F333333")},
        {236, QByteArray::fromHex("3F1000083F0000003F4CCCCD3F4CCCCD")},
        {256, QByteArray::fromHex("3F1000093F0000003F6666663F666666")},
        {276, QByteArray::fromHex("3F10000A3F0000003DCCCCCD3DCCCCCD")},
        {296, QByteArray::fromHex("3F10000B3F0000003DE147AE3DE147AE")},
        {333, QByteArray::fromHex("A900400007002C0508000001")},
        {351, QByteArray::fromHex("063F1000033F0000003F35C28F3F")},
        {370, QByteArray::fromHex("403F3F1000003F0000003F028F5C3F40")},
        {390, QByteArray::fromHex("2C3F3F1000013F0000003F0000003F2C")},
        {410, QByteArray::fromHex("183F3F1000023F")},
        {424, QByteArray::fromHex("3F2C")},
        {432, QByteArray::fromHex("3F1000043F0000003E9EB852")},
        {449, QByteArray::fromHex("943B3F3F1000053F0000003F1C28F63F3B9464")},
        {529, QByteArray::fromHex("170040")},
        {589, QByteArray::fromHex("A90040010700100507000600000001")},
        {705, QByteArray::fromHex("392F3C")},
        {845, QByteArray::fromHex("36593E010700080508000300000001009919")},
        {982, QByteArray::fromHex("103F")},
        {1003, QByteArray::fromHex("3F")},
        {1104, QByteArray::fromHex("020D00FF05")},
        {1115, QByteArray::fromHex("01060000023F1000013F0000003F0000003F")},
        {1138, QByteArray::fromHex("303F3F1000023F0000003F0000003F")},
        {1158, QByteArray::fromHex("243F")},
        {1357, QByteArray::fromHex("A90040020D00FF0500000100000001040000023F1000013F0000003F0000003F")},
        {1394, QByteArray::fromHex("303F3F1000023F0000003F0000003F")},
        {1414, QByteArray::fromHex("243F")},
        {1613, QByteArray::fromHex("A90040020D00FF0500000200000001030000023F1000013F0000003F0000003F")},
        {1650, QByteArray::fromHex("303F3F1000023F0000003F0000003F")},
        {1670, QByteArray::fromHex("243F")},
        {1869, QByteArray::fromHex("A90040020D00FF0500000300000001020000023F1000013E4CCCDB3F0000003F")},
        {1905, QByteArray::fromHex("F1353F3F1000023E7FFFFF3E3EA78B3E3EA78B")},
        {1946, QByteArray::fromHex("243F")},
        {2006, QByteArray::fromHex("803F")},
        {2125, QByteArray::fromHex("A90040020D00FF0505000400000701080000023F1000013F0000003F0000003F")},
        {2162, QByteArray::fromHex("303F3F1000023F0000003F0000003F")},
        {2182, QByteArray::fromHex("243F")},
        {2381, QByteArray::fromHex("A90040020D00FF0505000500000001010000023F1000013E4CCCDB3F0000003F")},
        {2418, QByteArray::fromHex("803F3F100002")},
        {2428, QByteArray::fromHex("3F0000003F")},
        {2518, QByteArray::fromHex("803F")},
        {2637, QByteArray::fromHex("A90040020D00FF0505000600060001070000023F1000013F0000003F0000003F")},
        {2674, QByteArray::fromHex("303F3F1000023F0000003F0000003F")},
        {2694, QByteArray::fromHex("243F")},
        {2713, QByteArray::fromHex("8E633E")},
        {2893, QByteArray::fromHex("A90040020D00FF0505000700000001050000023F1000013F0000003F0000003F")},
        {2930, QByteArray::fromHex("303F3F1000023F0000003F0000003F")},
        {2950, QByteArray::fromHex("243F")},
        {3149, QByteArray::fromHex("A9004002010304007F7F7F0000570002")},
        {3169, QByteArray::fromHex("7F003F7F47213F")},
        {3296, QByteArray::fromHex("01000B0200000500010000020100103F3F0A573E0000103FAF5A2D3F")},
        {3439, QByteArray::fromHex("023F1000003DCCCCCD3F1000003DCCCCCD42F0049BBF8000003F80")},
        {3476, QByteArray::fromHex("BF8000003F80")},
        {3492, QByteArray::fromHex("3F8000003F80")},
        {3503, QByteArray::fromHex("3F0100103F0000003F")},
        {3578, QByteArray::fromHex("0702020002")},
        {3587, QByteArray::fromHex("010100003F")},
        {3718, QByteArray::fromHex("070202000500010000020500003F0000803F0400003F")},
        {3856, QByteArray::fromHex("0A000B020C0002")},
        {3867, QByteArray::fromHex("030100003F")},
        {3876, QByteArray::fromHex("0200003F")},
        {3884, QByteArray::fromHex("0100013F0000003F")},
        {4128, QByteArray::fromHex("07")},
        {4134, QByteArray::fromHex("03")},
    };
    return rows;
}

} // namespace

// Tests the new-record image from three sides: the whole content against the table, chosen fields
// through the named offsets, and the model it is detected as. The first finds any changed byte,
// the second finds an offset constant that moved while the image did not, and the third ties the
// image to the detection code.
class TstNewRecordImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesTable();
    void namedFields_data();
    void namedFields();
    void isAnHd500Preset();
};

// Expands the sparse table into a full record and compares it with the image in both forms in
// which the layout offers it. Gaps are compared too, so a stray non-zero byte between two rows
// fails as well.
void TstNewRecordImage::matchesTable()
{
    const QByteArray image = layout::newRecordBytes();
    // Has to come first: the loop below indexes the image up to 4135.
    QCOMPARE(image.size(), qsizetype(4136));
    QByteArray expected(4136, '\0');
    // One flag per byte, kept apart from the content because a row may itself hold zeros, so a
    // byte's value cannot tell whether it was already written.
    QList<bool> covered(4136, false);
    for (const ImageRow &row : newRecordTable()) {
        for (qsizetype i = 0; i < row.bytes.size(); ++i) {
            // Without this check a later row would silently overwrite an earlier one and the
            // expected image would depend on row order.
            QVERIFY2(!covered.at(row.offset + i), "rows overlap");
            covered[row.offset + i] = true;
        }
        // Replaces as many bytes as it inserts, so later offsets stay valid; the size check after
        // the loop confirms that the length is still 4136.
        expected.replace(row.offset, row.bytes.size(), row.bytes);
    }
    QCOMPARE(expected.size(), qsizetype(4136));
    // Compared byte by byte so that a failure names the offset, which leads straight to the table
    // row or the gap concerned.
    for (int i = 0; i < 4136; ++i)
        QVERIFY2(image.at(i) == expected.at(i), qPrintable(QStringLiteral("byte %1").arg(i)));
    // The array form must hold the same bytes. The length is passed explicitly because the data
    // contains zeros, and the array must have at least 4136 elements for this read to stay inside
    // it.
    const auto &array = layout::newRecordImage();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(array.data()), 4136), image);
}

// Fields the translations rely on, read through the named record offsets.
void TstNewRecordImage::namedFields_data()
{
    namespace rec = layout::rec;
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<QByteArray>("value");
    // The four letters are the bytes 48 35 45 50 that open the first table row.
    QTest::newRow("signature") << rec::signature << QByteArrayLiteral("H5EP");
    // The name is padded with spaces to 32 bytes, not ended by a zero.
    QTest::newRow("name") << rec::name << QByteArrayLiteral("New Tone") + QByteArray(24, ' ');
    // Four bytes from 80 on: the zero from the gap, then 07 00 0B from the row at 81.
    QTest::newRow("amp 1 type") << rec::amp1Block << QByteArray::fromHex("0007000B");
    QTest::newRow("amp1Enable") << rec::amp1Enable << QByteArray::fromHex("01");
    QTest::newRow("amp 2 type") << rec::amp2Block << QByteArray::fromHex("0007002C");
    QTest::newRow("cab 1 type") << rec::cab1Block << QByteArray::fromHex("01070010");
    QTest::newRow("cab1Enable") << rec::cab1Enable << QByteArray::fromHex("01");
    QTest::newRow("amp 1 parameter 1") << rec::amp1Param(1) << QByteArray::fromHex("3F000000");
    QTest::newRow("amp 1 extra 1") << rec::amp1Extra1 << QByteArray::fromHex("3DCCCCCD");
    QTest::newRow("amp 1 extra 2") << rec::amp1Extra2 << QByteArray::fromHex("3F800000");
    QTest::newRow("block 0 type") << rec::fxBlock(0) << QByteArray::fromHex("020D00FF");
    QTest::newRow("block 0 in use") << rec::fxBlock(0) + rec::fxActive << QByteArray::fromHex("01");
    // Block 0 starts at 1104 and block 7 at 2896, which is 1104 + 7 * 256; that start lies three
    // bytes into the row at 2893.
    QTest::newRow("block 7 type") << rec::fxBlock(7) << QByteArray::fromHex("020D00FF");
    QTest::newRow("block 7 placement") << rec::fxBlock(7) + rec::fxPlacement << QByteArray::fromHex("05");
    QTest::newRow("guitarInZ") << rec::guitarInZ << QByteArray::fromHex("07");
    QTest::newRow("mic1Model") << rec::mic1Model << QByteArray::fromHex("07");
    // Two neighbouring fields are read at once: 03 from the row at 4134, and the 0 that no row
    // sets at 4135.
    QTest::newRow("input1Source, input2Source") << rec::input1Source << QByteArray::fromHex("0300");
}

void TstNewRecordImage::namedFields()
{
    QFETCH(qsizetype, offset);
    QFETCH(QByteArray, value);
    // The expected value decides how many bytes are read. An offset too near the end yields a
    // shorter piece, which then fails the comparison instead of reading outside the image.
    QCOMPARE(layout::newRecordBytes().mid(offset, value.size()), value);
}

void TstNewRecordImage::isAnHd500Preset()
{
    const QByteArray image = layout::newRecordBytes();
    // The code and the two bytes after it, 27 02 21, sit at 11 to 13, and the three tags, 02 01
    // 30, at 19 to 21. Comparing them first shows which group is off when the detection below
    // fails.
    QCOMPARE(image.mid(11, 3), QByteArray::fromHex("270221"));
    QCOMPARE(image.mid(19, 3), QByteArray::fromHex("020130"));
    // Detection is asked with the preset kind because a single record without a header is a
    // complete preset file.
    QCOMPARE(layout::identifyModel(image, FileKind::Preset), std::optional<DeviceVariant>(DeviceVariant::Hd500));
}

QTEST_GUILESS_MAIN(TstNewRecordImage)
#include "tst_newRecordImage.moc"
