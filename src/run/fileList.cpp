// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/fileList.h"

namespace pm {

FileList FileList::fromStringList(const QStringList &names)
{
    FileList list;
    for (const QString &name : names)
        list.append(name);
    return list;
}

QStringList FileList::toStringList() const
{
    QStringList names;
    // m_size still counts released names: of 2500 with one piece released, 1476 remain.
    names.reserve(m_size - m_released * kPieceNames);
    for (qsizetype i = m_released * kPieceNames; i < m_size; ++i)
        names << at(i).toString();
    return names;
}

void FileList::append(QAnyStringView name)
{
    if (m_size % kPieceNames == 0)
        m_pieces.emplace_back();
    m_pieces.back() << name;
    ++m_size;
}

void FileList::appendPiece(NameList piece)
{
    // at() finds a piece by division, so a short piece before others would misplace every later
    // name.
    Q_ASSERT(m_size % kPieceNames == 0 && piece.size() <= kPieceNames);
    m_size += piece.size();
    m_pieces.push_back(std::move(piece));
}

void FileList::releaseBefore(qsizetype i)
{
    // Rounding down keeps the piece holding name i: 2047 releases only the first. Emptied pieces
    // stay in m_pieces, so indexes hold.
    for (; m_released < std::min(i, m_size) / kPieceNames; ++m_released)
        m_pieces[std::size_t(m_released)] = NameList();
}

} // namespace pm
