// SPDX-License-Identifier: GPL-3.0-or-later
// Every batch transform on a buffer of any length and content. The first byte picks the file
// kind, the target model, the table and the edit choices; the rest is the file.
#include "formats/familyLayout.h"
#include "ops/transforms.h"

#include <cstddef>
#include <cstdint>

using namespace pm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t pick = data[0];
    const std::uint8_t pick2 = data[1];
    const FileKind kind = kAllKinds[pick % 3];
    const DeviceVariant target = kFamilyVariants[(pick / 3) % 5];
    const auto table = static_cast<catalogue::InputMap>((pick / 15) % 6);
    QByteArray bytes;
    if (pick2 & 1) {
        // A file of the kind's size whose records carry the input, so that every record is visited.
        bytes = QByteArray(layout::fileSize(kind), '\0');
        const auto &offsets = layout::recordOffsets(kind);
        std::size_t i = 2;
        for (std::size_t r = 0; r < offsets.size() && i < size; ++r) {
            for (qsizetype f : {qsizetype(83), qsizetype(88), qsizetype(339), qsizetype(344), qsizetype(347),
                                qsizetype(603), qsizetype(859), qsizetype(4134), qsizetype(4135)}) {
                if (i < size)
                    bytes[offsets[r] + f] = char(data[i++]);
            }
        }
    } else {
        bytes = QByteArray(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(size - 2));
    }
    const qsizetype before = bytes.size();

    ops::stampIdentity(bytes, kind, target);
    ops::remapInputs(bytes, kind, table, InputSelection{pick2, std::uint8_t(pick2 >> 1), std::uint8_t(pick2 >> 2)});
    // Each bit of pick2 decides whether a field is written.
    auto bit = [pick2](int n) { return (pick2 & (1 << n)) != 0; };
    auto cab = [](bool noCab, std::uint8_t model) { return noCab ? CabChoice::none() : CabChoice::of(model); };
    EditValues edit;
    if (bit(0))
        edit.amp1 = pick2;
    if (bit(1))
        edit.cab1 = cab((pick2 & 1) != 0, std::uint8_t(pick2 + 1));
    if (bit(2))
        edit.mic1 = std::uint8_t(pick2 & 7);
    if (bit(3))
        edit.amp2 = std::uint8_t(pick2 ^ 0x55);
    if (bit(4))
        edit.cab2 = cab((pick2 & 2) != 0, std::uint8_t(pick2 >> 3));
    if (bit(5))
        edit.mic2 = std::uint8_t(pick2 >> 5);
    if (bit(6)) {
        edit.source1 = pick;
        edit.source2 = pick2;
        edit.impedance = 3;
    }
    ops::applyEdits(bytes, kind, edit);
    ops::switchAmps(bytes, kind, (pick2 & 128) ? AmpDirection::AmpToPreAmp : AmpDirection::PreAmpToAmp);
    if (bytes.size() != before)
        __builtin_trap(); // a transform must never change a file's length
    return 0;
}
