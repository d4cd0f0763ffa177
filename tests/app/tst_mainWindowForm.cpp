// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's form as the window opens: the named objects with their kinds, the order and
// places that make each tab read top to bottom, the texts (composed the same way on every tab, and
// the few that differ), accessible names and mnemonics, the starting state of boxes and combo
// boxes, and the About window. Expected values are written out here, not taken from the form's
// own tables.

#include "app/dialogAbout.h"
#include "app/mainWindow.h"
#include "app/projectContact.h"
#include "app_support.h"
#include "model/catalogue.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QImage>
#include <QIcon>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextDocument>

#include <memory>

using apptest::child;

namespace {

// Object name prefixes of the five family tabs, in tab order. The extension lists in
// translationArea and doubledAmpersandShownOnce_data are indexed in step with it, so "desktop" at
// index 2 has to meet "hbe" at index 2. A test for names starting with "five" catches both "five"
// and "fiveX".
const QStringList kPrefixes{"five", "fiveX", "desktop", "pro", "proX"};

// Reduces rich text to the characters a reader sees, so "<b>Wah:</b>" gives "Wah:". mappingPages
// uses it to compare category headings without depending on their exact markup.
QString plainText(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

} // namespace

// Qt Test runs the private slots in declaration order between initTestCase and cleanupTestCase,
// and a slot ending in _data fills the table for the slot of the same name. The tests share one
// window and look its parts up by object name, and they only read it, so none depends on another
// having run. The two About tests build dialogs of their own. Several tables use an object name as
// the row's tag, and the test finds its control through currentDataTag().
class TestMainWindowForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void namesUnique();
    void familyTabGrid_data();
    void familyTabGrid();
    void conversionArea_data();
    void conversionArea();
    void translationArea();
    void modifyArea_data();
    void modifyArea();
    void hd300Tab();
    void mappingPages_data();
    void mappingPages();
    void accessibleNames();
    void mnemonics();
    void window();
    void tabsAndPages();
    void layoutsSpacingAndMargins();
    void scrollAreas_data();
    void scrollAreas();
    void boxesStartClearedExceptBackup();
    void onlyFamilyComboBoxesStartDisabled();
    void familyComboBoxes_data();
    void familyComboBoxes();
    void effectMappingStarts_data();
    void effectMappingStarts();
    void doubledAmpersandShownOnce_data();
    void doubledAmpersandShownOnce();
    void headers();
    void toolTips_data();
    void toolTips();
    void linesAndExclusiveBoxes();
    void aboutForm();
    void aboutShowsIcon();

private:
    // "row,column,row span,column span" of a widget in its parent's grid.
    QString place(const QString &name) const;
    // Both read one number out of place(), so they share its fallbacks for a name that is not
    // found.
    int row(const QString &name) const;
    int column(const QString &name) const;
    QString gridOf(const QString &name) const;

    // The window under test, owned here and shared by the tests. Anything that clicked or typed in
    // it would change the starting state that later tests expect.
    std::unique_ptr<pm::MainWindow> w;
};

void TestMainWindowForm::initTestCase()
{
    w = std::make_unique<pm::MainWindow>();
}

// Destroys the window while the application object still exists, which widgets require.
void TestMainWindowForm::cleanupTestCase()
{
    w.reset();
}

// The fallback texts are returned rather than checked here, so a comparison in the calling test
// fails with the reason in its message. A found widget gives four numbers, for example "12,2,1,1"
// for a button in row 12, column 2, covering one cell.
QString TestMainWindowForm::place(const QString &name) const
{
    QWidget *widget = child<QWidget>(w.get(), name);
    if (!widget || !widget->parentWidget())
        return QStringLiteral("missing");
    // The cast gives null when the parent has another kind of layout or none. indexOf() gives -1
    // for a widget that sits in a box layout nested in the grid, because only direct items are
    // counted. Both cases end as "not in a grid".
    auto *grid = qobject_cast<QGridLayout *>(widget->parentWidget()->layout());
    const int index = grid ? grid->indexOf(widget) : -1;
    if (index < 0)
        return QStringLiteral("not in a grid");
    int r, c, rs, cs;
    grid->getItemPosition(index, &r, &c, &rs, &cs);
    return QStringLiteral("%1,%2,%3,%4").arg(r).arg(c).arg(rs).arg(cs);
}

// Takes the first number of place(): "12,2,1,1" gives 12. The texts "missing" and "not in a grid"
// do not convert and give 0, so a 0 alone does not prove that the widget stands in row 0.
// familyTabGrid looks the widget up and compares its grid first.
int TestMainWindowForm::row(const QString &name) const
{
    return place(name).section(QLatin1Char(','), 0, 0).toInt();
}

// Takes the second number of place(): "12,2,1,1" gives 2. A fallback text has no second section
// and gives 0, which is also the left column.
int TestMainWindowForm::column(const QString &name) const
{
    return place(name).section(QLatin1Char(','), 1, 1).toInt();
}

// Names the layout installed on the widget's parent, of whatever kind, and gives an empty string
// when there is none. It does not ask whether the widget is a direct item of that layout: for one
// in a nested box layout it names the outer layout. That is why hd300Tab asks the layout itself.
QString TestMainWindowForm::gridOf(const QString &name) const
{
    QWidget *widget = child<QWidget>(w.get(), name);
    return widget && widget->parentWidget() && widget->parentWidget()->layout()
               ? widget->parentWidget()->layout()->objectName()
               : QString();
}

void TestMainWindowForm::namesUnique()
{
    // Tools and tests address the window's controls by name: every control has one, used once.
    QStringList names;
    // The search is recursive, so it also returns parts that Qt builds inside its own widgets. The
    // conditions below leave those out, since the form does not choose their names. Plain
    // containers are not among the kinds tested.
    for (QWidget *widget : w->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QLineEdit *>(widget) || qobject_cast<QLabel *>(widget)
            || qobject_cast<QScrollArea *>(widget)) {
            if (widget->objectName().startsWith(QLatin1String("qt_")) || widget->parent()->objectName().startsWith("qt_"))
                continue; // the toolkit's own parts (tab bar buttons, scroll area viewports)
            // Parts that sit directly inside a combo box, such as the line edit of an editable
            // one, belong to Qt and need no name from the form.
            if (widget->parentWidget() && qobject_cast<QComboBox *>(widget->parentWidget()))
                continue;
            QVERIFY2(!widget->objectName().isEmpty(), widget->metaObject()->className());
            names << widget->objectName();
        }
    }
    // Layout names go into the same list as widget names, so a layout and a control may not share
    // a name either.
    for (QLayout *layout : w->findChildren<QLayout *>()) {
        if (!layout->objectName().isEmpty()) // the form names all of its own
            names << layout->objectName();
    }
    // Sorting puts equal names next to each other, so comparing each with the one before finds the
    // repeats. A name used three times is reported twice.
    names.sort();
    QStringList twice;
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (names[i] == names[i - 1])
            twice << names[i];
    }
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u' ')));
}

void TestMainWindowForm::familyTabGrid_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("names"); // the widgets of the page grid, in reading order
    // QLabel takes an ampersand as a shortcut mark only when it has a buddy, so these headings are
    // written with a single one. Button texts need it doubled, as translationArea shows.
    QTest::addColumn<QString>("convertHeading");
    QTest::newRow("HD 500") << "HD 500" << "gridLayout_5"
                            << QStringList{"fiveLbMain", "fiveLeDirectoryChoser", "fiveBtnBrowse", "fiveLbConvert",
                                           "fiveScrollAreaOne", "fiveLbTranslate", "fiveScrollAreaThree",
                                           "fiveLbModify", "fiveScrollAreaTwo", "fiveLbGeneral", "fiveChkbxBackup",
                                           "fiveLbAfterRun", "fiveBtnRun"}
                            << "Convert POD HD 500X & Desktop & Pro & ProX Files to HD 500 Files:";
    QTest::newRow("HD 500X") << "HD 500X" << "gridLayout_18"
                             << QStringList{"fiveXLbMain", "fiveXLeDirectoryChoser", "fiveXBtnBrowse",
                                            "fiveXLbConvert", "fiveXScrollAreaOne", "fiveXLbTranslate",
                                            "fiveXScrollAreaThree", "fiveXLbModify", "fiveXScrollAreaTwo",
                                            "fiveXLbGeneral", "fiveXChkbxBackup", "fiveXLbAfterRun", "fiveXBtnRun"}
                             << "Convert POD HD 500 & Desktop & Pro & ProX Files to HD 500X Files:";
    // The object names do not follow one pattern, here "desktopConvert", "desktopXLbTranslate" and
    // "lbGeneral", and "Lbmain" on the Pro tabs. The lookup needs the exact spelling, so they are
    // listed in full instead of being built from the prefix.
    QTest::newRow("HD Desktop") << "HD Desktop" << "gridLayout_3"
                                << QStringList{"desktopLbMain", "desktopLeDirectoryChoser", "desktopBtnBrowse",
                                               "desktopConvert", "desktopScrollAreaOne", "desktopXLbTranslate",
                                               "desktopScrollAreaThree", "desktopModify", "desktopScrollAreaTwo",
                                               "lbGeneral", "desktopChkbxBackup", "desktopLbAfterRun", "desktopBtnRun"}
                                << "Convert HD 500 & 500X & Pro & ProX Files to HD Desktop Files:";
    QTest::newRow("HD Pro") << "HD Pro" << "gridLayout_7"
                            << QStringList{"proLbmain", "proLeDirectoryChoser", "proBtnBrowse", "proLbConvert",
                                           "proScrollAreaOne", "proLbTranslate", "proScrollAreaThree",
                                           "proLbModifyFiles", "proScrollAreaTwo", "proLbGeneral", "proChkbxBackup",
                                           "proLbAfterRun", "proBtnRun"}
                            << "Convert HD 500 & 500X & Desktop & ProX Files to HD Pro Files:";
    QTest::newRow("HD ProX") << "HD ProX" << "gridLayout_29"
                             << QStringList{"proXLbmain", "proXLeDirectoryChoser", "proXBtnBrowse", "proXLbConvert",
                                            "proXScrollAreaOne", "proXLbTranslate", "proXScrollAreaThree",
                                            "proXLbModifyFiles", "proXScrollAreaTwo", "proXLbGeneral",
                                            "proXChkbxBackup", "proXLbAfterRun", "proXBtnRun"}
                             << "Convert HD 500 & 500X & Desktop & Pro Files to HD ProX Files:";
}

void TestMainWindowForm::familyTabGrid()
{
    QFETCH(QString, title);
    QFETCH(QString, grid);
    QFETCH(QStringList, names);
    QFETCH(QString, convertHeading);
    // kinds, rows, names and texts are parallel lists of 13 entries with one index for all. A
    // control added to the page needs an entry at the same position in each of them and in every
    // row of the data table.
    const QStringList kinds{"QLabel", "QLineEdit", "QPushButton", "QLabel",    "QScrollArea", "QLabel",     "QScrollArea",
                            "QLabel", "QScrollArea", "QLabel",    "QCheckBox", "QLabel",      "QPushButton"};
    // The directory field and Browse share row 1, and the status label and Run share row 10. Each
    // other entry has a row to itself.
    const QList<int> rows{0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10};
    auto *layout = child<QGridLayout>(w.get(), grid);
    QVERIFY(layout);
    // The tabs' grids have two or three columns, so expected places are worked out from the count.
    // With three columns Browse and Run belong in column 2 and the field is at "1,0,1,2"; with two
    // they belong in column 1 and the field is at "1,0,1,1".
    const int columns = layout->columnCount();
    QVERIFY(columns == 2 || columns == 3);
    for (int i = 0; i < names.size(); ++i) {
        QWidget *widget = child<QWidget>(w.get(), names[i]);
        QVERIFY2(widget, qPrintable(names[i]));
        // Compares the exact class name, so a control replaced by a subclass with its own
        // meta-object fails here even though a cast would accept it.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kinds[i]);
        QCOMPARE(gridOf(names[i]), grid);
        QCOMPARE(row(names[i]), rows[i]);
        // Browse and Run stand at the right edge; everything else starts at the left.
        const bool button = i == 2 || i == 12;
        QCOMPARE(column(names[i]), button ? columns - 1 : 0);
    }
    // The header, the field with Browse and the three areas span the whole page.
    for (int i : {0, 4, 6, 8})
        QCOMPARE(place(names[i]), QStringLiteral("%1,0,1,%2").arg(rows[i]).arg(columns));
    // The field leaves the last column to Browse, so it spans one column fewer than the page.
    QCOMPARE(place(names[1]), QStringLiteral("1,0,1,%1").arg(columns - 1));

    // The empty texts at positions 1, 4, 6 and 8 are fillers: a line edit and scroll areas are
    // neither label nor button, so the loop does not compare them. The one at position 11 is
    // compared, as the status label has to start empty.
    const QStringList texts{"POD " + title, "", "&Browse", convertHeading, "", "Translate POD HD 300 & 400 Files:", "",
                            "Modify " + title + " Files:", "", "General:", "Make bac&kup", "", "&Run"};
    // QAbstractButton covers both the push buttons and the backup check box, whose texts carry a
    // single ampersand as the mark of their Alt key.
    for (int i = 0; i < names.size(); ++i) {
        QWidget *widget = child<QWidget>(w.get(), names[i]);
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), texts[i]);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(button->text(), texts[i]);
    }
    // The directory field starts empty (the working directory) and shows its hint as placeholder,
    // with the directory an empty field stands for.
    auto *field = child<QLineEdit>(w.get(), names[1]);
    QVERIFY(field->text().isEmpty());
    // The expected hint uses the working directory at this moment, so nothing in the run may
    // change that directory after the window is built.
    QCOMPARE(
        field->placeholderText(),
        QStringLiteral("Select a Directory with Files (empty: %1)").arg(QDir::toNativeSeparators(QDir::currentPath())));
    QVERIFY(!field->isReadOnly());
}

void TestMainWindowForm::conversionArea_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("grid");
    // Column that holds the section labels and their boxes; the HD Desktop area keeps them in
    // column 1, the others in column 0.
    QTest::addColumn<int>("boxColumn");
    QTest::addColumn<QStringList>("sources"); // stem and short name, in the tab's source order
    // There is one entry for each kind, in the order presets, bundles, setlists. They are kept
    // apart because one tab spells a single target differently.
    QTest::addColumn<QStringList>("targets"); // extension letters and target name of each kind
    QTest::addColumn<QStringList>("labels");
    // The first source, "5x:500X", with the preset letter "e" gives the box fiveChkbxPatch5xe and
    // the text "Patch HD 500X Presets to 500 (.5xe -> .h5e)".
    QTest::newRow("HD 500") << "five" << "gridLayout_9" << 0 << QStringList{"5x:500X", "Hb:Desktop", "Hr:Pro", "Px:ProX"}
                            << QStringList{"h5:500", "h5:500", "h5:500"}
                            << QStringList{"fiveLbPresets", "label_3", "label_2"};
    QTest::newRow("HD 500X") << "fiveX" << "gridLayout_16" << 0
                             << QStringList{"H5:500", "Hb:Desktop", "Hr:Pro", "Px:ProX"}
                             << QStringList{"5x:500X", "5x:500X", "5x:500X"}
                             << QStringList{"fiveXLbPresets", "fiveXLbBundles", "fiveXLbSetlists"};
    // The bundle boxes of the HD Desktop tab spell their target "Dekstop".
    QTest::newRow("HD Desktop") << "desktop" << "gridLayout_6" << 1
                                << QStringList{"H5:500", "5x:500X", "Hr:Pro", "Px:ProX"}
                                << QStringList{"hb:Desktop", "hb:Dekstop", "hb:Desktop"}
                                << QStringList{"desktopLbPresets", "desktopLbBundles", "desktopLbSetlists"};
    QTest::newRow("HD Pro") << "pro" << "gridLayout_8" << 0 << QStringList{"H5:500", "5x:500X", "Hb:Desktop", "Px:ProX"}
                            << QStringList{"hr:Pro", "hr:Pro", "hr:Pro"}
                            << QStringList{"proLbPresets", "proLbBundles", "proLbSetlists"};
    QTest::newRow("HD ProX") << "proX" << "gridLayout_27" << 0
                             << QStringList{"H5:500", "5x:500X", "Hb:Desktop", "Hr:Pro"}
                             << QStringList{"px:ProX", "px:ProX", "px:ProX"}
                             << QStringList{"proXLbPresets", "proXLbBundles", "proXLbSetlists"};
}

void TestMainWindowForm::conversionArea()
{
    QFETCH(QString, prefix);
    QFETCH(QString, grid);
    QFETCH(int, boxColumn);
    QFETCH(QStringList, sources);
    QFETCH(QStringList, targets);
    QFETCH(QStringList, labels);
    const QStringList kinds{"Presets", "Bundles", "Setlists"};
    // Last letter of both the object name and the file extension, in step with kinds: "e" for
    // presets, "b" for bundles, "s" for setlists.
    const QString letters = QStringLiteral("ebs");
    // Last row used by the section before. Starting at -1 lets the first label stand in row 0.
    int previousRow = -1;
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(child<QLabel>(w.get(), labels[k])->text(), kinds[k] + ":");
        QCOMPARE(gridOf(labels[k]), grid);
        QCOMPARE(column(labels[k]), boxColumn);
        QVERIFY(row(labels[k]) > previousRow);
        // Moves down with each box. The first box only has to be below the label, so a gap is
        // allowed there, but each later box has to be in the very next row.
        int boxRow = row(labels[k]);
        for (int s = 0; s < sources.size(); ++s) {
            // The stem keeps its case in the object name and is lowered for the extension: "H5"
            // names the box ending in "PatchH5e" but stands for ".h5e".
            const QString stem = sources[s].section(u':', 0, 0);
            const QString name = prefix + "ChkbxPatch" + stem + letters[k];
            auto *box = child<QCheckBox>(w.get(), name);
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(gridOf(name), grid);
            QCOMPARE(column(name), boxColumn);
            // Below the section's label, the four boxes in consecutive rows in source order.
            QVERIFY2(s == 0 ? row(name) > boxRow : row(name) == boxRow + 1, qPrintable(name));
            boxRow = row(name);
            const QString sourceExt = QStringLiteral(".") + stem.toLower() + letters[k];
            const QString targetExt = QStringLiteral(".") + targets[k].section(u':', 0, 0) + letters[k];
            // For the HD Desktop bundles and the source "H5:500" this expects "Patch HD 500
            // Bundles to Dekstop (.h5b -> .hbb)".
            QCOMPARE(box->text(), QStringLiteral("Patch HD %1 %2 to %3 (%4 -> %5)")
                                      .arg(sources[s].section(u':', 1), kinds[k], targets[k].section(u':', 1),
                                           sourceExt, targetExt));
        }
        // The next section's label has to lie below the last box of this one, which keeps the
        // three sections from overlapping.
        previousRow = boxRow;
    }
}

void TestMainWindowForm::translationArea()
{
    // Extension of the files each tab writes, in the order of kPrefixes.
    const QStringList exts{"h5e", "5xe", "hbe", "hre", "pxe"};
    for (int i = 0; i < kPrefixes.size(); ++i) {
        const QString label = kPrefixes[i] + "LbTranslatePresets";
        const QString box = kPrefixes[i] + "ChkbxPatchH3e";
        QCOMPARE(child<QLabel>(w.get(), label)->text(), QStringLiteral("Presets:"));
        QCOMPARE(row(label), 0);
        QCOMPARE(row(box), 1);
        QCOMPARE(gridOf(box), gridOf(label));
        // A button takes a single ampersand as a shortcut mark, so the stored text has to double
        // it. doubledAmpersandShownOnce checks the same boxes for the text as it is shown.
        QCOMPARE(child<QCheckBox>(w.get(), box)->text(),
                 QStringLiteral("Translate POD HD 300 && 400 Presets (.h3e && .h4e -> .%1)").arg(exts[i]));
    }
    // Only the HD 500 tab spans both columns.
    QCOMPARE(place("fiveChkbxPatchH3e"), QStringLiteral("1,0,1,2"));
    // Stands in for the tabs whose box keeps to one column.
    QCOMPARE(place("proXChkbxPatchH3e"), QStringLiteral("1,0,1,1"));
}

void TestMainWindowForm::modifyArea_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("stem");
    // The three separating lines from top to bottom. Their names are not numbered in reading order
    // and are looked up exactly as written, so the order in this list is what counts.
    QTest::addColumn<QStringList>("lines");
    // Row of the area's first heading. The rows down to the second line are counted from it, while
    // the third line has a full place of its own because its distance and width differ between
    // tabs.
    QTest::addColumn<int>("headingRow");
    QTest::addColumn<QString>("thirdLinePlace");
    QTest::newRow("HD 500") << "five" << "gridLayout_4" << "H5" << QStringList{"fiveLine", "fiveLine_2", "filveLine_2"}
                            << 0 << "18,0,1,1";
    QTest::newRow("HD 500X") << "fiveX" << "gridLayout_17" << "5x"
                             << QStringList{"fiveXLine_2", "fiveXLine_3", "fiveXLine"} << 0 << "18,0,1,1";
    QTest::newRow("HD Desktop") << "desktop" << "gridLayout_10" << "Hb"
                                << QStringList{"desktopLine", "desktopLine_3", "desktopLine_2"} << 0 << "17,0,1,2";
    QTest::newRow("HD Pro") << "pro" << "gridLayout_11" << "Hr" << QStringList{"proLine", "proLine_3", "proLine_2"}
                            << 1 << "20,0,1,2";
    QTest::newRow("HD ProX") << "proX" << "gridLayout_26" << "Px" << QStringList{"proXLine3", "proXLine", "proXLine2"}
                             << 1 << "20,0,1,2";
}

// With a heading row of 1, as on the HD Pro tab, the file boxes are expected in rows 2 to 4, the
// first line in 5, "Select Parameter to Modify:" in 6, the two amp boxes in 7 and the second line
// in 8. With 0 each is one row higher.
void TestMainWindowForm::modifyArea()
{
    QFETCH(QString, prefix);
    QFETCH(QString, grid);
    QFETCH(QString, stem);
    QFETCH(QStringList, lines);
    QFETCH(int, headingRow);
    QFETCH(QString, thirdLinePlace);
    // Completes a suffix to this tab's object name: with prefix "proX", "CbFirstAmp" becomes
    // "proXCbFirstAmp".
    const auto named = [&](const char *suffix) { return prefix + QLatin1String(suffix); };

    QCOMPARE(child<QLabel>(w.get(), named("LbFilesToModify"))->text(), QStringLiteral("Select Files to Modify:"));
    QCOMPARE(place(named("LbFilesToModify")), QStringLiteral("%1,0,1,1").arg(headingRow));
    const QString letters = QStringLiteral("ebs");
    for (int k = 0; k < 3; ++k) {
        // The stem is used with its own case here and lowered for the text, so "Hb" with "e" means
        // desktopChkbxModifyHbe and "Modify .hbe files".
        const QString name = prefix + "ChkbxModify" + stem + letters[k];
        QCOMPARE(gridOf(name), grid);
        QCOMPARE(place(name), QStringLiteral("%1,0,1,1").arg(headingRow + 1 + k));
        QCOMPARE(child<QCheckBox>(w.get(), name)->text(),
                 QStringLiteral("Modify .%1 files").arg(stem.toLower() + letters[k]));
    }
    // Three lines across the area in reading order; only the HD 500 and 500X end with a short one.
    QCOMPARE(place(lines[0]), QStringLiteral("%1,0,1,2").arg(headingRow + 4));
    QCOMPARE(place(lines[1]), QStringLiteral("%1,0,1,2").arg(headingRow + 7));
    QCOMPARE(place(lines[2]), thirdLinePlace);

    QCOMPARE(row(named("LbToEdit")), headingRow + 5);
    QCOMPARE(child<QLabel>(w.get(), named("LbToEdit"))->text(), QStringLiteral("Select Parameter to Modify:"));
    // The two opposite choices stand side by side in one row, in columns 0 and 1.
    QCOMPARE(place(named("ChkbxEditAmpToPre")), QStringLiteral("%1,0,1,1").arg(headingRow + 6));
    QCOMPARE(place(named("ChkbxEditPreToAmp")), QStringLiteral("%1,1,1,1").arg(headingRow + 6));
    QCOMPARE(child<QCheckBox>(w.get(), named("ChkbxEditAmpToPre"))->text(), QStringLiteral("Set all Amps to Pre Amps"));
    QCOMPARE(child<QCheckBox>(w.get(), named("ChkbxEditPreToAmp"))->text(), QStringLiteral("Set all Pre Amps to Amps"));

    // Each choice stands under its box or label, in the same column, in the order of the slots,
    // between the second and the third line.
    const QList<std::tuple<const char *, const char *, const char *, int>> choices{
        {"ChkbxEditFirstAmp", "CbFirstAmp", "1. Amp", 0},       {"ChkbxEditFirstCab", "CbFirstCab", "1. Cab", 1},
        {"ChkbxEditFirstMic", "CbFirstMic", "1. Mic", 0},       {"ChkbxEditSecondAmp", "CbSecondAmp", "2. Amp", 0},
        {"ChkbxEditSecondCab", "CbSecondCab", "2. Cab", 1},     {"ChkbxEditSecondMic", "CbSecondMic", "2. Mic", 0},
        {"LbInputOne", "CbSourceOne", "Input Source 1", 0},     {"LbInputTwo", "CbSourceTwo", "Input Source 2", 1},
        {"LbGuitarIn", "CbGuitarInput", "Guitar IN-Z", 0}};
    // Row of the entry checked before. It starts at the second line, so the first choice has to
    // lie below that line.
    int previous = row(lines[1]);
    for (const auto &[over, choice, text, col] : choices) {
        QCOMPARE(gridOf(named(choice)), grid);
        QCOMPARE(column(named(over)), col);
        QCOMPARE(column(named(choice)), col);
        // An entry in column 1 may share the row of its left neighbour, so it is only kept from
        // standing higher; one in column 0 has to be strictly lower than the entry before. "1.
        // Cab" may be level with "1. Amp", but "1. Mic" has to be below "1. Cab".
        QVERIFY2(row(named(over)) > previous - (col == 1 ? 1 : 0), named(over).toLatin1());
        QVERIFY2(row(named(choice)) > row(named(over)), named(choice).toLatin1());
        previous = row(named(over));
        QWidget *overWidget = child<QWidget>(w.get(), named(over));
        if (auto *label = qobject_cast<QLabel *>(overWidget)) {
            QCOMPARE(label->text(), QString::fromLatin1(text));
            // The buddy ties the label to its combo box, so focus and the spoken name go to the
            // right control. Amps, cabs and mics have a check box above them instead, for which
            // only the text is compared.
            QCOMPARE(label->buddy(), child<QWidget>(w.get(), named(choice)));
        } else {
            QCOMPARE(qobject_cast<QCheckBox *>(overWidget)->text(), QString::fromLatin1(text));
        }
        // The second mic is the last choice of the amp group, so its combo box has to be above the
        // third line. The checks after the loop put the inputs below that line, which makes it the
        // border between the groups.
        if (QByteArray(over).startsWith("ChkbxEditSecondMic"))
            QVERIFY(row(named(choice)) < row(lines[2]));
    }
    QVERIFY(row(named("ChkbxEditInputs")) > row(lines[2]));
    QVERIFY(row(named("ChkbxEditInputs")) < row(named("LbInputOne")));
    QCOMPARE(child<QCheckBox>(w.get(), named("ChkbxEditInputs"))->text(), QStringLiteral("Change Inputs:"));
}

void TestMainWindowForm::hd300Tab()
{
    // Each entry holds an object name, its class, the layout that directly contains it, and its
    // place. The place is empty for items of a box layout, which have an order but no cells.
    const QList<QStringList> objects{
        {"threeLbMain", "QLabel", "gridLayout_2", "0,0,1,3"},
        {"threeLeDirectoryChoser", "QLineEdit", "horizontalLayout_5", ""},
        {"threeBtnbrowse", "QPushButton", "horizontalLayout_5", ""},
        {"threeChkbxPatchH3e", "QCheckBox", "horizontalLayout_7", ""},
        {"threeLine", "QFrame", "horizontalLayout_7", ""},
        {"threeChkbxPatchH4e", "QCheckBox", "horizontalLayout_7", ""},
        {"threeLbModify", "QLabel", "gridLayout_2", "6,0,1,1"},
        {"threeStackedWidget", "QStackedWidget", "gridLayout_2", "7,0,1,3"},
        {"threeLbGeneral", "QLabel", "gridLayout_2", "9,0,1,1"},
        {"threeChkbxBackup", "QCheckBox", "gridLayout_2", "10,0,1,1"},
        {"threeLbAfterRun", "QLabel", "gridLayout_2", "12,0,1,2"},
        {"threeBtnRun", "QPushButton", "gridLayout_2", "12,2,1,1"},
        {"threeScrollArea300", "QScrollArea", "gridLayout_12", "0,0,1,1"},
        {"threeScrollArea400", "QScrollArea", "gridLayout_13", "0,0,1,1"},
    };
    for (const QStringList &o : objects) {
        QWidget *widget = child<QWidget>(w.get(), o[0]);
        QVERIFY2(widget, qPrintable(o[0]));
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), o[1]);
        QLayout *layout = child<QLayout>(w.get(), o[2]);
        // Asks the named layout directly. gridOf() would give gridLayout_2 for the items of both
        // box layouts, since those widgets have the page as their parent.
        QVERIFY2(layout && layout->indexOf(widget) >= 0, qPrintable(o[0]));
        if (!o[3].isEmpty())
            QCOMPARE(place(o[0]), o[3]);
    }
    QCOMPARE(child<QLabel>(w.get(), "threeLbMain")->text(),
             QStringLiteral("Translate POD HD 500(X) / HD Desktop / HD Pro(X) Presets to POD HD 300 / HD 400 Presets"));
    auto *field = child<QLineEdit>(w.get(), "threeLeDirectoryChoser");
    QVERIFY(field->text().isEmpty());
    QCOMPARE(field->placeholderText(), QStringLiteral("Select a Directory with Presets (empty: %1)")
                                           .arg(QDir::toNativeSeparators(QDir::currentPath())));
    // The shortcut marks are on the digits, so Alt+3 and Alt+4 reach the two targets.
    QCOMPARE(child<QCheckBox>(w.get(), "threeChkbxPatchH3e")->text(), QStringLiteral("Translate Presets to POD HD &300"));
    QCOMPARE(child<QCheckBox>(w.get(), "threeChkbxPatchH4e")->text(), QStringLiteral("Translate Presets to POD HD &400"));
    QCOMPARE(child<QLabel>(w.get(), "threeLbModify")->text(), QStringLiteral("Modify Translation:"));
    QCOMPARE(child<QLabel>(w.get(), "threeLbGeneral")->text(), QStringLiteral("General:"));
    QCOMPARE(child<QCheckBox>(w.get(), "threeChkbxBackup")->text(), QStringLiteral("Make bac&kup"));
    QCOMPARE(child<QPushButton>(w.get(), "threeBtnRun")->text(), QStringLiteral("&Run"));
}

void TestMainWindowForm::mappingPages_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("heading");
    // The row count includes headings: 32 is one page heading, 8 categories and 23 effects, and 11
    // is one page heading, 3 categories and 7 effects. The 23 and 7 match the entries in
    // effectMappingStarts_data.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("categories");
    QTest::newRow("HD 300") << "gridLayout_14" << "threePg3LbEffectsMapping300" << 32
                            << QStringList{"Dynamics", "Distortion", "Modulation", "Filter", "Equalizer", "Delay",
                                           "Reverb", "Wah"};
    // The HD 400 page's heading keeps the HD 300 page's prefix.
    QTest::newRow("HD 400") << "gridLayout_15" << "threePg3LbEffectsMapping400" << 11
                            << QStringList{"Dynamics", "Modulation", "Filter"};
}

// Walks the grid row by row and sorts each row by its label: bold text means a heading that stands
// alone, anything else has to have a combo box beside it. The headings are collected in order and
// compared at the end, which also checks that no category is missing or moved.
void TestMainWindowForm::mappingPages()
{
    QFETCH(QString, grid);
    QFETCH(QString, heading);
    QFETCH(int, rows);
    QFETCH(QStringList, categories);
    auto *layout = child<QGridLayout>(w.get(), grid);
    QVERIFY(layout);
    QCOMPARE(layout->rowCount(), rows);
    QCOMPARE(place(heading), QStringLiteral("0,0,1,2"));
    QStringList bold;
    for (int r = 0; r < rows; ++r) {
        // Column 0 is expected to hold a label in each row, so the grid may have no empty rows.
        auto *label = qobject_cast<QLabel *>(layout->itemAtPosition(r, 0)->widget());
        QVERIFY(label);
        // The page heading spans both columns, so asking for row 0, column 1 would return the
        // heading itself. Null makes it count as a row without a combo box.
        QLayoutItem *right = r == 0 ? nullptr : layout->itemAtPosition(r, 1);
        const bool isCategory = label->text().contains(QLatin1String("<b>"));
        if (isCategory) {
            // A category heading in bold, with no combo box beside it.
            QVERIFY2(!right, qPrintable(label->objectName()));
            // Row 0 is the page heading and not a category. For the others the tags and the
            // closing colon are dropped, so "<b>Delay:</b>" is collected as "Delay".
            if (r > 0)
                bold << plainText(label->text()).chopped(1);
            continue;
        }
        QVERIFY2(right, qPrintable(label->objectName()));
        auto *combo = qobject_cast<QComboBox *>(right->widget());
        QVERIFY(combo);
        // The label as shown (a doubled ampersand is one), and the box named after it.
        const QString shown = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        QVERIFY(shown.endsWith(QLatin1Char(':')));
        QVERIFY2(!shown.contains(QLatin1String("&&")), qPrintable(shown));
        // Only doubled ampersands may differ between stored and spoken text. A label with a single
        // one would lose it as a shortcut mark and fail here.
        QCOMPARE(shown, label->text().replace(QLatin1String("&&"), QLatin1String("&")));
        // The combo box is announced with the label's words without the colon, and the buddy check
        // below makes sure that the pair belongs together.
        QCOMPARE(QAccessible::queryAccessibleInterface(combo)->text(QAccessible::Name), shown.chopped(1));
        QCOMPARE(label->buddy(), combo);
    }
    QCOMPARE(bold, categories);
    // The loop compares the form only with itself, so one label with an ampersand is also checked
    // against a text written out here.
    if (rows == 32) // shown with its ampersand, not as a shortcut mark
        QCOMPARE(QAccessible::queryAccessibleInterface(child<QWidget>(w.get(), "threePg3LbRotaryDrum"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Rotary Drum & Horn:"));
    // Names that differ from the label they stand beside.
    if (rows == 32) {
        // These three are looked up by name because the names cannot be worked out from the label
        // texts. The index shows that each is a direct item of this grid.
        QCOMPARE(layout->indexOf(child<QWidget>(w.get(), "threePg3LbMultiHeadDisplay")) >= 0, true);
        QCOMPARE(layout->indexOf(child<QWidget>(w.get(), "threePg3CbMultiHeadDelay")) >= 0, true);
        QCOMPARE(layout->indexOf(child<QWidget>(w.get(), "threePg3CbBlueComp")) >= 0, true);
    }
}

void TestMainWindowForm::accessibleNames()
{
    // Every combo box and field is named for assistive technology; a name is what the screen
    // reader says, so it is the text the control stands under.
    for (QComboBox *combo : w->findChildren<QComboBox *>()) {
        // The interface can be queried without a screen reader running, so the test needs no
        // assistive technology on the machine.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(combo);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(combo->objectName()));
    }
    // The tabs' fields are the directory fields; the Library pane beside them has its search.
    for (QLineEdit *field : w->findChildren<QLineEdit *>()) {
        // The line edit inside an editable combo box is part of that control, which the loop above
        // has already checked for a name.
        if (field->parentWidget() && qobject_cast<QComboBox *>(field->parentWidget()))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
        QCOMPARE(accessible->text(QAccessible::Name), field->objectName() == QLatin1String("librarySearch")
                                                          ? QStringLiteral("Search the library")
                                                          : QStringLiteral("Directory"));
    }
    // Samples from each family tab and both mapping pages, written out so that a name taken from
    // the wrong label is noticed; the loop above only asks that names are not empty.
    const QList<QPair<QString, QString>> spots{{"fiveCbFirstAmp", "1. Amp"},         {"proXCbSecondMic", "2. Mic"},
                                               {"desktopCbFirstCab", "1. Cab"},      {"fiveXCbSourceTwo", "Input Source 2"},
                                               {"proCbGuitarInput", "Guitar IN-Z"},  {"threePg3CbRotaryDrum", "Rotary Drum & Horn"},
                                               {"threePg4CbCometTrails", "Comet Trails"}};
    for (const auto &[name, expected] : spots)
        QCOMPARE(QAccessible::queryAccessibleInterface(child<QWidget>(w.get(), name))->text(QAccessible::Name),
                 expected);
    // The status label is named too, so that its report can be found and read.
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QWidget>(w.get(), "proLbAfterRun"))->text(QAccessible::Name),
             QStringLiteral("Status"));
}

void TestMainWindowForm::mnemonics()
{
    // The main controls of each tab can be reached with Alt and a letter, without clashing.
    for (QWidget *page : w->findChildren<QTabWidget *>().first()->findChildren<QWidget *>(QRegularExpression("^tab"))) {
        // Cleared for each page, because the pages are shown one at a time and may reuse letters.
        // The expression on the loop takes the pages by names beginning with "tab", such as
        // tabHd500.
        QSet<QChar> keys;
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            // Finds an ampersand with no other before or after it, which is a shortcut mark. In
            // "300 && 400" the first is followed by one and the second preceded by one, so neither
            // matches; in "Make bac&kup" the match is at index 8.
            const qsizetype amp = button->text().indexOf(QRegularExpression(QStringLiteral("(?<!&)&[^&]")));
            if (amp < 0)
                continue;
            // Alt shortcuts take no notice of case, so "&Browse" counts as "b" and would clash
            // with a mark on a small b.
            const QChar key = button->text().at(amp + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(button->objectName()));
            keys.insert(key);
        }
        // The keys of Browse, Run and the backup box have to be there on each page, including the
        // HD 300 / 400 tab.
        for (QChar key : {QChar(u'b'), QChar(u'r'), QChar(u'k')})
            QVERIFY2(keys.contains(key), qPrintable(page->objectName()));
    }
    // The shown text and the spoken name leave the marker out.
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QWidget>(w.get(), "proBtnRun"))->text(QAccessible::Name),
             QStringLiteral("Run"));
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QWidget>(w.get(), "fiveChkbxBackup"))->text(QAccessible::Name),
             QStringLiteral("Make backup"));
}

void TestMainWindowForm::window()
{
    QCOMPARE(w->windowTitle(), QStringLiteral("Patchmorph"));
    // At least the form's size; more where the screen has room for the scroll areas' content.
    QVERIFY(w->width() >= 626 && w->height() >= 680);
    QCOMPARE(w->centralWidget()->objectName(), QStringLiteral("centralWidget"));
    QCOMPARE(w->menuBar()->objectName(), QStringLiteral("menuBar"));
    QCOMPARE(w->statusBar()->objectName(), QStringLiteral("statusBar"));
    // No message may be left in the status bar by building the window.
    QVERIFY(w->statusBar()->currentMessage().isEmpty());

    auto *file = child<QMenu>(w.get(), QStringLiteral("menuDatei"));
    auto *help = child<QMenu>(w.get(), QStringLiteral("menuHelp"));
    QVERIFY(file && help);
    QCOMPARE(file->title(), QStringLiteral("&File"));
    QCOMPARE(help->title(), QStringLiteral("&Help"));
    auto *library = child<QMenu>(w.get(), QStringLiteral("menuLibrary"));
    QVERIFY(library);
    // Compares the actions themselves, so the order of the menus is fixed and a further menu fails
    // the test. The parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(w->menuBar()->actions(),
             (QList<QAction *>{file->menuAction(), library->menuAction(), help->menuAction()}));
    const QList<QAction *> entries = file->actions();
    // The separator counts as an entry, so four means three commands. The check returns on
    // failure, which keeps the indexing below within the list.
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0]->objectName(), QStringLiteral("actionOpen"));
    QCOMPARE(entries[0]->text(), QStringLiteral("&Open..."));
    QCOMPARE(entries[1]->objectName(), QStringLiteral("actionUndo"));
    QCOMPARE(entries[1]->text(), QStringLiteral("&Undo Last Run..."));
    // The expected keys are asked of Qt at run time, because the bindings for undo differ between
    // platforms and may be more than one.
    QCOMPARE(entries[1]->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    QVERIFY(entries[2]->isSeparator());
    QCOMPARE(entries[3]->objectName(), QStringLiteral("actionClose"));
    QCOMPARE(entries[3]->text(), QStringLiteral("&Quit"));
    QCOMPARE(help->actions().size(), 1);
    QCOMPARE(help->actions()[0]->objectName(), QStringLiteral("actionAbout"));
    QCOMPARE(help->actions()[0]->text(), QStringLiteral("&About Patchmorph"));

    // The platform's own keys, and Ctrl+Q for quitting where the platform names none.
    QCOMPARE(entries[0]->shortcuts(), QKeySequence::keyBindings(QKeySequence::Open));
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    QCOMPARE(entries[3]->shortcuts(), quit.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : quit);
}

void TestMainWindowForm::tabsAndPages()
{
    auto *tabs = child<QTabWidget>(w.get(), QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    // Object name, visible title and page grid of each tab, in order. These are the grids that
    // familyTabGrid and hd300Tab expect their controls in.
    const QList<QStringList> expected{{"tabHd500", "HD 500", "gridLayout_5"},
                                      {"tabHd500x", "HD 500X", "gridLayout_18"},
                                      {"tabDesktop", "HD Desktop", "gridLayout_3"},
                                      {"tabHdPro", "HD Pro", "gridLayout_7"},
                                      {"tabHdProX", "HD ProX", "gridLayout_29"},
                                      {"tabHd300", "HD 300 / 400", "gridLayout_2"}};
    // Comes before the loop so that a surplus tab fails here and does not index past the list.
    QCOMPARE(tabs->count(), expected.size());
    for (int i = 0; i < tabs->count(); ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), expected[i][0]);
        QCOMPARE(tabs->tabText(i), expected[i][1]);
        QCOMPARE(tabs->widget(i)->layout()->objectName(), expected[i][2]);
    }
    QCOMPARE(tabs->currentIndex(), 0);

    auto *stacked = child<QStackedWidget>(w.get(), QStringLiteral("threeStackedWidget"));
    QVERIFY(stacked);
    QCOMPARE(stacked->count(), 3);
    const QStringList pages{"threePage0", "threePage300", "threePage400"};
    // The first page has no expected grid; its empty entry only keeps the index in step with the
    // page names and is not read.
    const QStringList pageGrids{"", "gridLayout_12", "gridLayout_13"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(stacked->widget(i)->objectName(), pages[i]);
        if (i > 0)
            QCOMPARE(stacked->widget(i)->layout()->objectName(), pageGrids[i]);
    }
    QCOMPARE(stacked->currentIndex(), 0);
    // The stack opens on a page without widgets, so neither mapping is shown until another page is
    // selected.
    QVERIFY(stacked->widget(0)->findChildren<QWidget *>().isEmpty());

    // The two box layouts of the HD 300 / 400 tab and their places in its grid.
    auto *grid = child<QGridLayout>(w.get(), QStringLiteral("gridLayout_2"));
    QVERIFY(grid);
    // Row, column, row span and column span. The target boxes start in row 3 and cover two rows
    // and three columns.
    const QList<QPair<QString, QList<int>>> rows{{"horizontalLayout_5", {1, 0, 1, 3}},
                                                 {"horizontalLayout_7", {3, 0, 2, 3}}};
    for (const auto &[name, at] : rows) {
        auto *box = child<QHBoxLayout>(w.get(), name);
        QVERIFY2(box, qPrintable(name));
        // Looks up the nested layout as an item of the grid. place() cannot do this, as it works
        // on widgets.
        const int index = grid->indexOf(box);
        QVERIFY(index >= 0);
        int r, c, rs, cs;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        // The parentheses around the braced list keep the macro from reading its commas as
        // separate arguments.
        QCOMPARE((QList<int>{r, c, rs, cs}), at);
    }
    // Item positions count spacers too, so finding the three at 0, 1 and 2 also shows that nothing
    // stands between the boxes and the line.
    auto *targets = child<QHBoxLayout>(w.get(), QStringLiteral("horizontalLayout_7"));
    QCOMPARE(targets->itemAt(0)->widget()->objectName(), QStringLiteral("threeChkbxPatchH3e"));
    QCOMPARE(targets->itemAt(1)->widget()->objectName(), QStringLiteral("threeLine"));
    QCOMPARE(targets->itemAt(2)->widget()->objectName(), QStringLiteral("threeChkbxPatchH4e"));
}

void TestMainWindowForm::layoutsSpacingAndMargins()
{
    const QList<QGridLayout *> grids = w->findChildren<QGridLayout *>();
    // The central grid, six tab grids, 15 scroll-area grids, and the two pages with their areas.
    QCOMPARE(grids.size(), 1 + 6 + 15 + 4);
    // Covers each grid layout in the window, so a new one, wherever it is placed, changes the
    // count above and has to keep the same spacing and margins.
    for (QGridLayout *grid : grids) {
        QVERIFY2(!grid->objectName().isEmpty(), "unnamed grid");
        // QGridLayout::spacing() gives a number only when horizontal and vertical spacing are
        // equal and -1 otherwise, so this one comparison covers both directions.
        QCOMPARE(grid->spacing(), 6);
        QCOMPARE(grid->contentsMargins(), QMargins(11, 11, 11, 11));
    }
    for (const char *name : {"horizontalLayout_5", "horizontalLayout_7"})
        QCOMPARE(child<QHBoxLayout>(w.get(), QString::fromLatin1(name))->spacing(), 6);
}

void TestMainWindowForm::scrollAreas_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("grid");
    // Scroll area, the widget inside it, and that widget's grid. On the family tabs One holds the
    // conversions, Three the translation and Two the modifications, so from top to bottom the
    // order is One, Three, Two. The last two rows are the mapping pages.
    const QList<QStringList> rows{
        {"fiveScrollAreaOne", "scrollAreaWidgetContents_4", "gridLayout_9"},
        {"fiveScrollAreaThree", "scrollAreaWidgetContents_7", "gridLayout_19"},
        {"fiveScrollAreaTwo", "scrollAreaWidgetContents500", "gridLayout_4"},
        {"fiveXScrollAreaOne", "scrollAreaWidgetContents_6", "gridLayout_16"},
        {"fiveXScrollAreaThree", "scrollAreaWidgetContents_8", "gridLayout_22"},
        {"fiveXScrollAreaTwo", "scrollAreaWidgetContents500_2", "gridLayout_17"},
        {"desktopScrollAreaOne", "scrollAreaWidgetContentsDesktop", "gridLayout_6"},
        {"desktopScrollAreaThree", "scrollAreaWidgetContents_9", "gridLayout_21"},
        {"desktopScrollAreaTwo", "scrollAreaWidgetContents", "gridLayout_10"},
        {"proScrollAreaOne", "scrollAreaWidgetContentsPro", "gridLayout_8"},
        {"proScrollAreaThree", "scrollAreaWidgetContents_10", "gridLayout_20"},
        {"proScrollAreaTwo", "scrollAreaWidgetContents_3", "gridLayout_11"},
        {"proXScrollAreaOne", "scrollAreaWidgetContentsProX", "gridLayout_27"},
        {"proXScrollAreaThree", "scrollAreaWidgetContentsProX2", "gridLayout_28"},
        {"proXScrollAreaTwo", "scrollAreaWidgetContents_13", "gridLayout_26"},
        {"threeScrollArea300", "scrollAreaWidgetContents_2", "gridLayout_14"},
        {"threeScrollArea400", "scrollAreaWidgetContents_5", "gridLayout_15"},
    };
    for (const QStringList &row : rows)
        QTest::newRow(qPrintable(row[0])) << row[1] << row[2];
}

void TestMainWindowForm::scrollAreas()
{
    QFETCH(QString, content);
    QFETCH(QString, grid);
    auto *area = child<QScrollArea>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(area);
    // A resizable area stretches its content to the space available; otherwise the content would
    // keep its own size when the window grows.
    QVERIFY(area->widgetResizable());
    QVERIFY(area->widget());
    QCOMPARE(area->widget()->objectName(), content);
    // The content has to be a plain QWidget, as a subclass would report its own class name.
    QCOMPARE(QString::fromLatin1(area->widget()->metaObject()->className()), QStringLiteral("QWidget"));
    QCOMPARE(area->widget()->layout()->objectName(), grid);
}

void TestMainWindowForm::boxesStartClearedExceptBackup()
{
    const QStringList backups{"fiveChkbxBackup",  "fiveXChkbxBackup", "desktopChkbxBackup",
                              "proChkbxBackup",   "proXChkbxBackup",  "threeChkbxBackup"};
    const QList<QCheckBox *> boxes = w->findChildren<QCheckBox *>();
    QVERIFY(!boxes.isEmpty());
    // Tests both directions at once: the listed boxes have to be checked and each other box in the
    // window cleared.
    for (QCheckBox *box : boxes)
        QVERIFY2(box->isChecked() == backups.contains(box->objectName()), qPrintable(box->objectName()));
    // A listed name that matched no box would go unnoticed in the loop above, so each one is
    // looked up as well.
    for (const QString &name : backups)
        QVERIFY2(child<QCheckBox>(w.get(), name), qPrintable(name));
}

void TestMainWindowForm::onlyFamilyComboBoxesStartDisabled()
{
    const QList<QWidget *> widgets = w->findChildren<QWidget *>();
    int disabled = 0;
    for (QWidget *widget : widgets) {
        // isEnabledTo() asks whether a widget would be enabled if the window were, so the result
        // depends on the form's own settings and not on the state of the window.
        if (widget->isEnabledTo(w.get()) || qobject_cast<QTabBar *>(widget->parentWidget()))
            continue; // the tab bar's own scroll buttons are the toolkit's business
        ++disabled;
        // A disabled container fails here too, so the combo boxes have to be disabled one by one
        // and not through the widget around them. The boxes of the HD 300 / 400 tab start enabled,
        // which effectMappingStarts checks.
        QVERIFY2(qobject_cast<QComboBox *>(widget) && !widget->objectName().startsWith(QLatin1String("three")),
                 qPrintable(widget->objectName()));
    }
    // Five tabs with nine combo boxes each: two each for amps, cabs, mics and input sources, and
    // one for the guitar input.
    QCOMPARE(disabled, 45);
}

// Adds 45 rows, nine for each prefix, tagged with the combo box's object name. Inputs, impedances
// and mics are written out in full; amps and cabs come from the catalogue.
void TestMainWindowForm::familyComboBoxes_data()
{
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("spotChecks"); // "position=text"
    QTest::addColumn<int>("size");

    const QStringList hd500Inputs{"Guitar", "Mic", "Aux", "Guitar+Aux", "Guitar+Variax", "Gtr+Aux+Variax", "Variax",
                                  "Variax Mags"};
    const QStringList desktopInputs{"Guitar", "Mic"};
    const QStringList proInputs{"Guitar",        "Guitar+Variax", "Variax",         "Variax+Mags", "Line L",
                                "Line R",        "Guitar+Line L", "Guitar+Line R",  "Gtr+Line L+Var",
                                "Gtr+Line R+Var", "Mic",          "SPDIF L",        "SPDIF R",     "AES L",
                                "AES R"};
    const QStringList impedances{"Auto", "22k", "32k", "70k", "90k", "136k", "320k", "1M", "3.5M"};
    const QStringList mics{"57 On Axis",  "57 Off Axis", "409 Dynamic",  "421 Dynamic",
                           "4038 Ribbon", "121 Ribbon",  "67 Condenser", "87 Condenser"};
    // Comparing with the catalogue alone would not notice a mistake in the catalogue itself, so
    // the written-out positions and sizes below hold its order in place.
    const QStringList amps = pm::catalogue::ampList();
    const QStringList cabs = pm::catalogue::cabList();
    // Two pairs fix the distance between an amp and its preamp form at 30 places: "Treadplate" at
    // 21 and 51, "Flip Top" at 29 and 59.
    const QStringList ampSpots{"0=Blackface Dbl Nrm", "21=Treadplate", "29=Flip Top", "51=Treadplate Pre",
                               "59=Flip Top Pre"};
    const QStringList cabSpots{"0=2x12 PhD Ported", "13=4x12 Blackback 30", "14=4x12 Tread V-30", "17=No Cab"};

    for (const QString &prefix : kPrefixes) {
        // The HD 500 and 500X share one list of inputs, the HD Desktop has its own, and the HD Pro
        // and ProX share the third.
        const QStringList inputs =
            prefix.startsWith(QLatin1String("five")) ? hd500Inputs : prefix == "desktop" ? desktopInputs : proInputs;
        const auto row = [&](const char *suffix, const QStringList &list, const QStringList &spots, int size) {
            QTest::newRow(qPrintable(prefix + QLatin1String(suffix))) << list << spots << size;
        };
        row("CbSourceOne", inputs, {}, int(inputs.size()));
        // The second source has "Same" in front, so each input sits one place later than in the
        // first source. The expected sizes are 9 for the HD 500 and 500X, 3 for the HD Desktop and
        // 16 for the HD Pro and ProX.
        row("CbSourceTwo", QStringList{"Same"} + inputs, {}, int(inputs.size()) + 1);
        row("CbGuitarInput", impedances, {}, 9);
        row("CbFirstAmp", amps, ampSpots, 60);
        row("CbSecondAmp", amps, ampSpots, 60);
        row("CbFirstCab", cabs, cabSpots, 18);
        row("CbSecondCab", cabs, cabSpots, 18);
        row("CbFirstMic", mics, {}, 8);
        row("CbSecondMic", mics, {}, 8);
    }
}

void TestMainWindowForm::familyComboBoxes()
{
    QFETCH(QStringList, expected);
    QFETCH(QStringList, spotChecks);
    QFETCH(int, size);
    auto *combo = child<QComboBox>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(combo);
    // A disabled box still has its items and a current choice, so its content can be checked
    // before anything enables it.
    QVERIFY(!combo->isEnabled());
    QCOMPARE(combo->currentIndex(), 0);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, expected);
    QCOMPARE(items.size(), size);
    for (const QString &spot : spotChecks) {
        // Splits at the first equals sign: "21=Treadplate" asks for the item at index 21 and
        // expects "Treadplate".
        const qsizetype eq = spot.indexOf(QLatin1Char('='));
        QCOMPARE(combo->itemText(spot.left(eq).toInt()), spot.mid(eq + 1));
    }
}

void TestMainWindowForm::effectMappingStarts_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    // Start positions are indexes into the list of the page's own device, so the same effect has
    // different numbers on the two pages. The Tri Chorus box starts at 37 on the HD 300 page and
    // 49 on the HD 400 page, and both are "Analog Chorus".
    const QList<QPair<const char *, int>> starts{
        {"threePg3CbTubeComp", 9},       {"threePg3CbAttackSynth", 30},   {"threePg3CbBlueComp", 10},
        {"threePg3CbGraphicEQ", 19},     {"threePg3CbVettaJuice", 11},    {"threePg3CbStudioEQ", 20},
        {"threePg3CbBuzzSaw", 14},       {"threePg3CbMidFocusEQ", 20},    {"threePg3CbTriChorus", 37},
        {"threePg3CbMultiHeadDelay", 55}, {"threePg3CbJetFlanger", 38},   {"threePg3CbDucking", 77},
        {"threePg3CbACFlanger", 38},     {"threePg3Cb63Spring", 18},      {"threePg3Cb80AFlanger", 38},
        {"threePg3CbParticleVerb", 18},  {"threePg3CbRotaryDrum", 27},    {"threePg3CbThroaty", 85},
        {"threePg3CbVocoder", 46},       {"threePg3CbChromeCustom", 83},  {"threePg3CbSlowFilter", 47},
        {"threePg4CbTubeComp", 9},       {"threePg3CbCometTrails", 48},   {"threePg4CbTriChorus", 49},
        {"threePg3CbOctiSynth", 48},     {"threePg4CbJetFlanger", 50},    {"threePg4CbACFlanger", 50},
        {"threePg4Cb80AFlanger", 50},    {"threePg4CbVocoder", 58},       {"threePg4CbCometTrails", 60}};
    for (const auto &[name, start] : starts) {
        // The object name tells the pages apart: "threePg4" boxes offer the 103 effects of the HD
        // 400, the others the 87 of the HD 300.
        const bool hd400 = QByteArray(name).startsWith("threePg4");
        QTest::newRow(name) << start << (hd400 ? 103 : 87);
    }
}

void TestMainWindowForm::effectMappingStarts()
{
    QFETCH(int, start);
    QFETCH(int, count);
    auto *combo = child<QComboBox>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(combo);
    QVERIFY(combo->isEnabled());
    QCOMPARE(combo->count(), count);
    QCOMPARE(combo->currentIndex(), start);
    // The two lists differ in length, so the count from the table is enough to choose the one to
    // compare with.
    const QStringList &list = count == 103 ? pm::catalogue::effectListHd400() : pm::catalogue::effectListHd300();
    for (int i = 0; i < combo->count(); ++i)
        QCOMPARE(combo->itemText(i), list.at(i));
    // Category starts of the two lists.
    QCOMPARE(combo->itemText(count == 103 ? 49 : 37), QStringLiteral("Analog Chorus"));
    // The last entry is checked by name because the loop above takes its texts from the catalogue,
    // as the form may do too.
    QCOMPARE(combo->itemText(count - 1), count == 103 ? QStringLiteral("Chrome Custom") : QStringLiteral("Colorful"));
}

void TestMainWindowForm::doubledAmpersandShownOnce_data()
{
    QTest::addColumn<QString>("shown");
    const QStringList exts{"h5e", "5xe", "hbe", "hre", "pxe"};
    // The row's tag is the object name of the box, which the test uses to find it. The texts are
    // those of translationArea with each doubled ampersand written once.
    for (int i = 0; i < kPrefixes.size(); ++i)
        QTest::newRow(qPrintable(kPrefixes[i] + "ChkbxPatchH3e"))
            << QStringLiteral("Translate POD HD 300 & 400 Presets (.h3e & .h4e -> .%1)").arg(exts[i]);
}

void TestMainWindowForm::doubledAmpersandShownOnce()
{
    QFETCH(QString, shown);
    auto *box = child<QCheckBox>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(box);
    // The accessible name is the text as displayed, mnemonic markers resolved.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), shown);
}

void TestMainWindowForm::headers()
{
    // The headers carry United States English as their own locale, so the comparison does not
    // depend on the language of the machine running the test.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (const char *name : {"fiveLbMain", "fiveXLbMain", "desktopLbMain", "proLbmain", "proXLbmain", "threeLbMain"}) {
        auto *label = child<QLabel>(w.get(), QString::fromLatin1(name));
        QVERIFY2(label, name);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->locale(), us);
    }
}

void TestMainWindowForm::toolTips_data()
{
    QTest::addColumn<QString>("toolTip");
    const QString inputSetup = QStringLiteral(
        "You'll have to set \"Input Setup\" on you POD HD to 'Presets' (instead of 'Global') to see effects.");
    const QStringList editBoxes{"ChkbxEditFirstAmp",  "ChkbxEditFirstCab",  "ChkbxEditFirstMic",
                                "ChkbxEditSecondAmp", "ChkbxEditSecondCab", "ChkbxEditSecondMic"};
    for (const QString &prefix : kPrefixes) {
        // True for the HD 500 and 500X, whose amp, cab and mic boxes carry the hint about the
        // input setup. On the other tabs the same boxes are expected to have none.
        const bool tipped = prefix.startsWith(QLatin1String("five"));
        for (const QString &box : editBoxes)
            QTest::newRow(qPrintable(prefix + box)) << (tipped ? inputSetup : QString());
        // Here it is the other way round: only the HD Desktop tab carries the hint on its inputs
        // box.
        QTest::newRow(qPrintable(prefix + "ChkbxEditInputs")) << (prefix == "desktop" ? inputSetup : QString());
        QTest::newRow(qPrintable(prefix + "BtnBrowse")) << QStringLiteral("Press button to choose a directory");
        QTest::newRow(qPrintable(prefix + "BtnRun")) << QStringLiteral("Click to perform selected actions");
        QTest::newRow(qPrintable(prefix + "ChkbxBackup")) << QString();
    }
    // The HD 300 / 400 tab is outside kPrefixes, and its Browse button is spelled with a small b,
    // so both buttons are added by hand.
    QTest::newRow("threeBtnbrowse") << QStringLiteral("Press button to choose a directory");
    QTest::newRow("threeBtnRun") << QStringLiteral("Click to perform selected actions");
}

void TestMainWindowForm::toolTips()
{
    QFETCH(QString, toolTip);
    QWidget *widget = child<QWidget>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    // An empty expected text is a check as well: the control may have no tooltip.
    QCOMPARE(widget->toolTip(), toolTip);
}

void TestMainWindowForm::linesAndExclusiveBoxes()
{
    // Labels, scroll areas and stacked widgets derive from QFrame and are returned too. Comparing
    // the class name keeps only plain frames, which the form uses as separating lines.
    for (QFrame *line : w->findChildren<QFrame *>()) {
        if (QString::fromLatin1(line->metaObject()->className()) != QLatin1String("QFrame"))
            continue;
        const bool vertical = line->objectName() == QLatin1String("threeLine");
        QCOMPARE(line->frameShape(), vertical ? QFrame::VLine : QFrame::HLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
        if (vertical)
            QCOMPARE(line->lineWidth(), 1);
    }
    QStringList exclusive;
    for (QCheckBox *box : w->findChildren<QCheckBox *>()) {
        // Qt treats auto-exclusive buttons with the same parent as one group in which checking one
        // clears the others. A further box with this setting under the same parent would silently
        // join the pair.
        if (box->autoExclusive())
            exclusive << box->objectName();
    }
    exclusive.sort();
    QStringList expected{"threeChkbxPatchH3e", "threeChkbxPatchH4e"};
    for (const QString &prefix : kPrefixes)
        expected << prefix + "ChkbxEditAmpToPre" << prefix + "ChkbxEditPreToAmp";
    // Both lists are sorted, so the comparison of the twelve names does not depend on the order in
    // which the window returns its children.
    expected.sort();
    QCOMPARE(exclusive, expected);
    // Each pair shares its parent.
    for (const QString &prefix : kPrefixes)
        QCOMPARE(child<QWidget>(w.get(), prefix + "ChkbxEditAmpToPre")->parent(),
                 child<QWidget>(w.get(), prefix + "ChkbxEditPreToAmp")->parent());
}

void TestMainWindowForm::aboutForm()
{
    // Built without a parent, and separate from the shared window.
    pm::dialogAbout about;
    QCOMPARE(about.objectName(), QStringLiteral("dialogAbout"));
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QVERIFY(about.isWindow());

    auto *grid = qobject_cast<QGridLayout *>(about.layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout"));
    auto *label = child<QLabel>(&about, QStringLiteral("l_about"));
    auto *okay = child<QPushButton>(&about, QStringLiteral("pb_okay"));
    QVERIFY(label && okay);
    QCOMPARE(okay->text(), QStringLiteral("Okay"));

    // As large as its content: the text is wrapped, whole, and the button sits right under it.
    about.show();
    // The sizes below mean something only once the dialog has been shown and laid out, so the test
    // waits for it to be exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.size(), about.sizeHint());
    QVERIFY(about.height() < 400);
    // Compares the label's height with what the wrapped text needs at its present width; a smaller
    // height would cut off the last lines.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    // bottom() is the last row of pixels inside the label, so the difference is one more than the
    // gap. With a spacing of 6 it has to be less than 14, which leaves no room for an empty
    // stretch above the button.
    QVERIFY(okay->geometry().top() - label->geometry().bottom() < 2 * grid->spacing() + 2);

    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignTop | Qt::AlignJustify);
    QCOMPARE(label->textFormat(), Qt::RichText);
    QCOMPARE(label->font().pointSize(), 8);
    QCOMPARE(label->font().styleHint(), QFont::SansSerif);
    // The label neither opens links itself nor lets the mouse activate them, so it acts as plain
    // text.
    QVERIFY(!label->openExternalLinks());
    QVERIFY(!(label->textInteractionFlags() & Qt::LinksAccessibleByMouse));

    const QString html = label->text();
    // No made-up contact or web address.
    QVERIFY(!html.contains(QLatin1String("example.org")));
    QTextDocument doc;
    doc.setHtml(html);
    QStringList paragraphs;
    // Each block of the document is one paragraph, so the texts can be compared one by one without
    // regard to the markup.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        paragraphs << block.text();
    // value() gives an empty string when there are fewer paragraphs, so a shortened text fails the
    // comparison instead of reading past the list. The version is joined to the name by the
    // compiler and has to be a string literal.
    QCOMPARE(paragraphs.value(0), QStringLiteral("Patchmorph " PATCHMORPH_VERSION));
    QCOMPARE(paragraphs.value(1), QStringLiteral("If you find any files that do not work, please give me a note, so i "
                                                 "can probably adjust the application."));
    QCOMPARE(paragraphs.value(2), QStringLiteral("Any suggestions about improvements are also welcomed."));
    // The license, by name and identifier, and where its terms are installed.
    const QString license = QStringLiteral("Free software under the GNU General Public License, version 3 or later "
                                           "(GPL-3.0-or-later); the terms are in %1.")
                                .arg(pm::installedCopyrightFile());
    // Only the beginning is compared, so the paragraph may go on after the license sentence.
    QVERIFY2(paragraphs.value(3).startsWith(license), qPrintable(paragraphs.value(3)));
}

void TestMainWindowForm::aboutShowsIcon()
{
    // The icon installed with the desktop entry, found through the icon theme.
    QTemporaryDir themes;
    // An id made up for this test, so that an icon already installed on the machine cannot be
    // found in its place.
    const QString appId = QStringLiteral("org.test.PatchmorphIcon");
    const QString dir = themes.filePath(QStringLiteral("hicolor/64x64/apps"));
    QVERIFY(QDir().mkpath(dir));
    QImage image(64, 64, QImage::Format_ARGB32);
    // One flat colour, so scaling to another size leaves the pixels in the middle unchanged and
    // they can be compared exactly.
    image.fill(QColor(10, 200, 30));
    QVERIFY(image.save(dir + QLatin1Char('/') + appId + QStringLiteral(".png")));
    QFile index(themes.filePath(QStringLiteral("hicolor/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // A folder counts as an icon theme only with this index, which lists the directory holding the
    // image and its size.
    index.write("[Icon Theme]\nName=hicolor\nDirectories=64x64/apps\n\n[64x64/apps]\nSize=64\nType=Fixed\n");
    // Closing writes the buffered text to disk before Qt reads the theme.
    index.close();
    // Search paths, theme name and desktop file name are settings of the whole process, so the old
    // values are kept to be put back.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldName = QIcon::themeName();
    const QString oldId = QGuiApplication::desktopFileName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QGuiApplication::setDesktopFileName(appId);

    // Built only after the theme and the application id are set, because the dialog has to find
    // its icon under these settings.
    pm::dialogAbout about;
    auto *icon = child<QLabel>(&about, QStringLiteral("l_icon"));
    QVERIFY(icon);
    const QPixmap shown = icon->pixmap();
    // Drawn while the test theme is still in force, since an icon from a theme may be looked up
    // only when a pixmap is asked for.
    const QImage windowIcon = about.windowIcon().pixmap(16, 16).toImage();
    // Put back before the images are checked, because a failing check leaves the function at once
    // and would skip these lines.
    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldName);
    QGuiApplication::setDesktopFileName(oldId);
    QVERIFY(!shown.isNull());
    // Samples the middle of each image, (32, 32) in the 64 pixel icon and (8, 8) in the 16 pixel
    // one, away from edges that scaling could blend.
    QCOMPARE(shown.toImage().pixelColor(32, 32), QColor(10, 200, 30));
    QCOMPARE(windowIcon.pixelColor(8, 8), QColor(10, 200, 30));
}

// Supplies main() with the application object that the widgets need. The include after it brings
// in the generated meta-object code, which is needed here because the Q_OBJECT class is declared
// in a source file and not in a header.
QTEST_MAIN(TestMainWindowForm)
#include "tst_mainWindowForm.moc"
