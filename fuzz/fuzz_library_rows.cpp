// SPDX-License-Identifier: GPL-3.0-or-later
// The library's rows of a file of any name and any bytes (what `patchmorph-cli ls` lists and the
// window's Library shows), read straight from the bytes, set against the rows a description of
// every record gives; then a search and the order of every column over them.
// Byte 0 picks the file name (every model and kind, and odd names); byte 1: bit 0 lays the rest
// over a zero file of the kind's size at the offset in bytes 2..4 (bit 3 for a whole bundle), bit 1
// makes the read fail, bit 2 adds 1000 bytes after the kind's size. The last bytes, up to 8, are
// also a search.
#include "describe/libraryRows.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "fuzzedFile.h"
#include "model/deviceVariant.h"

#include <QRegularExpression>

#include <array>
#include <cstddef>
#include <cstdint>

using namespace pm;
using describe::LibraryColumn;
using describe::LibraryTable;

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
    const describe::FileReader reader = input->reader();
    LibraryTable straight;
    straight.addFile(name, name, reader);
    if (reads > 1 || straight.files().size() != 1 || straight.rowCount() == 0)
        __builtin_trap(); // one read at most, one file, at least one row
    const describe::LibraryFile &file = straight.files().front();
    const bool family = match && isFamily(match->variant);
    const bool compactPreset = match && !family && match->kind == FileKind::Preset;
    const qsizetype full = family ? layout::fileSize(match->kind) : compact::kSize;
    const bool whole = (family || compactPreset) && !failRead && bytes.size() == full;
    if (qsizetype(straight.rowCount()) != (whole && family ? layout::recordCount(match->kind) : 1))
        __builtin_trap(); // a whole family file is one row per record, anything else one row
    if (whole != (file.problem == 0) || whole != straight.rows().front().sound())
        __builtin_trap(); // a row that is not a whole preset says why, and has no sound
    if ((family || compactPreset) && file.failed == whole)
        __builtin_trap(); // a preset, setlist or bundle that is not whole counts as failed
    if (match && isFamily(match->variant) && !failRead) {
        // Read straight or described first: the same rows, texts and sounds.
        QByteArray kept;
        const describe::FileDescription d = describe::describeFile(name, [&](qint64 maxBytes) {
            describe::FileRead r = reader(maxBytes);
            kept = r.bytes;
            return r;
        });
        LibraryTable described;
        described.addFile(name, d, kept);
        if (described.rowCount() != straight.rowCount())
            __builtin_trap();
        for (std::size_t r = 0; r < straight.rowCount(); ++r) {
            if (!(straight.rows()[r].soundKey == described.rows()[r].soundKey))
                __builtin_trap();
            for (int c = 0; c < describe::kLibraryColumns; ++c) {
                if (straight.text(r, LibraryColumn(c)) != described.text(r, LibraryColumn(c)))
                    __builtin_trap();
            }
        }
    }

    // A search of the last bytes: a row it keeps holds every word in some column.
    const std::size_t queryBytes = std::min<std::size_t>(8, size);
    const QString query =
        QString::fromLatin1(reinterpret_cast<const char *>(data + size - queryBytes), qsizetype(queryBytes));
    const LibraryTable::Matcher matcher(straight, query);
    const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (std::size_t r = 0; r < std::min<std::size_t>(straight.rowCount(), 16); ++r) {
        if (!matcher.matches(r))
            continue;
        QString all;
        for (int c = 0; c < describe::kLibraryColumns; ++c)
            all += straight.text(r, LibraryColumn(c)) + QLatin1Char('\n');
        for (const QString &w : words) {
            if (!w.trimmed().isEmpty() && !w.contains(QRegularExpression(QStringLiteral("\\s"))) &&
                !all.contains(w, Qt::CaseInsensitive))
                __builtin_trap();
        }
    }
    // Every column's order is irreflexive and asymmetric over the first rows.
    for (int c = 0; c < describe::kLibraryColumns; ++c) {
        for (std::size_t a = 0; a < std::min<std::size_t>(straight.rowCount(), 8); ++a) {
            if (straight.less(a, a, LibraryColumn(c)))
                __builtin_trap();
            for (std::size_t b = a + 1; b < std::min<std::size_t>(straight.rowCount(), 8); ++b) {
                if (straight.less(a, b, LibraryColumn(c)) == straight.less(b, a, LibraryColumn(c)))
                    __builtin_trap();
            }
        }
    }
    return 0;
}
