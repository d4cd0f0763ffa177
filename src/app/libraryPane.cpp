// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/libraryPane.h"

#include "app/libraryLoader.h"
#include "describe/directoryFiles.h"
#include "describe/recordText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace pm {

namespace {

// The free functions here have no tr() of their own; this puts their texts into the pane's
// translation context.
QString text(const char *s)
{
    return QCoreApplication::translate("LibraryPane", s);
}

const QString &hiddenColumnsKey()
{
    static const QString key = QStringLiteral("library/hiddenColumns");
    return key;
}

// A file's rows are found by its path as the listing gives it; compare them cleaned.
QString cleanPath(const QString &path)
{
    // Makes the path absolute and takes out "." and "..", without resolving symbolic links: with
    // the working directory /data, "sets/../a" becomes "/data/a".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The details of a row: what `info --records` shows of that preset, or why its file has none.
QString detailsText(const describe::LibraryTable &t, std::size_t row)
{
    // The table gives only the path, the problem and the set and slot; the text itself comes from
    // reading the file again, so it shows the file as it is now. This happens on the interface
    // thread each time the details are shown.
    const describe::LibraryRow &r = t.rows()[row];
    const describe::LibraryFile &f = t.files()[r.file];
    QString out;
    QTextStream s(&out);
    s << f.path << '\n';
    if (f.problem != 0) {
        s << "  " << t.pooled(f.problem) << '\n';
        return out;
    }
    const describe::FileDescription d = describe::describeOnDisk(f.path);
    if (d.model)
        s << "  model: " << QString::fromUtf8(variantInfo(*d.model).displayName) << '\n';
    for (const describe::RecordDescription &rec : d.records) {
        // A row with a slot needs both numbers to agree: set 2, slot 5 takes the record of set 2
        // and preset 5. A row with slot 0 takes the first record of its set.
        if (rec.setlist == r.setlist && (r.slot == 0 || rec.preset == r.slot)) {
            describe::writeRecordText(s, rec);
            return out;
        }
    }
    if (d.preset) {
        describe::writeCompactText(s, *d.preset);
        return out;
    }
    // Reached when the file now has neither a matching record nor a preset of its own, so the row
    // no longer fits it.
    s << "  " << text("The file has changed since it was read.") << '\n';
    return out;
}

} // namespace

LibraryPane::LibraryPane(QWidget *parent)
    : QDockWidget(text("Library"), parent)
    , m_model(new LibraryModel(this))
    , m_filter(new LibraryFilter(m_model, this))
    , m_loader(new LibraryLoader(this))
{
    // QMainWindow saves and restores a dock's place under its object name; with another name, a
    // saved place is not found.
    setObjectName(QStringLiteral("libraryPane"));
    setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("libraryBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setObjectName(QStringLiteral("libraryLayout"));

    auto *bar = new QHBoxLayout();
    bar->setObjectName(QStringLiteral("libraryBarLayout"));
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setPlaceholderText(text("Search (Ctrl+F): words in any column"));
    m_search->setAccessibleName(text("Search the library"));
    m_duplicates = new QCheckBox(text("&Duplicates"), body);
    m_duplicates->setObjectName(QStringLiteral("libraryDuplicates"));
    m_duplicates->setToolTip(text("Only presets that have the same sound as another one, grouped"));
    m_sameNames = new QCheckBox(text("Same &names"), body);
    m_sameNames->setObjectName(QStringLiteral("librarySameNames"));
    m_sameNames->setToolTip(text("Only presets that share a name but not a sound, grouped"));
    m_count = new QLabel(body);
    m_count->setObjectName(QStringLiteral("libraryCount"));
    m_progress = new QProgressBar(body);
    m_progress->setObjectName(QStringLiteral("libraryProgress"));
    m_progress->setAccessibleName(text("Reading the directory"));
    m_progress->setMaximumWidth(160);
    m_progress->hide();
    bar->addWidget(m_search, 1);
    bar->addWidget(m_duplicates);
    bar->addWidget(m_sameNames);
    bar->addWidget(m_progress);
    bar->addWidget(m_count);
    layout->addLayout(bar);

    auto *split = new QSplitter(Qt::Vertical, body);
    split->setObjectName(QStringLiteral("librarySplitter"));
    m_table = new QTableView(split);
    m_table->setObjectName(QStringLiteral("libraryTable"));
    m_table->setAccessibleName(text("Presets"));
    // Set before the column and selection calls below: setModel() gives the view a new selection
    // model, so a connection made to an earlier one would go dead, and columns can be hidden only
    // once they exist.
    m_table->setModel(m_filter);
    m_table->setSortingEnabled(true);
    // Has to follow setSortingEnabled(), which sorts at once by the column the header then points
    // to.
    m_table->sortByColumn(-1, Qt::AscendingOrder); // file order until a column is chosen
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // The toolkit's own parts of the table are named as it names its others.
    for (QAbstractButton *part : m_table->findChildren<QAbstractButton *>())
        part->setObjectName(QStringLiteral("qt_libraryTableCorner"));
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->horizontalHeader()->setSectionsMovable(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_details = new QPlainTextEdit(split);
    m_details->setObjectName(QStringLiteral("libraryDetails"));
    m_details->setAccessibleName(text("Preset details"));
    m_details->setReadOnly(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_details->setLineWrapMode(QPlainTextEdit::NoWrap);
    split->addWidget(m_table);
    split->addWidget(m_details);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    setWidget(body);

    // Columns are saved by key and not by number, so a saved choice does not depend on their
    // order. With no setting yet the list is empty and every column is shown.
    const QStringList hidden = QSettings().value(hiddenColumnsKey()).toStringList();
    for (int c = 0; c < describe::kLibraryColumns; ++c)
        m_table->setColumnHidden(c, hidden.contains(describe::columnKey(describe::LibraryColumn(c))));

    // A query can take away the current row, so the details are brought up to date along with the
    // count.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &q) {
        m_filter->setQuery(q);
        showDetails();
        updateCount();
    });
    // Enter in the search goes on to the rows it kept.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_table->setFocus(Qt::OtherFocusReason);
        // A row that is already current stays so; the first row is selected only if there is none.
        if (!m_table->selectionModel()->currentIndex().isValid() && m_filter->rowCount() > 0)
            m_table->selectRow(0);
    });
    // At most one box stays checked. Unchecking the other one emits its toggled() and so enters
    // this function again: with Duplicates on, checking Same names makes the inner call set
    // SameNames, and the outer setGroups() then finds nothing to change.
    const auto groupsChanged = [this](QCheckBox *which) {
        if (which->isChecked())
            (which == m_duplicates ? m_sameNames : m_duplicates)->setChecked(false);
        m_filter->setGroups(m_duplicates->isChecked()  ? LibraryFilter::Groups::Duplicates
                            : m_sameNames->isChecked() ? LibraryFilter::Groups::SameNames
                                                       : LibraryFilter::Groups::All);
        updateCount();
    };
    connect(m_duplicates, &QCheckBox::toggled, this, [=, this] { groupsChanged(m_duplicates); });
    connect(m_sameNames, &QCheckBox::toggled, this, [=, this] { groupsChanged(m_sameNames); });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &LibraryPane::showDetails);
    connect(m_table->horizontalHeader(), &QWidget::customContextMenuRequested, this, &LibraryPane::showColumnMenu);
    connect(m_loader, &LibraryLoader::started, this, &LibraryPane::onStarted);
    connect(m_loader, &LibraryLoader::batch, this, &LibraryPane::onBatch);
    connect(m_loader, &LibraryLoader::finished, this, &LibraryPane::onFinished);

    // A Run renames its files into place, so the directory itself changes: read again a moment
    // after the last change.
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(300);
    connect(&m_reloadTimer, &QTimer::timeout, this, &LibraryPane::reload);
    // Each change starts the timer afresh, so a burst leads to one reading: changes at 0, 200 and
    // 400 ms reload at 700 ms.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_reloadTimer.start(); });
    // A pane shown again reads only if a new directory or a change came while it was hidden;
    // otherwise its rows still hold.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && m_stale)
            reload();
    });
    updateCount();
}

LibraryPane::~LibraryPane() = default;

bool LibraryPane::loading() const
{
    return m_loader->loading();
}

void LibraryPane::setDirectory(const QString &directory)
{
    // One directory is watched at a time. The check is there because removePaths() warns about an
    // empty list.
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    // Compared before m_directory takes the new value, and cleaned, so one directory written in
    // two ways counts as the same and keeps its selection and scroll position.
    const bool same = cleanPath(directory) == cleanPath(m_directory);
    m_directory = directory;
    if (!directory.isEmpty())
        m_watcher.addPath(directory);
    if (!same) {
        m_keepSelected.clear();
        m_keepTop.reset();
    }
    if (same)
        rememberView();
    // Set before the visibility check: a visible pane clears it again in reload(), a hidden one
    // keeps it until it is shown.
    m_stale = true;
    if (isVisible())
        reload();
}

void LibraryPane::reload()
{
    if (m_directory.isEmpty())
        return;
    // Hidden, the pane reads nothing: it reads once it is shown.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    // If a view is still kept, an earlier load has not finished and the table may be half filled;
    // remembering now would replace the full selection with what has been read so far. The old
    // rows are still there at this point, since the model is cleared when started() arrives.
    if (m_keepSelected.isEmpty() && !m_keepTop)
        rememberView();
    m_loader->load(m_directory);
}

void LibraryPane::selectFile(const QString &path)
{
    // During a load the path waits for onFinished(), as the file's rows may not have been read
    // yet.
    m_selectFile = cleanPath(path);
    if (!m_loader->loading())
        restoreView();
}

void LibraryPane::focusSearch()
{
    // A hidden widget cannot take the focus, and raise() brings the pane forward if it shares its
    // place with other docks. Showing it also starts a reading that is due.
    show();
    raise();
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void LibraryPane::onStarted(int files)
{
    // Done here and not in reload(), so the old rows stay visible while the directory is being
    // listed.
    m_model->clear();
    m_details->clear();
    // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1.
    m_progress->setRange(0, std::max(files, 1));
    m_progress->setValue(0);
    m_progress->setVisible(files > 0);
    updateCount();
}

void LibraryPane::onBatch(const std::shared_ptr<const describe::LibraryTable> &rows, int done, int)
{
    // Asked before the append, which changes the answer. m_sized is not reset by a new load, so
    // widths the user sets later survive it.
    const bool first = m_model->rowCount() == 0;
    m_model->append(*rows);
    if (first && m_model->rowCount() > 0 && !m_sized) {
        // Columns as wide as the first rows' texts, once: later batches do not move them.
        m_table->horizontalHeader()->setResizeContentsPrecision(200);
        m_table->resizeColumnsToContents();
        m_sized = true;
    }
    m_progress->setValue(done);
    updateCount();
}

void LibraryPane::onFinished()
{
    m_progress->hide();
    // Waits for the last batch, because the rows to select can be in any of them.
    restoreView();
    updateCount();
    Q_EMIT loaded();
}

void LibraryPane::rememberView()
{
    // An empty table has no view to remember, and what was kept before must not be wiped by it.
    if (m_model->rowCount() == 0)
        return;
    m_keepSelected.clear();
    // Rows are kept by file, set and slot, because the reload clears the model: indexes become
    // invalid, and a file added or removed shifts the row numbers.
    for (const QModelIndex &i : m_table->selectionModel()->selectedRows())
        m_keepSelected << m_model->key(m_filter->mapToSource(i).row());
    // The point is in the viewport's coordinates, so this is the topmost row in view, or no row if
    // the filter shows none.
    const QModelIndex top = m_table->indexAt(QPoint(0, 0));
    m_keepTop.reset();
    if (top.isValid())
        m_keepTop = m_model->key(m_filter->mapToSource(top).row());
}

void LibraryPane::restoreView()
{
    QItemSelection selection;
    QModelIndex first;
    QModelIndex topIndex;
    // The wanted rows by file, each file's path looked at once: a whole file given to select, or
    // the sets and slots kept from before.
    const describe::LibraryTable &t = m_model->table();
    // Set and slot are packed into one number, set 2 and slot 5 into 517. This is unambiguous
    // while slots stay below 256, and the lookup in the row loop has to use the same formula.
    QHash<QString, QSet<int>> kept;
    for (const LibraryRowKey &key : std::as_const(m_keepSelected))
        kept[key.path].insert(key.setlist * 256 + key.slot);
    // The pointers lead into `kept`, which must not change from here on.
    std::vector<const QSet<int> *> keptOfFile(t.files().size(), nullptr);
    std::vector<bool> wholeFile(t.files().size(), false);
    for (std::size_t f = 0; f < t.files().size(); ++f) {
        const QString &path = t.files()[f].path;
        // A file to select takes precedence: with one given, the kept selection is not looked up.
        // It came from a caller and is compared cleaned, while kept paths came from this table's
        // listing and are compared as they are.
        if (!m_selectFile.isEmpty())
            wholeFile[f] = cleanPath(path) == m_selectFile;
        else if (const auto it = kept.constFind(path); it != kept.constEnd())
            keptOfFile[f] = &*it;
    }
    const int rows = m_model->rowCount();
    for (int r = 0; r < rows; ++r) {
        const describe::LibraryRow &row = t.rows()[std::size_t(r)];
        const QSet<int> *slots = keptOfFile[row.file];
        const bool wanted = wholeFile[row.file] || (slots && slots->contains(row.setlist * 256 + row.slot));
        const bool top = m_keepTop && m_keepTop->path == t.files()[row.file].path &&
                         m_keepTop->setlist == row.setlist && m_keepTop->slot == row.slot;
        if (!wanted && !top)
            continue;
        // Only rows that matter are mapped to the proxy. The result is invalid if the query or the
        // groups hide the row, which then can be neither selected nor scrolled to.
        const QModelIndex shown = m_filter->mapFromSource(m_model->index(r, 0));
        if (top)
            topIndex = shown;
        if (!wanted || !shown.isValid())
            continue;
        // Selected across all columns, as selectedRows() in rememberView() returns only rows that
        // are selected in full.
        selection.select(shown, shown.siblingAtColumn(describe::kLibraryColumns - 1));
        if (!first.isValid())
            first = shown;
    }
    if (!selection.isEmpty()) {
        // The current row moves first without touching the selection, which is then replaced in
        // one step. If no wanted row is shown, the selection stays as it is.
        m_table->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // Called directly, since currentRowChanged may stay silent.
        showDetails();
    }
    // The former top row goes before the first selected one, so a reload does not make the table
    // jump.
    if (topIndex.isValid())
        m_table->scrollTo(topIndex, QAbstractItemView::PositionAtTop);
    else if (first.isValid())
        m_table->scrollTo(first, QAbstractItemView::PositionAtTop);
    // Each wish serves once, whether or not its row was found. reload() relies on this: it
    // remembers a new view only when none is kept.
    m_selectFile.clear();
    m_keepSelected.clear();
    m_keepTop.reset();
}

void LibraryPane::showDetails()
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    if (!current.isValid()) {
        m_details->clear();
        return;
    }
    // The view's index belongs to the proxy; its row number means another row in the model once
    // rows are sorted or filtered.
    const int row = m_filter->mapToSource(current).row();
    m_details->setPlainText(detailsText(m_model->table(), std::size_t(row)));
}

void LibraryPane::updateCount()
{
    const int all = m_model->rowCount();
    const int shown = m_filter->rowCount();
    // The first form passes the number to translate(), which picks the plural by it; the second
    // appears while the filter hides something.
    m_count->setText(shown == all ? QCoreApplication::translate("LibraryPane", "%n presets", nullptr, all)
                                  : text("%1 of %2 presets").arg(shown).arg(all));
}

void LibraryPane::showColumnMenu(const QPoint &at)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("libraryColumnMenu"));
    for (int c = 0; c < describe::kLibraryColumns; ++c) {
        QAction *a = menu.addAction(m_model->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        // Set before the connection is made, so that filling the menu does not itself save the
        // settings.
        a->setChecked(!m_table->isColumnHidden(c));
        connect(a, &QAction::toggled, this, [this, c](bool on) { setColumnShown(c, on); });
    }
    menu.exec(m_table->horizontalHeader()->mapToGlobal(at));
}

void LibraryPane::setColumnShown(int column, bool shown)
{
    m_table->setColumnHidden(column, !shown);
    saveHiddenColumns();
}

void LibraryPane::saveHiddenColumns() const
{
    // Taken from the table's present state, so the list is written whole with each change.
    QStringList hidden;
    for (int c = 0; c < describe::kLibraryColumns; ++c) {
        if (m_table->isColumnHidden(c))
            hidden << describe::columnKey(describe::LibraryColumn(c));
    }
    QSettings().setValue(hiddenColumnsKey(), hidden);
}

LibraryPane *attachLibraryPane(QMainWindow *window, QTabWidget *tabs)
{
    auto *pane = new LibraryPane(window);
    window->addDockWidget(Qt::RightDockWidgetArea, pane);
    // Hidden before the connection below is made, so neither a reading nor the widening of the
    // window starts until the user opens the pane.
    pane->hide();
    // One click away from every tab: a button at the end of the tab bar, and Ctrl+L.
    auto *button = new QToolButton(tabs);
    button->setObjectName(QStringLiteral("libraryButton"));
    // The dock's own action: its check mark follows the pane's visibility, however the pane was
    // opened or closed.
    QAction *toggle = pane->toggleViewAction();
    toggle->setObjectName(QStringLiteral("actionLibrary"));
    toggle->setText(text("&Library"));
    toggle->setToolTip(text("Show every preset of the directory (Ctrl+L)"));
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    toggle->setShortcutContext(Qt::WindowShortcut);
    // Added to the window as well, so the shortcut does not depend on the button.
    window->addAction(toggle);
    button->setDefaultAction(toggle);
    button->setAutoRaise(true);
    tabs->setCornerWidget(button, Qt::TopRightCorner);
    // Docked, the pane takes room of its own: the window grows by it the first time, as far as
    // the screen allows.
    QObject::connect(pane, &QDockWidget::visibilityChanged, window, [window, pane](bool visible) {
        // The mark is a property of the pane, so the window grows once for its lifetime. A
        // floating pane needs no room and does not use it up.
        if (!visible || pane->isFloating() || pane->property("grown").toBool())
            return;
        pane->setProperty("grown", true);
        const QRect screen = window->screen() ? window->screen()->availableGeometry() : QRect();
        constexpr int kPaneWidth = 820;
        const int before = window->width();
        const int wanted = before + kPaneWidth;
        // A window of 1000 on a screen of 1920 wants 1820, below the limit of 1880, and gets it.
        // On a screen of 1366 it stops at 1326.
        const int width = screen.isValid() ? std::min(wanted, screen.width() - 40) : wanted;
        if (width > before)
            window->resize(width, window->height());
        // The pane gets the width gained, but at least 410: in the examples 820, and 410 instead
        // of 326. A window that could not grow gives up the 410 from its own width.
        window->resizeDocks({pane}, {std::max(width - before, kPaneWidth / 2)}, Qt::Horizontal);
    });
    auto *find = new QShortcut(QKeySequence::Find, window);
    find->setObjectName(QStringLiteral("libraryFindShortcut"));
    // Works with the pane hidden too, as focusSearch() shows it first.
    QObject::connect(find, &QShortcut::activated, pane, &LibraryPane::focusSearch);
    return pane;
}

} // namespace pm
