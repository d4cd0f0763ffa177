// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/givenNames.h"

#include <algorithm>

namespace pm {

namespace {

// A block holds 32,768 UTF-16 units (a text longer than that gets a block of its own).
constexpr unsigned kOffsetBits = 15;
constexpr std::size_t kBlockUnits = std::size_t(1) << kOffsetBits;
// Each text is stored as its length and whether it is wide (two units), then its characters: two
// to a unit where each fits in a byte (most names), else a unit each.
constexpr std::size_t kLengthUnits = 2;
constexpr std::uint32_t kWide = 0x80000000u;

bool fitsInBytes(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xff; });
}

char16_t unitOf(QChar c)
{
    return c.unicode();
}
char16_t unitOf(char c) // of a text stored as bytes
{
    return static_cast<unsigned char>(c);
}

// FNV-1a over the characters, the same for a text stored either way (the names asked about and
// stored are UTF-16 or bytes, never UTF-8).
std::size_t hashOf(QAnyStringView text)
{
    return text.visit([](auto view) {
        std::uint64_t hash = 14695981039346656037ull;
        for (auto c : view) {
            hash ^= std::uint64_t(unitOf(c));
            hash *= 1099511628211ull;
        }
        return std::size_t(hash ^ (hash >> 32));
    });
}

std::size_t slotOf(std::size_t hash, std::size_t slots)
{
    return hash & (slots - 1);
}

} // namespace

GivenNames::TextRef GivenNames::store(QStringView text)
{
    const bool wide = !fitsInBytes(text);
    const auto size = std::size_t(text.size());
    const std::size_t units = kLengthUnits + (wide ? size : (size + 1) / 2);
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < units) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockUnits, units));
    }
    std::vector<char16_t> &block = m_blocks.back();
    const auto ref = TextRef(((m_blocks.size() - 1) << kOffsetBits) | block.size());
    const std::uint32_t header = std::uint32_t(size) | (wide ? kWide : 0);
    block.push_back(char16_t(header & 0xffff));
    block.push_back(char16_t(header >> 16));
    if (wide) {
        block.insert(block.end(), text.utf16(), text.utf16() + size);
    } else {
        const std::size_t at = block.size();
        block.resize(at + (size + 1) / 2, 0);
        auto *bytes = reinterpret_cast<unsigned char *>(block.data() + at);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(text[qsizetype(i)].unicode());
    }
    return ref;
}

QAnyStringView GivenNames::text(TextRef ref) const
{
    const std::vector<char16_t> &block = m_blocks[ref >> kOffsetBits];
    const std::size_t at = ref & (kBlockUnits - 1);
    const std::uint32_t header = std::uint32_t(block[at]) | (std::uint32_t(block[at + 1]) << 16);
    const char16_t *units = block.data() + at + kLengthUnits;
    const auto size = qsizetype(header & ~kWide);
    if (header & kWide)
        return QStringView(units, size);
    return QLatin1StringView(reinterpret_cast<const char *>(units), size);
}

const GivenNames::Entry *GivenNames::find(QStringView name) const
{
    if (m_slots.empty())
        return nullptr;
    for (std::size_t slot = slotOf(hashOf(name), m_slots.size());;
         slot = (slot + 1) & (m_slots.size() - 1)) {
        const std::uint32_t index = m_slots[slot];
        if (index == 0)
            return nullptr;
        if (text(m_entries[index - 1].name) == name)
            return &m_entries[index - 1];
    }
}

GivenNames::Entry &GivenNames::findOrAdd(QStringView name, std::optional<TextRef> stored)
{
    if (const Entry *found = find(name))
        return m_entries[std::size_t(found - m_entries.data())];
    // At most three slots in four taken, so a probe soon meets a free one.
    if ((m_entries.size() + 1) * 4 > m_slots.size() * 3)
        rehash(std::max<std::size_t>(1024, m_slots.size() * 2));
    Entry entry;
    entry.name = stored ? *stored : store(name);
    m_entries.push_back(entry);
    std::size_t slot = slotOf(hashOf(name), m_slots.size());
    while (m_slots[slot] != 0)
        slot = (slot + 1) & (m_slots.size() - 1);
    m_slots[slot] = std::uint32_t(m_entries.size());
    return m_entries.back();
}

void GivenNames::rehash(std::size_t slots)
{
    m_slots.assign(slots, 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        std::size_t slot = slotOf(hashOf(text(m_entries[i].name)), slots);
        while (m_slots[slot] != 0)
            slot = (slot + 1) & (slots - 1);
        m_slots[slot] = std::uint32_t(i + 1);
    }
}

void GivenNames::given(Entry &entry)
{
    if (entry.commit() != m_commit)
        ++m_givenByLastCommit;
    entry.commitAndFlags = (m_commit << kFlagBits) | (entry.commitAndFlags & ((1u << kFlagBits) - 1));
}

void GivenNames::startCommit()
{
    ++m_commit; // an entry holds 29 bits of it: half a billion batches
    m_givenByLastCommit = 0;
}

void GivenNames::addWritten(QStringView name, QStringView from, bool conversion)
{
    if (!m_lastFrom || text(*m_lastFrom) != from)
        m_lastFrom = store(from);
    Entry &entry = findOrAdd(name);
    given(entry);
    entry.from = *m_lastFrom;
    entry.commitAndFlags = (entry.commitAndFlags & ~std::uint32_t(kConversion)) | kWritten | (conversion ? kConversion : 0);
}

void GivenNames::addBackup(QStringView name)
{
    // A converted file's backup/NAME follows its new name: its text is that of the source's name.
    std::optional<TextRef> text;
    if (m_lastFrom && GivenNames::text(*m_lastFrom) == name)
        text = m_lastFrom;
    Entry &entry = findOrAdd(name, text);
    given(entry);
    entry.commitAndFlags |= kBackup;
}

std::optional<GivenNames::Written> GivenNames::written(QStringView name) const
{
    const Entry *entry = find(name);
    if (!entry || !entry->has(kWritten))
        return std::nullopt;
    return Written{text(entry->from).toString(), entry->has(kConversion)};
}

bool GivenNames::backedUp(QStringView name) const
{
    const Entry *entry = find(name);
    return entry && entry->has(kBackup);
}

bool GivenNames::givenByLastCommit(QStringView name) const
{
    const Entry *entry = find(name);
    return entry && m_commit != 0 && entry->commit() == m_commit;
}

} // namespace pm
