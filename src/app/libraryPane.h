// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Library pane beside the tabs: every preset of the chosen directory in a table with a search
// field, the Duplicates and Same names toggles, and the details of the selected preset. It reads
// off the interface thread and follows the directory as it changes.

#include "app/libraryModel.h"

#include <QDockWidget>
#include <QFileSystemWatcher>
#include <QTimer>

#include <memory>
#include <optional>

class QCheckBox;
class QMainWindow;
class QTabWidget;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTableView;

namespace pm {

class LibraryLoader;

class LibraryPane : public QDockWidget {
    Q_OBJECT

public:
    explicit LibraryPane(QWidget *parent = nullptr);
    ~LibraryPane() override;

    // Shows the library of `directory`, read anew (the selection kept where its rows remain).
    void setDirectory(const QString &directory);
    void reload();
    // Selects the rows of the file at `path` once they are read.
    void selectFile(const QString &path);
    // Puts the keyboard focus into the search field, showing the pane first.
    void focusSearch();

    // Shows or hides a column, as the header's menu does, and remembers it for the next start.
    void setColumnShown(int column, bool shown);

    LibraryModel *model() const { return m_model; }
    LibraryFilter *filter() const { return m_filter; }
    QTableView *table() const { return m_table; }
    bool loading() const;

Q_SIGNALS:
    // Every file of the directory is read and shown.
    void loaded();

private:
    void onStarted(int files);
    void onBatch(const std::shared_ptr<const describe::LibraryTable> &rows, int done, int files);
    void onFinished();
    void showDetails();
    void updateCount();
    void rememberView();
    void restoreView();
    void showColumnMenu(const QPoint &at);
    void saveHiddenColumns() const;

    LibraryModel *m_model;
    LibraryFilter *m_filter;
    LibraryLoader *m_loader;
    QLineEdit *m_search;
    QCheckBox *m_duplicates;
    QCheckBox *m_sameNames;
    QLabel *m_count;
    QProgressBar *m_progress;
    QTableView *m_table;
    QPlainTextEdit *m_details;
    QFileSystemWatcher m_watcher;
    QTimer m_reloadTimer;
    QString m_directory;
    // What to select and scroll to once the rows are read again.
    QList<LibraryRowKey> m_keepSelected;
    std::optional<LibraryRowKey> m_keepTop;
    QString m_selectFile;
    bool m_stale = false; // the directory changed while the pane was hidden
    bool m_sized = false; // the columns were fitted to the first rows
};

// Creates the pane on `window`, docked on the right and hidden, with the tab bar's Library button
// and the Ctrl+L and Ctrl+F shortcuts.
LibraryPane *attachLibraryPane(QMainWindow *window, QTabWidget *tabs);

} // namespace pm
