// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names one Run has given, by file name: each new name in the directory (a converted file's,
// a translation output's) with the name of the file it was made from, and each backup/NAME. Later
// files of the Run ask here whether a name they would write is one of them.
//
// A Run over a hundred thousand files gives twice as many names, so only those of the commit last
// started are kept in memory, in a table (their text in large blocks, a byte a character where
// each fits in one; a new name only what follows the characters it begins with in common with the
// name it was made from; found through one table of indexes). At the next commit they go to a
// spill file as a run of records sorted by hash, and eight runs of one tier are merged into one
// of the tier above, so that there are few runs and a record is rewritten once a tier. Of a run,
// memory keeps a Bloom filter of its names (about ten bits a name: most names asked about were
// never given, and cost no read) and where each block of about 4 KB of its records starts; a name
// the filter may hold costs one block read.
//
// Not thread-safe: the directory transaction reads it under its shared lock and adds to it under
// its exclusive one. Reading changes nothing, so several threads may read at once.

#include "run/spillFile.h"

#include <QAnyStringView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pm {

class GivenNames {
public:
    struct Written {
        QString from; // the name of the file it was made from
        bool conversion = false;
    };

    // The names added from now on are those the current commit gives (see givenByLastCommit).
    void startCommit();
    // A new name in the directory; given again, it takes the new source.
    void addWritten(QStringView name, QStringView from, bool conversion);
    // A backup/NAME.
    void addBackup(QStringView name);

    std::optional<Written> written(QStringView name) const;
    bool backedUp(QStringView name) const;
    // Whether the commit last started gave `name`, as a new name or as a backup/NAME.
    bool givenByLastCommit(QStringView name) const;
    bool lastCommitGaveAny() const { return m_started && m_entries > 0; }

    // The bytes held in memory: the current commit's table, the runs' filters and block starts,
    // and the spill file's bytes where it has no file.
    std::size_t bytesInMemory() const;

private:
    using TextRef = std::uint32_t; // a block's index and an offset into it
    struct Entry {
        TextRef name = 0;
        TextRef from = 0; // of a written name
        std::uint32_t flags = 0;
        bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
    };
    static constexpr std::uint32_t kWritten = 1, kConversion = 2, kBackup = 4;
    // Entries are kept in chunks of this many, so that adding one never moves the others.
    static constexpr unsigned kChunkBits = 12;

    // A run of records in the spill file, the names of one or more commits that came one after the
    // other.
    struct Run {
        struct Block {
            std::uint64_t firstHash; // of its first record; a hash's records are all in one block
            std::uint64_t at;        // where it starts in the file
        };
        std::vector<std::uint64_t> filter; // lines of 512 bits
        std::vector<Block> blocks;
        std::uint64_t end = 0; // where its last block ends
        std::size_t records = 0;
        unsigned tier = 0; // how many merges its records went through
    };
    struct Record;
    class RunWriter;
    class RunReader;

    // Stores a text; `base` is a stored text it may share its first characters with (a converted
    // file's new name those of the name it was made from).
    TextRef store(QStringView text, std::optional<TextRef> base = std::nullopt);
    // A text stored whole, from its character `start` on, `count` characters of it.
    QAnyStringView text(TextRef ref, qsizetype start = 0, qsizetype count = -1) const;
    // A stored text as the characters it shares with the text it was stored against and those after
    // them (the whole text and nothing, for a text that shares none).
    std::pair<QAnyStringView, QAnyStringView> parts(TextRef ref) const;
    bool storedEquals(TextRef ref, QStringView name) const;
    std::uint64_t storedHash(TextRef ref) const;
    Entry &entry(std::size_t index) { return m_chunks[index >> kChunkBits][index & ((1u << kChunkBits) - 1)]; }
    const Entry &entry(std::size_t index) const
    {
        return m_chunks[index >> kChunkBits][index & ((1u << kChunkBits) - 1)];
    }
    const Entry *find(QStringView name, std::uint64_t hash) const;
    // `stored`: where the name's text is kept already; `base`: a stored text it may share its
    // first characters with.
    Entry &findOrAdd(QStringView name, std::optional<TextRef> stored = std::nullopt,
                     std::optional<TextRef> base = std::nullopt);
    void rehash(std::size_t slots);

    // Writes the current table to the spill file as a run, and empties it.
    void spillTable();
    // Merges the newest runs while there are enough of one tier.
    void mergeRuns();
    void readBlock(const Run &run, std::size_t block, std::vector<char16_t> &units) const;
    // The flags `run` holds `name` with (0 if none), and its source into `from` if it is written.
    std::uint32_t findInRun(const Run &run, QStringView name, std::uint64_t hash, QString *from) const;

    // The current commit's table.
    std::vector<std::vector<char16_t>> m_blocks; // each filled up to its capacity, never moved
    std::vector<std::unique_ptr<Entry[]>> m_chunks;
    std::size_t m_entries = 0;
    std::vector<std::uint32_t> m_slots; // 0 when free, else an entry's index plus one
    std::optional<TextRef> m_lastFrom;  // a translation's outputs follow each other, from one source
    bool m_started = false;             // whether a commit was started (the names before are no commit's)

    // The earlier commits' names, oldest run first.
    std::vector<Run> m_runs;
    SpillFile m_file;
};

} // namespace pm
