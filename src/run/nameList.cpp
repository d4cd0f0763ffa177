// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/nameList.h"

#include <algorithm>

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

void NameList::append(QStringView name)
{
    m_text.insert(m_text.end(), name.utf16(), name.utf16() + name.size());
    m_ends.push_back(std::uint32_t(m_text.size()));
}

void NameList::reserve(qsizetype names, qsizetype units)
{
    const auto grow = [](auto &v, std::size_t more) {
        const std::size_t needed = v.size() + more;
        if (needed > v.capacity())
            v.reserve(std::max(needed, v.capacity() + v.capacity() / 8));
    };
    grow(m_ends, std::size_t(names));
    grow(m_text, std::size_t(units));
}

} // namespace pm
