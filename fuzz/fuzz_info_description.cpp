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
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "fuzzedFile.h"
#include "model/deviceVariant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <array>
#include <cstddef>
#include <cstdint>

using namespace pm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::optional<fuzzed::File> input = fuzzed::fileOf(data, size);
    if (!input)
        return 0;
    const QString &name = input->name;
    const std::optional<ExtensionMatch> &match = input->match;
    const bool failRead = input->failRead;
    const QByteArray &bytes = input->bytes;
    const int &reads = input->reads;
    const describe::FileDescription d = describe::describeFile(name, input->reader());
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
