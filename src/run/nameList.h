// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of file names held as one block of text and where each name ends in it: a directory of a
// hundred thousand files is listed in two allocations instead of a string for every name. A name
// that is all ASCII (most are) takes a byte a character, any other its UTF-16 units.

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <vector>

namespace pm {

class NameList {
public:
    NameList() = default;
    static NameList fromStringList(const QStringList &names);
    QStringList toStringList() const;

    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    // The bytes all the names take together.
    qsizetype textSize() const { return qsizetype(m_text.size()); }
    // Valid until the list is next changed.
    QAnyStringView at(qsizetype i) const
    {
        const std::uint64_t end = m_ends[std::size_t(i)];
        const std::size_t stop = end & kOffset;
        const std::size_t start = startOf(std::size_t(i), (end & kWide) != 0);
        if (end & kWide)
            return QStringView(reinterpret_cast<const char16_t *>(m_text.data() + start), qsizetype(stop - start) / 2);
        return QLatin1StringView(m_text.data() + start, qsizetype(stop - start));
    }

    void append(QAnyStringView name);
    NameList &operator<<(QAnyStringView name)
    {
        append(name);
        return *this;
    }
    // The bytes a name takes in a list, at most.
    static qsizetype bytesFor(QAnyStringView name);
    // Room for `names` more names of `bytes` bytes in all (see bytesFor); a list that grows this
    // way takes an eighth more room than it needs, not twice as much.
    void reserve(qsizetype names, qsizetype bytes);
    // Keeps the names at the indexes for which keep(index) holds, in their order, in place.
    template <typename Keep>
    void keepIf(Keep keep)
    {
        std::size_t text = 0;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_ends.size(); ++i) {
            const std::uint64_t end = m_ends[i];
            const bool wide = (end & kWide) != 0;
            const std::size_t start = startOf(i, wide);
            if (!keep(qsizetype(i)))
                continue;
            const std::size_t at = wide ? (text + 1) & ~std::size_t(1) : text; // never past `start`
            if (at != text)
                m_text[text] = 0;
            const std::size_t length = (end & kOffset) - start;
            if (at != start)
                std::memmove(m_text.data() + at, m_text.data() + start, length);
            text = at + length;
            m_ends[kept++] = std::uint64_t(text) | (end & kWide);
        }
        m_ends.resize(kept);
        m_text.resize(text);
    }

    friend bool operator==(const NameList &a, const NameList &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.at(i) != b.at(i))
                return false;
        }
        return true;
    }

private:
    static constexpr std::uint64_t kWide = std::uint64_t(1) << 63; // the name is held as UTF-16 units
    static constexpr std::uint64_t kOffset = ~kWide;

    // Where name i starts: where the one before ends, a UTF-16 name on an even byte.
    std::size_t startOf(std::size_t i, bool wide) const
    {
        const std::size_t after = i == 0 ? 0 : (m_ends[i - 1] & kOffset);
        return wide ? (after + 1) & ~std::size_t(1) : after;
    }

    std::vector<char> m_text;
    std::vector<std::uint64_t> m_ends; // where each name's text ends, and kWide
};

} // namespace pm
