// SPDX-License-Identifier: GPL-3.0-or-later
// The edit pass over one file: each selected field goes into every record before the next field
// starts, in the order amp 1, amp 2, cab 1, cab 2, mic 1, mic 2, inputs.

#include "ops/boundedBytes.h"
#include "ops/transforms.h"

#include <vector>

namespace pm::ops {

namespace {

using Records = std::vector<qsizetype>;

// An amp or cab block that holds no model has the type word 00 07 FF FF. Writing only the model
// byte (+3) into it would leave 00 07 FF xx, a type no device knows; such a block gets the whole
// type word of the model written: 00 07 00 xx for an amp, 01 07 00 xx for a cab.
enum class BlockGroup : std::uint8_t { Amp = 0x00, Cab = 0x01 };

void writeModel(BoundedBytes &file, qsizetype record, qsizetype modelField, BlockGroup group, std::uint8_t model)
{
    const qsizetype block = record + modelField - 3;
    if (file.read(block + 2) == std::uint8_t{0xFF}) {
        file.write(block, static_cast<std::uint8_t>(group));
        file.write(block + 2, 0);
    }
    file.write(record + modelField, model);
}

// An amp's enable byte is only switched on, never lowered or replaced: 2 stays 2, 0 becomes 1.
void writeAmp(BoundedBytes &file, const Records &records, qsizetype enableField, qsizetype modelField,
              std::uint8_t model)
{
    for (qsizetype record : records) {
        if (file.read(record + enableField) == std::uint8_t{0})
            file.write(record + enableField, 1);
        writeModel(file, record, modelField, BlockGroup::Amp, model);
    }
}

// "No Cab" only switches the cab off and keeps the model byte it had; any other cab switches it
// on (whatever the enable byte held) and sets the model.
void writeCab(BoundedBytes &file, const Records &records, qsizetype enableField, qsizetype modelField,
              CabChoice cab)
{
    for (qsizetype record : records) {
        if (cab.noCab) {
            file.write(record + enableField, 0);
            continue;
        }
        file.write(record + enableField, 1);
        writeModel(file, record, modelField, BlockGroup::Cab, cab.model);
    }
}

void writePlain(BoundedBytes &file, const Records &records, qsizetype field, std::uint8_t value)
{
    for (qsizetype record : records)
        file.write(record + field, value);
}

} // namespace

void applyEdits(QByteArray &bytes, FileKind kind, const EditValues &edit)
{
    BoundedBytes file(bytes, kind);
    if (file.empty() || !edit.any())
        return;
    namespace rec = layout::rec;
    const Records &records = layout::recordOffsets(kind);

    // A preset file switches amp 2 on through its second-amp byte; records inside bundles and
    // setlists through amp 2's own enable byte.
    const qsizetype amp2EnableField = kind == FileKind::Preset ? rec::dualAmp : rec::amp2Enable;

    if (edit.amp1)
        writeAmp(file, records, rec::amp1Enable, rec::amp1Model, *edit.amp1);
    if (edit.amp2)
        writeAmp(file, records, amp2EnableField, rec::amp2Model, *edit.amp2);
    if (edit.cab1)
        writeCab(file, records, rec::cab1Enable, rec::cab1Model, *edit.cab1);
    if (edit.cab2)
        writeCab(file, records, rec::cab2Enable, rec::cab2Model, *edit.cab2);
    if (edit.mic1)
        writePlain(file, records, rec::mic1Model, *edit.mic1);
    if (edit.mic2)
        writePlain(file, records, rec::mic2Model, *edit.mic2);
    if (edit.source1 || edit.source2 || edit.impedance) {
        // Per record: input 1, input 2, then the impedance; nothing is read first.
        for (qsizetype record : records) {
            if (edit.source1)
                file.write(record + rec::input1Source, *edit.source1);
            if (edit.source2)
                file.write(record + rec::input2Source, *edit.source2);
            if (edit.impedance)
                file.write(record + rec::guitarInZ, *edit.impedance);
        }
    }
}

} // namespace pm::ops
