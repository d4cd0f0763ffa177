// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/libraryModel.h"

#include <QCoreApplication>

namespace pm {

using describe::LibraryColumn;

LibraryModel::LibraryModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void LibraryModel::append(const describe::LibraryTable &batch)
{
    // The last batch of a load can be empty, and an insertion of no rows has no valid range to
    // announce.
    if (batch.rowCount() == 0 && batch.files().empty())
        return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + int(batch.rowCount()) - 1);
    m_table.append(batch);
    endInsertRows();
}

void LibraryModel::clear()
{
    beginResetModel();
    m_table.clear();
    endResetModel();
}

LibraryRowKey LibraryModel::key(int row) const
{
    // Out of range gives the empty key: no path, set 0 and slot 0.
    if (row < 0 || std::size_t(row) >= m_table.rowCount())
        return {};
    const describe::LibraryRow &r = m_table.rows()[std::size_t(row)];
    return LibraryRowKey{m_table.files()[r.file].path, r.setlist, r.slot};
}

int LibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.rowCount());
}

int LibraryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : describe::kLibraryColumns;
}

QVariant LibraryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= describe::kLibraryColumns)
        return {};
    const auto column = LibraryColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return m_table.text(std::size_t(index.row()), column);
    case Qt::TextAlignmentRole:
        if (column == LibraryColumn::Set || column == LibraryColumn::Slot)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant LibraryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= describe::kLibraryColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("LibraryModel", describe::columnTitle(LibraryColumn(section)).toUtf8());
    return {};
}

LibraryFilter::LibraryFilter(LibraryModel *library, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_library(library)
{
    setSourceModel(library);
    setDynamicSortFilter(true);
    // A new table may come to the same sizes as the old one, which matcher() and refreshGroups()
    // would take for no change. So both are made to start over: -1 as a size equals no real row
    // count.
    connect(library, &QAbstractItemModel::modelReset, this, [this] {
        m_position.clear();
        m_matcher.reset();
        m_groupRows = std::size_t(-1);
    });
    // New rows may join a group of rows shown before: in the groups, filter every row again.
    connect(library, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_groups != Groups::All)
            invalidateRowsFilter();
    });
}

void LibraryFilter::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // matcher() looks at the table's growth but not at the query, so the old matcher has to go
    // before the rows are filtered again.
    m_matcher.reset();
    invalidateRowsFilter();
}

void LibraryFilter::setGroups(Groups groups)
{
    if (groups == m_groups)
        return;
    m_groups = groups;
    m_groupRows = std::size_t(-1);
    // The rows of a group are kept together by the sort: with none chosen, rows go by file.
    if (groups != Groups::All && sortColumn() < 0)
        sort(int(LibraryColumn::File));
    invalidate();
}

const describe::LibraryTable::Matcher &LibraryFilter::matcher() const
{
    // The text pool's size and the number of files stand for the table's state: between two resets
    // it only grows, so equal sizes mean the matcher still knows its texts.
    const describe::LibraryTable &t = m_library->table();
    if (!m_matcher || m_matcherPool != t.poolSize() || m_matcherFiles != t.files().size()) {
        m_matcher.emplace(t, m_query);
        m_matcherPool = t.poolSize();
        m_matcherFiles = t.files().size();
    }
    return *m_matcher;
}

void LibraryFilter::refreshGroups() const
{
    const describe::LibraryTable &t = m_library->table();
    if (m_groups == Groups::All || m_groupRows == t.rowCount())
        return;
    // Groups count from 1, and 0 stays with the rows in none. Groups {2, 5} and {3, 7} give rows 2
    // and 5 the number 1, rows 3 and 7 the number 2.
    m_groupOf.assign(t.rowCount(), 0);
    const auto groups = m_groups == Groups::Duplicates ? t.duplicateGroups() : t.sameNameGroups();
    int number = 0;
    for (const std::vector<std::size_t> &g : groups) {
        ++number;
        for (std::size_t r : g)
            m_groupOf[r] = number;
    }
    m_groupRows = t.rowCount();
}

void LibraryFilter::sort(int column, Qt::SortOrder order)
{
    const describe::LibraryTable &t = m_library->table();
    // The positions have to be ready before the proxy's sort at the end, which calls lessThan().
    // They are ascending whatever `order` is, as the proxy swaps the pair itself for a descending
    // sort. Column -1 leaves them empty and brings back the order of the source.
    m_position.clear();
    m_positionColumn = column;
    if (column >= 0 && column < describe::kLibraryColumns) {
        std::vector<std::uint32_t> rows(t.rowCount());
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = std::uint32_t(i);
        const auto c = LibraryColumn(column);
        std::sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) { return t.less(a, b, c); });
        // Turns the sorted list round, from place to row into row to place: a sorted list {2, 0,
        // 1} gives row 2 place 0, row 0 place 1 and row 1 place 2.
        m_position.resize(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            m_position[rows[i]] = std::uint32_t(i);
    }
    QSortFilterProxyModel::sort(column, order);
}

int LibraryFilter::groupOf(int sourceRow) const
{
    if (m_groups == Groups::All || sourceRow < 0)
        return 0;
    refreshGroups();
    return std::size_t(sourceRow) < m_groupOf.size() ? m_groupOf[std::size_t(sourceRow)] : 0;
}

bool LibraryFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The groups come from the whole table, not from the rows the query keeps, so a search can
    // leave a single row of a group.
    if (m_groups != Groups::All && groupOf(sourceRow) == 0)
        return false;
    return matcher().matches(std::size_t(sourceRow));
}

bool LibraryFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Grouped, the rows of one group stay together, in the order of the column within it.
    if (m_groups != Groups::All) {
        const int a = groupOf(left.row());
        const int b = groupOf(right.row());
        // Descending, the proxy asks with the pair swapped; the turned comparison undoes that, so
        // groups run from 1 upwards in both orders. For rows of groups 1 and 2 it asks about (2,
        // 1), gets 2 > 1 and puts group 1 first.
        if (a != b)
            return sortOrder() == Qt::AscendingOrder ? a < b : a > b;
    }
    const auto a = std::size_t(left.row());
    const auto b = std::size_t(right.row());
    // Rows read after the order was worked out are compared by their texts (the same order).
    if (left.column() == m_positionColumn && a < m_position.size() && b < m_position.size())
        return m_position[a] < m_position[b];
    return m_library->table().less(a, b, LibraryColumn(left.column()));
}

} // namespace pm
