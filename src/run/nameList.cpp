// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/nameList.h"

#include <algorithm>
#include <type_traits>

namespace pm {

// Packs many names end to end in one byte buffer, with a second array holding where each one ends.
// ASCII names take one byte a character, others two bytes a UTF-16 unit, with kWide set in their
// end.
NameList NameList::fromStringList(const QStringList &names)
{
    NameList list;
    for (const QString &name : names)
        list.append(name);
    return list;
}

QStringList NameList::toStringList() const
{
    QStringList names;
    names.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        names << at(i).toString();
    return names;
}

namespace {

char16_t unitOf(QChar c)
{
    return c.unicode();
}
char16_t unitOf(char c) // of a Latin-1 or a UTF-8 view: ASCII alike in both
{
    return static_cast<unsigned char>(c);
}

} // namespace

void NameList::append(QAnyStringView name)
{
    // An empty name passes as ASCII and adds only an end, equal to the buffer's size.
    const bool ascii = name.visit([](auto view) {
        return std::all_of(view.begin(), view.end(), [](auto c) { return unitOf(c) < 0x80; });
    });
    if (ascii) {
        name.visit([this](auto view) {
            for (auto c : view)
                m_text.push_back(static_cast<char>(unitOf(c)));
        });
        m_ends.push_back(std::uint64_t(m_text.size()));
        return;
    }
    const QString units = name.toString();
    // After "abc" the buffer holds 3 bytes, so a wide name of one unit starts at 4 and ends at 6;
    // a reader must round its start up in the same way.
    if (m_text.size() % 2 != 0)
        m_text.push_back(0); // a UTF-16 name starts on an even byte
    const auto *bytes = reinterpret_cast<const char *>(units.utf16());
    m_text.insert(m_text.end(), bytes, bytes + units.size() * 2);
    m_ends.push_back(std::uint64_t(m_text.size()) | kWide);
}

qsizetype NameList::bytesFor(QAnyStringView name)
{
    return name.visit([](auto view) -> qsizetype {
        if constexpr (std::is_same_v<decltype(view), QLatin1StringView>)
            return view.size();
        else
            return view.size() * 2 + 1;
    });
}

void NameList::reserve(qsizetype names, qsizetype bytes)
{
    // Growing by at least an eighth keeps many small reservations from each moving the buffer: at
    // capacity 800, a need of 801 reserves 900.
    const auto grow = [](auto &v, std::size_t more) {
        const std::size_t needed = v.size() + more;
        if (needed > v.capacity())
            v.reserve(std::max(needed, v.capacity() + v.capacity() / 8));
    };
    grow(m_ends, std::size_t(names));
    grow(m_text, std::size_t(bytes));
}

} // namespace pm
