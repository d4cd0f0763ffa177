// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/translationAccount.h"

#include "formats/bigEndian.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "model/deviceModels.h"
#include "translate/effectMapping.h"
#include "translate/missingEffects.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>

namespace pm::translate {

namespace {

namespace rec = layout::rec;
namespace cat = catalogue;

// Works out, part by part, what a translation does to a tone, from the source's bytes and the
// lookups of the effect mapping. accountToCompact goes through a record's name, amp paths and
// effect blocks, then runs translateToCompact to list the output files; accountToRecord goes
// through a preset and fills in lines alone. Both return an empty account for a source that is too
// short, before they slice or read it. Names are compared in the source's and the result's lists,
// which decides between kept and substituted. The text and JSON functions at the end turn a
// finished account into words, and nothing here keeps state between calls.
QString unitName(CompactVariant v)
{
    return v == CompactVariant::Hd300 ? QStringLiteral("HD 300") : QStringLiteral("HD 400");
}

QString noCounterpart(CompactVariant v)
{
    return QStringLiteral("no counterpart on the %1").arg(unitName(v));
}

QString byTable()
{
    return QStringLiteral("the mapping table");
}

// A position that yields no byte reads as 0, which would pass for real data; the callers therefore
// check the size of the source first.
std::uint8_t byteAt(QByteArrayView b, qsizetype pos)
{
    return be::u8(b, pos).value_or(0);
}

// A byte without a position, or with one outside the list, still gets a readable name: 57 becomes
// "byte 57".
QString listedName(const QStringList &list, std::optional<int> position, std::uint8_t b)
{
    return position && *position >= 0 && *position < list.size() ? list.at(*position)
                                                                 : QStringLiteral("byte %1").arg(b);
}

QString ampName(std::uint8_t b)
{
    return listedName(cat::ampList(), cat::ampPosition(b), b);
}

QString cabName(std::uint8_t b)
{
    return listedName(cat::cabList(), cat::cabPosition(b), b);
}

QString micName(std::uint8_t b)
{
    return listedName(cat::micList(), cat::micPosition(b), b);
}

QString noCabName()
{
    return cat::cabList().value(cat::kNoCabPosition, QStringLiteral("No Cab"));
}

// The block type word of an effect on the larger models, and its device name.
std::uint32_t effectTypeWord(EffectType e)
{
    // Each part is widened to 32 bits before it is shifted, so the group reaches the top byte
    // without overflowing an int. Category 2 and model 5 fill the lower three bytes as 02 00 05.
    return (std::uint32_t(rec::kEffectGroup) << 24) | (std::uint32_t(e.category) << 16) | std::uint32_t(e.model);
}

QString typeText(std::uint32_t type)
{
    // Padded to eight digits so that leading zeros stay visible: 0x2010A is written as 0x0002010A.
    return QStringLiteral("unknown type 0x") + QString::number(type, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QString deviceEffectName(std::uint32_t type)
{
    const std::optional<DeviceModel> m = deviceModel(type, "pedal");
    return m ? QString::fromUtf8(m->name) : typeText(type);
}

// The unit's own name of an effect it holds: its entry in the box lists.
QString unitEffectName(CompactVariant v, CompactEffect e)
{
    const QStringList &list = v == CompactVariant::Hd300 ? cat::effectListHd300() : cat::effectListHd400();
    const std::optional<int> position = listedPosition(v, e);
    // A code without an entry in the unit's list is shown by its number, such as "code 12".
    return position && *position < list.size() ? list.at(*position) : QStringLiteral("code %1").arg(e.code);
}

// Kept where the two names agree, else substituted by `by`.
AccountLine carried(const QString &part, const QString &source, const QString &result, const QString &by)
{
    // The names decide, not the codes: "Tube Comp" against "TUBE COMP" counts as kept, and `by` is
    // then left empty.
    const bool same = source.compare(result, Qt::CaseInsensitive) == 0;
    return AccountLine{part, source, same ? Fate::Kept : Fate::Substituted, result, {}, same ? QString() : by};
}

AccountLine dropped(const QString &part, const QString &source, const QString &why)
{
    return AccountLine{part, source, Fate::Dropped, {}, {}, why};
}

QString slotName(EffectKind k)
{
    switch (k) {
    case EffectKind::Slot1:
        return QStringLiteral("slot 1");
    case EffectKind::Slot2:
        return QStringLiteral("slot 2");
    case EffectKind::Slot3:
        return QStringLiteral("slot 3");
    case EffectKind::Reverb:
        return QStringLiteral("reverb");
    case EffectKind::Wah:
        return QStringLiteral("wah");
    }
    return {};
}

// One amp path of a record into the unit: the amp, its cab and its mic.
void ampPath(QList<AccountLine> &lines, QByteArrayView r, CompactVariant v, const QString &n, qsizetype model,
             qsizetype cabModel, qsizetype cabEnable, qsizetype mic)
{
    const std::uint8_t amp = byteAt(r, model);
    // The amp is taken to the unit's code and back to a record byte, so that source and result are
    // both named from the larger models' list. The code does not say whether the amp is a preamp,
    // so the source's own kind is passed along for the way back.
    if (const std::optional<std::uint8_t> code = compactAmpModel(amp)) {
        const std::optional<std::uint8_t> back = recordAmpByte(*code, isPreAmpByte(amp));
        lines << carried(QStringLiteral("amp ") + n, ampName(amp),
                         back ? ampName(*back) : QStringLiteral("amp code %1").arg(*code), byTable());
    } else {
        // An amp without a code is not dropped: the account gives the amp of code 0 as its
        // substitute, in the preamp or full form of the source.
        const std::optional<std::uint8_t> first = recordAmpByte(0, isPreAmpByte(amp));
        lines << AccountLine{QStringLiteral("amp ") + n,
                             ampName(amp),
                             Fate::Substituted,
                             first ? ampName(*first) : QStringLiteral("amp code 0"),
                             {},
                             noCounterpart(v) + QStringLiteral(": the unit's first amp")};
    }
    // A disabled cab counts as no cab whatever its model byte holds, so that byte is not looked
    // at.
    if (byteAt(r, cabEnable) == 0) {
        lines << AccountLine{QStringLiteral("cab ") + n, noCabName(), Fate::Kept, noCabName(), {}, {}};
    } else {
        const std::uint8_t cab = byteAt(r, cabModel);
        const std::optional<std::uint8_t> code = compactCabModel(cab);
        // Empty in two cases, when the cab has no code and when its code leads back to no record
        // byte; both are reported as dropped.
        const std::optional<std::uint8_t> back = code ? recordCabByte(*code) : std::nullopt;
        if (back)
            lines << carried(QStringLiteral("cab ") + n, cabName(cab), cabName(*back), byTable());
        else
            lines << dropped(QStringLiteral("cab ") + n, cabName(cab), noCounterpart(v));
    }
    // The mic goes through no mapping, so its name stands on both sides.
    lines << AccountLine{
        QStringLiteral("mic ") + n, micName(byteAt(r, mic)), Fate::Kept, micName(byteAt(r, mic)), {}, {}};
}

QString nameOf(QByteArrayView bytes)
{
    // Latin-1 gives one character for each byte, so a field's size in bytes is also its limit in
    // characters.
    QString s = QString::fromLatin1(bytes.data(), bytes.size());
    // Spaces and zero bytes are stripped from the end in any mixture, while those inside the name
    // stay. A field of padding alone gives an empty name.
    while (!s.isEmpty() && (s.back() == QLatin1Char(' ') || s.back() == QChar(0)))
        s.chop(1);
    return s;
}

} // namespace

TranslationAccount accountToCompact(QByteArrayView record, CompactVariant variant,
                                    std::span<const EffectReplacement> replacements)
{
    TranslationAccount a;
    // sliced() needs its range to lie within the bytes, so this check has to come before the name
    // is read.
    if (record.size() < layout::kRecordSize)
        return a;
    const QString fullName = nameOf(record.sliced(rec::name, rec::nameSize));
    const QString kept = nameOf(record.sliced(rec::name, compact::off::nameSize));
    // Both names are compared without their padding, so a long field with nothing but padding
    // after the shorter size counts as kept. A 20-character name is reported as cut to its
    // beginning.
    if (kept == fullName)
        a.lines << AccountLine{QStringLiteral("name"), fullName, Fate::Kept, kept, {}, {}};
    else
        a.lines << AccountLine{QStringLiteral("name"),
                               fullName,
                               Fate::Substituted,
                               kept,
                               {},
                               QStringLiteral("the unit's names hold 16 characters")};
    ampPath(a.lines, record, variant, QStringLiteral("1"), rec::amp1Model, rec::cab1Model, rec::cab1Enable,
            rec::mic1Model);
    // The second path is reported when the byte is exactly 1; with any other value its amp, cab
    // and mic get no lines.
    if (byteAt(record, rec::dualAmp) == 1)
        ampPath(a.lines, record, variant, QStringLiteral("2"), rec::amp2Model, rec::cab2Model, rec::cab2Enable,
                rec::mic2Model);

    for (int k = 0; k < rec::kFxBlocks; ++k) {
        const qsizetype block = rec::fxBlock(k);
        const QString part = QStringLiteral("effect %1").arg(k + 1);
        // The translation reads a block by its category and model alone: so is it named here.
        const EffectType asRecord{byteAt(record, block + rec::fxCategory), byteAt(record, block + rec::fxModel)};
        // The classification takes signed values, so a byte of 0xFF is passed as -1, while the
        // type word above is built from the unsigned bytes.
        const int category = std::int8_t(asRecord.category);
        const int model = std::int8_t(asRecord.model);
        const std::optional<DeviceModel> known = deviceModel(effectTypeWord(asRecord), "pedal");
        const QString source = known ? QString::fromUtf8(known->name) : typeText(effectTypeWord(asRecord));
        // Tested before the classification, which would look for a slot; the threshold is kept
        // without a place.
        if (category == kThresholdCategory && model == kThresholdModel) {
            a.lines << AccountLine{part, source, Fate::Kept, QStringLiteral("the threshold"), {}, {}};
            continue;
        }
        const std::optional<CompactEffect> effect = classifyEffect(category, model, variant, replacements);
        if (!effect) {
            // An empty block, or bytes that name no effect of the device: nothing to lose.
            if (known)
                a.lines << dropped(part, source, noCounterpart(variant));
            continue;
        }
        const QString result = unitEffectName(variant, *effect);
        // The classification has already applied the replacements. This finds out whether one of
        // them named the effect, so that the line credits the pick and not the table.
        const bool picked = std::any_of(replacements.begin(), replacements.end(),
                                        [&](const EffectReplacement &r) { return r.effect == asRecord; });
        if (picked) {
            // The box can have a name of its own for the effect; without one, the source's name is
            // used.
            const char *box = missingEffectName(variant, asRecord);
            a.lines << AccountLine{part,
                                   source,
                                   Fate::Substituted,
                                   result,
                                   slotName(effect->kind),
                                   QStringLiteral("Modify Translation: ") + (box ? QString::fromUtf8(box) : source)};
        } else {
            AccountLine line = carried(part, source, result, byTable());
            // Set for kept effects too, since even an unchanged effect moves from its block to a
            // slot, the reverb or the wah.
            line.place = slotName(effect->kind);
            a.lines << line;
        }
    }

    // The files come from the translation itself, run with the same replacements, so the account
    // lists what it would write.
    for (const CompactOutput &o : translateToCompact(record, variant, replacements)) {
        OutputAccount out{o.suffix, {}, o.secondAmp};
        for (int b : o.blocks) {
            // Blocks count from 0 with -1 for an empty destination, the account from 1: block 2 is
            // listed as effect 3.
            if (b >= 0)
                out.effects << b + 1;
        }
        // The blocks arrive in the order of the destinations. With {4, -1, 0, -1, -1} the numbers
        // are 5 and 1, sorted here to 1 and 5.
        std::sort(out.effects.begin(), out.effects.end());
        a.outputs.push_back(std::move(out));
    }
    return a;
}

TranslationAccount accountToRecord(QByteArrayView b, CompactVariant variant)
{
    namespace off = compact::off;
    TranslationAccount a;
    if (b.size() < compact::kSize)
        return a;
    const QString name = nameOf(b.sliced(off::name, off::nameSize));
    a.lines << AccountLine{QStringLiteral("name"), name, Fate::Kept, name, {}, {}};

    const std::uint8_t ampCode = byteAt(b, off::ampModel);
    const std::uint8_t preAmp = byteAt(b, off::preAmp);
    // The flag has to be 0 or 1 to choose between full amp and preamp. Any other value gives no
    // amp, and the line reports the code as dropped.
    const std::optional<std::uint8_t> amp = preAmp <= 1 ? recordAmpByte(ampCode, preAmp == 1) : std::nullopt;
    const QString ampSource = amp ? ampName(*amp) : QStringLiteral("amp code %1").arg(ampCode);
    if (amp)
        a.lines << AccountLine{QStringLiteral("amp 1"), ampSource, Fate::Kept, ampSource, {}, {}};
    else
        a.lines << dropped(QStringLiteral("amp 1"), ampSource, QStringLiteral("no counterpart on the larger models"));

    const std::uint8_t cabCode = byteAt(b, off::cabModel);
    // The code for no cab is tested before the table, so that it is reported as kept and not as a
    // cab without a counterpart.
    if (cabCode == compact::kNoCabCode) {
        a.lines << AccountLine{QStringLiteral("cab 1"), noCabName(), Fate::Kept, noCabName(), {}, {}};
    } else if (const std::optional<std::uint8_t> cab = recordCabByte(cabCode)) {
        a.lines << AccountLine{QStringLiteral("cab 1"), cabName(*cab), Fate::Kept, cabName(*cab), {}, {}};
    } else {
        a.lines << dropped(QStringLiteral("cab 1"), QStringLiteral("cab code %1").arg(cabCode),
                           QStringLiteral("no counterpart on the larger models"));
    }
    const std::uint8_t mic = byteAt(b, off::micModel);
    a.lines << AccountLine{QStringLiteral("mic 1"), micName(mic), Fate::Kept, micName(mic), {}, {}};

    // Added for every preset without reading a byte of it; the result is the larger models' name
    // for the threshold effect.
    a.lines << AccountLine{
        QStringLiteral("threshold"),
        QStringLiteral("the threshold"),
        Fate::Kept,
        deviceEffectName(effectTypeWord(EffectType{std::uint8_t(kThresholdCategory), std::uint8_t(kThresholdModel)})),
        {},
        {}};
    // One effect of the preset with its own code and the larger models' effect it becomes;
    // `effect` is empty when there is no counterpart.
    struct Destination {
        EffectKind kind;
        std::uint8_t code;
        std::optional<EffectType> effect;
    };
    QList<Destination> destinations;
    for (int s = 1; s <= compact::kSlots; ++s) {
        const std::uint8_t code = byteAt(b, compact::slotOffset(s) + compact::slotModel);
        // Slots count from 1 and the cast from 0, so slot 1 becomes EffectKind(0). This relies on
        // the three slots being the first enumerators, in order.
        destinations << Destination{EffectKind(s - 1), code, recordSlotEffect(s, code)};
    }
    const std::uint8_t reverb = byteAt(b, off::reverbModel);
    const std::optional<std::uint8_t> reverbModel = recordReverbModel(reverb);
    // The reverb lookup returns a model alone, so the category is added here to make a full effect
    // type; the wah below is built the same way.
    destinations << Destination{EffectKind::Reverb, reverb,
                                reverbModel ? std::optional(EffectType{rec::kReverbCategory, *reverbModel})
                                            : std::nullopt};
    const std::uint8_t wah = byteAt(b, off::wahModel);
    const std::optional<std::uint8_t> wahModel = recordWahModel(wah);
    destinations << Destination{EffectKind::Wah, wah,
                                wahModel ? std::optional(EffectType{rec::kWahCategory, *wahModel}) : std::nullopt};
    for (const Destination &d : destinations) {
        // Named from the unit's own list while the result is named from the larger models', so a
        // mapped effect whose two names differ by more than case is listed as substituted.
        const QString source = unitEffectName(variant, CompactEffect{d.kind, d.code});
        if (d.effect)
            a.lines << carried(slotName(d.kind), source, deviceEffectName(effectTypeWord(*d.effect)), byTable());
        else
            a.lines << dropped(slotName(d.kind), source, QStringLiteral("no counterpart on the larger models"));
    }
    return a;
}

QString fateName(Fate fate)
{
    switch (fate) {
    case Fate::Kept:
        return QStringLiteral("kept");
    case Fate::Substituted:
        return QStringLiteral("substituted");
    case Fate::Dropped:
        return QStringLiteral("dropped");
    }
    return {};
}

QString lineText(const AccountLine &l)
{
    // Carries its own leading space, so a line without a place closes up with no gap.
    const QString in = l.place.isEmpty() ? QString() : QStringLiteral(" in ") + l.place;
    switch (l.fate) {
    case Fate::Kept:
        // All values are passed in one arg() call, which fills the places in a single pass; a tone
        // name that itself contains "%2" is left as it is.
        return l.source.compare(l.result, Qt::CaseInsensitive) == 0
                   ? QStringLiteral("%1: %2 kept%3").arg(l.part, l.source, in)
                   : QStringLiteral("%1: %2 kept as %3%4").arg(l.part, l.source, l.result, in);
    case Fate::Substituted:
        return QStringLiteral("%1: %2 \u2192 %3%4 (%5)").arg(l.part, l.source, l.result, in, l.by);
    case Fate::Dropped:
        return QStringLiteral("%1: %2 dropped (%3)").arg(l.part, l.source, l.by);
    }
    return {};
}

QString outputText(const OutputAccount &o)
{
    QString text;
    if (o.effects.isEmpty()) {
        text = QStringLiteral("no effects");
    } else {
        QStringList numbers;
        for (int e : o.effects)
            numbers << QString::number(e);
        // The last number is taken off for the "and": 1, 3, 6 gives "1, 3 and 6", and a lone 4
        // leaves the list empty and gives "4". The check for no effects above keeps takeLast()
        // from running on an empty list.
        const QString last = numbers.takeLast();
        // The singular is chosen by o.effects, since `numbers` is already one short here.
        text = (o.effects.size() == 1 ? QStringLiteral("effect ") : QStringLiteral("effects ")) +
               (numbers.isEmpty() ? last : numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
    }
    // Added after "no effects" as well, which then reads "no effects, amp 2".
    if (o.secondAmp)
        text += QStringLiteral(", amp 2");
    return text;
}

QJsonObject accountJson(const TranslationAccount &account)
{
    QJsonArray lines;
    for (const AccountLine &l : account.lines) {
        QJsonObject o{{QStringLiteral("part"), l.part},
                      {QStringLiteral("source"), l.source},
                      {QStringLiteral("fate"), fateName(l.fate)}};
        // Empty texts leave their key out, so a reader of the JSON has to treat "result", "place"
        // and "by" as optional.
        if (!l.result.isEmpty())
            o.insert(QStringLiteral("result"), l.result);
        if (!l.place.isEmpty())
            o.insert(QStringLiteral("place"), l.place);
        if (!l.by.isEmpty())
            o.insert(QStringLiteral("by"), l.by);
        lines << o;
    }
    QJsonArray outputs;
    for (const OutputAccount &o : account.outputs) {
        QJsonArray effects;
        for (int e : o.effects)
            effects << e;
        // Unlike the lines, an output carries all three keys, with an empty array when it holds no
        // effects.
        outputs << QJsonObject{{QStringLiteral("suffix"), o.suffix},
                               {QStringLiteral("effects"), effects},
                               {QStringLiteral("secondAmp"), o.secondAmp}};
    }
    return QJsonObject{{QStringLiteral("lines"), lines}, {QStringLiteral("outputs"), outputs}};
}

} // namespace pm::translate
