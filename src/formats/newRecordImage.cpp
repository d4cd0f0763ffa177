// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/newRecordImage.h"

#include "formats/byteImage.h"

namespace pm::layout {

namespace {

using image::hexRow;
using image::textRow;

// Builds one fixed 4136-byte record at compile time from a sparse table of rows, each pairing a
// starting offset with hex bytes or padded text. The table is checked first and then expanded into
// a constant image, where positions without a row stay 0. Two accessors share that image: one
// lends it by reference, the other returns a separate byte array. Offsets count from the start of
// the record, so they can be compared directly with the rec constants: the row at 4128 sets
// mic1Model to 7, and the row at 4134 sets input1Source to 3 while input2Source at 4135 stays 0.
constexpr std::size_t kImageSize = static_cast<std::size_t>(kRecordSize);

// An HD 500 preset named "New Tone": its identification bytes (11, 12, 13, 19, 20, 21) are the
// HD 500's, its input 1 is code 3. Every byte not listed here is 0.
constexpr std::array kNewRecordRows{
    hexRow(0, "48 35 45 50 00 00 00 01 7D 01 00 27 02 21 00 00 00 14 00 02 01 30"),
    textRow(40, "New Tone", 32),
    hexRow(72, "00 01 00 07"),
    hexRow(81, "07 00 0B 05 07 00 05 01 00 00 01 00 00 02 06 3F 10 00 03 3F 00 00 00 3E D7 0A 3D 3E D7 0A 3D"),
    hexRow(116, "3F 10 00 00 3F 00 00 00 3E 85 1E B8 3E 85 1E B8"),
    hexRow(136, "3F 10 00 01 3F 00 00 00 3E E1 47 AE 3E E1 47 AE"),
    hexRow(156, "3F 10 00 02 3F 00 00 00 3F 0F 5C 29 3F 0F 5C 29"),
    hexRow(176, "3F 10 00 04 3F 00 00 00 3E 99 99 9A 3E 99 99 9A"),
    hexRow(196, "3F 10 00 05 3F 00 00 00 3F 4C CC CD 3F 4C CC CD"),
    hexRow(216, "3F 10 00 07 3F 00 00 00 3F 33 33 33 3F 33 33 33"),
    hexRow(236, "3F 10 00 08 3F 00 00 00 3F 4C CC CD 3F 4C CC CD"),
    hexRow(256, "3F 10 00 09 3F 00 00 00 3F 66 66 66 3F 66 66 66"),
    hexRow(276, "3F 10 00 0A 3F 00 00 00 3D CC CC CD 3D CC CC CD"),
    hexRow(296, "3F 10 00 0B 3F 00 00 00 3D E1 47 AE 3D E1 47 AE"),
    hexRow(333, "A9 00 40 00 07 00 2C 05 08 00 00 01"),
    hexRow(351, "06 3F 10 00 03 3F 00 00 00 3F 35 C2 8F 3F"),
    hexRow(370, "40 3F 3F 10 00 00 3F 00 00 00 3F 02 8F 5C 3F 40"),
    hexRow(390, "2C 3F 3F 10 00 01 3F 00 00 00 3F 00 00 00 3F 2C"),
    hexRow(410, "18 3F 3F 10 00 02 3F"),
    hexRow(424, "3F 2C"),
    hexRow(432, "3F 10 00 04 3F 00 00 00 3E 9E B8 52"),
    hexRow(449, "94 3B 3F 3F 10 00 05 3F 00 00 00 3F 1C 28 F6 3F 3B 94 64"),
    hexRow(529, "17 00 40"),
    hexRow(589, "A9 00 40 01 07 00 10 05 07 00 06 00 00 00 01"),
    hexRow(705, "39 2F 3C"),
    hexRow(845, "36 59 3E 01 07 00 08 05 08 00 03 00 00 00 01 00 99 19"),
    hexRow(982, "10 3F"),
    hexRow(1003, "3F"),
    hexRow(1104, "02 0D 00 FF 05"),
    hexRow(1115, "01 06 00 00 02 3F 10 00 01 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(1138, "30 3F 3F 10 00 02 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(1158, "24 3F"),
    hexRow(1357, "A9 00 40 02 0D 00 FF 05 00 00 01 00 00 00 01 04 00 00 02 3F 10 00 01 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(1394, "30 3F 3F 10 00 02 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(1414, "24 3F"),
    hexRow(1613, "A9 00 40 02 0D 00 FF 05 00 00 02 00 00 00 01 03 00 00 02 3F 10 00 01 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(1650, "30 3F 3F 10 00 02 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(1670, "24 3F"),
    hexRow(1869, "A9 00 40 02 0D 00 FF 05 00 00 03 00 00 00 01 02 00 00 02 3F 10 00 01 3E 4C CC DB 3F 00 00 00 3F"),
    hexRow(1905, "F1 35 3F 3F 10 00 02 3E 7F FF FF 3E 3E A7 8B 3E 3E A7 8B"),
    hexRow(1946, "24 3F"),
    hexRow(2006, "80 3F"),
    hexRow(2125, "A9 00 40 02 0D 00 FF 05 05 00 04 00 00 07 01 08 00 00 02 3F 10 00 01 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(2162, "30 3F 3F 10 00 02 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(2182, "24 3F"),
    hexRow(2381, "A9 00 40 02 0D 00 FF 05 05 00 05 00 00 00 01 01 00 00 02 3F 10 00 01 3E 4C CC DB 3F 00 00 00 3F"),
    hexRow(2418, "80 3F 3F 10 00 02"),
    hexRow(2428, "3F 00 00 00 3F"),
    hexRow(2518, "80 3F"),
    hexRow(2637, "A9 00 40 02 0D 00 FF 05 05 00 06 00 06 00 01 07 00 00 02 3F 10 00 01 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(2674, "30 3F 3F 10 00 02 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(2694, "24 3F"),
    hexRow(2713, "8E 63 3E"),
    hexRow(2893, "A9 00 40 02 0D 00 FF 05 05 00 07 00 00 00 01 05 00 00 02 3F 10 00 01 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(2930, "30 3F 3F 10 00 02 3F 00 00 00 3F 00 00 00 3F"),
    hexRow(2950, "24 3F"),
    hexRow(3149, "A9 00 40 02 01 03 04 00 7F 7F 7F 00 00 57 00 02"),
    hexRow(3169, "7F 00 3F 7F 47 21 3F"),
    hexRow(3296, "01 00 0B 02 00 00 05 00 01 00 00 02 01 00 10 3F 3F 0A 57 3E 00 00 10 3F AF 5A 2D 3F"),
    hexRow(3439, "02 3F 10 00 00 3D CC CC CD 3F 10 00 00 3D CC CC CD 42 F0 04 9B BF 80 00 00 3F 80"),
    hexRow(3476, "BF 80 00 00 3F 80"),
    hexRow(3492, "3F 80 00 00 3F 80"),
    hexRow(3503, "3F 01 00 10 3F 00 00 00 3F"),
    hexRow(3578, "07 02 02 00 02"),
    hexRow(3587, "01 01 00 00 3F"),
    hexRow(3718, "07 02 02 00 05 00 01 00 00 02 05 00 00 3F 00 00 80 3F 04 00 00 3F"),
    hexRow(3856, "0A 00 0B 02 0C 00 02"),
    hexRow(3867, "03 01 00 00 3F"),
    hexRow(3876, "02 00 00 3F"),
    hexRow(3884, "01 00 01 3F 00 00 00 3F"),
    hexRow(4128, "07"),
    hexRow(4134, "03"),
};
// A table that rowsValid rejects for this image size stops the build, so an edit to the rows is
// checked before the program can run. Rows need not line up with blocks: the one at 1357 fills
// three bytes before fxBlock(1), which is 1104 + 256 = 1360, so its fourth byte, 02, is that
// block's leading type byte.
static_assert(image::rowsValid<kImageSize>(kNewRecordRows));

// Being constexpr, the image is complete before any code runs, so neither accessor depends on
// initialization order or needs a lock.
constexpr std::array<std::uint8_t, kImageSize> kNewRecordImage = image::build<kImageSize>(kNewRecordRows);

} // namespace

// Hands out the shared image itself, without a copy. The reference stays valid for the whole
// program and is const, so a caller that wants to fill in a preset must work on its own copy.
const std::array<std::uint8_t, kRecordSize> &newRecordImage()
{
    // kImageSize and kRecordSize are both 4136, which makes the two array types the same and lets
    // the reference bind directly.
    return kNewRecordImage;
}

// Gives the caller a modifiable record of its own; changes to it leave the shared image as it was
// for the next preset.
QByteArray newRecordBytes()
{
    // The length has to be passed explicitly because the record contains zero bytes: read as a C
    // string, it would end at offset 4, after the four signature bytes. This constructor copies
    // the bytes.
    return QByteArray(reinterpret_cast<const char *>(kNewRecordImage.data()), kRecordSize);
}

} // namespace pm::layout
