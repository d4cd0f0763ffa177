// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The library of a directory: one row per preset its files hold (a preset file one, a setlist 64,
// a bundle 512, an HD 300/400 preset one) and one row for a file that cannot be shown, saying why.
// A row keeps its texts as indexes into one pool of distinct texts, so 660,000 rows stay small
// and filtering tests each distinct text once rather than each row's. The command line's `ls`
// and the window's library both read it.

#include "describe/fileDescription.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace pm::describe {

enum class LibraryColumn { File, Set, Slot, Model, Name, Amp1, Amp2, Input1, Input2, GuitarInZ, Effects, Problem };
inline constexpr int kLibraryColumns = 12;

// "File", "Set", ..., as the window's header and the text table's head show them.
QString columnTitle(LibraryColumn c);
// "file", "set", ...: the CSV header and the JSON keys.
QString columnKey(LibraryColumn c);

// What the duplicate rule compares: a hash of a preset's bytes with the model's identification
// bytes and the name left out and the input codes taken into the HD 500 input family.
struct SoundKey {
    std::uint64_t a = 0, b = 0;
    bool operator==(const SoundKey &) const = default;
    bool operator<(const SoundKey &o) const { return a != o.a ? a < o.a : b < o.b; }
};

// The sound of one family record (4136 bytes) of a file whose extension has input family `family`.
SoundKey recordSound(QByteArrayView record, InputFamily family);
// The sound of an HD 300/400 preset (200 bytes): everything but its name.
SoundKey compactSound(QByteArrayView preset);

struct LibraryFile {
    QString path;              // as handed to `addFile`
    QString label;             // the file column's text
    std::uint32_t model = 0;   // pool index of the model column's text
    std::uint32_t problem = 0; // pool index of why the file has no preset rows; 0 for none
    bool failed = false;       // the file could not be read as its kind: `ls` exits 1
};

// One preset. Its texts are pool indexes of names (a block of a type the device lacks: of
// "unknown type", its type word kept beside it), so the pool holds the catalogue's and the
// device's names however many presets there are.
struct LibraryRow {
    enum Flag : std::uint8_t {
        Sound = 1,     // a preset row (not a file's problem row): `soundKey` holds its sound
        SecondAmp = 2, // the amp 2 column is shown
    };
    std::uint32_t file = 0;
    std::uint8_t setlist = 0; // 1..8 in a bundle, 0 elsewhere
    std::uint8_t slot = 0;    // 1..64 in a setlist or bundle, 0 for a preset file
    std::uint8_t nameLength = 0;
    std::uint8_t effectCount = 0; // used entries of `effects`, in signal-chain order
    std::uint8_t effectsBeforeAmps = 0;
    std::uint8_t flags = 0;
    std::uint8_t partOff = 0;    // bit i: part i of `amps` (amp 1, cab 1, mic 1, amp 2, ...) is off
    std::uint16_t effectOn = 0;  // bit k: effect k is on
    std::array<char, 32> name{}; // Latin-1, as `info` shows it
    // Amp 1, cab 1, mic 1, amp 2, cab 2, mic 2; then input 1, input 2, guitar In-Z.
    std::array<std::uint32_t, 6> amps{};
    std::array<std::uint32_t, 3> inputs{};
    std::array<std::uint32_t, 8> effects{};
    // The type words of the amp and cab blocks (amp 1, cab 1, amp 2, cab 2) and of the effects.
    std::array<std::uint32_t, 4> ampTypes{};
    std::array<std::uint32_t, 8> effectTypes{};
    SoundKey soundKey;

    bool sound() const { return (flags & Sound) != 0; }
};

class LibraryTable {
public:
    LibraryTable();

    // Adds the rows of the file at `path`, whose bytes `read` returns (called once at most); the
    // file column shows `label`. Family files are read straight into rows, by the names `info`
    // gives their bytes, without a description of every record first.
    void addFile(const QString &label, const QString &path, const FileReader &read);
    // Adds the rows of one described file: `d` describes `bytes`, the bytes its reader returned.
    void addFile(const QString &label, const FileDescription &d, QByteArrayView bytes);
    // Moves every file and row of `other` to the end of this table.
    void append(const LibraryTable &other);
    void clear();
    // Whether rows get their sound (the groups need it; a plain listing does not). On by default.
    void setSoundsWanted(bool wanted) { m_soundsWanted = wanted; }
    // Drops every file and row but keeps the texts found so far, to read the next file with them.
    void dropRows();

    const std::vector<LibraryFile> &files() const { return m_files; }
    const std::vector<LibraryRow> &rows() const { return m_rows; }
    std::size_t rowCount() const { return m_rows.size(); }
    const QString &pooled(std::uint32_t index) const { return m_pool.at(index); }
    qsizetype poolSize() const { return m_pool.size(); }

    QString text(std::size_t row, LibraryColumn c) const;
    // Effect k of a row in chain order, as "Noise Gate on".
    QString effectText(std::size_t row, std::size_t k) const { return effectText(m_rows[row], k); }
    QString name(std::size_t row) const;
    // Row `a` before row `b` by column `c`: texts as a person sorts them (ignoring case), numbers
    // by value; ties keep table order.
    bool less(std::size_t a, std::size_t b, LibraryColumn c) const;

    // The groups of rows of one sound (at least two rows each), in table order of their first
    // rows; and the groups of rows sharing a name among which there are two sounds or more.
    std::vector<std::vector<std::size_t>> duplicateGroups() const;
    std::vector<std::vector<std::size_t>> sameNameGroups() const;

    // Every word of `query` (split at white space) found, ignoring case, in some column of a row.
    class Matcher {
    public:
        Matcher(const LibraryTable &table, const QString &query);
        bool matches(std::size_t row) const;
        bool empty() const { return m_all == 0; }

    private:
        const LibraryTable &m_table;
        QStringList m_words;
        std::uint64_t m_all = 0;
        std::vector<std::uint64_t> m_poolMasks;
        std::vector<std::uint64_t> m_fileMasks;
        std::vector<QByteArray> m_latin1Words; // for the names, kept as Latin-1
        std::vector<bool> m_numberWords;
        std::vector<bool> m_typeWords; // might be part of a type word's "0x0207001E"
        std::uint64_t m_onMask = 0, m_offMask = 0, m_partOffMask = 0;
    };

    // Bytes held per row beyond the file table, for the benchmark's figure.
    static constexpr std::size_t kRowBytes = sizeof(LibraryRow);

private:
    std::uint32_t intern(const QString &text);
    // The pool index of a block's name; of "unknown type" for a type the device lacks.
    std::uint32_t blockName(const QString &name, bool unknown);
    QString partText(const LibraryRow &r, std::size_t part, std::uint32_t type) const;
    QString ampText(const LibraryRow &r, std::size_t first) const;
    QString effectText(const LibraryRow &r, std::size_t k) const;
    void addRow(LibraryRow row, const QString &name);
    void addFamilyRows(std::uint32_t file, QByteArrayView bytes, const ExtensionMatch &match);
    // Pool indexes of names, looked up once per distinct byte or type word.
    std::uint32_t cachedBlock(std::uint32_t type, int group);
    std::uint32_t cachedListed(std::size_t list, std::uint8_t b);
    std::uint32_t cachedInput(InputFamily family, bool input2, std::uint8_t code);
    const std::vector<std::uint32_t> &ranks() const;
    const std::vector<std::uint32_t> &fileRanks() const;

    std::vector<LibraryFile> m_files;
    std::vector<LibraryRow> m_rows;
    QStringList m_pool;
    QHash<QString, std::uint32_t> m_poolIndex;
    mutable std::vector<std::uint32_t> m_ranks;     // pool index -> position in sorted order
    mutable std::vector<std::uint32_t> m_fileRanks; // file index -> position by label
    std::uint32_t m_unknownType = 0;
    std::uint32_t m_emptyBlock = 0;
    bool m_soundsWanted = true;
    std::vector<std::uint32_t> m_modelNames; // per device model, in the order of deviceModels()
    std::vector<std::uint32_t> m_byteNames;  // mic and In-Z lists, then the inputs: 256 each
};

} // namespace pm::describe
