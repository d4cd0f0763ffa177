// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/runNames.h"

#include "fs/fileAccess.h"
#include "fs/fileNames.h"
#include "fs/platform.h"
#include "model/deviceVariant.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <type_traits>
#include <utility>

namespace pm {

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the bytes of a name end with `suffix`, ASCII letters without regard to case: the test
// findFiles makes on the decoded name, made before decoding it.
bool endsWithSuffix(QByteArrayView name, const QByteArray &suffix)
{
    if (name.size() < suffix.size())
        return false;
    const qsizetype start = name.size() - suffix.size();
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        if (asciiLower(name.at(start + i)) != asciiLower(suffix.at(i)))
            return false;
    }
    return true;
}

// FNV-1a over the UTF-16 units (of a text stored a byte a character too), its last characters
// then spread over every bit.
std::uint64_t hashOf(QAnyStringView text)
{
    std::uint64_t hash = text.visit([](auto view) {
        std::uint64_t h = 14695981039346656037ull;
        for (const auto c : view) {
            if constexpr (std::is_same_v<decltype(view), QStringView>)
                h ^= QChar(c).unicode();
            else
                h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        return h;
    });
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 33);
}

// FNV-1a over the bytes of a file name, ASCII letters lowered, spread as hashOf spreads: the
// same for two names a case-insensitive file system takes for one.
std::uint64_t foldedHashOf(QByteArrayView name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(asciiLower(c));
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

std::uint8_t tagOf(std::uint64_t hash)
{
    return static_cast<std::uint8_t>(hash >> 56);
}

// Appends names, in order, to a listing in pieces.
class ListingWriter {
public:
    ListingWriter(std::vector<NameList> &pieces, qsizetype &count)
        : m_pieces(pieces)
        , m_count(count)
    {
        m_count = 0;
    }
    void add(QAnyStringView name)
    {
        m_piece << name;
        ++m_count;
        if (m_piece.size() == kPiece)
            m_pieces.push_back(std::exchange(m_piece, NameList()));
    }
    void finish()
    {
        if (!m_piece.isEmpty())
            m_pieces.push_back(std::exchange(m_piece, NameList()));
    }

private:
    static constexpr qsizetype kPiece = 4096;
    std::vector<NameList> &m_pieces;
    qsizetype &m_count;
    NameList m_piece;
};

} // namespace

QStringList RunNames::allFilePatterns()
{
    QStringList patterns;
    for (const DeviceVariant v : kAllVariants) {
        for (const QStringList &list : filterList(v))
            patterns << list;
    }
    patterns.removeDuplicates();
    return patterns;
}

RunNames::RunNames(const QString &directory, Batches batches, const QStringList &patterns)
    : m_directory(directory)
    , m_batches(batches)
{
    for (const QString &pattern : patterns) {
        Q_ASSERT_X(pattern.startsWith(QLatin1Char('*')), "RunNames", "a pattern is \"*\" and a suffix");
        m_suffixes.push_back(encodeFileName(pattern.mid(1)));
    }
}

// ---- the listing

bool RunNames::keeps(QAnyStringView name) const
{
    const QByteArray bytes = encodeFileName(name.toString());
    if (bytes.startsWith('.'))
        return false;
    return std::any_of(m_suffixes.begin(), m_suffixes.end(),
                       [&](const QByteArray &suffix) { return endsWithSuffix(bytes, suffix); });
}

void RunNames::readListing()
{
    if (m_read)
        return;
    m_read = true;
    const QString given = m_directory.isEmpty() ? QStringLiteral(".") : m_directory;
    const QString absolute = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    // Only the entries a step could ask for are decoded and kept (not hidden, with a suffix), and
    // the staged files a killed Run left (hidden, with the mark of one).
    const auto wanted = [this](QByteArrayView name) {
        if (name.startsWith('.'))
            return name.contains(QByteArrayView(fs::kTemporaryMark));
        return std::any_of(m_suffixes.begin(), m_suffixes.end(),
                           [&](const QByteArray &s) { return endsWithSuffix(name, s); });
    };
    NameList read;
    const Result<void> listed =
        platform::readDirectory(platform::at(absolute), wanted, [&](QByteArrayView name, unsigned char type) {
            if (!name.startsWith('.'))
                m_present.push_back(foldedHashOf(name));
            if (type != DT_REG)
                return;
            if (!name.startsWith('.')) {
                read << decodeFileName(name);
            } else if (QString decoded = decodeFileName(name); fs::isTemporaryName(decoded)) {
                m_temporaries << std::move(decoded);
            }
        });
    if (!listed) {
        m_listingError = listed.error();
        m_present = {};
        return;
    }
    std::sort(m_present.begin(), m_present.end());
    ListingWriter writer(m_listing, m_listed);
    for (const std::uint32_t i : fileNameOrder(read, KeepOfEqual::First))
        writer.add(read.at(i));
    writer.finish();
}

void RunNames::applyChanges()
{
    if (m_changed.isEmpty())
        return;
    const std::vector<std::uint32_t> order = fileNameOrder(m_changed, KeepOfEqual::Last);
    std::vector<NameList> old = std::move(m_listing);
    m_listing.clear();
    ListingWriter writer(m_listing, m_listed);
    std::size_t piece = 0;
    qsizetype at = 0;
    // The old listing's next name, letting go of each piece it is through.
    const auto next = [&]() -> std::optional<QAnyStringView> {
        while (piece < old.size() && at == old[piece].size()) {
            old[piece++] = NameList();
            at = 0;
        }
        if (piece == old.size())
            return std::nullopt;
        return old[piece].at(at);
    };
    for (const std::uint32_t change : order) {
        const QAnyStringView name = m_changed.at(change);
        std::optional<QAnyStringView> listed;
        while ((listed = next()) && fileNameLess(*listed, name)) {
            writer.add(*listed);
            ++at;
        }
        const bool wasListed = listed && *listed == name;
        if (wasListed)
            ++at;
        // A name written that no step asks for is not kept.
        if (m_changeWrites[change] && (wasListed || keeps(name)))
            writer.add(name);
    }
    for (std::optional<QAnyStringView> listed; (listed = next()); ++at)
        writer.add(*listed);
    writer.finish();
    m_changed = NameList();
    m_changeWrites.clear();
}

FoundFiles RunNames::find(const QList<QStringList> &filterLists)
{
    const std::lock_guard guard(m_listingLock);
#ifndef NDEBUG
    for (const QStringList &list : filterLists) {
        for (const QString &pattern : list)
            Q_ASSERT_X(std::find(m_suffixes.begin(), m_suffixes.end(), encodeFileName(pattern.mid(1))) !=
                           m_suffixes.end(),
                       "RunNames::find", "a pattern the Run keeps no names of");
    }
#endif
    readListing();
    if (m_listingError)
        return {};
    applyChanges();
    FileFinder finder(filterLists);
    for (const NameList &piece : m_listing) {
        for (qsizetype i = 0; i < piece.size(); ++i)
            finder.add(piece.at(i), DT_REG);
    }
    return finder.take();
}

QStringList RunNames::temporaries()
{
    const std::lock_guard guard(m_listingLock);
    readListing();
    return m_temporaries;
}

void RunNames::noteBatch(const QStringList &gone, const QStringList &written)
{
    const std::lock_guard guard(m_listingLock);
    // Batches put in place before the directory is read are in what it reads (an undo, which never
    // asks, reads nothing); batches only pretended are merged into it.
    if (!m_read && m_batches == Batches::Placed)
        return;
    readListing();
    if (m_listingError)
        return; // a directory that could not be read lists nothing
    for (const QString &name : gone) {
        m_changed << name;
        m_changeWrites.push_back(false);
    }
    for (const QString &name : written) {
        m_changed << name;
        m_changeWrites.push_back(true);
        m_presentSince.push_back(foldedHashOf(encodeFileName(name)));
    }
    std::sort(m_presentSince.begin(), m_presentSince.end());
    if (m_presentSince.size() > std::max<std::size_t>(kChangesHeld, m_present.size() / 8)) {
        const auto middle = m_present.insert(m_present.end(), m_presentSince.begin(), m_presentSince.end());
        std::inplace_merge(m_present.begin(), middle, m_present.end());
        m_presentSince.clear();
    }
    // Merged once they are an eighth as many as the names listed, so a Run that never asks again
    // (an undo) holds few more names than its listing, and a merge's cost is shared by as many
    // changes as an eighth of the names it goes through.
    if (m_changed.size() > std::max<qsizetype>(kChangesHeld, m_listed / 8))
        applyChanges();
}

bool RunNames::mayBeThere(QStringView name)
{
    if (!keeps(name))
        return true;
    const std::uint64_t hash = foldedHashOf(encodeFileName(name.toString()));
    const std::lock_guard guard(m_listingLock);
    if (!m_read || m_listingError)
        return true;
    return std::binary_search(m_present.begin(), m_present.end(), hash) ||
           std::binary_search(m_presentSince.begin(), m_presentSince.end(), hash);
}

// ---- the names given

RunNames::Texts::Ref RunNames::Texts::add(QStringView text)
{
    const bool narrow = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xff; });
    const auto size = std::size_t(text.size());
    // A short narrow text has a byte of length; any other a byte of kind, one to keep its units on
    // an even byte, and four of length.
    const bool shortText = narrow && size < 0x80;
    const std::size_t head = shortText ? 1 : 6;
    const std::size_t needed = head + (narrow ? size : 2 * size);
    if (m_used + needed > kBlockBytes || m_blocks.empty()) {
        const std::size_t bytes = std::max(kBlockBytes, needed);
        m_blocks.push_back(std::make_unique<char[]>(bytes));
        m_used = 0;
    }
    // A reference holds the block in its upper half; the last block's would reach kNotWritten. Four
    // GiB of names given is no Run's: stop rather than mistake one name for another.
    if (m_blocks.size() >= (std::size_t(1) << (32 - kOffsetBits)))
        qFatal("RunNames: more names given than 32-bit references reach");
    const auto ref = Ref(((m_blocks.size() - 1) << kOffsetBits) | m_used);
    char *at = m_blocks.back().get() + m_used;
    if (shortText) {
        *at++ = char(size);
    } else {
        at[0] = char(narrow ? 0x80 : 0x81);
        const auto length = std::uint32_t(size);
        std::memcpy(at + 2, &length, sizeof length);
        at += 6;
    }
    if (narrow) {
        for (const QChar c : text)
            *at++ = char(c.unicode());
    } else {
        std::memcpy(at, text.utf16(), 2 * size);
    }
    // The next text starts on an even byte, where a wide one needs it.
    m_used = (m_used + needed + 1) & ~std::size_t(1);
    return ref;
}

QAnyStringView RunNames::Texts::at(Ref ref) const
{
    const char *at = m_blocks[ref >> kOffsetBits].get() + (ref & (kBlockBytes - 1));
    const auto head = static_cast<unsigned char>(*at);
    if (head < 0x80)
        return QLatin1StringView(at + 1, head);
    std::uint32_t length = 0;
    std::memcpy(&length, at + 2, sizeof length);
    if (head == 0x80)
        return QLatin1StringView(at + 6, qsizetype(length));
    return QStringView(reinterpret_cast<const char16_t *>(at + 6), qsizetype(length));
}

std::optional<std::uint32_t> RunNames::lookUp(QStringView name) const
{
    if (m_slots.empty())
        return std::nullopt;
    const std::uint64_t hash = hashOf(name);
    const std::uint8_t tag = tagOf(hash);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::size_t(hash) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t index = m_slots[slot];
        if (index == 0)
            return std::nullopt;
        if (m_tags[slot] == tag && m_texts.at(textOf(m_entries[index - 1].name)) == name)
            return index - 1;
    }
}

RunNames::Entry &RunNames::lookUpOrAdd(QStringView name, std::optional<Texts::Ref> text)
{
    std::optional<std::uint32_t> index = lookUp(name);
    if (!index) {
        // At most four slots in five taken: the tags keep the longer probes cheap.
        if ((m_entries.size() + 1) * 5 > m_slots.size() * 4)
            rehash(std::max<std::size_t>(1024, m_slots.size() * 2));
        Entry &added = m_entries.emplace_back();
        added.name = text ? *text : m_texts.add(name);
        const std::uint64_t hash = hashOf(name);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = std::size_t(hash) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = std::uint32_t(m_entries.size());
        m_tags[slot] = tagOf(hash);
        index = std::uint32_t(m_entries.size() - 1);
    }
    if (m_commit > 0)
        m_givenByCommit.insert(*index);
    return m_entries[*index];
}

void RunNames::rehash(std::size_t slots)
{
    std::vector<std::uint32_t> table(slots, 0);
    std::vector<std::uint8_t> tags(slots, 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const std::uint64_t hash = hashOf(m_texts.at(textOf(m_entries[i].name)));
        std::size_t slot = std::size_t(hash) & (slots - 1);
        while (table[slot] != 0)
            slot = (slot + 1) & (slots - 1);
        table[slot] = std::uint32_t(i + 1);
        tags[slot] = tagOf(hash);
    }
    m_slots = std::move(table);
    m_tags = std::move(tags);
}

void RunNames::startCommit()
{
    ++m_commit;
    m_givenByCommit.clear();
}

void RunNames::addWritten(QStringView name, QStringView from, bool conversion)
{
    if (!m_lastFrom || m_texts.at(*m_lastFrom) != from)
        m_lastFrom = m_texts.add(from);
    Entry &entry = lookUpOrAdd(name, std::nullopt);
    entry.from = *m_lastFrom | (conversion ? kConversion : 0);
}

void RunNames::addBackup(QStringView name)
{
    // A converted file's backup/NAME follows its new name: its text is that of the source's name.
    std::optional<Texts::Ref> text;
    if (m_lastFrom && m_texts.at(*m_lastFrom) == name)
        text = m_lastFrom;
    lookUpOrAdd(name, text).name |= kBackup;
}

std::optional<RunNames::Written> RunNames::written(QStringView name) const
{
    const std::optional<std::uint32_t> index = lookUp(name);
    if (!index || m_entries[*index].from == kNotWritten)
        return std::nullopt;
    const std::uint32_t from = m_entries[*index].from;
    return Written{m_texts.at(textOf(from)).toString(), (from & kConversion) != 0};
}

bool RunNames::backedUp(QStringView name) const
{
    const std::optional<std::uint32_t> index = lookUp(name);
    return index && (m_entries[*index].name & kBackup);
}

bool RunNames::givenByLastCommit(QStringView name) const
{
    if (m_givenByCommit.empty())
        return false;
    const std::optional<std::uint32_t> index = lookUp(name);
    return index && m_givenByCommit.count(*index) > 0;
}

} // namespace pm
