// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names one Run has given, by file name: each new name in the directory (a converted file's,
// a translation output's) with the name of the file it was made from, and each backup/NAME. Later
// files of the Run ask here whether a name they would write is one of them. A Run over a hundred
// thousand files gives as many names, so their text is kept in large blocks (a byte a character
// where each fits in one; a new name only what follows the characters it begins with in common
// with the name it was made from) and found through one table of indexes, instead of a string and
// a hash node each.
//
// Not thread-safe: the directory transaction reads it under its shared lock and adds to it under
// its exclusive one.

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
    bool lastCommitGaveAny() const { return m_givenByLastCommit > 0; }

private:
    using TextRef = std::uint32_t; // a block's index and an offset into it
    struct Entry {
        TextRef name = 0;
        TextRef from = 0; // of a written name
        // The commit that last gave it (each entry was given once at least), shifted past the flags.
        std::uint32_t commitAndFlags = 0;
        std::uint32_t commit() const { return commitAndFlags >> kFlagBits; }
        bool has(std::uint32_t flag) const { return (commitAndFlags & flag) != 0; }
    };
    static constexpr unsigned kFlagBits = 3;
    static constexpr std::uint32_t kWritten = 1, kConversion = 2, kBackup = 4;
    // Entries are kept in chunks of this many, so that adding one never moves the others.
    static constexpr unsigned kChunkBits = 12;

    // Stores a text; `base` is a stored text it may share its first characters with (a converted
    // file's new name those of the name it was made from).
    TextRef store(QStringView text, std::optional<TextRef> base = std::nullopt);
    // A text stored whole, from its character `start` on, `count` characters of it.
    QAnyStringView text(TextRef ref, qsizetype start = 0, qsizetype count = -1) const;
    // A stored text as the characters it shares with the text it was stored against and those after
    // them (the whole text and nothing, for a text that shares none).
    std::pair<QAnyStringView, QAnyStringView> parts(TextRef ref) const;
    bool storedEquals(TextRef ref, QStringView name) const;
    std::size_t storedHash(TextRef ref) const;
    Entry &entry(std::size_t index) { return m_chunks[index >> kChunkBits][index & ((1u << kChunkBits) - 1)]; }
    const Entry &entry(std::size_t index) const
    {
        return m_chunks[index >> kChunkBits][index & ((1u << kChunkBits) - 1)];
    }
    const Entry *find(QStringView name) const;
    // `stored`: where the name's text is kept already; `base`: a stored text it may share its
    // first characters with.
    Entry &findOrAdd(QStringView name, std::optional<TextRef> stored = std::nullopt,
                     std::optional<TextRef> base = std::nullopt);
    void given(Entry &entry);
    void rehash(std::size_t slots);

    std::vector<std::vector<char16_t>> m_blocks; // each filled up to its capacity, never moved
    std::vector<std::unique_ptr<Entry[]>> m_chunks;
    std::size_t m_entries = 0;
    std::vector<std::uint32_t> m_slots; // 0 when free, else an entry's index plus one
    std::optional<TextRef> m_lastFrom;  // a translation's outputs follow each other, from one source
    std::uint32_t m_commit = 0;
    std::size_t m_givenByLastCommit = 0;
};

} // namespace pm
