// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing two files of any names and any bytes (what `patchmorph-cli diff` shows), then writing
// the comparison as text.
// Byte 0 picks both names (every model and kind, and names of no known kind); byte 1: bits 0..1
// pick a slot on either side (FILE@N), bit 2 lays the bytes over a zero file of A's kind's size
// (so that whole setlists and bundles are reached; a bundle also needs bit 3). The rest is A; B is
// A with its second half laid over it again, XORed with byte 2, so that most of the two agree.
// Traps on: a side compared with itself that differs, a change whose two sides read the same, slot
// counts that do not add up, and ranges outside what was compared.
#include "describe/diffText.h"
#include "describe/presetDiff.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/deviceVariant.h"

#include <array>
#include <cstddef>
#include <cstdint>

using namespace pm;

namespace {

QString pickDiffName(unsigned n)
{
    constexpr std::array<DeviceVariant, 7> variants{DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop,
                                                    DeviceVariant::Pro,   DeviceVariant::ProX,   DeviceVariant::Hd300,
                                                    DeviceVariant::Hd400};
    const unsigned known = variants.size() * kAllKinds.size();
    n %= known + 1;
    return n < known ? QStringLiteral("Fuzz") + extension(variants[n / 3], kAllKinds[n % 3])
                     : QStringLiteral("notes.txt");
}

void trapUnless(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void checkComparison(const describe::FileDiff &d)
{
    (void)describe::diffLines(d, describe::DiffDetail{true, true}, [](const QString &s) { return s; });
    (void)describe::toneLine(d, [](const QString &s) { return s; });
    if (!d.problem.isEmpty())
        return;
    trapUnless(d.unchangedSlots + int(d.presets.size()) == d.slots);
    for (const describe::FieldChange &f : d.fields)
        trapUnless(f.before != f.after);
    for (const describe::PresetDiff &p : d.presets) {
        trapUnless(!p.equal());
        for (const describe::FieldChange &f : p.fields)
            trapUnless(f.before != f.after);
        for (const describe::ByteRange &r : p.otherBytes)
            trapUnless(r.offset >= 0 && r.length > 0 && r.offset + r.length <= layout::kRecordSize);
        for (const describe::BlockChange &b : p.blocks)
            trapUnless(!b.parameters.isEmpty());
    }
    for (const describe::ByteRange &r : d.otherBytes)
        trapUnless(r.offset >= 0 && r.length > 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const QString nameA = pickDiffName(data[0] & 0x0F);
    const QString nameB = pickDiffName(data[0] >> 4);
    const std::uint8_t mode = data[1];
    const std::uint8_t flip = data[2];
    QByteArray a(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    const std::optional<ExtensionMatch> match = matchExtension(nameA);
    if ((mode & 4) && match && (match->kind != FileKind::Bundle || (mode & 8))) {
        const qsizetype full = isFamily(match->variant) ? layout::fileSize(match->kind) : compact::kSize;
        QByteArray whole(full, '\0');
        std::copy(a.begin(), a.begin() + std::min(a.size(), full), whole.begin());
        a = whole;
    }
    QByteArray b = a;
    for (qsizetype i = a.size() / 2; i < a.size(); ++i)
        b[i] = char(b[i] ^ flip);
    const std::optional<int> slotA = (mode & 1) ? std::optional<int>(data[2] % 70) : std::nullopt;
    const std::optional<int> slotB = (mode & 2) ? std::optional<int>(data[2] % 70) : std::nullopt;

    const describe::FileDiff self = describe::diffFiles({nameA, a, slotA}, {nameA, a, slotA});
    trapUnless(!self.problem.isEmpty() || self.equal());
    checkComparison(self);
    checkComparison(describe::diffFiles({nameA, a, slotA}, {nameB, b, slotB}));
    checkComparison(describe::diffFiles({nameA, a, slotA}, {nameA, b, slotA}));
    return 0;
}
