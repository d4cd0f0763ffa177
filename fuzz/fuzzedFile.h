// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file of any name and any bytes, as the targets that read files take it from libFuzzer's input.
// Byte 0 picks the file name (every model and kind, upper-case, unknown and extension-less names).
// Byte 1: bit 0 lays the rest over a zero file of the kind's size, at an offset taken from bytes
// 2..4, so that whole bundles and setlists are reached; bit 1 makes the read fail; bit 2 adds 1000
// bytes after the kind's size (a longer file). A whole bundle (slow under the sanitizers) also needs
// bit 3, so that the other kinds get most of the runs.

#include "describe/fileDescription.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/deviceVariant.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace fuzzed {

struct File {
    QString name;
    std::optional<pm::ExtensionMatch> match;
    QByteArray bytes;
    bool failRead = false;
    int reads = 0; // how often reader() was called

    // Reads the file as the describers do: at most `maxBytes` of it, or the failure.
    pm::describe::FileReader reader()
    {
        return [this](qint64 maxBytes) {
            ++reads;
            pm::describe::FileRead r;
            if (failRead) {
                r.error = QStringLiteral("cannot be read: fuzzed");
                return r;
            }
            r.ok = true;
            r.size = bytes.size();
            r.bytes = bytes.left(qsizetype(std::max<qint64>(0, maxBytes)));
            return r;
        };
    }
};

// Nothing for an input shorter than two bytes.
inline std::optional<File> fileOf(const std::uint8_t *data, std::size_t size)
{
    using namespace pm;
    if (size < 2)
        return std::nullopt;
    constexpr std::array<const char *, 6> kOddNames{"notes.txt",     "noextension", ".h5e",
                                                    "Lead.Solo.H5E", "x.h3s",       "y.H4B"};
    constexpr std::array<DeviceVariant, 7> variants{DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop,
                                                    DeviceVariant::Pro,   DeviceVariant::ProX,   DeviceVariant::Hd300,
                                                    DeviceVariant::Hd400};
    File f;
    const unsigned known = variants.size() * kAllKinds.size();
    const auto n = static_cast<unsigned>(data[0] % (known + kOddNames.size()));
    f.name = n < known ? QStringLiteral("Fuzz") + extension(variants[n / 3], kAllKinds[n % 3])
                       : QString::fromLatin1(kOddNames[n - known]);
    f.match = matchExtension(f.name);
    const std::uint8_t mode = data[1];
    const bool wholeFile = (mode & 1) && (f.match && (f.match->kind != FileKind::Bundle || (mode & 8)));
    if (wholeFile && size >= 5) {
        const qsizetype full = isFamily(f.match->variant) ? layout::fileSize(f.match->kind) : compact::kSize;
        f.bytes = QByteArray(full, '\0');
        const qsizetype at = qsizetype((std::uint32_t(data[2]) << 16) | (std::uint32_t(data[3]) << 8) | data[4]) % full;
        const qsizetype copied = std::min<qsizetype>(qsizetype(size - 5), full - at);
        std::copy(data + 5, data + 5 + copied, f.bytes.begin() + at);
    } else {
        f.bytes = QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    }
    f.failRead = (mode & 2) != 0;
    if (mode & 4)
        f.bytes.append(QByteArray(1000, '\x5A'));
    return f;
}

} // namespace fuzzed
