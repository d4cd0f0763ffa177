// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which model a family file belongs to, as real files show it. Every file names its model by the
// model code (record offset 11, header offset 23) and the first tag (record 19, header 11); the
// other identification bytes vary between files written by different firmware or editor
// versions, so they are shown as the file's version bytes and do not decide the model.

#include "model/deviceVariant.h"

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace pm::describe {

struct FileIdentity {
    // The model the model code and first tag of every header and record name; unset when any of
    // them names no model or two of them name different ones.
    std::optional<DeviceVariant> model;
    // Every identification byte holds the model's own values as the conversions write them.
    bool tableValues = false;
    // The bytes at record offsets 12, 13, 20, 21 (headers: 12, 13 stand with the records' 20, 21),
    // when every record and header holds the same ones.
    std::optional<std::array<std::uint8_t, 4>> version;
};

// The identity of the family file `bytes` of kind `kind`; only the positions inside `bytes` are
// looked at, and with none of them there the file names no model.
FileIdentity identifyFile(QByteArrayView bytes, FileKind kind);

// "2.39 2.98": the version bytes as two pairs.
QString versionText(const std::array<std::uint8_t, 4> &version);

} // namespace pm::describe
