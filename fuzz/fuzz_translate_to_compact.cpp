// The translation of a larger model's record into HD 300/400 presets, on any input.
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "translate/translate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto variant = (data[0] & 1) ? pm::translate::CompactVariant::Hd400 : pm::translate::CompactVariant::Hd300;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const auto outputs = pm::translate::translateToCompact(input, variant);
    if (input.size() < pm::layout::kRecordSize && !outputs.empty())
        __builtin_trap();
    // Eight blocks of one kind at most, five kinds, doubled with a second amp.
    if (outputs.size() > 2u * 8 * 8 * 8 * 8 * 8)
        __builtin_trap();
    for (const auto &out : outputs) {
        if (out.bytes.size() != pm::compact::kSize)
            __builtin_trap();
    }
    return 0;
}
