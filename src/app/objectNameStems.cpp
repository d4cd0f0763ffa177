// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/objectNameStems.h"

#include <array>

namespace pm {

namespace {

struct Stems {
    const char *tabPrefix;
    const char *nameStem;
};

// By DeviceVariant, in its order.
// clang-format off
constexpr std::array<Stems, 7> kStems{{
    {"five", "H5"}, {"fiveX", "5x"}, {"desktop", "Hb"}, {"pro", "Hr"}, {"proX", "Px"}, {"three", "H3"}, {"three", "H4"},
}};
// clang-format on

} // namespace

const char *tabPrefixOf(DeviceVariant v)
{
    return kStems[static_cast<std::size_t>(v)].tabPrefix;
}

const char *nameStemOf(DeviceVariant v)
{
    return kStems[static_cast<std::size_t>(v)].nameStem;
}

} // namespace pm
