// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/runNames.h"

#include "model/deviceVariant.h"
#include "run/fileNames.h"
#include "run/platform.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <dirent.h>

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

// FNV-1a over the UTF-16 units, its last characters then spread over every bit.
std::uint64_t hashOf(QStringView text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 33);
}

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

RunNames::RunNames(const QString &directory, const QStringList &patterns)
    : m_directory(directory)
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
    if (m_listed)
        return;
    m_listed = true;
    const QString given = m_directory.isEmpty() ? QStringLiteral(".") : m_directory;
    const QString absolute = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    // Only the entries a step could ask for are decoded and kept: not hidden, with a suffix.
    const auto wanted = [this](QByteArrayView name) {
        return !name.startsWith('.') && std::any_of(m_suffixes.begin(), m_suffixes.end(),
                                                    [&](const QByteArray &s) { return endsWithSuffix(name, s); });
    };
    NameList read;
    const Result<void> listed =
        platform::readDirectory(platform::at(absolute), wanted, [&read](QByteArrayView name, unsigned char type) {
            if (type == DT_REG)
                read << decodeFileName(name);
        });
    if (!listed) {
        m_listingError = listed.error();
        return;
    }
    for (const std::uint32_t i : fileNameOrder(read, KeepOfEqual::First))
        m_listing << read.at(i);
}

void RunNames::applyChanges()
{
    if (m_changed.isEmpty())
        return;
    const std::vector<std::uint32_t> order = fileNameOrder(m_changed, KeepOfEqual::Last);
    NameList merged;
    merged.reserve(m_listing.size() + qsizetype(order.size()), m_listing.textSize() + m_changed.textSize());
    qsizetype at = 0;
    for (const std::uint32_t change : order) {
        const QAnyStringView name = m_changed.at(change);
        while (at < m_listing.size() && fileNameLess(m_listing.at(at), name))
            merged << m_listing.at(at++);
        const bool listed = at < m_listing.size() && m_listing.at(at) == name;
        if (listed)
            ++at;
        // A name written that no step asks for is not kept.
        if (m_changeWrites[change] && (listed || keeps(name)))
            merged << name;
    }
    while (at < m_listing.size())
        merged << m_listing.at(at++);
    m_listing = std::move(merged);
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
    for (qsizetype i = 0; i < m_listing.size(); ++i)
        finder.add(m_listing.at(i), DT_REG);
    return finder.take();
}

void RunNames::noteBatch(const QStringList &gone, const QStringList &written)
{
    const std::lock_guard guard(m_listingLock);
    // Read before the changes are noted: in a real Run the listing then holds them already, and
    // noting them again changes nothing; in a dry run it never does.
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
    }
    // Merged once they are as many as the names listed: a Run that never asks again (an undo)
    // holds no more than twice its listing, and each name is merged a few times at most.
    if (m_changed.size() > std::max<qsizetype>(kChangesHeld, m_listing.size()))
        applyChanges();
}

// ---- the names given

const RunNames::Entry *RunNames::lookUp(QStringView name) const
{
    if (m_slots.empty())
        return nullptr;
    const std::uint64_t hash = hashOf(name);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::size_t(hash) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t index = m_slots[slot];
        if (index == 0)
            return nullptr;
        const Entry &entry = m_entries[index - 1];
        if (entry.hash == hash && m_texts.at(entry.name) == name)
            return &entry;
    }
}

RunNames::Entry &RunNames::lookUpOrAdd(QStringView name, std::optional<std::uint32_t> text)
{
    if (const Entry *found = lookUp(name)) {
        Entry &entry = const_cast<Entry &>(*found);
        if (entry.commit != m_commit)
            ++m_givenByCommit;
        entry.commit = m_commit;
        return entry;
    }
    // At most three slots in four taken, so a probe soon meets a free one.
    if ((m_entries.size() + 1) * 4 > m_slots.size() * 3)
        rehash(std::max<std::size_t>(1024, m_slots.size() * 2));
    Entry &added = m_entries.emplace_back();
    added.hash = hashOf(name);
    if (text) {
        added.name = *text;
    } else {
        added.name = std::uint32_t(m_texts.size());
        m_texts << name;
    }
    added.commit = m_commit;
    ++m_givenByCommit;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = std::size_t(added.hash) & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = std::uint32_t(m_entries.size());
    return added;
}

void RunNames::rehash(std::size_t slots)
{
    std::vector<std::uint32_t> table(slots, 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        std::size_t slot = std::size_t(m_entries[i].hash) & (slots - 1);
        while (table[slot] != 0)
            slot = (slot + 1) & (slots - 1);
        table[slot] = std::uint32_t(i + 1);
    }
    m_slots = std::move(table);
}

void RunNames::startCommit()
{
    ++m_commit;
    m_givenByCommit = 0;
}

void RunNames::addWritten(QStringView name, QStringView from, bool conversion)
{
    if (!m_lastFrom || m_texts.at(*m_lastFrom) != from) {
        m_lastFrom = std::uint32_t(m_texts.size());
        m_texts << from;
    }
    Entry &entry = lookUpOrAdd(name, std::nullopt);
    entry.from = *m_lastFrom;
    entry.flags = std::uint8_t((entry.flags & kBackup) | kWritten | (conversion ? kConversion : 0));
}

void RunNames::addBackup(QStringView name)
{
    // A converted file's backup/NAME follows its new name: its text is that of the source's name.
    std::optional<std::uint32_t> text;
    if (m_lastFrom && m_texts.at(*m_lastFrom) == name)
        text = m_lastFrom;
    Entry &entry = lookUpOrAdd(name, text);
    entry.flags |= kBackup;
}

std::optional<RunNames::Written> RunNames::written(QStringView name) const
{
    const Entry *entry = lookUp(name);
    if (!entry || !(entry->flags & kWritten))
        return std::nullopt;
    return Written{m_texts.at(entry->from).toString(), (entry->flags & kConversion) != 0};
}

bool RunNames::backedUp(QStringView name) const
{
    const Entry *entry = lookUp(name);
    return entry && (entry->flags & kBackup);
}

bool RunNames::givenByLastCommit(QStringView name) const
{
    if (m_commit == 0 || m_givenByCommit == 0)
        return false;
    const Entry *entry = lookUp(name);
    return entry && entry->commit == m_commit;
}

std::size_t RunNames::bytesInMemory() const
{
    return sizeof(*this) + std::size_t(m_texts.textSize()) + std::size_t(m_texts.size()) * sizeof(std::uint64_t) +
           m_entries.size() * sizeof(Entry) + m_slots.capacity() * sizeof(m_slots[0]) +
           std::size_t(m_listing.textSize()) + std::size_t(m_listing.size()) * sizeof(std::uint64_t) +
           std::size_t(m_changed.textSize()) + std::size_t(m_changed.size()) * sizeof(std::uint64_t);
}

} // namespace pm
