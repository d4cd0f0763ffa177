// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/deviceVariant.h"

#include <QFileInfo>

namespace pm {

namespace {

// Answers questions about models and file kinds from one constant table, with one row per model.
// An extension is joined from a row's stem and a kind letter; the extension lists, the name
// patterns and the recognition of file names all go through that one join, so a changed stem or
// letter reaches them together. The rows must stand in the order of the DeviceVariant enumerators,
// because the enumerator's value is used directly as the row index.
constexpr std::array<VariantInfo, 7> kVariants{{
    {DeviceVariant::Hd500, "500", "h5", InputFamily::Hd500, "500", "HD 500"},
    {DeviceVariant::Hd500X, "500X", "5x", InputFamily::Hd500, "500X", "HD 500X"},
    {DeviceVariant::Desktop, "Desktop", "hb", InputFamily::Desktop, "Desktop", "HD Desktop"},
    {DeviceVariant::Pro, "Pro", "hr", InputFamily::Pro, "Pro", "HD Pro"},
    {DeviceVariant::ProX, "ProX", "px", InputFamily::Pro, "ProX", "HD ProX"},
    {DeviceVariant::Hd300, "300", "h3", InputFamily::None, "300", "HD 300"},
    {DeviceVariant::Hd400, "", "h4", InputFamily::None, "400", "HD 400"},
}};

} // namespace

const VariantInfo &variantInfo(DeviceVariant v)
{
    return kVariants[static_cast<std::size_t>(v)];
}

bool isFamily(DeviceVariant v)
{
    return v != DeviceVariant::Hd300 && v != DeviceVariant::Hd400;
}

std::optional<DeviceVariant> variantFromKey(QStringView key)
{
    for (const VariantInfo &info : kVariants) {
        // A row with an empty key is passed over, so an empty `key` gives nullopt rather than that
        // row's model.
        if (*info.key != '\0' && key == QLatin1String(info.key))
            return info.variant;
    }
    return std::nullopt;
}

QString variantKey(DeviceVariant v)
{
    return QString::fromLatin1(variantInfo(v).key);
}

char kindLetter(FileKind k)
{
    switch (k) {
    case FileKind::Preset:
        return 'e';
    case FileKind::Bundle:
        return 'b';
    // Leaves the switch for the shared return below, which also gives every path a result.
    case FileKind::Setlist:
        break;
    }
    return 's';
}

const char *kindName(FileKind k)
{
    switch (k) {
    case FileKind::Preset:
        return "preset";
    case FileKind::Bundle:
        return "bundle";
    case FileKind::Setlist:
        break;
    }
    return "setlist";
}

QString extension(DeviceVariant v, FileKind k)
{
    return QLatin1Char('.') + QLatin1String(variantInfo(v).extStem) + QLatin1Char(kindLetter(k));
}

QStringList extensionList(DeviceVariant v)
{
    QStringList list;
    for (FileKind k : kAllKinds)
        list << extension(v, k);
    return list;
}

QList<QStringList> filterList(DeviceVariant v)
{
    QList<QStringList> lists;
    for (FileKind k : kAllKinds)
        lists << QStringList{QLatin1Char('*') + extension(v, k)};
    return lists;
}

std::optional<ExtensionMatch> matchExtension(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    // Each stem has two characters and the kind adds one, so no other length can match. suffix()
    // holds only what follows the last dot: "a.b.H5E" gives "H5E", which matches the HD 500
    // preset.
    if (suffix.size() != 3)
        return std::nullopt;
    for (DeviceVariant v : kAllVariants) {
        for (FileKind k : kAllKinds) {
            // mid(1) drops the dot that extension() puts in front. The view points into a
            // temporary string, which lives just long enough for this comparison.
            if (QStringView(extension(v, k)).mid(1).compare(suffix, Qt::CaseInsensitive) == 0)
                return ExtensionMatch{v, k};
        }
    }
    return std::nullopt;
}

std::array<DeviceVariant, 4> sourceOrder(DeviceVariant target)
{
    std::array<DeviceVariant, 4> order{};
    std::size_t i = 0;
    for (DeviceVariant v : kFamilyVariants) {
        // For Desktop this gives Hd500, Hd500X, Pro, ProX. A target outside the family skips
        // nothing, and the size test then keeps the fifth model from being written past the end.
        if (v != target && i < order.size())
            order[i++] = v;
    }
    return order;
}

} // namespace pm
