// SPDX-License-Identifier: GPL-3.0-or-later
// The translation of an HD 300/400 preset into a larger model's record, on any input.
#include "formats/familyLayout.h"
#include "translate/translate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto record = pm::translate::translateToRecord(input);
    if (size < 200 && record)
        __builtin_trap(); // nothing may be built from bytes that were not there
    if (record && record->size() != pm::layout::kRecordSize)
        __builtin_trap();
    return 0;
}
