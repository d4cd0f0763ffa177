// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/libraryActions.h"

#include "app/toneDetailWindow.h"
#include "describe/diffText.h"
#include "describe/fileRead.h"
#include "describe/presetDiff.h"
#include "formats/familyLayout.h"

#include "app/libraryPane.h"
#include "app/mainWindow.h"
#include "app/windowPlacement.h"
#include "forms/setlistPlan.h"
#include "fs/fileNames.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace pm {

namespace {

// Offers the actions of the Library menu on the presets selected in the library table.
// librarySelection turns the selected rows into paths, file kinds and slots; updateEnabled decides
// from these which actions apply, and each open method asks it again before it goes on. The
// extract, put and assemble dialogs turn their fields into a Composed value, from which a plan is
// made and handed to the main window, first as a Preview and then as a Run. A comparison needs no
// plan: it reads both files and shows the differing lines in a window.
QString text(const char *s)
{
    return QCoreApplication::translate("LibraryActions", s);
}

QString shownFileName(const QString &path)
{
    return shownName(QFileInfo(path).fileName());
}

// What a dialog's choices amount to: the work, the model it writes for and the directory it runs in.
struct Composed {
    SetlistWork work;
    DeviceVariant written = DeviceVariant::Hd500;
    QString directory;
    // Compares member by member. Run is offered on the strength of this equality, so whatever
    // changes the outcome of a Run has to be a member here, or a Preview of other choices would
    // still count.
    bool operator==(const Composed &) const = default;
};

// The dialog of one action: its fields, then Preview (the default), Run and Cancel. Run is offered
// once the Preview of the choices as they stand has been shown; a changed choice asks for another.
class SetlistRunDialog : public QDialog {
public:
    using Compose = std::function<std::optional<Composed>(QString &problem)>;

    // Leaves the form without fields and m_compose empty. The caller adds its fields with addField
    // and then calls setCompose, whose refresh gives Preview and Run their first state.
    SetlistRunDialog(MainWindow *window, LibraryActions *actions, const QString &objectName, const QString &title,
                     const QString &what)
        : QDialog(window)
        , m_window(window)
        , m_actions(actions)
        , m_title(title)
    {
        setObjectName(objectName);
        setWindowTitle(title);
        // The dialog deletes itself when it closes. The methods that open it return at once and
        // keep no pointer, and a callback that may come later has to check that the dialog still
        // exists.
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        auto *summary = new QLabel(what, this);
        summary->setObjectName(QStringLiteral("setlistSummary"));
        summary->setTextFormat(Qt::PlainText);
        summary->setWordWrap(true);
        layout->addWidget(summary);
        m_form = new QFormLayout;
        layout->addLayout(m_form);
        m_problem = new QLabel(this);
        m_problem->setObjectName(QStringLiteral("setlistProblem"));
        m_problem->setTextFormat(Qt::PlainText);
        m_problem->setWordWrap(true);
        layout->addWidget(m_problem);
        auto *buttons = new QDialogButtonBox(this);
        m_preview = buttons->addButton(text("&Preview"), QDialogButtonBox::ActionRole);
        m_preview->setObjectName(QStringLiteral("setlistPreviewButton"));
        m_preview->setDefault(true);
        m_run = buttons->addButton(text("&Run"), QDialogButtonBox::AcceptRole);
        m_run->setObjectName(QStringLiteral("setlistRunButton"));
        m_run->setToolTip(text("Offered once the Preview of these choices has been shown"));
        QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
        cancel->setObjectName(QStringLiteral("setlistCancelButton"));
        layout->addWidget(buttons);
        connect(m_preview, &QPushButton::clicked, this, [this] { start(true); });
        // Run has the accept role, but the box's accepted signal is not connected: the dialog
        // closes through accept() in start, once the work has really begun, and stays open when it
        // could not begin.
        connect(m_run, &QPushButton::clicked, this, [this] { start(false); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    // Calls `compose` at once through refresh, so the fields it reads must exist by now. It is
    // kept as long as the dialog and must hold its values and widget pointers by copy, not
    // references to the caller's locals.
    void setCompose(Compose compose)
    {
        m_compose = std::move(compose);
        refresh();
    }

    // A field of the form, labelled for the eye and for assistive technology.
    void addField(const QString &label, QWidget *field, QWidget *shown = nullptr)
    {
        // Takes the mnemonic and the colon out of the spoken name: "&Into directory:" becomes
        // "Into directory".
        field->setAccessibleName(QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        m_form->addRow(label, shown ? shown : field);
        // The form knows the row by the widget placed in it, which for a directory is the
        // container with the Browse button. The buddy is still the field itself, so that the
        // label's mnemonic puts the cursor into the line edit.
        if (auto *l = qobject_cast<QLabel *>(m_form->labelForField(shown ? shown : field)))
            l->setBuddy(field);
    }

    // Any change of a choice calls this.
    void refresh()
    {
        QString problem;
        // An empty result means that the choices cannot be run; `problem` then holds the reason,
        // and both buttons go grey.
        const std::optional<Composed> now = m_compose ? m_compose(problem) : std::nullopt;
        m_problem->setText(problem);
        m_problem->setVisible(!problem.isEmpty());
        m_preview->setEnabled(now.has_value());
        // Compares values, not whether something was touched: after a Preview for one model,
        // choosing another disables Run, and going back to the first enables it again without a
        // new Preview.
        m_run->setEnabled(now && m_previewed && *now == *m_previewed);
    }

private:
    // Composes afresh from the fields instead of reusing what refresh saw, since the answer can
    // also depend on the disk, such as on whether a directory still exists. Preview and Run take
    // the same path up to the plan and differ in `dryRun`.
    void start(bool dryRun)
    {
        QString problem;
        std::optional<Composed> c = m_compose(problem);
        if (!c)
            return;
        const RunPlan plan = setlistPlan(c->work, c->written, dryRun);
        // A Run closes and so deletes the dialog before the work has ended, and Cancel can do the
        // same during a Preview. The callback therefore holds guarded pointers, which turn null
        // when their object goes.
        QPointer<SetlistRunDialog> self(this);
        const auto ended = [self, actions = QPointer<LibraryActions>(m_actions), dryRun] {
            // Only a Preview that has ended makes its choices the previewed ones. They are those
            // stored when it began, so a field changed in the meantime leaves Run disabled after
            // this refresh. m_pending is stored after startSetlistRun has returned, so the
            // callback has to come later than that.
            if (self && dryRun && self->m_pending) {
                self->m_previewed = std::move(self->m_pending);
                self->refresh();
            }
            // Moving out of an optional leaves it engaged, with a moved-from value inside, so it
            // is emptied explicitly.
            if (self)
                self->m_pending.reset();
            // Sent for a Preview as well as for a Run, with `dryRun` to tell them apart, and also
            // when the dialog is already gone.
            if (actions)
                Q_EMIT actions->runEnded(dryRun);
        };
        // When the window refuses, neither m_pending nor m_previewed is touched and the dialog
        // stays open with its choices. The message stands until the next refresh writes the
        // problem label anew.
        if (!m_window->startSetlistRun(plan, c->directory, m_title, this, ended)) {
            m_problem->setText(text("A Run is under way: wait until it has ended."));
            m_problem->setVisible(true);
            return;
        }
        if (dryRun) {
            // `c` can be given away here because the plan and the directory have already been
            // taken from it.
            m_pending = std::move(c);
        } else {
            accept();
        }
    }

    MainWindow *m_window;
    LibraryActions *m_actions;
    QString m_title;
    QFormLayout *m_form;
    QLabel *m_problem;
    QPushButton *m_preview;
    QPushButton *m_run;
    Compose m_compose;
    std::optional<Composed> m_pending;   // the Preview under way
    std::optional<Composed> m_previewed; // what the last Preview shown was of
};

// A combo box of the models of the larger units, `current` chosen.
QComboBox *modelBox(QWidget *parent, const QString &name, DeviceVariant current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (const DeviceVariant v : kFamilyVariants) {
        // The item's data carries the variant as a number, which modelOf casts back; the two must
        // agree on this. If `current` is not among the variants listed, the box stays on its first
        // entry.
        box->addItem(QString::fromLatin1(variantInfo(v).displayName), int(v));
        if (v == current)
            box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

DeviceVariant modelOf(const QComboBox *box)
{
    return DeviceVariant(box->currentData().toInt());
}

// The setlists and bundles of the larger models the library holds.
QStringList containersOf(const LibraryPane &pane, bool bundlesOnly = false)
{
    QStringList paths;
    for (const describe::LibraryFile &f : pane.model()->table().files()) {
        // Goes by the file name alone; the file is not opened here.
        const std::optional<ExtensionMatch> m = matchExtension(QFileInfo(f.path).fileName());
        if (m && isFamily(m->variant) && m->kind != FileKind::Preset && (!bundlesOnly || m->kind == FileKind::Bundle))
            paths << f.path;
    }
    // Sorts by the whole path, although fileBox shows just the name, so files of one directory
    // stand together.
    paths.sort(Qt::CaseInsensitive);
    return paths;
}

QComboBox *fileBox(QWidget *parent, const QString &name, const QStringList &paths)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // The name is for the eye, the full path is the item's data. Two files of the same name in
    // different directories look alike in the list but stay distinct to the compose functions,
    // which read the data.
    for (const QString &p : paths)
        box->addItem(shownFileName(p), p);
    return box;
}

// A directory field with its Browse button, which asks the window's directory chooser.
QWidget *directoryField(MainWindow *window, QWidget *parent, QLineEdit *&field, const QString &start)
{
    // `row` is what goes into the form, while the line edit comes back through `field`; the caller
    // needs both for addField.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    field = new QLineEdit(QDir::toNativeSeparators(start), row);
    field->setObjectName(QStringLiteral("setlistDirectory"));
    auto *browse = new QPushButton(text("&Browse..."), row);
    browse->setObjectName(QStringLiteral("setlistBrowse"));
    layout->addWidget(field, 1);
    layout->addWidget(browse);
    QLineEdit *edit = field;
    QObject::connect(browse, &QPushButton::clicked, row, [window, row, edit] {
        const QString chosen = window->directoryChooser(row->window(), text("Extract Into"), edit->text());
        // A null answer counts as no choice and leaves the text as it was. Setting the text emits
        // textChanged, through which the dialog refreshes.
        if (!chosen.isNull())
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    return row;
}

QString cleanDirectory(const QLineEdit *field)
{
    const QString t = field->text().trimmed();
    // Brings different spellings to one form: "/home/me/a/../b/" becomes "/home/me/b". Two
    // spellings of a directory thus compare equal in Composed and do not ask for a second Preview.
    return t.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(t));
}

QString counted(std::size_t n, const char *one, const char *many)
{
    // `one` is a finished text without a placeholder; `many` has a %1 for the number and also
    // serves for 0.
    return n == 1 ? text(one) : text(many).arg(n);
}

} // namespace

// The path of the one setlist or bundle that holds every selected preset. It is empty when nothing
// is selected, when the presets come from two files, or when one of them is a preset file or
// belongs to a model outside the family.
QString LibrarySelection::soleContainer() const
{
    if (presets.empty())
        return {};
    const QString &first = presets.front().path;
    for (const Preset &p : presets) {
        if (p.path != first || p.file.kind == FileKind::Preset || !isFamily(p.file.variant))
            return {};
    }
    return first;
}

bool LibrarySelection::onlyPresetFiles() const
{
    // The check for an empty selection is needed because all_of is true for an empty range.
    return !presets.empty() && std::all_of(presets.begin(), presets.end(), [](const Preset &p) {
        return p.file.kind == FileKind::Preset && isFamily(p.file.variant);
    });
}

// Each path once, at the place of its first appearance. The order matters: openPut and
// openAssemble pass this list on as the parts, beside slots that count upwards.
QStringList LibrarySelection::presetFiles() const
{
    QStringList paths;
    QSet<QString> seen;
    for (const Preset &p : presets) {
        if (!seen.contains(p.path)) {
            seen.insert(p.path);
            paths << p.path;
        }
    }
    return paths;
}

LibrarySelection librarySelection(const LibraryPane &pane)
{
    LibrarySelection s;
    QModelIndexList rows = pane.table()->selectionModel()->selectedRows();
    // The selection model promises no order for its rows. Sorting by the row of the view makes the
    // presets follow one another as the user sees them, whatever order they were clicked in.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    const describe::LibraryTable &table = pane.model()->table();
    // A file's kind, found once however many of its rows are selected (a bundle has 512).
    std::vector<std::optional<std::optional<ExtensionMatch>>> kinds(table.files().size());
    for (const QModelIndex &i : rows) {
        // The selection speaks of rows in the filtered and sorted view, whereas the table is
        // indexed by rows of the source model. An index without a source gives -1 and is passed
        // over.
        const int source = pane.filter()->mapToSource(i).row();
        if (source < 0 || std::size_t(source) >= table.rowCount())
            continue;
        const describe::LibraryRow &row = table.rows()[std::size_t(source)];
        // Rows that are not sound are left out, as are files of an unknown name below, so the
        // result can be shorter than the highlighted rows.
        if (!row.sound())
            continue;
        const QString &path = table.files()[row.file].path;
        // The outer optional says whether the name has been looked up, the inner one whether it
        // matched. A name that did not match is thus remembered too and not tried again.
        std::optional<std::optional<ExtensionMatch>> &kind = kinds[row.file];
        if (!kind)
            kind = matchExtension(QFileInfo(path).fileName());
        const std::optional<ExtensionMatch> &m = *kind;
        if (!m)
            continue;
        // The row's numbers count from 1, the slot's from 0: setlist 3, slot 17 becomes {2, 16}. A
        // number of 0 gives index 0.
        s.presets.push_back(LibrarySelection::Preset{
            path, *m, ops::Slot{row.setlist > 0 ? row.setlist - 1 : 0, row.slot > 0 ? row.slot - 1 : 0}});
    }
    return s;
}

namespace {

// backup/NAME beside a file: its newest copy.
QString backupCopyOf(const QString &path)
{
    const QFileInfo file(path);
    return file.path() + QStringLiteral("/backup/") + file.fileName();
}

// One side of a comparison: the file's bytes and, in a setlist or bundle, the selected preset's
// record; the reason when the file cannot be read.
std::optional<describe::DiffSide> sideOf(const QString &path, const ExtensionMatch &file, const ops::Slot &slot,
                                         QString &problem)
{
    describe::FileRead read = describe::readWholeFile(path);
    if (!read.ok) {
        problem = shownFileName(path) + QStringLiteral(": ") + read.error;
        return std::nullopt;
    }
    describe::DiffSide side{QFileInfo(path).fileName(), std::move(read.bytes), std::nullopt};
    // A record is counted through the whole file. With 64 records to a setlist, index 5 of the
    // third setlist (index 2) is 2 * 64 + 5 = 133. For a preset file the record stays unset.
    if (file.kind != FileKind::Preset)
        side.record = slot.setlist * int(layout::kSetlistRecords) + slot.index;
    return side;
}

} // namespace

LibraryActions::LibraryActions(MainWindow *window, LibraryPane *pane)
    : QObject(window)
    , m_window(window)
    , m_pane(pane)
{
    m_menu = new QMenu(text("Librar&y"), window);
    m_menu->setObjectName(QStringLiteral("menuLibrary"));
    // Makes an action, adds it to the menu and returns it. The order of the calls is the order in
    // the menu; `name` is the fixed object name, while `label` and `tip` go through the
    // translation.
    const auto make = [this](const char *name, const char *label, const char *tip) {
        auto *a = new QAction(text(label), m_window);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text(tip));
        a->setStatusTip(text(tip));
        m_menu->addAction(a);
        return a;
    };
    m_extractFiles = make("actionExtractFiles", "E&xtract to Files...",
                          "Write the selected presets of a setlist or bundle as preset files");
    m_put = make("actionPutIntoSetlist", "&Put into Setlist...",
                 "Put the selected preset files into slots of a setlist or bundle");
    m_assemble =
        make("actionNewSetlist", "&New Setlist from Selection...", "Make a new setlist of the selected preset files");
    m_extractSetlist =
        make("actionExtractSetlist", "Extract &Setlist...", "Write the selected setlist of a bundle as a setlist file");
    m_menu->addSeparator();
    m_compare = make("actionCompare", "&Compare", "Show what differs between the two selected presets");
    m_compareBackup = make("actionCompareWithBackup", "Compare with &Backup",
                           "Show what differs between the selected preset and its copy in backup/");
    connect(m_compare, &QAction::triggered, this, [this] { openCompare(false); });
    connect(m_compareBackup, &QAction::triggered, this, [this] { openCompare(true); });
    connect(m_extractFiles, &QAction::triggered, this, [this] { openExtract(false); });
    connect(m_extractSetlist, &QAction::triggered, this, [this] { openExtract(true); });
    connect(m_put, &QAction::triggered, this, &LibraryActions::openPut);
    connect(m_assemble, &QAction::triggered, this, &LibraryActions::openAssemble);

    QTableView *table = pane->table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint &at) {
        updateEnabled();
        // The position of this signal is relative to the viewport of a scrolling view, not to the
        // table with its headers, so it has to be mapped from there.
        m_menu->popup(table->viewport()->mapToGlobal(at));
    });
    connect(m_menu, &QMenu::aboutToShow, this, &LibraryActions::updateEnabled);
    // Bound to the selection model the table has now. Giving the table another model would replace
    // its selection model, and this connection would not follow.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LibraryActions::updateEnabled);
    // A reset clears the selection without selectionChanged being emitted, so the actions would
    // otherwise stay enabled for rows that are gone.
    connect(pane->model(), &QAbstractItemModel::modelReset, this, &LibraryActions::updateEnabled);
    updateEnabled();
}

void LibraryActions::updateEnabled()
{
    const LibrarySelection s = librarySelection(*m_pane);
    const QString container = s.soleContainer();
    m_extractFiles->setEnabled(!container.isEmpty());
    m_put->setEnabled(s.onlyPresetFiles());
    // A new setlist has one slot for each file, so a longer selection cannot be assembled.
    m_assemble->setEnabled(s.onlyPresetFiles() && s.presetFiles().size() <= ops::partsOf(FileKind::Setlist));
    // Extracting a setlist needs a bundle and presets of just one of its setlists. A selection
    // across setlists 2 and 3 still allows Extract to Files. front() is reached only with a
    // container, which means with at least one preset.
    bool oneSetlist = !container.isEmpty() && s.presets.front().file.kind == FileKind::Bundle;
    for (const LibrarySelection::Preset &p : s.presets)
        oneSetlist = oneSetlist && p.slot.setlist == s.presets.front().slot.setlist;
    m_extractSetlist->setEnabled(oneSetlist);
    m_compare->setEnabled(s.presets.size() == 2);
    // Looks on the disk, so the answer holds for the moment of the call. A copy made or removed
    // later shows at the next update, for instance when the menu opens.
    m_compareBackup->setEnabled(s.presets.size() == 1 && QFileInfo(backupCopyOf(s.presets.front().path)).isFile());
}

void LibraryActions::openCompare(bool withBackup)
{
    // The open methods begin with this because the selection or the backup copy may have changed
    // since the last update. The enabled state then doubles as the precondition, and front() and
    // at(1) below rely on it.
    updateEnabled();
    if (!(withBackup ? m_compareBackup : m_compare)->isEnabled())
        return;
    const LibrarySelection s = librarySelection(*m_pane);
    const LibrarySelection::Preset &first = s.presets.front();
    // Against the backup both sides share kind and slot, and just the path differs.
    const LibrarySelection::Preset &second = withBackup ? first : s.presets.at(1);
    QString problem;
    const std::optional<describe::DiffSide> a = sideOf(first.path, first.file, first.slot, problem);
    // The second file is read only if the first could be, so `problem` keeps the reason of the
    // side that failed.
    const std::optional<describe::DiffSide> b =
        a ? sideOf(withBackup ? backupCopyOf(first.path) : second.path, second.file, second.slot, problem)
          : std::nullopt;
    QStringList lines;
    if (!a || !b) {
        lines << problem;
    } else {
        const describe::FileDiff d = describe::diffFiles(*a, *b);
        lines = d.problem.isEmpty() ? describe::diffLines(d, {}, [](const QString &n) { return shownFileName(n); })
                                    : QStringList{d.problem};
        // For equal files the fixed sentence takes the place of whatever lines were made above.
        if (d.equal())
            lines = QStringList{text("The same in every field the unit shows, and byte for byte.")};
    }
    // The form of arg with two names fills both places in one pass, so a "%2" inside the first
    // name is not taken for a placeholder.
    const QString heading = withBackup
                                ? text("%1 against its copy in backup/").arg(shownFileName(first.path))
                                : text("%1 against %2").arg(shownFileName(first.path), shownFileName(second.path));
    auto *window = new ToneDetailWindow(text("Compare"), heading, lines, m_window);
    window->setObjectName(QStringLiteral("compareWindow"));
    centreOver(window, m_window);
    window->show();
}

void LibraryActions::openExtract(bool setlist)
{
    updateEnabled();
    if (!(setlist ? m_extractSetlist : m_extractFiles)->isEnabled())
        return;
    const LibrarySelection s = librarySelection(*m_pane);
    const QString container = s.soleContainer();
    const ExtensionMatch file = s.presets.front().file;
    std::vector<ops::Slot> slots;
    // For a setlist, a slot stands for the whole setlist and its index is 0. The enabled check has
    // made sure that all presets share one setlist, so the entries are equal and one is kept: five
    // presets of setlist 3 give {2, 0} once.
    for (const LibrarySelection::Preset &p : s.presets)
        slots.push_back(setlist ? ops::Slot{p.slot.setlist, 0} : p.slot);
    if (setlist)
        slots.resize(1);
    const QString what = setlist ? text("Setlist %1 of %2, written as a setlist file.")
                                       .arg(slots.front().setlist + 1)
                                       .arg(shownFileName(container))
                                 : text("%1 of %2, written as preset files.")
                                       .arg(counted(slots.size(), "1 preset", "%1 presets"), shownFileName(container));
    auto *dialog = new SetlistRunDialog(m_window, this, QStringLiteral("extractDialog"),
                                        setlist ? text("Extract Setlist") : text("Extract to Files"), what);
    QLineEdit *into = nullptr;
    // directoryField sets `into`, so it has to run before addField uses the pointer and before the
    // lambda below copies it.
    QWidget *row = directoryField(m_window, dialog, into, QFileInfo(container).path());
    dialog->addField(text("&Into directory:"), into, row);
    QComboBox *model = modelBox(dialog, QStringLiteral("setlistModel"), file.variant);
    dialog->addField(setlist ? text("Setlist &for:") : text("Presets &for:"), model);
    // Copies the container, the slots and the model, so the dialog keeps working on the selection
    // it was opened with, even if the one in the table changes.
    dialog->setCompose([=](QString &problem) -> std::optional<Composed> {
        const QString directory = cleanDirectory(into);
        if (directory.isEmpty() || !QFileInfo(directory).isDir()) {
            problem = text("Choose an existing directory to write the files into.");
            return std::nullopt;
        }
        Composed c;
        c.work.action = SetlistWork::Action::Extract;
        c.work.container = container;
        c.work.slots = slots;
        c.work.setlists = setlist;
        // `to` is set only when the chosen model differs from the container's; `written` names the
        // model in either case.
        if (modelOf(model) != file.variant)
            c.work.to = modelOf(model);
        c.written = modelOf(model);
        c.directory = directory;
        return c;
    });
    connect(into, &QLineEdit::textChanged, dialog, &SetlistRunDialog::refresh);
    connect(model, &QComboBox::currentIndexChanged, dialog, &SetlistRunDialog::refresh);
    centreOver(dialog, m_window);
    // open() returns at once, and the dialog lives on after this method until it is closed.
    dialog->open();
}

void LibraryActions::openPut()
{
    updateEnabled();
    if (!m_put->isEnabled())
        return;
    const QStringList parts = librarySelection(*m_pane).presetFiles();
    const QStringList containers = containersOf(*m_pane);
    auto *dialog = new SetlistRunDialog(
        m_window, this, QStringLiteral("putDialog"), text("Put into Setlist"),
        text("%1, each converted to the model of the setlist or bundle; its other slots keep their bytes, "
             "and a copy of it is kept in backup/ first.")
            .arg(counted(std::size_t(parts.size()), "1 preset file", "%1 preset files")));
    // The list may be empty. The box then has no current item, and the compose function reports
    // this in place of the dialog being refused.
    QComboBox *into = fileBox(dialog, QStringLiteral("setlistContainer"), containers);
    dialog->addField(text("&Setlist or bundle:"), into);
    auto *set = new QSpinBox(dialog);
    set->setObjectName(QStringLiteral("setlistFirstSet"));
    set->setRange(1, 8);
    dialog->addField(text("First slot's s&etlist:"), set);
    auto *slot = new QSpinBox(dialog);
    slot->setObjectName(QStringLiteral("setlistFirstSlot"));
    slot->setRange(1, int(ops::partsOf(FileKind::Setlist)));
    dialog->addField(text("First s&lot:"), slot);
    const auto kindOf = [into]() -> std::optional<ExtensionMatch> {
        return into->currentIndex() < 0 ? std::nullopt
                                        : matchExtension(QFileInfo(into->currentData().toString()).fileName());
    };
    dialog->setCompose([=](QString &problem) -> std::optional<Composed> {
        const std::optional<ExtensionMatch> m = kindOf();
        // The setlist number means something only in a bundle. Set here because each refresh runs
        // this function, and ahead of the returns so that it is also right when the choices cannot
        // be run.
        set->setEnabled(m && m->kind == FileKind::Bundle);
        if (!m) {
            problem = text("The library holds no setlist or bundle to put the presets into.");
            return std::nullopt;
        }
        // In a setlist file the index is 0, whatever number the disabled box still shows.
        const int setIndex = m->kind == FileKind::Bundle ? set->value() - 1 : 0;
        // Gives one slot for each file, counted from the chosen one, or nothing when they do not
        // fit. In a setlist of 64 slots, four files from slot 62 on would need a slot 65.
        std::optional<std::vector<ops::Slot>> slots =
            slotsFrom(m->kind, ops::Slot{setIndex, slot->value() - 1}, int(parts.size()));
        if (!slots) {
            problem = text("%1 do not fit from this slot on: choose an earlier one.")
                          .arg(counted(std::size_t(parts.size()), "1 preset", "%1 presets"));
            return std::nullopt;
        }
        Composed c;
        c.work.action = SetlistWork::Action::Put;
        c.work.container = into->currentData().toString();
        c.work.slots = std::move(*slots);
        c.work.parts = parts;
        // The presets take on the container's model, so there is no model box here, and the run
        // takes place in the container's own directory.
        c.written = m->variant;
        c.directory = QFileInfo(c.work.container).path();
        return c;
    });
    connect(into, &QComboBox::currentIndexChanged, dialog, &SetlistRunDialog::refresh);
    connect(set, &QSpinBox::valueChanged, dialog, &SetlistRunDialog::refresh);
    connect(slot, &QSpinBox::valueChanged, dialog, &SetlistRunDialog::refresh);
    centreOver(dialog, m_window);
    dialog->open();
}

void LibraryActions::openAssemble()
{
    updateEnabled();
    if (!m_assemble->isEnabled())
        return;
    const QStringList parts = librarySelection(*m_pane).presetFiles();
    const QStringList templates = containersOf(*m_pane);
    const ExtensionMatch first = librarySelection(*m_pane).presets.front().file;
    auto *dialog = new SetlistRunDialog(
        m_window, this, QStringLiteral("assembleDialog"), text("New Setlist from Selection"),
        text("%1 in slots 1 to %2 of a new setlist; its header and the slots after them come from the template.")
            .arg(counted(std::size_t(parts.size()), "1 preset file", "%1 preset files"))
            .arg(parts.size()));
    QComboBox *templateBox = fileBox(dialog, QStringLiteral("setlistTemplate"), templates);
    dialog->addField(text("&Template:"), templateBox);
    // Starts on the model of the first selected preset; the others may be of different models.
    QComboBox *model = modelBox(dialog, QStringLiteral("setlistModel"), first.variant);
    dialog->addField(text("Setlist &for:"), model);
    auto *name = new QLineEdit(text("New Setlist"), dialog);
    name->setObjectName(QStringLiteral("setlistName"));
    dialog->addField(text("&Name:"), name);
    // The new setlist is written beside the first of the files, also when the others lie
    // elsewhere.
    const QString directory = QFileInfo(parts.first()).path();
    dialog->setCompose([=](QString &problem) -> std::optional<Composed> {
        if (templateBox->currentIndex() < 0) {
            problem = text("The library holds no setlist or bundle to take the template from.");
            return std::nullopt;
        }
        const QString stem = name->text().trimmed();
        // The name becomes part of a file path. A separator in it would lead into another
        // directory, and "." and ".." are refused as well.
        if (stem.isEmpty() || stem.contains(QLatin1Char('/')) || stem.contains(QLatin1Char('\\')) ||
            stem == QLatin1String(".") || stem == QLatin1String("..")) {
            problem = text("Give the new setlist a name (without '/' or '\\').");
            return std::nullopt;
        }
        Composed c;
        c.work.action = SetlistWork::Action::Assemble;
        c.work.parts = parts;
        c.work.templateFile = templateBox->currentData().toString();
        c.work.to = modelOf(model);
        // The extension follows the chosen model, so another model can change the output path as
        // well as `to`, and Run then waits for a new Preview.
        c.work.output = QDir(directory).filePath(stem + extension(modelOf(model), FileKind::Setlist));
        c.written = modelOf(model);
        c.directory = directory;
        return c;
    });
    connect(templateBox, &QComboBox::currentIndexChanged, dialog, &SetlistRunDialog::refresh);
    connect(model, &QComboBox::currentIndexChanged, dialog, &SetlistRunDialog::refresh);
    connect(name, &QLineEdit::textChanged, dialog, &SetlistRunDialog::refresh);
    centreOver(dialog, m_window);
    dialog->open();
}

} // namespace pm
