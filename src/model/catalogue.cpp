// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/catalogue.h"

#include "model/deviceModels.h"
#include "model/nameMatch.h"

#include <span>
#include <utility>

namespace pm::catalogue {

namespace {

// ---- Amps: the 30 full amps in list order, each with its pre-amp byte. The pre-amp of the
// amp at position i stands at position 30 + i under the amp's name followed by " Pre".

struct AmpEntry {
    const char *name;
    // All 60 bytes of the table differ, so a byte alone tells which amp it is and whether it is
    // the full amp or the pre-amp.
    std::uint8_t amp;
    std::uint8_t preAmp;
};

// clang-format off
constexpr std::array<AmpEntry, 30> kAmps{{
    {"Blackface Dbl Nrm", 5, 32},
    {"Blackface Dbl Vib", 6, 33},
    {"Highway 100", 8, 35},
    {"Super O", 14, 41},
    {"Gibtone 185", 20, 47},
    {"Tweet B-Man Nrm", 1, 28},
    {"Tweet B-Man Brt", 2, 29},
    {"Blackface 'Lux Nrm", 3, 30},
    {"Blackface 'Lux Vib", 4, 31},
    {"Divide 9/15", 18, 45},
    {"PhD Motorway", 0, 27},
    {"Class A-15", 16, 43},
    {"Class A-30 TB", 17, 44},
    {"Brit J-45 Nrm", 9, 36},
    {"Brit J-45 Brt", 10, 37},
    {"Plexi Lead 100 Nrm", 85, 86},
    {"Plexi Lead 100 Brt", 88, 89},
    {"Brit P-75 Nrm", 12, 39},
    {"Brit P-75 Brt", 13, 40},
    {"Brit J-800", 21, 48},
    {"Bomber Uber", 23, 50},
    {"Treadplate", 11, 38},
    {"Angel F-Ball", 25, 52},
    {"Line 6 Elektrik", 82, 83},
    {"Solo 100 Clean", 94, 95},
    {"Solo 100 Crunch", 97, 98},
    {"Solo 100 Overdrive", 100, 101},
    {"Line 6 Doom", 103, 104},
    {"Line 6 Epic", 106, 107},
    {"Flip Top", 91, 92},
}};
// clang-format on

constexpr int kAmpCount = static_cast<int>(kAmps.size());

// ---- Cabs: the last entry removes the cab and carries no byte.

struct CabEntry {
    const char *name;
    std::optional<std::uint8_t> byte;
};

// Bytes do not follow list order and have gaps: position 7 holds 8, position 13 holds 17, and the
// bytes 7 and 13 do not occur. Moving an entry changes its position but not its byte.
constexpr std::array<CabEntry, 18> kCabs{{
    {"2x12 PhD Ported", 0},
    {"1x(6x9) Super O", 1},
    {"1x12 Celest 12-H", 2},
    {"1x12 Blackface 'Lux", 3},
    {"1x12 Gibtone F-Coll", 4},
    {"1x12 Blue Bell", 5},
    {"2x12 Blackface Dbl", 6},
    {"2x12 Silver Bell", 8},
    {"4x10 Tweed B-Man", 9},
    {"4x12 Uber", 10},
    {"4x12 XXL V-30", 11},
    {"4x12 Highway", 12},
    {"4x12 Greenback 25", 14},
    {"4x12 Blackback 30", 17},
    {"4x12 Tread V-30", 16},
    {"4x12 Brit T-75", 15},
    {"115 Flip Flop", 18},
    {"No Cab", std::nullopt},
}};
// Stops the build if a cab is added without moving kNoCabPosition, or if that last entry gets a
// byte.
static_assert(kCabs.size() == kNoCabPosition + 1 && !kCabs[kNoCabPosition].byte);

// ---- Mics and guitar-input impedances: the byte is the position.

constexpr std::array<const char *, 8> kMics{"57 On Axis",  "57 Off Axis", "409 Dynamic",  "421 Dynamic",
                                            "4038 Ribbon", "121 Ribbon",  "67 Condenser", "87 Condenser"};

// Order is data here: a name inserted in the middle would shift the byte of each one after it.
// "1M" is 7 because it stands eighth.
constexpr std::array<const char *, 9> kGuitarInZ{"Auto", "22k", "32k", "70k", "90k", "136k", "320k", "1M", "3.5M"};

// ---- Input sources of each input family, without "Same" (code 0, input 2 only).

struct SourceEntry {
    const char *name;
    // Has a meaning only within its family: Mic is 2 on Hd500 and Desktop but 12 on Pro.
    std::uint8_t code;
};

// Codes are not positions: Guitar+Aux stands at position 3 and has code 5, and no entry has code
// 4.
constexpr std::array<SourceEntry, 8> kSourcesHd500{{
    {"Guitar", 1},
    {"Mic", 2},
    {"Aux", 3},
    {"Guitar+Aux", 5},
    {"Guitar+Variax", 6},
    {"Gtr+Aux+Variax", 7},
    {"Variax", 8},
    {"Variax Mags", 9},
}};

constexpr std::array<SourceEntry, 2> kSourcesDesktop{{
    {"Guitar", 1},
    {"Mic", 2},
}};

constexpr std::array<SourceEntry, 15> kSourcesPro{{
    {"Guitar", 1},
    {"Guitar+Variax", 3},
    {"Variax", 4},
    {"Variax+Mags", 5},
    {"Line L", 6},
    {"Line R", 7},
    {"Guitar+Line L", 8},
    {"Guitar+Line R", 9},
    {"Gtr+Line L+Var", 10},
    {"Gtr+Line R+Var", 11},
    {"Mic", 12},
    {"SPDIF L", 13},
    {"SPDIF R", 14},
    {"AES L", 15},
    {"AES R", 16},
}};

constexpr const char *kSameName = "Same";
constexpr std::uint8_t kSameCode = 0;

// The spans refer to tables with static storage, so they stay valid after the return. None gives
// an empty span, which leaves source1List empty and makes source1Code fail without a special case.
std::span<const SourceEntry> sourcesOf(InputFamily f)
{
    switch (f) {
    case InputFamily::Hd500:
        return kSourcesHd500;
    case InputFamily::Desktop:
        return kSourcesDesktop;
    case InputFamily::Pro:
        return kSourcesPro;
    case InputFamily::None:
        break;
    }
    return {};
}

// ---- Input-code remapping tables, in the order of InputMap.

struct CodePair {
    std::uint8_t from;
    std::uint8_t to;
};

// In each of these tables 0 maps to 0, so "Same" survives a remapping. A code without a pair makes
// remapInput give nullopt.
constexpr std::array<CodePair, 3> kHd500ToDesktop{{{0, 0}, {1, 1}, {2, 2}}};
// Codes 3, 5 and 7, the sources with Aux, have no pair. Variax goes from 8 to 4.
constexpr std::array<CodePair, 6> kHd500ToPro{{{0, 0}, {1, 1}, {2, 12}, {6, 3}, {8, 4}, {9, 5}}};
constexpr std::array<CodePair, 3> kDesktopToHd500{{{0, 0}, {1, 1}, {2, 2}}};
constexpr std::array<CodePair, 3> kDesktopToPro{{{0, 0}, {1, 1}, {2, 12}}};
// The exact reverse of kHd500ToPro, so a code mapped there and back is unchanged. The Line, SPDIF
// and AES sources have no pair.
constexpr std::array<CodePair, 6> kProToHd500{{{0, 0}, {1, 1}, {3, 6}, {4, 8}, {5, 9}, {12, 2}}};
constexpr std::array<CodePair, 3> kProToDesktop{{{0, 0}, {1, 1}, {12, 2}}};

struct InputMapEntry {
    InputMap table;
    InputFamily from;
    InputFamily to;
    std::span<const CodePair> pairs;
};

constexpr std::array<InputMapEntry, 6> kInputMaps{{
    {InputMap::Hd500ToDesktop, InputFamily::Hd500, InputFamily::Desktop, kHd500ToDesktop},
    {InputMap::Hd500ToPro, InputFamily::Hd500, InputFamily::Pro, kHd500ToPro},
    {InputMap::DesktopToHd500, InputFamily::Desktop, InputFamily::Hd500, kDesktopToHd500},
    {InputMap::DesktopToPro, InputFamily::Desktop, InputFamily::Pro, kDesktopToPro},
    {InputMap::ProToHd500, InputFamily::Pro, InputFamily::Hd500, kProToHd500},
    {InputMap::ProToDesktop, InputFamily::Pro, InputFamily::Desktop, kProToDesktop},
}};

const InputMapEntry *inputMapEntry(InputMap table)
{
    for (const InputMapEntry &e : kInputMaps) {
        if (e.table == table)
            return &e;
    }
    return nullptr;
}

// ---- Effect lists of the HD 300 / 400 tab, one category list at a time.

// clang-format off
constexpr const char *kStompHd300[] = {
    "Screamer", "Tube Drive", "Classic Distortion", "Heavy Distortion", "Color Drive", "Overdrive",
    "Line 6 Drive", "Line 6 Distortion", "Boost Comp", "Red Comp", "Blue Comp", "Vetta Comp", "Fuzz Pi",
    "Octave Fuzz", "Jet Fuzz", "Sub Octave Fuzz", "Facial Fuzz", "Jumbo Fuzz", "Spring", "Parametric EQ",
    "4 Band Shift EQ", "Tron Down", "Tron Up", "Q Filter", "Ring Modulator", "Dimension", "Frequency Shifter",
    "Rotary Drum", "Smart Harmony", "Pitch Glide", "Synth String", "Growler", "Synth-O-Matic", "Bass Octaver",
    "V-Tron", "Vintage Pre", "Hard Gate",
};
// clang-format on

// clang-format off
constexpr const char *kStompHd400[] = {
    "Screamer", "Tube Drive", "Classic Distortion", "Heavy Distortion", "Color Drive", "Overdrive",
    "Line 6 Drive", "Line 6 Distortion", "Boost Comp", "Red Comp", "Blue Comp", "Blue Comp Treb", "Vetta Comp",
    "Vetta Juice", "Fuzz Pi", "Octave Fuzz", "Jet Fuzz", "Sub Octave Fuzz", "Buzz Saw", "Facial Fuzz",
    "Jumbo Fuzz", "'63 Spring", "Spring", "Particle Verb", "Graphic EQ", "Studio EQ", "Parametric EQ",
    "4 Band Shift EQ", "Mid Focus EQ", "Slow Filter", "Tron Down", "Tron Up", "Q Filter", "Ring Modulator",
    "Dimension", "Frequency Shifter", "Rotary Drum", "Rotary Drum & Horn", "Smart Harmony", "Pitch Glide",
    "Attack Synth", "Synth String", "Growler", "Synth-O-Matic", "Octisynth", "Bass Octaver", "V-Tron",
    "Vintage Pre", "Hard Gate",
};
// clang-format on

// Shared by both units, "Opto Remolo" as the unit's lists show it.
// clang-format off
constexpr const char *kModulation[] = {
    "Analog Chorus", "Analog Flanger", "U-Vibe", "Phaser", "Dual Phaser", "Barberpole Phaser",
    "Panned Phaser", "Script Phase", "Pitch Vibrato", "Seeker", "Throbber", "Spin Cycle", "Obi Wah",
    "Voice Box", "Opto Remolo", "Bias Tremolo", "Pattern Tremolo", "Panner",
};
// clang-format on

// "Lo Red Delay" on the HD 300, "Lo Res Delay" on the HD 400: both shown as they stand.
// clang-format off
constexpr const char *kDelayHd300[] = {
    "Digital Delay", "Digital Delay w/Mod", "Analog Echo", "Analog Echo w/Mod", "Echo Platter",
    "Echo Platter Studio", "Lo Red Delay", "Stereo Delay", "Ping Pong", "Dynamic Delay", "Tape Echo",
    "Tape Echo Studio", "Tube Echo", "Tube Echo Studio", "Auto Volume Echo", "Sweep Echo",
    "Sweep Echo Studio", "Reverse Delay",
};
// clang-format on

// clang-format off
constexpr const char *kDelayHd400[] = {
    "Digital Delay", "Digital Delay w/Mod", "Analog Echo", "Analog Echo w/Mod", "Echo Platter",
    "Echo Platter Studio", "Lo Res Delay", "Stereo Delay", "Ping Pong", "Dynamic Delay", "Tape Echo",
    "Tape Echo Studio", "Tube Echo", "Tube Echo Studio", "Multi-Head-Delay", "Auto Volume Echo", "Sweep Echo",
    "Sweep Echo Studio", "Reverse Delay",
};
// clang-format on

constexpr const char *kReverbHd300[] = {"Plate", "Room", "Chamber", "Hall", "Cave", "Octo", "Tile", "Echo"};

// Ducking stands in the middle, so Octo, Tile and Echo sit one place later than on the HD 300.
constexpr const char *kReverbHd400[] = {"Plate", "Room", "Chamber", "Hall", "Cave", "Ducking", "Octo", "Tile", "Echo"};

constexpr const char *kWahHd300[] = {"Vetta Wah", "Fassel", "Chrome", "Wheeper", "Conductor", "Colorful"};

// clang-format off
constexpr const char *kWahHd400[] = {"Vetta Wah", "Fassel", "Chrome",   "Wheeper",
                                     "Conductor", "Colorful", "Throaty", "Chrome Custom"};
// clang-format on

using Category = std::span<const char *const>;

// The order of the categories is the order of the joined list. Positions differ between the units:
// the first modulation effect is at 37 on the HD 300 and at 49 on the HD 400, after stomp lists of
// different length.
constexpr std::array<Category, 5> kEffectsHd300{kStompHd300, kModulation, kDelayHd300, kReverbHd300, kWahHd300};
constexpr std::array<Category, 5> kEffectsHd400{kStompHd400, kModulation, kDelayHd400, kReverbHd400, kWahHd400};

QStringList joinCategories(const std::array<Category, 5> &categories)
{
    QStringList list;
    for (Category c : categories) {
        for (const char *name : c)
            list << QString::fromUtf8(name);
    }
    return list;
}

template <typename Names>
QStringList namesOf(const Names &names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromUtf8(name);
    return list;
}

// Two passes, not one: the amps come first, then the pre-amps, because ampByte takes a position
// from 30 up as a pre-amp. Position 30 is "Blackface Dbl Nrm Pre", byte 32.
QStringList buildAmpList()
{
    QStringList list;
    for (const AmpEntry &a : kAmps)
        list << QString::fromUtf8(a.name);
    for (const AmpEntry &a : kAmps)
        list << QString::fromUtf8(a.name) + QStringLiteral(" Pre");
    return list;
}

QStringList buildCabList()
{
    QStringList list;
    for (const CabEntry &c : kCabs)
        list << QString::fromUtf8(c.name);
    return list;
}

QStringList buildSource1List(InputFamily f)
{
    QStringList list;
    for (const SourceEntry &s : sourcesOf(f))
        list << QString::fromUtf8(s.name);
    return list;
}

// "Same" takes position 0 and moves each source up by one, which source2Code undoes. None gets an
// empty list, not one holding just "Same".
QStringList buildSource2List(InputFamily f)
{
    if (f == InputFamily::None)
        return {};
    return QStringList{QString::fromUtf8(kSameName)} + buildSource1List(f);
}

// The lists in source1List and source2List are built in this order and picked with familyIndex.
// None must stay last, as familyIndex falls back to the last place.
constexpr std::array<InputFamily, 4> kFamilies{InputFamily::Hd500, InputFamily::Desktop, InputFamily::Pro,
                                               InputFamily::None};

std::size_t familyIndex(InputFamily f)
{
    for (std::size_t i = 0; i < kFamilies.size(); ++i) {
        if (kFamilies[i] == f)
            return i;
    }
    return kFamilies.size() - 1;
}

// The sign is tested before the cast, so callers may pass a difference that went negative, as
// source2Code does with position - 1.
bool inRange(int position, std::size_t size)
{
    return position >= 0 && static_cast<std::size_t>(position) < size;
}

} // namespace

// ---- Lists

const QStringList &ampList()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; C++ makes that first call thread-safe. The other lists here work the same way.
    static const QStringList list = buildAmpList();
    return list;
}

const QStringList &cabList()
{
    static const QStringList list = buildCabList();
    return list;
}

const QStringList &micList()
{
    static const QStringList list = namesOf(kMics);
    return list;
}

const QStringList &guitarInZList()
{
    static const QStringList list = namesOf(kGuitarInZ);
    return list;
}

const QStringList &source1List(InputFamily f)
{
    // All four are built together on first use, one for each place of kFamilies, so the index from
    // familyIndex fits.
    static const std::array<QStringList, 4> lists{buildSource1List(kFamilies[0]), buildSource1List(kFamilies[1]),
                                                  buildSource1List(kFamilies[2]), buildSource1List(kFamilies[3])};
    return lists[familyIndex(f)];
}

const QStringList &source2List(InputFamily f)
{
    static const std::array<QStringList, 4> lists{buildSource2List(kFamilies[0]), buildSource2List(kFamilies[1]),
                                                  buildSource2List(kFamilies[2]), buildSource2List(kFamilies[3])};
    return lists[familyIndex(f)];
}

const QStringList &effectListHd300()
{
    static const QStringList list = joinCategories(kEffectsHd300);
    return list;
}

const QStringList &effectListHd400()
{
    static const QStringList list = joinCategories(kEffectsHd400);
    return list;
}

// ---- The device's own names

namespace {

// The low byte of both bases is zero, leaving room for the list byte: amp byte 5 gives 0x00070005,
// cab byte 8 gives 0x01070008.
constexpr std::uint32_t kAmpTypeBase = 0x00070000u;
constexpr std::uint32_t kCabTypeBase = 0x01070000u;

// A block's type word is its group's base with the list byte in its low byte; "No Cab" is the
// empty cab. A position the device has no name for keeps the list's text.
QStringList deviceNames(const QStringList &list, std::optional<std::uint8_t> (*byteAt)(int), std::uint32_t base,
                        const char *group)
{
    QStringList names;
    // Adds exactly one name for each position, so the result lines up with `list` and
    // positionNamed can use one index for both.
    for (qsizetype i = 0; i < list.size(); ++i) {
        // In the amp list each position has a byte; in the cab list only "No Cab" has none and
        // takes kEmptyAmpOrCabType.
        const std::optional<std::uint8_t> b = byteAt(int(i));
        const std::optional<DeviceModel> m = deviceModel(b ? base | *b : kEmptyAmpOrCabType, group);
        names << (m ? QString::fromUtf8(m->name) : list.at(i));
    }
    return names;
}

// Goes position by position, trying the list's name and then the device's, so the lowest matching
// position wins whichever name matched. `other` may be shorter than `list` or empty; the bound
// check covers that.
std::optional<int> positionNamed(const QStringList &list, const QStringList &other, const QString &name)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (sameName(list.at(i), name) || (i < other.size() && sameName(other.at(i), name)))
            return int(i);
    }
    return std::nullopt;
}

} // namespace

const QStringList &ampDeviceNames()
{
    // Calls ampList() and ampByte(), neither of which uses this list, so the nested setup on first
    // use cannot loop.
    static const QStringList names = deviceNames(ampList(), &ampByte, kAmpTypeBase, "amp");
    return names;
}

const QStringList &cabDeviceNames()
{
    static const QStringList names = deviceNames(cabList(), &cabByte, kCabTypeBase, "cab");
    return names;
}

std::optional<int> ampNamed(const QString &name)
{
    return positionNamed(ampList(), ampDeviceNames(), name);
}

std::optional<int> cabNamed(const QString &name)
{
    return positionNamed(cabList(), cabDeviceNames(), name);
}

std::optional<int> micNamed(const QString &name)
{
    // Mics are matched by their list names alone; the empty second list turns the other test off.
    return positionNamed(micList(), {}, name);
}

// ---- Bytes at list positions

std::optional<std::uint8_t> ampByte(int position)
{
    // Positions 0 to 29 give the amp's byte and 30 to 59 the pre-amp's: 31 is entry 1, byte 33.
    // Past the end, the result is nullopt.
    if (inRange(position, kAmps.size()))
        return kAmps[static_cast<std::size_t>(position)].amp;
    if (inRange(position - kAmpCount, kAmps.size()))
        return kAmps[static_cast<std::size_t>(position - kAmpCount)].preAmp;
    return std::nullopt;
}

std::optional<std::uint8_t> cabByte(int position)
{
    // nullopt has two meanings here: a position outside the list, and "No Cab". A caller that must
    // tell them apart has to compare with kNoCabPosition.
    if (!inRange(position, kCabs.size()))
        return std::nullopt;
    return kCabs[static_cast<std::size_t>(position)].byte;
}

std::optional<std::uint8_t> micByte(int position)
{
    // The range test also keeps the cast from cutting a larger position down to a wrong byte: 256
    // would become 0.
    if (!inRange(position, kMics.size()))
        return std::nullopt;
    return static_cast<std::uint8_t>(position);
}

std::optional<std::uint8_t> guitarInZByte(int position)
{
    if (!inRange(position, kGuitarInZ.size()))
        return std::nullopt;
    return static_cast<std::uint8_t>(position);
}

std::optional<std::uint8_t> source1Code(InputFamily f, int position)
{
    const std::span<const SourceEntry> sources = sourcesOf(f);
    if (!inRange(position, sources.size()))
        return std::nullopt;
    return sources[static_cast<std::size_t>(position)].code;
}

std::optional<std::uint8_t> source2Code(InputFamily f, int position)
{
    // For None, position 0 goes on to source1Code as -1 and is rejected there. Otherwise positions
    // run one ahead of source1Code: on Pro, 3 becomes 2 and gives code 4.
    if (position == 0 && f != InputFamily::None)
        return kSameCode;
    return source1Code(f, position - 1);
}

// ---- Reverse lookups

std::optional<int> ampPosition(std::uint8_t b)
{
    // Runs over both halves, amps then pre-amps, so byte 32 gives position 30. The bytes are
    // unique, so the first match is the only one.
    for (int i = 0; i < 2 * kAmpCount; ++i) {
        if (ampByte(i) == b)
            return i;
    }
    return std::nullopt;
}

std::optional<int> cabPosition(std::uint8_t b)
{
    for (std::size_t i = 0; i < kCabs.size(); ++i) {
        // An empty optional never equals b, so "No Cab" cannot be found from a byte. Unlisted
        // bytes such as 7 end in nullopt.
        if (kCabs[i].byte == b)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<int> micPosition(std::uint8_t b)
{
    if (b >= kMics.size())
        return std::nullopt;
    return int{b};
}

std::optional<int> guitarInZPosition(std::uint8_t b)
{
    if (b >= kGuitarInZ.size())
        return std::nullopt;
    return int{b};
}

std::optional<QString> inputName(InputFamily f, std::uint8_t code, bool input2)
{
    // "Same" exists only for input 2. On input 1, code 0 goes on to the search and gives nullopt,
    // as no family's table lists it.
    if (input2 && code == kSameCode && f != InputFamily::None)
        return QString::fromUtf8(kSameName);
    for (const SourceEntry &s : sourcesOf(f)) {
        if (s.code == code)
            return QString::fromUtf8(s.name);
    }
    return std::nullopt;
}

// ---- Amp/pre-amp pairs

std::optional<std::uint8_t> preAmpOf(std::uint8_t ampByte)
{
    // Takes a full amp's byte only: 5 gives 32, while 32 itself gives nullopt because it is a
    // pre-amp.
    for (const AmpEntry &a : kAmps) {
        if (a.amp == ampByte)
            return a.preAmp;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> ampOf(std::uint8_t preAmpByte)
{
    // The reverse of preAmpOf: 32 gives 5, and a full amp's byte gives nullopt.
    for (const AmpEntry &a : kAmps) {
        if (a.preAmp == preAmpByte)
            return a.amp;
    }
    return std::nullopt;
}

// ---- Input-code remapping

std::optional<std::uint8_t> remapInput(InputMap table, std::uint8_t code)
{
    const InputMapEntry *e = inputMapEntry(table);
    if (!e)
        return std::nullopt;
    // A missing pair is reported, not passed through, so the caller has to decide what such an
    // input becomes. With Hd500ToPro, 6 gives 3 and 5 gives nullopt.
    for (const CodePair &p : e->pairs) {
        if (p.from == code)
            return p.to;
    }
    return std::nullopt;
}

std::optional<InputMap> inputMapBetween(InputFamily from, InputFamily to)
{
    // The same family on both sides, or None on either, has no table and gives nullopt, so a
    // caller has to handle from == to itself.
    for (const InputMapEntry &e : kInputMaps) {
        if (e.from == from && e.to == to)
            return e.table;
    }
    return std::nullopt;
}

} // namespace pm::catalogue
