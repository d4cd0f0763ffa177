// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names one Run keeps, whether it writes or only pretends to:
// - the listing: the files of the directory a step can ask for (regular, not hidden, a name with
//   one of the patterns the Run looks for), read once, when the first step asks, and kept up to
//   date with what each batch gave and gave up, so every step sees the directory as the Run left
//   it. A directory of a million other entries costs one reading of it, not a million names held;
// - the names given: each new name the Run wrote (a converted file's, a translation output's) with
//   the name of the file it was made from, and each backup/NAME it made. Later files of the Run ask
//   here whether a name they would write is one of them. They are found by their hash, in a table
//   of 8 bytes a name (and 5 a slot); each text is held once, a byte a character, for the exact
//   check on a hit and for the source a message names.
//
// The listing has a lock of its own (find and noteBatch may come from different threads). The
// names given are not thread-safe: the directory transaction reads them under its shared lock and
// adds to them under its exclusive one. Reading changes nothing, so several threads may read at
// once.

#include "run/discovery.h"
#include "run/nameList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace pm {

class RunNames {
public:
    struct Written {
        QString from; // the name of the file it was made from
        bool conversion = false;
    };

    // Whether the batches noted are put in place on disk (a real Run) or only pretended (a dry run).
    enum class Batches { Placed, Pretended };
    // `directory`: the Run's, absolute; `patterns`: every pattern the Run's steps look for ("*"
    // and a suffix): a step asks find() for no other. By default those of every model and kind of
    // file.
    explicit RunNames(const QString &directory, Batches batches = Batches::Pretended,
                      const QStringList &patterns = allFilePatterns());
    RunNames(const RunNames &) = delete;
    RunNames &operator=(const RunNames &) = delete;

    // Every "*SUFFIX" pattern of the catalogue's models and kinds of file.
    static QStringList allFilePatterns();

    // The files of the directory that match each filter list (as findFiles finds them), with what
    // the batches noted so far did. The directory is read once, by the first find (or, of batches
    // only pretended, the first noteBatch); one that could not be read lists nothing, then and
    // every time after.
    FoundFiles find(const QList<QStringList> &filterLists);
    // The staged files a killed Run left in the directory (by isTemporaryName), as it was read:
    // those it held when the Run began, if nothing asked for the listing before.
    QStringList temporaries();
    // What a batch did, once it is put in place (in a dry run: would have been): the names it gave
    // up (renamed away, removed), then those it wrote; of a name in both, the written one holds.
    // File names, not paths.
    void noteBatch(const QStringList &gone, const QStringList &written);

    // Whether an entry of any kind may be at `name` (a file name): false only where the listing,
    // once read, had none there and no batch noted since wrote one, names compared without regard
    // to the case of ASCII letters (a file system may not tell them apart). Always true before the
    // listing is read (nothing asked for it: reading it only for this would cost more than a
    // look-up), when it could not be read, and for a name it does not keep (hidden, or without a
    // suffix of the patterns). A file another program makes after the listing is read is not
    // seen: what writes at a name said free must not replace what it finds there.
    bool mayBeThere(QStringView name);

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
    bool lastCommitGaveAny() const { return !m_givenByCommit.empty(); }

private:
    // ---- the listing
    // Whether `name` (as it was read) could be one of the listing's files.
    bool keeps(QAnyStringView name) const;
    // Reads the directory, the first time it is called.
    void readListing();
    // Merges the changes noted since the last find into the listing.
    void applyChanges();

    QString m_directory;
    Batches m_batches;
    static constexpr qsizetype kChangesHeld = 4096;
    std::vector<QByteArray> m_suffixes; // of the patterns, as bytes
    std::mutex m_listingLock;
    bool m_read = false;
    std::optional<Error> m_listingError;
    // In fileNameLess order, each name once, in pieces of a few thousand names: a merge builds the
    // new listing piece by piece and lets go of each old piece once it is through it, so it holds
    // little more than one listing at any time.
    std::vector<NameList> m_listing;
    qsizetype m_listed = 0;           // names in m_listing
    QStringList m_temporaries;        // as read
    NameList m_changed;               // in the order noted
    std::vector<bool> m_changeWrites; // of each changed name: written (else given up)
    // For mayBeThere: the case-folded hash of every entry read that the listing would keep were it
    // a file (directories and other kinds too), sorted, then of each name written since, sorted
    // too until it is merged in (at an eighth of the first, as the listing's changes are).
    std::vector<std::uint64_t> m_present;
    std::vector<std::uint64_t> m_presentSince;

    // ---- the names given
    // Texts stored one after the other in blocks of 64 KiB, each found by a 32-bit reference (always
    // even): a byte a character where each fits in one (most names), else its UTF-16 units.
    class Texts {
    public:
        using Ref = std::uint32_t;
        Ref add(QStringView text);
        QAnyStringView at(Ref ref) const;

    private:
        static constexpr unsigned kOffsetBits = 16;
        static constexpr std::size_t kBlockBytes = std::size_t(1) << kOffsetBits;
        std::vector<std::unique_ptr<char[]>> m_blocks; // each kBlockBytes, or one longer text
        std::size_t m_used = kBlockBytes;              // of the last block
    };
    // A name given: its text, with kBackup in the lowest bit, and the text of its source with
    // kConversion there, or kNotWritten.
    struct Entry {
        std::uint32_t name = 0;
        std::uint32_t from = kNotWritten;
    };
    static constexpr std::uint32_t kBackup = 1, kConversion = 1, kNotWritten = 0xffffffff;
    static Texts::Ref textOf(std::uint32_t field) { return field & ~std::uint32_t(1); }

    // The index of the entry of `name`, if there is one.
    std::optional<std::uint32_t> lookUp(QStringView name) const;
    // The entry of `name`, added if there is none (its text then `text`, or stored anew); noted
    // as given by the current commit.
    Entry &lookUpOrAdd(QStringView name, std::optional<Texts::Ref> text);
    void rehash(std::size_t slots);

    Texts m_texts;               // the names and sources, a source once for its names
    std::deque<Entry> m_entries; // never moved as it grows
    // An open table of the entries by hash: 0 when free, else an entry's index plus one, and
    // beside each the top byte of its name's hash, so a probe reads a name only when that agrees.
    std::vector<std::uint32_t> m_slots;
    std::vector<std::uint8_t> m_tags;
    std::optional<Texts::Ref> m_lastFrom;              // a translation's outputs follow each other, from one source
    std::uint32_t m_commit = 0;                        // the commit last started, 0 before the first
    std::unordered_set<std::uint32_t> m_givenByCommit; // the entries it gave so far
};

} // namespace pm
