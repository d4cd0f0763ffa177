// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 4136-byte record every HD 300/400 preset translated into the larger models starts from.
// It is an HD 500 preset named "New Tone".

#include "formats/familyLayout.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace pm::layout {

const std::array<std::uint8_t, kRecordSize> &newRecordImage();
QByteArray newRecordBytes();

} // namespace pm::layout
