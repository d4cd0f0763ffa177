// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of file names held as one block of text and where each name ends in it: a directory of a
// hundred thousand files is listed in two allocations instead of a string for every name.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pm {

class NameList {
public:
    NameList() = default;
    static NameList fromStringList(const QStringList &names);
    QStringList toStringList() const;

    qsizetype size() const { return qsizetype(m_ends.size()); }
    // The UTF-16 units of all the names together.
    qsizetype textSize() const { return qsizetype(m_text.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    // Valid until the list is next changed.
    QStringView at(qsizetype i) const
    {
        const std::uint32_t start = i == 0 ? 0 : m_ends[std::size_t(i) - 1];
        return QStringView(m_text.data() + start, qsizetype(m_ends[std::size_t(i)] - start));
    }

    void append(QStringView name);
    NameList &operator<<(QStringView name)
    {
        append(name);
        return *this;
    }
    // Room for `names` more names of `units` UTF-16 units in all; a list that grows this way takes an
    // eighth more room than it needs, not twice as much.
    void reserve(qsizetype names, qsizetype units);
    // Keeps the names at the indexes for which keep(index) holds, in their order, in place.
    template <typename Keep>
    void keepIf(Keep keep)
    {
        std::size_t text = 0;
        std::size_t kept = 0;
        std::uint32_t start = 0;
        for (std::size_t i = 0; i < m_ends.size(); ++i) {
            const std::uint32_t end = m_ends[i];
            if (keep(qsizetype(i))) {
                if (text != start)
                    std::copy(m_text.begin() + start, m_text.begin() + end, m_text.begin() + std::ptrdiff_t(text));
                text += end - start;
                m_ends[kept++] = std::uint32_t(text);
            }
            start = end;
        }
        m_ends.resize(kept);
        m_text.resize(text);
    }

    friend bool operator==(const NameList &a, const NameList &b)
    {
        return a.m_ends == b.m_ends && a.m_text == b.m_text;
    }

private:
    std::vector<char16_t> m_text;
    std::vector<std::uint32_t> m_ends; // where each name's text ends
};

} // namespace pm
