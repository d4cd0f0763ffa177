// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/nameList.h"

#include <algorithm>
#include <type_traits>

namespace pm {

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

void NameList::append(QAnyStringView name)
{
    name.visit([this](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            const bool ascii = std::all_of(view.begin(), view.end(), [](QChar c) { return c.unicode() < 0x80; });
            if (ascii) {
                for (QChar c : view)
                    m_text.push_back(char(c.unicode()));
            } else {
                if (m_text.size() % 2 != 0)
                    m_text.push_back(0);
                const auto *bytes = reinterpret_cast<const char *>(view.utf16());
                m_text.insert(m_text.end(), bytes, bytes + view.size() * 2);
                m_ends.push_back(std::uint64_t(m_text.size()) | kWide);
                return;
            }
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            const bool ascii = std::all_of(view.begin(), view.end(), [](char c) { return (c & 0x80) == 0; });
            if (!ascii) {
                append(QString(view));
                return;
            }
            m_text.insert(m_text.end(), view.data(), view.data() + view.size());
        } else {
            append(view.toString()); // UTF-8
            return;
        }
        m_ends.push_back(std::uint64_t(m_text.size()));
    });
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
    const auto grow = [](auto &v, std::size_t more) {
        const std::size_t needed = v.size() + more;
        if (needed > v.capacity())
            v.reserve(std::max(needed, v.capacity() + v.capacity() / 8));
    };
    grow(m_ends, std::size_t(names));
    grow(m_text, std::size_t(bytes));
}

} // namespace pm
