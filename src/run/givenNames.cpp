// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/givenNames.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// A record of a run is the name's hash (four units), its length and flags (two), its source's
// length (two; 0 for a name not written), then the name's characters and the source's, each
// stored as in the blocks above (two to a unit where each fits in a byte), never shared. A length
// is 28 bits, then whether the text is a unit a character; a name's flags are the three bits above.
constexpr std::size_t kRecordHeadUnits = 8;
constexpr std::uint32_t kRecordWide = 1u << 28;
constexpr std::uint32_t kRecordLengthMask = kRecordWide - 1;
constexpr unsigned kRecordFlagsShift = 29;
// A block of records ends with the record that fills 4 KB, unless the next has the same hash.
constexpr std::uint64_t kRecordBlockBytes = 4096;
// Runs of one tier are merged when there are this many.
constexpr std::size_t kMergeWidth = 8;
// A run's filter: ten bits a name in lines of one cache line each, a name's eight bits all in one
// line, one in each of its words; about one name in a hundred not in the run passes.
constexpr std::size_t kFilterBitsPerName = 10;
constexpr std::size_t kLineWords = 8;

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
// FNV-1a leaves the last characters in a few of the bits: this spreads them over all, for the
// filters and the order of the runs.
std::uint64_t hashEnd(std::uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 33);
}
std::uint64_t hashOf(QAnyStringView text)
{
    return hashEnd(hashOn(kHashStart, text));
}

std::size_t slotOf(std::uint64_t hash, std::size_t slots)
{
    return std::size_t(hash) & (slots - 1);
}

std::uint32_t headerAt(const std::vector<char16_t> &block, std::size_t at)
{
    return std::uint32_t(block[at]) | (std::uint32_t(block[at + 1]) << 16);
}

// The line of a filter a hash sets its bits in, and the bit it sets in each word of it (from bits
// of the hash the line does not depend on much).
std::size_t filterLine(const std::vector<std::uint64_t> &filter, std::uint64_t hash)
{
    const std::uint64_t lines = filter.size() / kLineWords;
    return std::size_t(((hash >> 32) * lines) >> 32) * kLineWords;
}
std::uint64_t filterBit(std::uint64_t hash, std::size_t word)
{
    return std::uint64_t(1) << (((hash * 0x9e3779b97f4a7c15ull) >> (16 + 6 * word)) & 63);
}
bool filterMayHold(const std::vector<std::uint64_t> &filter, std::uint64_t hash)
{
    const std::uint64_t *line = filter.data() + filterLine(filter, hash);
    for (std::size_t word = 0; word < kLineWords; ++word) {
        if (!(line[word] & filterBit(hash, word)))
            return false;
    }
    return true;
}

// Appends the characters of `first` and `rest` to a record as one text; returns its length, with
// kRecordWide if they are a unit each.
std::uint32_t appendText(std::vector<char16_t> &units, QAnyStringView first, QAnyStringView rest = {})
{
    const auto wide = [](QAnyStringView text) {
        return text.visit(
            [](auto view) { return std::any_of(view.begin(), view.end(), [](auto c) { return unitOf(c) > 0xff; }); });
    };
    const bool isWide = wide(first) || wide(rest);
    const auto size = std::size_t(first.size() + rest.size());
    Q_ASSERT(size <= kRecordLengthMask);
    const std::size_t at = units.size();
    units.resize(at + (isWide ? size : (size + 1) / 2), 0);
    std::size_t i = 0;
    for (const QAnyStringView part : {first, rest}) {
        part.visit([&](auto view) {
            for (auto c : view) {
                if (isWide)
                    units[at + i] = unitOf(c);
                else
                    reinterpret_cast<unsigned char *>(units.data() + at)[i] = static_cast<unsigned char>(unitOf(c));
                ++i;
            }
        });
    }
    return std::uint32_t(size) | (isWide ? kRecordWide : 0);
}

// A record's text of length `length` at `units`; `taken` goes past it.
QAnyStringView recordText(const char16_t *units, std::uint32_t length, std::size_t &taken)
{
    const auto size = qsizetype(length & kRecordLengthMask);
    if (length & kRecordWide) {
        taken += std::size_t(size);
        return QStringView(units, size);
    }
    taken += std::size_t(size + 1) / 2;
    return QLatin1StringView(reinterpret_cast<const char *>(units), size);
}

} // namespace

// A record of a run as read, its texts in the buffer it was read into.
struct GivenNames::Record {
    std::uint64_t hash = 0;
    std::uint32_t flags = 0;
    QAnyStringView name;
    QAnyStringView from;

    // Reads the record at `units`; returns the units it takes.
    std::size_t read(const char16_t *units)
    {
        std::uint32_t nameLength = 0;
        std::uint32_t fromLength = 0;
        std::memcpy(&hash, units, sizeof hash);
        std::memcpy(&nameLength, units + 4, sizeof nameLength);
        std::memcpy(&fromLength, units + 6, sizeof fromLength);
        flags = nameLength >> kRecordFlagsShift;
        std::size_t taken = kRecordHeadUnits;
        name = recordText(units + taken, nameLength, taken);
        from = recordText(units + taken, fromLength, taken);
        return taken;
    }
    // The order of a run: by hash, names of one hash by their characters.
    bool before(const Record &other) const
    {
        return hash != other.hash ? hash < other.hash : QAnyStringView::compare(name, other.name) < 0;
    }
    bool sameName(const Record &other) const { return hash == other.hash && name == other.name; }
};

// Appends one run to the spill file, record after record in the order of a run.
class GivenNames::RunWriter {
public:
    // `records`: as many as will be added at most, for the size of the filter.
    RunWriter(SpillFile &file, std::size_t records, unsigned tier)
        : m_file(file)
    {
        m_run.tier = tier;
        m_run.filter.assign(std::max<std::size_t>(1, (records * kFilterBitsPerName + 511) / 512) * kLineWords, 0);
    }

    void add(std::uint64_t hash, std::uint32_t flags, std::pair<QAnyStringView, QAnyStringView> name,
             QAnyStringView from)
    {
        const std::uint64_t at = m_file.size();
        if (m_run.blocks.empty() || (at - m_run.blocks.back().at >= kRecordBlockBytes && hash != m_lastHash))
            m_run.blocks.push_back({hash, at});
        m_units.assign(kRecordHeadUnits, 0);
        const std::uint32_t nameLength = appendText(m_units, name.first, name.second) | (flags << kRecordFlagsShift);
        const std::uint32_t fromLength = appendText(m_units, from);
        std::memcpy(m_units.data(), &hash, sizeof hash);
        std::memcpy(m_units.data() + 4, &nameLength, sizeof nameLength);
        std::memcpy(m_units.data() + 6, &fromLength, sizeof fromLength);
        m_file.append(m_units.data(), m_units.size() * sizeof(char16_t));

        std::uint64_t *line = m_run.filter.data() + filterLine(m_run.filter, hash);
        for (std::size_t word = 0; word < kLineWords; ++word)
            line[word] |= filterBit(hash, word);
        ++m_run.records;
        m_lastHash = hash;
    }

    Run finish()
    {
        m_run.end = m_file.size();
        m_run.blocks.shrink_to_fit();
        return std::move(m_run);
    }

private:
    SpillFile &m_file;
    Run m_run;
    std::uint64_t m_lastHash = 0;
    std::vector<char16_t> m_units; // the record being written
};

// Reads one run's records in order, a block at a time.
class GivenNames::RunReader {
public:
    RunReader(const GivenNames &names, const Run &run)
        : m_names(names)
        , m_run(run)
    {
        load(0);
    }

    bool atEnd() const { return m_block == m_run.blocks.size(); }
    const Record &record() const { return m_record; }
    void next()
    {
        m_at += m_taken;
        if (m_at == m_units.size())
            load(m_block + 1);
        else
            m_taken = m_record.read(m_units.data() + m_at);
    }

private:
    void load(std::size_t block)
    {
        m_block = block;
        m_at = 0;
        if (!atEnd()) {
            m_names.readBlock(m_run, block, m_units);
            m_taken = m_record.read(m_units.data());
        }
    }

    const GivenNames &m_names;
    const Run &m_run;
    std::size_t m_block = 0;
    std::vector<char16_t> m_units; // the block read
    std::size_t m_at = 0;          // where the record is in it
    std::size_t m_taken = 0;       // the units it takes
    Record m_record;
};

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

std::uint64_t GivenNames::storedHash(TextRef ref) const
{
    const auto [first, rest] = parts(ref);
    return hashEnd(hashOn(hashOn(kHashStart, first), rest));
}

const GivenNames::Entry *GivenNames::find(QStringView name, std::uint64_t hash) const
{
    if (m_slots.empty())
        return nullptr;
    for (std::size_t slot = slotOf(hash, m_slots.size());; slot = (slot + 1) & (m_slots.size() - 1)) {
        const std::uint32_t index = m_slots[slot];
        if (index == 0)
            return nullptr;
        if (storedEquals(entry(index - 1).name, name))
            return &entry(index - 1);
    }
}

GivenNames::Entry &GivenNames::findOrAdd(QStringView name, std::optional<TextRef> stored, std::optional<TextRef> base)
{
    const std::uint64_t hash = hashOf(name);
    if (const Entry *found = find(name, hash))
        return const_cast<Entry &>(*found);
    // At most three slots in four taken, so a probe soon meets a free one.
    if ((m_entries + 1) * 4 > m_slots.size() * 3)
        rehash(std::max<std::size_t>(1024, m_slots.size() * 2));
    if ((m_entries >> kChunkBits) == m_chunks.size())
        m_chunks.push_back(std::make_unique<Entry[]>(std::size_t(1) << kChunkBits));
    Entry &added = entry(m_entries++); // value-initialized with its chunk
    added.name = stored ? *stored : store(name, base);
    std::size_t slot = slotOf(hash, m_slots.size());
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

void GivenNames::spillTable()
{
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order; // each entry's hash and index
    order.reserve(m_entries);
    for (std::size_t i = 0; i < m_entries; ++i)
        order.emplace_back(storedHash(entry(i).name), std::uint32_t(i));
    const auto nameOf = [this](std::uint32_t index) {
        const auto [first, rest] = parts(entry(index).name);
        return first.toString() + rest.toString();
    };
    std::sort(order.begin(), order.end(), [&](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : QAnyStringView::compare(nameOf(a.second), nameOf(b.second)) < 0;
    });
    RunWriter writer(m_file, m_entries, 0);
    for (const auto &[hash, index] : order) {
        const Entry &e = entry(index);
        writer.add(hash, e.flags, parts(e.name), e.has(kWritten) ? text(e.from) : QAnyStringView());
    }
    m_runs.push_back(writer.finish());

    m_blocks.clear();
    m_chunks.clear();
    m_entries = 0;
    // Not clear(): that would keep the slots' memory.
    m_slots = std::vector<std::uint32_t>();
    m_lastFrom.reset(); // its text went with the blocks
}

void GivenNames::mergeRuns()
{
    // Runs only get older and fewer from one tier to the next, so runs of one tier are the newest
    // ones: when there are kMergeWidth of the newest tier, they become one run of the tier above.
    while (m_runs.size() >= kMergeWidth) {
        const auto first = m_runs.end() - std::ptrdiff_t(kMergeWidth);
        const unsigned tier = first->tier;
        if (std::any_of(first, m_runs.end(), [tier](const Run &run) { return run.tier != tier; }))
            return;
        std::size_t records = 0;
        std::vector<RunReader> readers; // oldest first
        readers.reserve(kMergeWidth);
        for (auto run = first; run != m_runs.end(); ++run) {
            records += run->records;
            readers.emplace_back(*this, *run);
        }
        // A name in several runs counts once for each of them here: the filter may be larger than
        // the merged run needs, never smaller.
        RunWriter writer(m_file, records, tier + 1);
        for (;;) {
            const Record *least = nullptr;
            for (const RunReader &reader : readers) {
                if (!reader.atEnd() && (!least || reader.record().before(*least)))
                    least = &reader.record();
            }
            if (!least)
                break;
            // Records of one name become one, as the table's entry did: written, conversion and
            // source those of the newest write, backup if any was.
            std::array<bool, kMergeWidth> holds{};
            std::uint32_t flags = 0;
            QAnyStringView from;
            for (std::size_t i = 0; i < readers.size(); ++i) {
                holds[i] = !readers[i].atEnd() && readers[i].record().sameName(*least);
                if (!holds[i])
                    continue;
                const Record &record = readers[i].record();
                if (record.flags & kWritten) {
                    flags = (flags & kBackup) | (record.flags & (kWritten | kConversion));
                    from = record.from;
                }
                flags |= record.flags & kBackup;
            }
            writer.add(least->hash, flags, {least->name, QAnyStringView()}, from);
            for (std::size_t i = 0; i < readers.size(); ++i) {
                if (holds[i])
                    readers[i].next();
            }
        }
        readers.clear();
        m_runs.erase(first, m_runs.end());
        m_runs.push_back(writer.finish());
    }
}

void GivenNames::readBlock(const Run &run, std::size_t block, std::vector<char16_t> &units) const
{
    const std::uint64_t at = run.blocks[block].at;
    const std::uint64_t end = block + 1 < run.blocks.size() ? run.blocks[block + 1].at : run.end;
    units.resize(std::size_t(end - at) / sizeof(char16_t));
    m_file.read(at, units.data(), std::size_t(end - at));
}

std::uint32_t GivenNames::findInRun(const Run &run, QStringView name, std::uint64_t hash, QString *from) const
{
    if (!filterMayHold(run.filter, hash))
        return 0;
    const auto after = std::upper_bound(run.blocks.begin(), run.blocks.end(), hash,
                                        [](std::uint64_t h, const Run::Block &block) { return h < block.firstHash; });
    if (after == run.blocks.begin())
        return 0;
    std::vector<char16_t> units; // this lookup's own: others may read at the same time
    readBlock(run, std::size_t(after - run.blocks.begin() - 1), units);
    for (std::size_t at = 0; at < units.size();) {
        Record record;
        at += record.read(units.data() + at);
        if (record.hash > hash)
            break;
        if (record.hash == hash && record.name == name) {
            if (from && (record.flags & kWritten))
                *from = record.from.toString();
            return record.flags;
        }
    }
    return 0;
}

void GivenNames::startCommit()
{
    if (m_entries > 0) {
        spillTable();
        mergeRuns();
    }
    m_started = true;
}

void GivenNames::addWritten(QStringView name, QStringView from, bool conversion)
{
    if (!m_lastFrom || text(*m_lastFrom) != from)
        m_lastFrom = store(from);
    Entry &entry = findOrAdd(name, std::nullopt, m_lastFrom);
    entry.from = *m_lastFrom;
    entry.flags = (entry.flags & kBackup) | kWritten | (conversion ? kConversion : 0);
}

void GivenNames::addBackup(QStringView name)
{
    // A converted file's backup/NAME follows its new name: its text is that of the source's name.
    std::optional<TextRef> text;
    if (m_lastFrom && GivenNames::text(*m_lastFrom) == name)
        text = m_lastFrom;
    findOrAdd(name, text).flags |= kBackup;
}

std::optional<GivenNames::Written> GivenNames::written(QStringView name) const
{
    // The newest that holds it as written answers: this commit's table, then the runs from the newest.
    const std::uint64_t hash = hashOf(name);
    if (const Entry *entry = find(name, hash); entry && entry->has(kWritten))
        return Written{text(entry->from).toString(), entry->has(kConversion)};
    for (auto run = m_runs.rbegin(); run != m_runs.rend(); ++run) {
        QString from;
        const std::uint32_t flags = findInRun(*run, name, hash, &from);
        if (flags & kWritten)
            return Written{from, (flags & kConversion) != 0};
    }
    return std::nullopt;
}

bool GivenNames::backedUp(QStringView name) const
{
    const std::uint64_t hash = hashOf(name);
    if (const Entry *entry = find(name, hash); entry && entry->has(kBackup))
        return true;
    return std::any_of(m_runs.rbegin(), m_runs.rend(),
                       [&](const Run &run) { return (findInRun(run, name, hash, nullptr) & kBackup) != 0; });
}

bool GivenNames::givenByLastCommit(QStringView name) const
{
    return m_started && find(name, hashOf(name));
}

std::size_t GivenNames::bytesInMemory() const
{
    std::size_t bytes = sizeof(*this) + m_blocks.capacity() * sizeof(m_blocks[0]) +
                        m_chunks.capacity() * sizeof(m_chunks[0]) +
                        m_chunks.size() * (std::size_t(1) << kChunkBits) * sizeof(Entry) +
                        m_slots.capacity() * sizeof(m_slots[0]) + m_runs.capacity() * sizeof(Run);
    for (const std::vector<char16_t> &block : m_blocks)
        bytes += block.capacity() * sizeof(char16_t);
    for (const Run &run : m_runs)
        bytes += run.filter.capacity() * sizeof(run.filter[0]) + run.blocks.capacity() * sizeof(run.blocks[0]);
    if (!m_file.onDisk())
        bytes += std::size_t(m_file.size());
    return bytes;
}

} // namespace pm
