// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven models the program knows, the three kinds of file, and the names, extensions
// and filter lists that address them. Pure data: no I/O.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace pm {

enum class DeviceVariant { Hd500, Hd500X, Desktop, Pro, ProX, Hd300, Hd400 };

// Position 0, 1, 2 everywhere: found-file lists, filter lists, extension lists, check-box groups.
enum class FileKind { Preset = 0, Bundle = 1, Setlist = 2 };
inline constexpr std::array<FileKind, 3> kAllKinds{FileKind::Preset, FileKind::Bundle, FileKind::Setlist};

// Models whose input-source codes agree. HD 300/400 have none.
enum class InputFamily { Hd500, Desktop, Pro, None };

// The five larger models, in tab order (HD 500, HD 500X, HD Desktop, HD Pro, HD ProX).
inline constexpr std::array<DeviceVariant, 5> kFamilyVariants{
    DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop, DeviceVariant::Pro, DeviceVariant::ProX};

// Every model, the five larger ones first.
inline constexpr std::array<DeviceVariant, 7> kAllVariants{
    DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop, DeviceVariant::Pro,
    DeviceVariant::ProX,  DeviceVariant::Hd300,  DeviceVariant::Hd400};

struct VariantInfo {
    DeviceVariant variant;
    const char *key;         // "500", "500X", "Desktop", "Pro", "ProX", "300"; "" for HD 400
    const char *extStem;     // "h5", "5x", "hb", "hr", "px", "h3", "h4"
    InputFamily inputFamily;
    const char *shortName;   // "500", "500X", "Desktop", "Pro", "ProX", "300", "400"
    const char *displayName; // "HD 500", ..., "HD 300", "HD 400"
};

const VariantInfo &variantInfo(DeviceVariant v);
bool isFamily(DeviceVariant v);

// Exact, case-sensitive key strings of the five family models and "300".
std::optional<DeviceVariant> variantFromKey(QStringView key);
QString variantKey(DeviceVariant v);

// The kind letter of an extension: 'e', 'b', 's'.
char kindLetter(FileKind k);
// "preset", "bundle", "setlist".
const char *kindName(FileKind k);

// ".h5e" and so on.
QString extension(DeviceVariant v, FileKind k);
// The three extensions in kind order.
QStringList extensionList(DeviceVariant v);
// Three one-item lists of name patterns in kind order: {{"*.5xe"}, {"*.5xb"}, {"*.5xs"}}.
QList<QStringList> filterList(DeviceVariant v);

// The kind of a file from its extension (case-insensitive), with the model it belongs to.
struct ExtensionMatch {
    DeviceVariant variant;
    FileKind kind;
};
std::optional<ExtensionMatch> matchExtension(const QString &fileName);

// The four other family models in the order the tab of `target` processes them.
std::array<DeviceVariant, 4> sourceOrder(DeviceVariant target);

} // namespace pm
