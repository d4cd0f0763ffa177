// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/givenNames.h"

#include <algorithm>

namespace pm {

namespace {

// A block holds 32,768 UTF-16 units (a text longer than that gets a block of its own).
constexpr unsigned kOffsetBits = 15;
constexpr std::size_t kBlockUnits = std::size_t(1) << kOffsetBits;
// Each text is stored as its length and how it is stored (two units), then its characters: two
// to a unit where each fits in a byte (most names), else a unit each. A text that shares its
// first characters with a text stored before holds, after its length, where that text is (two
// units) and how many characters it shares (one unit), then the characters that follow them.
constexpr std::size_t kLengthUnits = 2;
constexpr std::size_t kSharedUnits = 3;
constexpr std::uint32_t kWide = 0x80000000u;   // the characters are stored a unit each
constexpr std::uint32_t kShared = 0x40000000u; // the first characters are another text's
constexpr std::uint32_t kLengthMask = ~(kWide | kShared);
// A text shares its first characters when that saves more than it costs to say where they are.
constexpr qsizetype kLeastShared = 8;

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

// FNV-1a over the characters, the same for a text stored either way or in two parts (the names
// asked about and stored are UTF-16 or bytes, never UTF-8).
constexpr std::uint64_t kHashStart = 14695981039346656037ull;
std::uint64_t hashOn(std::uint64_t hash, QAnyStringView text)
{
    return text.visit([hash](auto view) mutable {
        for (auto c : view) {
            hash ^= std::uint64_t(unitOf(c));
            hash *= 1099511628211ull;
        }
        return hash;
    });
}
std::size_t hashEnd(std::uint64_t hash)
{
    return std::size_t(hash ^ (hash >> 32));
}
std::size_t hashOf(QAnyStringView text)
{
    return hashEnd(hashOn(kHashStart, text));
}

std::size_t slotOf(std::size_t hash, std::size_t slots)
{
    return hash & (slots - 1);
}

std::uint32_t headerAt(const std::vector<char16_t> &block, std::size_t at)
{
    return std::uint32_t(block[at]) | (std::uint32_t(block[at + 1]) << 16);
}

} // namespace

GivenNames::TextRef GivenNames::store(QStringView text, std::optional<TextRef> base)
{
    qsizetype shared = 0;
    if (base) {
        const QAnyStringView baseText = GivenNames::text(*base);
        const qsizetype most = std::min<qsizetype>({text.size(), baseText.size(), 0xffff});
        shared = baseText.visit([&](auto view) {
            qsizetype n = 0;
            while (n < most && unitOf(view[n]) == text[n].unicode())
                ++n;
            return n;
        });
        if (shared < kLeastShared)
            shared = 0;
    }
    const QStringView rest = text.sliced(shared);
    const bool wide = !fitsInBytes(rest);
    const auto size = std::size_t(rest.size());
    const std::size_t units = kLengthUnits + (shared > 0 ? kSharedUnits : 0) + (wide ? size : (size + 1) / 2);
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < units) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockUnits, units));
    }
    std::vector<char16_t> &block = m_blocks.back();
    const auto ref = TextRef(((m_blocks.size() - 1) << kOffsetBits) | block.size());
    const std::uint32_t header = std::uint32_t(text.size()) | (wide ? kWide : 0) | (shared > 0 ? kShared : 0);
    block.push_back(char16_t(header & 0xffff));
    block.push_back(char16_t(header >> 16));
    if (shared > 0) {
        block.push_back(char16_t(*base & 0xffff));
        block.push_back(char16_t(*base >> 16));
        block.push_back(char16_t(shared));
    }
    if (wide) {
        block.insert(block.end(), rest.utf16(), rest.utf16() + size);
    } else {
        const std::size_t at = block.size();
        block.resize(at + (size + 1) / 2, 0);
        auto *bytes = reinterpret_cast<unsigned char *>(block.data() + at);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(rest[qsizetype(i)].unicode());
    }
    return ref;
}

QAnyStringView GivenNames::text(TextRef ref, qsizetype start, qsizetype count) const
{
    const std::vector<char16_t> &block = m_blocks[ref >> kOffsetBits];
    const std::size_t at = ref & (kBlockUnits - 1);
    const std::uint32_t header = headerAt(block, at);
    Q_ASSERT(!(header & kShared));
    const char16_t *units = block.data() + at + kLengthUnits;
    const auto size = qsizetype(header & kLengthMask);
    if (count < 0)
        count = size - start;
    if (header & kWide)
        return QStringView(units + start, count);
    return QLatin1StringView(reinterpret_cast<const char *>(units) + start, count);
}

std::pair<QAnyStringView, QAnyStringView> GivenNames::parts(TextRef ref) const
{
    const std::vector<char16_t> &block = m_blocks[ref >> kOffsetBits];
    const std::size_t at = ref & (kBlockUnits - 1);
    const std::uint32_t header = headerAt(block, at);
    if (!(header & kShared))
        return {text(ref), QAnyStringView()};
    const TextRef base = headerAt(block, at + kLengthUnits);
    const qsizetype shared = block[at + kLengthUnits + 2];
    const char16_t *units = block.data() + at + kLengthUnits + kSharedUnits;
    const qsizetype rest = qsizetype(header & kLengthMask) - shared;
    if (header & kWide)
        return {text(base, 0, shared), QStringView(units, rest)};
    return {text(base, 0, shared), QLatin1StringView(reinterpret_cast<const char *>(units), rest)};
}

bool GivenNames::storedEquals(TextRef ref, QStringView name) const
{
    const auto [first, rest] = parts(ref);
    return first.size() + rest.size() == name.size() && first == name.first(first.size()) &&
           rest == name.sliced(first.size());
}

std::size_t GivenNames::storedHash(TextRef ref) const
{
    const auto [first, rest] = parts(ref);
    return hashEnd(hashOn(hashOn(kHashStart, first), rest));
}

const GivenNames::Entry *GivenNames::find(QStringView name) const
{
    if (m_slots.empty())
        return nullptr;
    for (std::size_t slot = slotOf(hashOf(name), m_slots.size());; slot = (slot + 1) & (m_slots.size() - 1)) {
        const std::uint32_t index = m_slots[slot];
        if (index == 0)
            return nullptr;
        if (storedEquals(entry(index - 1).name, name))
            return &entry(index - 1);
    }
}

GivenNames::Entry &GivenNames::findOrAdd(QStringView name, std::optional<TextRef> stored, std::optional<TextRef> base)
{
    if (const Entry *found = find(name))
        return const_cast<Entry &>(*found);
    // At most three slots in four taken, so a probe soon meets a free one.
    if ((m_entries + 1) * 4 > m_slots.size() * 3)
        rehash(std::max<std::size_t>(1024, m_slots.size() * 2));
    if ((m_entries >> kChunkBits) == m_chunks.size())
        m_chunks.push_back(std::make_unique<Entry[]>(std::size_t(1) << kChunkBits));
    Entry &added = entry(m_entries++); // value-initialized with its chunk
    added.name = stored ? *stored : store(name, base);
    std::size_t slot = slotOf(hashOf(name), m_slots.size());
    while (m_slots[slot] != 0)
        slot = (slot + 1) & (m_slots.size() - 1);
    m_slots[slot] = std::uint32_t(m_entries);
    return added;
}

void GivenNames::rehash(std::size_t slots)
{
    std::vector<std::uint32_t> table(slots, 0);
    for (std::size_t i = 0; i < m_entries; ++i) {
        std::size_t slot = slotOf(storedHash(entry(i).name), slots);
        while (table[slot] != 0)
            slot = (slot + 1) & (slots - 1);
        table[slot] = std::uint32_t(i + 1);
    }
    m_slots = std::move(table);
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
    Entry &entry = findOrAdd(name, std::nullopt, m_lastFrom);
    given(entry);
    entry.from = *m_lastFrom;
    entry.commitAndFlags =
        (entry.commitAndFlags & ~std::uint32_t(kConversion)) | kWritten | (conversion ? kConversion : 0);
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
