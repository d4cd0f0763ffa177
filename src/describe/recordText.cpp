// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/recordText.h"

namespace pm::describe {

// Formats already decoded presets as indented lines on the caller's text stream. A full record is
// written as a signal chain, with its blocks regrouped by placement around the two amps. A compact
// preset is written field by field, with each raw code to the left of an arrow and the name it
// maps to on the right. The writers keep no state between calls, so the order of the lines is just
// the order of the stream writes.
QString placementName(Placement p)
{
    return p == Placement::Pre ? QStringLiteral("pre") : QStringLiteral("post");
}

namespace {

// Any enable byte other than 0 counts as on, but a value other than 1 is printed too: 2 gives "on
// (2)".
QString onOffText(std::uint8_t enable)
{
    return enable == 0   ? QStringLiteral("off")
           : enable == 1 ? QStringLiteral("on")
                         : QStringLiteral("on (%1)").arg(int(enable));
}

// An effect as one line of the chain: its name, on/off, and a placement other than the two
// this program writes.
QString effectLine(int number, const EffectBlock &e)
{
    // The name and the on/off text go in through one two-argument call, so a "%3" inside a block's
    // name is not taken for a placeholder. The bracket stays open for the placement.
    QString text = QStringLiteral("fx %1: %2 (%3").arg(number).arg(e.block.name, onOffText(e.enableByte));
    if (e.placementByte != 0 && e.placementByte != 5)
        text += QStringLiteral(", placement %1").arg(int(e.placementByte));
    return text + QLatin1Char(')');
}

// A record's blocks, each once, in the order the signal passes them: the inputs, the effects
// before the amps, amp 1 with its cab and mic, amp 2 with its cab and mic, the effects after the
// amps; then effects of no known placement, and the empty effect blocks on one line.
} // namespace

void writeRecordText(QTextStream &s, const RecordDescription &r)
{
    // A setlist number of 0 or less leaves the setlist out of the label.
    const QString label = r.setlist > 0 ? QStringLiteral("setlist %1 preset %2").arg(r.setlist).arg(r.preset)
                                        : QStringLiteral("preset %1").arg(r.preset);
    s << "  " << label << " \"" << r.name << "\"\n";
    s << "    input 1: " << r.input1.name << " | input 2: " << r.input2.name << " | guitar In-Z: " << r.guitarInZ.name
      << '\n';
    // Picks the non-empty effects of one placement. The number printed is the index in the record
    // plus one, so an effect keeps its number however the groups reorder it.
    const auto effects = [&](std::optional<Placement> where) {
        for (std::size_t k = 0; k < r.effects.size(); ++k) {
            const EffectBlock &e = r.effects[k];
            if (e.block.state != BlockState::Empty && e.placement == where)
                s << "    " << effectLine(int(k) + 1, e) << '\n';
        }
    };
    effects(Placement::Pre);
    const auto amp = [&](int n, const Block &ampBlock, std::uint8_t enable, const Block &cabBlock, const CabField &cab,
                         const NamedByte &mic) {
        s << "    amp " << n << ": " << ampBlock.name << " (" << onOffText(enable) << ")\n";
        s << "    cab " << n << ": " << cabBlock.name << " (" << (cab.enabled ? "on" : "off") << ") | mic " << n << ": "
          << mic.name << '\n';
    };
    amp(1, r.ampA, r.amp1Enable, r.cabA, r.cab1, r.mic1);
    amp(2, r.ampB, r.amp2Enable, r.cabB, r.cab2, r.mic2);
    effects(Placement::Post);
    // An empty optional equals only another empty one, so this pass catches the effects with no
    // placement, which the two passes above skip.
    effects(std::nullopt);
    // Empty blocks are gathered whatever their placement, giving for example "fx 3, fx 7: empty",
    // or no line when there are none.
    QStringList empty;
    for (std::size_t k = 0; k < r.effects.size(); ++k) {
        if (r.effects[k].block.state == BlockState::Empty)
            empty << QStringLiteral("fx %1").arg(k + 1);
    }
    if (!empty.isEmpty())
        s << "    " << empty.join(QStringLiteral(", ")) << ": empty\n";
}

namespace {

QString counterpartText(const Counterpart &c)
{
    // The type is added in hex only for a counterpart that exists and is an effect; otherwise the
    // name stands alone.
    QString text = c.name;
    if (c.exists && c.effect)
        text += QStringLiteral(" [%1]").arg(hex32(c.type));
    return text;
}

} // namespace

void writeCompactText(QTextStream &s, const CompactPresetDescription &p)
{
    const auto onOff = [](bool on) { return on ? "on" : "off"; };
    s << "  name: \"" << p.name << "\"\n";
    // Upper-casing touches the digits only, not the "0x", and padding keeps two digits: 9 prints
    // as 0x09.
    s << "  switches: 0x" << QString::number(p.switches, 16).toUpper().rightJustified(2, QLatin1Char('0')) << " (amp "
      << onOff(p.ampOn) << ", wah " << onOff(p.wahOn) << ", threshold " << onOff(p.thresholdOn) << ", reverb "
      << (p.reverbPost ? "post" : "pre") << ")\n";
    // A pre-amp byte other than 0 or 1 is shown as its number, so 2 reads "pre-amp flag 2".
    s << "  amp: code " << int(p.ampCode) << ", "
      << (p.preAmp == 0   ? QStringLiteral("full amp")
          : p.preAmp == 1 ? QStringLiteral("pre-amp")
                          : QStringLiteral("pre-amp flag %1").arg(int(p.preAmp)))
      << " -> " << p.amp.name << '\n';
    s << "  cab: code " << int(p.cabCode) << " -> " << p.cab.name << '\n';
    s << "  mic: code " << int(p.mic.byte) << " -> " << p.mic.name << '\n';
    // Slots that are off are listed too, with their code and placement.
    for (const CompactSlot &slot : p.slots)
        s << "  slot " << slot.slot << ": code " << int(slot.code) << " (" << onOff(slot.on) << ", "
          << placementName(slot.placement) << ") -> " << counterpartText(slot.counterpart) << '\n';
    s << "  reverb: code " << int(p.reverbCode) << " -> " << counterpartText(p.reverb) << '\n';
    s << "  wah: code " << int(p.wahCode) << " -> " << counterpartText(p.wah) << '\n';
}

} // namespace pm::describe
