// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli ls DIR`: one line per preset the directory's files hold, as aligned text, CSV
// or JSON; or the groups of presets of one sound, or of one name and several sounds. Files are
// only read. The lines are written file by file as the files are read, so the memory used does
// not grow with the directory; the groups need every row's sound first (a small row each).

#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/runOptions.h"
#include "describe/directoryFiles.h"
#include "describe/libraryRows.h"
#include "fs/fileNames.h"

#include <QFileInfo>
#include <algorithm>

namespace pm::cli {

using describe::modelFilesIn;
using describe::targetStatusOf;

namespace {

using describe::LibraryColumn;
using describe::LibraryTable;

// Reads a directory's files one after another into a LibraryTable and writes the rows through one
// RowWriter as text, CSV or JSON. The plain listing drops the rows before each next file, while
// the two grouped selections keep them all and form the groups after the last file. RowWriter
// remembers the current group and whether a comma is due, so its calls have an order: begin, then
// the rows, with group before the rows of each group, then end. The text widths are set before the
// first row, because rows go out while later files are still unread.
enum class Format { Text, Csv, Json };
// Anything but All makes the writer grouped, has the table work out sounds, and holds back the
// output until every file is read.
enum class Selection { All, Duplicates, SameNames };

// Widths of the text columns; the effects and the problem are the last two, not padded.
constexpr std::array<int, describe::kLibraryColumns> kTextWidths{0, 3, 4, 10, 16, 40, 40, 14, 14, 11, 0, 0};

// A field with no comma, quote or line break is returned as it is. Otherwise inner quotes are
// doubled first and the outer pair is added after, so that the outer ones are not doubled: a"b
// becomes "a""b".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

class RowWriter {
public:
    RowWriter(Format format, bool grouped, int fileWidth)
        : m_format(format)
        , m_grouped(grouped)
    {
        m_widths = kTextWidths;
        // The table of widths has 0 for the file column; the real width is the longest file name,
        // or the column's title where that is wider.
        m_widths[0] = std::max(fileWidth, int(describe::columnTitle(LibraryColumn::File).size()));
    }

    void begin()
    {
        if (m_format == Format::Json) {
            // No line break follows the bracket, so a listing without rows ends up as [] on one
            // line.
            out() << '[';
            return;
        }
        QStringList head;
        // This extra column must match the one row() puts in front of each CSV record. Text shows
        // the group as a heading line instead.
        if (m_grouped && m_format == Format::Csv)
            head << QStringLiteral("Group");
        for (int c = 0; c < describe::kLibraryColumns; ++c)
            head << describe::columnTitle(LibraryColumn(c));
        line(head);
    }

    // The start of group `number` (from 1) of `size` rows.
    void group(int number, std::size_t size)
    {
        // Kept for row(), which writes it in the CSV Group column, and for end(), which takes a
        // value above 0 to mean that a group's array is still open.
        m_group = number;
        if (m_format == Format::Json) {
            // Opening a group closes the one before it. The last group has no successor, so end()
            // closes that one.
            out() << (number > 1 ? "\n    ]," : "") << "\n    [";
            m_firstInGroup = true;
        } else if (m_format == Format::Text) {
            out() << (number > 1 ? "\n" : "") << "group " << number << ": " << size << " presets\n";
        }
    }

    void row(const LibraryTable &t, std::size_t r)
    {
        if (m_format == Format::Json) {
            const QString pad = m_grouped ? QStringLiteral("        ") : QStringLiteral("    ");
            // A grouped listing starts its commas anew in each group, a flat one counts over the
            // whole array; both flags are cleared below, whichever was used.
            const bool first = m_grouped ? m_firstInGroup : m_firstRow;
            out() << (first ? "\n" : ",\n") << pad << json(t, r);
            m_firstInGroup = false;
            m_firstRow = false;
            return;
        }
        QStringList fields;
        if (m_grouped && m_format == Format::Csv)
            fields << QString::number(m_group);
        for (int c = 0; c < describe::kLibraryColumns; ++c)
            fields << t.text(r, LibraryColumn(c));
        line(fields);
    }

    void end()
    {
        // Closes what is open: the last group's array if there was a group, then the outer one.
        // With no rows or no groups nothing comes between the brackets. Text and CSV need no
        // closing, just the flush.
        if (m_format == Format::Json)
            out() << (m_grouped ? (m_group > 0 ? "\n    ]\n" : "") : (m_firstRow ? "" : "\n")) << "]\n";
        out() << Qt::flush;
    }

private:
    void line(const QStringList &fields)
    {
        if (m_format == Format::Csv) {
            QStringList quoted;
            for (const QString &f : fields)
                quoted << csvField(f);
            // CSV records end in CR LF, text lines in a plain line feed.
            out() << quoted.join(QLatin1Char(',')) << "\r\n";
            return;
        }
        QString text;
        for (qsizetype c = 0; c < fields.size(); ++c) {
            // Two spaces part the columns, but an empty field in a column of width 0, such as a
            // problem that is not there, adds no gap. The index fits m_widths because the Group
            // column, which would shift it, is added for CSV alone.
            if (c > 0 && !(fields.at(c).isEmpty() && m_widths[std::size_t(c)] == 0))
                text += QStringLiteral("  ");
            // leftJustified pads but does not cut: "12" in a width of 3 gets one space, and a text
            // longer than its width pushes the rest of the line to the right.
            text += fields.at(c).leftJustified(m_widths[std::size_t(c)]);
        }
        // The padding of the last filled column would otherwise stay at the end of the line.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out() << text << '\n';
    }

    // A JSON string: quotes, backslashes and control characters escaped.
    static void jsonString(QString &out, const QString &text)
    {
        out += QLatin1Char('"');
        // A text with nothing to escape is appended in one piece; the loop further down would give
        // the same result, character by character.
        const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('\\');
        });
        if (plain) {
            out += text;
            out += QLatin1Char('"');
            return;
        }
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'"' || u == u'\\') {
                out += QLatin1Char('\\');
                out += c;
            } else if (u < 0x20) {
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            } else {
                // Characters outside ASCII are copied unescaped, and both halves of a surrogate
                // pair pass here in order, so the pair stays whole.
                out += c;
            }
        }
        out += QLatin1Char('"');
    }

    // Empty becomes null, so the output does not tell an empty text from a missing one. The file
    // label, the path and the effects go through jsonString directly and stay strings.
    static void jsonText(QString &out, const QString &text)
    {
        if (text.isEmpty())
            out += QStringLiteral("null");
        else
            jsonString(out, text);
    }

    // One row as a JSON object, its keys in alphabetical order (as a JSON library writes them).
    // One row as a JSON object, its keys in alphabetical order (as a JSON library writes them).
    QString json(const LibraryTable &t, std::size_t r)
    {
        // The key texts are built on the first call and reused for each later row. All but the
        // first carry their leading comma, and the one for effectsBeforeAmps also closes the
        // effects array, so the appends below must keep their order.
        static const auto keyText = [](const QString &k) { return QLatin1Char('"') + k + QStringLiteral("\":"); };
        static const QString amp1 = keyText(describe::columnKey(LibraryColumn::Amp1));
        static const QString amp2 = QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::Amp2));
        static const QString effects = QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::Effects));
        static const QString before = QStringLiteral("],") + keyText(QStringLiteral("effectsBeforeAmps"));
        static const std::array<std::pair<LibraryColumn, QString>, 5> middle{{
            {LibraryColumn::GuitarInZ, QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::GuitarInZ))},
            {LibraryColumn::Input1, QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::Input1))},
            {LibraryColumn::Input2, QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::Input2))},
            {LibraryColumn::Model, QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::Model))},
            {LibraryColumn::Name, QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::Name))},
        }};
        static const QString problem = QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::Problem));
        static const QString set = QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::Set));
        static const QString slot = QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::Slot));
        const describe::LibraryRow &row = t.rows()[r];
        // The file's and the path's members, written once per file.
        const describe::LibraryFile &file = t.files()[row.file];
        // Rows of one file usually follow each other, so its two members are kept until the path
        // or label changes. The isEmpty test covers the first row, when nothing has been built
        // yet. Groups can jump between files, which just means more rebuilding.
        if (file.path != m_fragmentPath || file.label != m_fragmentLabel || m_fileFragment.isEmpty()) {
            m_fileFragment = QLatin1Char(',') + keyText(describe::columnKey(LibraryColumn::File));
            jsonString(m_fileFragment, file.label);
            m_pathFragment = QLatin1Char(',') + keyText(QStringLiteral("path"));
            jsonString(m_pathFragment, displayName(file.path));
            m_fragmentPath = file.path;
            m_fragmentLabel = file.label;
        }
        // 0 stands for no set or no slot and is written as null; 8 is written as 8.
        const auto number = [](QString &out, int n) {
            if (n)
                out += QString::number(n);
            else
                out += QStringLiteral("null");
        };
        QString o;
        // Room for a typical row, to save regrowth; a longer one still fits, as the string grows
        // when needed.
        o.reserve(640);
        o += QLatin1Char('{');
        o += amp1;
        jsonText(o, t.text(r, LibraryColumn::Amp1));
        o += amp2;
        jsonText(o, t.text(r, LibraryColumn::Amp2));
        o += effects;
        o += QLatin1Char('[');
        // An empty array comes out as [] since the closing bracket is part of the next key text.
        for (std::size_t k = 0; k < row.effectCount; ++k) {
            if (k > 0)
                o += QLatin1Char(',');
            jsonString(o, t.effectText(r, k));
        }
        o += before;
        o += QString::number(row.effectsBeforeAmps);
        o += m_fileFragment;
        // These five members come after the file member and before the path, which keeps the keys
        // sorted.
        for (const auto &[c, key] : middle) {
            o += key;
            jsonText(o, t.text(r, c));
        }
        o += m_pathFragment;
        o += problem;
        jsonText(o, t.text(r, LibraryColumn::Problem));
        o += set;
        number(o, row.setlist);
        o += slot;
        number(o, row.slot);
        o += QLatin1Char('}');
        return o;
    }

    Format m_format;
    bool m_grouped;
    std::array<int, describe::kLibraryColumns> m_widths{};
    int m_group = 0;
    bool m_firstRow = true;
    bool m_firstInGroup = true;
    QString m_fragmentPath, m_fragmentLabel; // the file the fragments below are of
    QString m_fileFragment, m_pathFragment;
};

int runLs(const CommandLine &line)
{
    const QString name = line.command().name;
    const QStringList positional = line.positionalArguments();
    if (positional.isEmpty())
        return reportUsageError(name, QStringLiteral("missing DIR"));
    if (positional.size() > 1)
        return reportUsageError(name, QStringLiteral("unexpected argument '%1'").arg(displayName(positional.at(1))));
    const bool csv = line.isSet(QStringLiteral("csv"));
    const bool json = line.isSet(QStringLiteral("json"));
    const bool duplicates = line.isSet(QStringLiteral("duplicates"));
    const bool sameNames = line.isSet(QStringLiteral("same-names"));
    // The pairs are refused before the directory is looked at, so the choices of format and
    // selection below never have to rank two options.
    if (csv && json)
        return reportUsageError(name, QStringLiteral("--csv and --json exclude each other"));
    if (duplicates && sameNames)
        return reportUsageError(name, QStringLiteral("--duplicates and --same-names exclude each other"));
    const QString directory = positional.first();
    if (const QString problem = directoryProblem(directory); !problem.isEmpty())
        return reportUsageError(name, QStringLiteral("%1: %2").arg(displayName(directory), problem));
    const Format format = csv ? Format::Csv : json ? Format::Json : Format::Text;
    const Selection selection = duplicates ? Selection::Duplicates : sameNames ? Selection::SameNames : Selection::All;

    const QStringList files = modelFilesIn(directory);
    int fileWidth = 0;
    // Measured on the displayed name, which is also the label given to addFile, so the width fits
    // what is printed.
    for (const QString &f : files)
        fileWidth = std::max(fileWidth, int(displayName(QFileInfo(f).fileName()).size()));
    RowWriter writer(format, selection != Selection::All, fileWidth);
    // Not a failure: status stays kExitOk, and begin and end still run, so JSON prints an empty
    // array and CSV its header.
    if (files.isEmpty())
        err() << "patchmorph-cli " << name << ": " << displayName(directory)
              << ": no preset, setlist or bundle files here" << Qt::endl;

    int status = kExitOk;
    writer.begin();
    LibraryTable table;
    // Set before the first addFile, since grouping needs the sound of the rows from every file.
    table.setSoundsWanted(selection != Selection::All);
    for (const QString &path : files) {
        if (selection == Selection::All)
            table.dropRows(); // the names found so far stay: the next file's are mostly the same
        // Marks where this file's rows start, so the loop below writes those and no earlier ones.
        const std::size_t first = table.rowCount();
        table.addFile(displayName(QFileInfo(path).fileName()), path,
                      [&path](qint64 maxBytes) { return describe::readHead(path, maxBytes); });
        // The file just added is the last in the table. A failure is reported and remembered in
        // status, but the loop goes on, and the rows the table has for that file are still
        // written.
        if (table.files().back().failed) {
            out().flush();
            err() << "patchmorph-cli " << name << ": " << displayName(path) << ": "
                  << displayName(table.pooled(table.files().back().problem)) << Qt::endl;
            status = kExitFailures;
        }
        if (selection == Selection::All) {
            for (std::size_t r = first; r < table.rowCount(); ++r)
                writer.row(table, r);
            out() << Qt::flush;
        }
    }
    if (selection != Selection::All) {
        // The groups hold row numbers of this table, which is why the rows must not be dropped in
        // this mode.
        const auto groups = selection == Selection::Duplicates ? table.duplicateGroups() : table.sameNameGroups();
        int number = 0;
        for (const std::vector<std::size_t> &g : groups) {
            // Numbered from 1, and called before the group's rows so that the heading or the
            // opening bracket precedes them.
            writer.group(++number, g.size());
            for (std::size_t r : g)
                writer.row(table, r);
        }
    }
    writer.end();
    return status;
}

} // namespace

Command lsCommand()
{
    Command c;
    c.name = QStringLiteral("ls");
    c.arguments = QStringLiteral("DIR");
    c.summary = QStringLiteral("list every preset the files in DIR hold, one a line");
    c.description = QStringLiteral(
        "Lists every preset held by the preset, setlist and bundle files directly in DIR, one a line:\n"
        "file, set and slot (empty for a preset file), model, name, amp 1 and amp 2 each with its cab\n"
        "and mic, inputs 1 and 2, guitar In-Z and the effects in the order of the signal chain with\n"
        "their on/off state (a bar stands for the amps). A file that cannot be read, or is not of its\n"
        "kind's size, is one line that says why. Two presets have the same sound when their bytes are\n"
        "equal once the model's identification bytes and the name are left out and the input codes\n"
        "are taken into one model's family. Files are only read, never changed.");
    // The last field of csv names json and that of duplicates names same-names: the same pairs
    // that runLs refuses together.
    c.options = {
        {QStringLiteral("csv"),
         {},
         QStringLiteral("print CSV (RFC 4180) with a header row"),
         false,
         false,
         QStringLiteral("json")},
        {QStringLiteral("json"), {}, QStringLiteral("print a JSON array of one object per preset")},
        {QStringLiteral("duplicates"),
         {},
         QStringLiteral("print only the groups of presets of one sound"),
         false,
         false,
         QStringLiteral("same-names")},
        {QStringLiteral("same-names"),
         {},
         QStringLiteral("print only the groups of presets of one name\nand more than one sound")},
    };
    c.run = runLs;
    return c;
}

} // namespace pm::cli
