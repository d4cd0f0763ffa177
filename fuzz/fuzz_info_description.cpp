// SPDX-License-Identifier: GPL-3.0-or-later
// Describing a file of any name and any bytes (what `patchmorph-cli info` shows), then writing
// the description as text and as JSON (whole, and written record by record).
// Byte 0 picks the file name (every model and kind, upper-case, unknown and extension-less names).
// Byte 1: bit 0 lays the rest over a zero file of the kind's size, at an offset taken from bytes
// 2..4, so that whole bundles and setlists are reached; bit 1 makes the read fail; bit 2 adds 1000
// bytes after the kind's size (a longer file, of which only the kind's size is read). A whole
// bundle (512 records to describe, slow under the sanitizers) also needs bit 3, so that the other
// kinds get most of the runs.
#include "cli/descriptionWriter.h"
#include "describe/fileDescription.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/deviceVariant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <array>
#include <cstddef>
#include <cstdint>

using namespace pm;

namespace {

constexpr std::array<const char *, 6> kOddNames{"notes.txt", "noextension", ".h5e", "Lead.Solo.H5E", "x.h3s", "y.H4B"};

QString pickName(std::uint8_t pick, std::optional<ExtensionMatch> *match)
{
    constexpr std::array<DeviceVariant, 7> variants{DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop,
                                                   DeviceVariant::Pro,   DeviceVariant::ProX,   DeviceVariant::Hd300,
                                                   DeviceVariant::Hd400};
    const unsigned known = variants.size() * kAllKinds.size();
    const auto n = static_cast<unsigned>(pick % (known + kOddNames.size()));
    QString name = n < known ? QStringLiteral("Fuzz") + extension(variants[n / 3], kAllKinds[n % 3])
                             : QString::fromLatin1(kOddNames[n - known]);
    *match = matchExtension(name);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::optional<ExtensionMatch> match;
    const QString name = pickName(data[0], &match);
    const std::uint8_t mode = data[1];
    QByteArray bytes;
    const bool wholeFile = (mode & 1) && (match && (match->kind != FileKind::Bundle || (mode & 8)));
    if (wholeFile && size >= 5) {
        const qsizetype full = isFamily(match->variant) ? layout::fileSize(match->kind) : compact::kSize;
        bytes = QByteArray(full, '\0');
        const qsizetype at = qsizetype((std::uint32_t(data[2]) << 16) | (std::uint32_t(data[3]) << 8) | data[4]) % full;
        const qsizetype n = std::min<qsizetype>(qsizetype(size - 5), full - at);
        std::copy(data + 5, data + 5 + n, bytes.begin() + at);
    } else {
        bytes = QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    }
    const bool failRead = (mode & 2) != 0;
    if (mode & 4)
        bytes.append(QByteArray(1000, '\x5A'));

    int reads = 0;
    const describe::FileDescription d = describe::describeFile(name, [&](qint64 maxBytes) {
        ++reads;
        describe::FileRead r;
        if (failRead) {
            r.error = QStringLiteral("cannot be read: fuzzed");
            return r;
        }
        r.ok = true;
        r.size = bytes.size();
        r.bytes = bytes.left(qsizetype(std::max<qint64>(0, maxBytes)));
        return r;
    });
    if (reads > 1 || (!match && reads != 0))
        __builtin_trap(); // a file is read at most once, and not at all without a known kind
    if (!match || failRead) {
        if (d.problem.isEmpty() || cli::hasText(d))
            __builtin_trap(); // an unknown name or a failed read is a failure with nothing shown
    } else if (isFamily(match->variant)) {
        const qsizetype full = layout::fileSize(match->kind);
        const qsizetype records = qsizetype(d.records.size());
        if (bytes.size() >= full && (!d.problem.isEmpty() || records != layout::recordCount(match->kind)))
            __builtin_trap(); // a whole file shows every record and is no failure
        if (bytes.size() < full && (d.problem.isEmpty() || records >= layout::recordCount(match->kind)))
            __builtin_trap(); // a short file is always reported, with only its whole records
    } else if (match->kind == FileKind::Preset) {
        if ((bytes.size() < compact::kSize) == d.problem.isEmpty())
            __builtin_trap(); // an HD 300/400 preset fails exactly when it is short
    } else if (!d.problem.isEmpty()) {
        __builtin_trap(); // HD 300/400 bundles and setlists are only noted
    }

    if (cli::hasText(d)) {
        QString text;
        QTextStream s(&text);
        cli::writeDescriptionText(s, d);
        s.flush();
        if (!text.startsWith(d.path))
            __builtin_trap(); // the text names the file first
    }
    const QJsonObject object = cli::descriptionJson(d);
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (QJsonDocument::fromJson(json).object() != object)
        __builtin_trap(); // what --json prints reads back as the same description
    if (QJsonArray(object.value(QLatin1String("records")).toArray()).size() != qsizetype(d.records.size()))
        __builtin_trap(); // both writers show every record described
    QString streamed;
    QTextStream out(&streamed);
    cli::writeDescriptionJson(out, d, 4);
    out.flush();
    if (QJsonDocument::fromJson(streamed.toUtf8()).object() != object)
        __builtin_trap(); // written record by record, it is the same JSON
    return 0;
}
