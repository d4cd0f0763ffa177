// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The library as the window's table: the rows of describe's library table, and a proxy over them
// that keeps the rows every typed word is found in, in the order of any column, or only the
// groups of presets of one sound or of one name.

#include "describe/libraryRows.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <optional>

namespace pm {

// Where a row's preset lives: its file, and its set and slot (0 where there are none).
struct LibraryRowKey {
    QString path;
    int setlist = 0;
    int slot = 0;
    bool operator==(const LibraryRowKey &) const = default;
};

class LibraryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LibraryModel(QObject *parent = nullptr);

    // Adds the files and rows of `batch` after those already shown.
    void append(const describe::LibraryTable &batch);
    void clear();

    const describe::LibraryTable &table() const { return m_table; }
    LibraryRowKey key(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    describe::LibraryTable m_table;
};

class LibraryFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum class Groups { All, Duplicates, SameNames };

    explicit LibraryFilter(LibraryModel *library, QObject *parent = nullptr);

    // Keeps the rows in which every word of `query` is found, ignoring case, in some column.
    void setQuery(const QString &query);
    QString query() const { return m_query; }
    void setGroups(Groups groups);
    Groups groups() const { return m_groups; }
    // The group a row belongs to in the groups shown (from 1), 0 for none.
    int groupOf(int sourceRow) const;

    // Sorts by `column`: the order of the rows read so far is worked out once, outside the proxy's
    // own sort, which then only compares two numbers per pair.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void refreshGroups() const;
    const describe::LibraryTable::Matcher &matcher() const;

    LibraryModel *m_library;
    QString m_query;
    Groups m_groups = Groups::All;
    // Rebuilt when the table has grown since: a matcher knows the texts of its time only.
    mutable std::optional<describe::LibraryTable::Matcher> m_matcher;
    mutable qsizetype m_matcherPool = -1;
    mutable std::size_t m_matcherFiles = 0;
    std::vector<std::uint32_t> m_position; // per source row: its place in the order of m_positionColumn
    int m_positionColumn = -1;
    mutable std::vector<int> m_groupOf; // per source row
    mutable std::size_t m_groupRows = 0;
};

} // namespace pm
