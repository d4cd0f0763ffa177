// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/givenNames.h"

#include <QHashFunctions>

#include <algorithm>

namespace pm {

namespace {

// A block holds 32,768 UTF-16 units (a text longer than that gets a block of its own).
constexpr unsigned kOffsetBits = 15;
constexpr std::size_t kBlockUnits = std::size_t(1) << kOffsetBits;
// Each text is stored as its length (two units) and its units.
constexpr std::size_t kLengthUnits = 2;

std::size_t slotOf(QStringView name, std::size_t slots)
{
    return qHash(name) & (slots - 1);
}

} // namespace

GivenNames::TextRef GivenNames::store(QStringView text)
{
    const std::size_t units = kLengthUnits + std::size_t(text.size());
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < units) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockUnits, units));
    }
    std::vector<char16_t> &block = m_blocks.back();
    const auto ref = TextRef(((m_blocks.size() - 1) << kOffsetBits) | block.size());
    const auto length = std::uint32_t(text.size());
    block.push_back(char16_t(length & 0xffff));
    block.push_back(char16_t(length >> 16));
    block.insert(block.end(), text.utf16(), text.utf16() + text.size());
    return ref;
}

QStringView GivenNames::text(TextRef ref) const
{
    const std::vector<char16_t> &block = m_blocks[ref >> kOffsetBits];
    const std::size_t at = ref & (kBlockUnits - 1);
    const std::uint32_t length = std::uint32_t(block[at]) | (std::uint32_t(block[at + 1]) << 16);
    return QStringView(block.data() + at + kLengthUnits, qsizetype(length));
}

const GivenNames::Entry *GivenNames::find(QStringView name) const
{
    if (m_slots.empty())
        return nullptr;
    for (std::size_t slot = slotOf(name, m_slots.size());; slot = (slot + 1) & (m_slots.size() - 1)) {
        const std::uint32_t index = m_slots[slot];
        if (index == 0)
            return nullptr;
        if (text(m_entries[index - 1].name) == name)
            return &m_entries[index - 1];
    }
}

GivenNames::Entry &GivenNames::findOrAdd(QStringView name)
{
    if (const Entry *found = find(name))
        return m_entries[std::size_t(found - m_entries.data())];
    // At most three slots in four taken, so a probe soon meets a free one.
    if ((m_entries.size() + 1) * 4 > m_slots.size() * 3)
        rehash(std::max<std::size_t>(1024, m_slots.size() * 2));
    Entry entry;
    entry.name = store(name);
    m_entries.push_back(entry);
    std::size_t slot = slotOf(name, m_slots.size());
    while (m_slots[slot] != 0)
        slot = (slot + 1) & (m_slots.size() - 1);
    m_slots[slot] = std::uint32_t(m_entries.size());
    return m_entries.back();
}

void GivenNames::rehash(std::size_t slots)
{
    m_slots.assign(slots, 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        std::size_t slot = slotOf(text(m_entries[i].name), slots);
        while (m_slots[slot] != 0)
            slot = (slot + 1) & (slots - 1);
        m_slots[slot] = std::uint32_t(i + 1);
    }
}

void GivenNames::given(Entry &entry)
{
    if (entry.commit != m_commit)
        ++m_givenByLastCommit;
    entry.commit = m_commit;
}

void GivenNames::startCommit()
{
    ++m_commit;
    m_givenByLastCommit = 0;
}

void GivenNames::addWritten(QStringView name, QStringView from, bool conversion)
{
    if (!m_lastFrom || text(*m_lastFrom) != from)
        m_lastFrom = store(from);
    Entry &entry = findOrAdd(name);
    given(entry);
    entry.from = *m_lastFrom;
    entry.flags = std::uint8_t((entry.flags & ~kConversion) | kWritten | (conversion ? kConversion : 0));
}

void GivenNames::addBackup(QStringView name)
{
    Entry &entry = findOrAdd(name);
    given(entry);
    entry.flags |= kBackup;
}

std::optional<GivenNames::Written> GivenNames::written(QStringView name) const
{
    const Entry *entry = find(name);
    if (!entry || (entry->flags & kWritten) == 0)
        return std::nullopt;
    return Written{text(entry->from).toString(), (entry->flags & kConversion) != 0};
}

bool GivenNames::backedUp(QStringView name) const
{
    const Entry *entry = find(name);
    return entry && (entry->flags & kBackup) != 0;
}

bool GivenNames::givenByLastCommit(QStringView name) const
{
    const Entry *entry = find(name);
    return entry && m_commit != 0 && entry->commit == m_commit;
}

} // namespace pm
