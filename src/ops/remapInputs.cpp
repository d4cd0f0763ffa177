// SPDX-License-Identifier: GPL-3.0-or-later
// Input codes of files moved between input families: each record's input 1, then its input 2,
// through the family table. A source the target family lacks becomes the tab's chosen input.

#include "ops/boundedBytes.h"
#include "ops/transforms.h"

namespace pm::ops {

namespace {

void remapOne(BoundedBytes &file, qsizetype pos, catalogue::InputMap table, std::uint8_t fallback)
{
    const std::optional<std::uint8_t> code = file.read(pos);
    if (!code)
        return;
    file.write(pos, catalogue::remapInput(table, *code).value_or(fallback));
}

} // namespace

void remapInputs(QByteArray &bytes, FileKind kind, catalogue::InputMap table, const InputSelection &fallback)
{
    BoundedBytes file(bytes, kind);
    if (file.empty())
        return;
    for (qsizetype record : layout::recordOffsets(kind)) {
        remapOne(file, record + layout::rec::input1Source, table, fallback.source1);
        remapOne(file, record + layout::rec::input2Source, table, fallback.source2);
    }
}

} // namespace pm::ops
