// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion and editing must never leave a block whose type the device does not know: files whose
// twelve blocks hold catalogue types keep a catalogue (or empty) type in every block after every
// transform, with every amp, cab and direction choice the window offers.

#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "model/deviceModels.h"
#include "editRows_support.h"
#include "ops/transforms.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

using namespace pm;
namespace rec = layout::rec;

namespace {

// Fills files of each kind with random table types, runs the transforms over copies of them and
// scans every block for a type the table does not hold. The helpers agree on one order of a
// record's twelve blocks: two amps, two cabs, then the effects. The starting file is scanned
// first, so a later hit can only come from a transform. This one collects the type words of a
// group, the empty type included.
std::vector<std::uint32_t> typesOf(std::string_view group)
{
    std::vector<std::uint32_t> types;
    for (const DeviceModel &m : deviceModels()) {
        if (group == m.group)
            types.push_back(m.type);
    }
    return types;
}

// Writes the word with its high byte first: 0x0204001E becomes 02 04 00 1E. The buffer must
// already reach past block + 3.
void putType(QByteArray &bytes, qsizetype block, std::uint32_t type)
{
    for (int i = 0; i < 4; ++i)
        bytes[block + i] = char((type >> (24 - 8 * i)) & 0xFF);
}

// The four amp/cab blocks and eight effect blocks of a record.
std::vector<qsizetype> blocksOf(qsizetype record)
{
    // The order is a contract: catalogueFile and unknownBlock choose the group by position, 0 and
    // 1 for amps, 2 and 3 for cabs, 4 and up for effects.
    std::vector<qsizetype> blocks{record + rec::amp1Block, record + rec::amp2Block, record + rec::cab1Block,
                                  record + rec::cab2Block};
    for (int k = 0; k < rec::kFxBlocks; ++k)
        blocks.push_back(record + rec::fxBlock(k));
    return blocks;
}

// Builds a zeroed file of the kind's size and draws a type for every block. The draws come from
// one generator in a fixed order, so adding a draw changes everything drawn after it.
QByteArray catalogueFile(FileKind kind, QRandomGenerator &rng)
{
    static const std::vector<std::uint32_t> amps = typesOf("amp");
    static const std::vector<std::uint32_t> cabs = typesOf("cab");
    static const std::vector<std::uint32_t> fx = typesOf("pedal");
    QByteArray bytes(layout::fileSize(kind), '\0');
    for (qsizetype r : layout::recordOffsets(kind)) {
        const std::vector<qsizetype> blocks = blocksOf(r);
        putType(bytes, blocks[0], amps[rng.bounded(quint32(amps.size()))]);
        putType(bytes, blocks[1], amps[rng.bounded(quint32(amps.size()))]);
        putType(bytes, blocks[2], cabs[rng.bounded(quint32(cabs.size()))]);
        putType(bytes, blocks[3], cabs[rng.bounded(quint32(cabs.size()))]);
        for (std::size_t b = 4; b < blocks.size(); ++b)
            putType(bytes, blocks[b], fx[rng.bounded(quint32(fx.size()))]);
        bytes[r + rec::amp1Enable] = char(rng.bounded(2));
        // bounded(17) gives 0 to 16, the upper bound being excluded.
        bytes[r + rec::input1Source] = char(rng.bounded(17));
        bytes[r + rec::input2Source] = char(rng.bounded(17));
    }
    return bytes;
}

// Returns a description of the first block whose type is not in the table, or an empty string when
// there is none. The callers compare against that empty string.
QString unknownBlock(const QByteArray &bytes, FileKind kind)
{
    for (qsizetype r : layout::recordOffsets(kind)) {
        const std::vector<qsizetype> blocks = blocksOf(r);
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            // Four bytes are enough for blockType to give a value, so the optional can be read
            // directly.
            const std::uint32_t type = *blockType(QByteArrayView(bytes).sliced(blocks[b], 4));
            const std::string_view group = b < 2 ? "amp" : b < 4 ? "cab" : "pedal";
            // The lookup includes the group, so a cab's type in an amp block counts as unknown
            // even though the table holds it.
            if (!isEmptyBlockType(type) && !deviceModel(type, group))
                return QStringLiteral("record at %1, block %2: type 0x%3")
                    .arg(r)
                    .arg(b)
                    .arg(type, 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

} // namespace

class TstBlockTypes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTransformKeepsKnownTypes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("preset") << int(FileKind::Preset);
        QTest::newRow("setlist") << int(FileKind::Setlist);
        QTest::newRow("bundle") << int(FileKind::Bundle);
    }
    void everyTransformKeepsKnownTypes()
    {
        QFETCH(int, kind);
        const auto k = FileKind(kind);
        // A fixed seed per kind gives the same file on every run, so a failure can be repeated.
        QRandomGenerator rng(20261220u + quint32(kind));
        const QByteArray original = catalogueFile(k, rng);
        QCOMPARE(unknownBlock(original, k), QString());

        // Stamping and remapping for every target and table.
        for (DeviceVariant target : kFamilyVariants) {
            // Each target starts from the untouched file, while the six tables below run one after
            // another on the same copy.
            QByteArray bytes = original;
            ops::stampIdentity(bytes, k, target);
            for (int t = 0; t < 6; ++t)
                ops::remapInputs(bytes, k, catalogue::InputMap(t), InputSelection{});
            QCOMPARE(unknownBlock(bytes, k), QString());
        }

        // Every amp position for both amps (with both switching directions after it), every cab
        // position including "No Cab", every mic.
        const int amps = int(catalogue::ampList().size());
        const int cabs = int(catalogue::cabList().size());
        const int step = k == FileKind::Bundle ? 7 : 1; // a bundle is large: a spread of positions
        for (int a = 0; a < amps; a += step) {
            const int c = a % cabs;
            EditSelection edit;
            edit.amp1 = *catalogue::ampByte(a);
            // Amp 2 runs through the list from the far end, so the two amps meet in different
            // pairs: position 0 goes with the last one.
            edit.amp2 = *catalogue::ampByte(amps - 1 - a);
            edit.noCab1 = c == catalogue::kNoCabPosition;
            // A position without a model byte falls back to 0.
            edit.cab1 = catalogue::cabByte(c).value_or(0);
            // The modulus cabs - 1 keeps cab 2 off the last list position, and the offset 5 keeps
            // it from simply following cab 1.
            edit.cab2 = catalogue::cabByte((c + 5) % (cabs - 1)).value_or(0);
            edit.mic1 = std::uint8_t(a % 8);
            EditFields fields{true, true, true, true, true, true, true};
            for (AmpDirection d : {AmpDirection::None, AmpDirection::AmpToPreAmp, AmpDirection::PreAmpToAmp}) {
                QByteArray bytes = original;
                // The edit comes before the switch, so the switch works on the amps just written
                // and not on those of the file.
                ops::applyEdits(bytes, k, toEditValues(edit, InputSelection{}, fields));
                ops::switchAmps(bytes, k, d);
                const QString unknown = unknownBlock(bytes, k);
                // The message names the position and direction, which the row name does not show.
                if (!unknown.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("amp position %1, direction %2: %3").arg(a).arg(int(d)).arg(unknown)));
            }
        }
        // Switching the original file both ways.
        for (AmpDirection d : {AmpDirection::AmpToPreAmp, AmpDirection::PreAmpToAmp}) {
            // Here no edit comes first, so the switch meets whatever amps were drawn, empty types
            // included.
            QByteArray bytes = original;
            ops::switchAmps(bytes, k, d);
            QCOMPARE(unknownBlock(bytes, k), QString());
        }
    }
};

QTEST_GUILESS_MAIN(TstBlockTypes)
#include "tst_blockTypes.moc"
