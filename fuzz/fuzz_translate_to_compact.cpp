// SPDX-License-Identifier: GPL-3.0-or-later
// The translation of a larger model's record into HD 300/400 presets, on any input.
// Mode byte bit 1 clear: the rest is the record itself, of any length. Bit 1 set: the rest is laid
// over the new-record image from the first effect block on, so that every run reaches a whole
// record with varied effect blocks.
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "formats/newRecordImage.h"
#include "translate/translate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto variant = (data[0] & 1) ? pm::translate::CompactVariant::Hd400 : pm::translate::CompactVariant::Hd300;
    QByteArray input;
    if (data[0] & 2) {
        input = pm::layout::newRecordBytes();
        // The amp-1/amp-2/dual-amp bytes come first, then the effect blocks.
        const qsizetype starts[] = {83, 88, 339, 344, 347, 595, 603, 851, 859};
        std::size_t i = 1;
        for (qsizetype pos : starts) {
            if (i < size)
                input[pos] = char(data[i++]);
        }
        for (qsizetype pos = pm::layout::rec::fxBlock(0); i < size && pos < input.size(); ++i, ++pos)
            input[pos] = char(data[i]);
    } else {
        input = QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    }
    const auto outputs = pm::translate::translateToCompact(input, variant);
    if (input.size() < pm::layout::kRecordSize && !outputs.empty())
        __builtin_trap();
    if (input.size() >= pm::layout::kRecordSize && outputs.empty())
        __builtin_trap(); // a whole record always gives at least one preset
    // Eight blocks spread over five kinds give at most 3 * 3 * 2 combinations, doubled with amp 2.
    if (outputs.size() > 36)
        __builtin_trap();
    for (const auto &out : outputs) {
        if (out.bytes.size() != pm::compact::kSize)
            __builtin_trap();
    }
    return 0;
}
