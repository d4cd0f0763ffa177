// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/familyTabForm.h"

#include "app/objectNameStems.h"

#include "app/formParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

namespace pm::ui {

namespace {

// Turns one row of the tab table into a finished page of widgets. buildFamilyTab() lays out the
// page and makes three scroll areas, and a build function for each area fills its grid and records
// the widgets in FamilyTabWidgets. Positions and most names come from the table, looked up by
// role, so the enum values double as array indexes. Sharing out the height and linking the tab
// order come after the areas are filled, because they read the contents' size hints and the
// recorded pointers.
constexpr std::array<const char *, 3> kKindWords{"Presets", "Bundles", "Setlists"};
constexpr std::array<const char *, 3> kSectionTexts{"Presets:", "Bundles:", "Setlists:"};

QString objectName(const FamilyTabTable &t, const char *suffix)
{
    return QString::fromLatin1(tabPrefixOf(t.variant)) + QString::fromLatin1(suffix);
}

// The role's number is the index, so each table row must list its places in the order of TabRole.
GridPlace roleAt(const FamilyTabTable &t, TabRole role)
{
    return t.roles[static_cast<std::size_t>(role)].at;
}

// Unlike objectName(), this takes the whole name from the table and adds no tab prefix.
QString roleName(const FamilyTabTable &t, TabRole role)
{
    return QString::fromLatin1(t.roles[static_cast<std::size_t>(role)].name);
}

// "Patch HD 500X Presets to 500 (.5xe -> .h5e)"
QString conversionText(const FamilyTabTable &t, DeviceVariant source, FileKind kind)
{
    // Only the bundle text takes the target's name from the table, since one tab spells it
    // differently there.
    const char *target = kind == FileKind::Bundle ? t.bundleTargetName : variantInfo(t.variant).shortName;
    return mainWindowText("Patch HD %1 %2 to %3 (%4 -> %5)")
        .arg(QString::fromLatin1(variantInfo(source).shortName),
             mainWindowText(kKindWords[static_cast<std::size_t>(kind)]), QString::fromLatin1(target),
             extension(source, kind), extension(t.variant, kind));
}

// Makes one box for each pair of file kind and source model. The loops run kind first, but the
// boxes are stored source first, as w.convert[source][kind]. That array has room for four sources,
// so sourceOrder() must not give more.
void buildConversionArea(const FamilyTabTable &t, QGridLayout *grid, FamilyTabWidgets &w)
{
    QWidget *content = grid->parentWidget();
    const auto sources = sourceOrder(t.variant);
    for (FileKind kind : kAllKinds) {
        const auto k = static_cast<std::size_t>(kind);
        const ConvertSection &section = t.convertSections[k];
        QLabel *label = makeLabel(content, QString::fromLatin1(section.labelName), mainWindowText(kSectionTexts[k]));
        place(grid, label, {section.labelRow, t.convertColumn, 1, section.labelColumnSpan});
        for (std::size_t s = 0; s < sources.size(); ++s) {
            // Tab prefix, source stem and kind letter together keep the names of the twelve
            // possible boxes apart.
            const QString name = objectName(t, "ChkbxPatch") + QString::fromLatin1(nameStemOf(sources[s])) +
                                 QLatin1Char(kindLetter(kind));
            QCheckBox *box = makeCheckBox(content, name, conversionText(t, sources[s], kind));
            // The sources fill consecutive rows: with firstBoxRow 1, sources 0 to 3 land in rows 1
            // to 4.
            place(grid, box, {section.firstBoxRow + static_cast<int>(s), t.convertColumn, 1, 1});
            w.convert[s][k] = box;
        }
    }
}

void buildTranslationArea(const FamilyTabTable &t, QGridLayout *grid, FamilyTabWidgets &w)
{
    QWidget *content = grid->parentWidget();
    QLabel *label = makeLabel(content, objectName(t, "LbTranslatePresets"), mainWindowText("Presets:"));
    place(grid, label, {0, 0, 1, t.translateColumnSpan});
    // A check box reads a single & as the mark of a shortcut letter, so && is needed to show one
    // ampersand.
    w.translate = makeCheckBox(content, objectName(t, "ChkbxPatchH3e"),
                               mainWindowText("Translate POD HD 300 && 400 Presets (.h3e && .h4e -> %1)")
                                   .arg(extension(t.variant, FileKind::Preset)));
    place(grid, w.translate, {1, 0, 1, t.translateColumnSpan});
}

// Makes the widget for one item but does not place or record it; buildModifyArea() does both.
// Labels, combo boxes and lines return from inside the switch, while check boxes go on below it,
// because their name and text depend on the role.
QWidget *makeModifyWidget(const FamilyTabTable &t, const ModifyItem &item, QWidget *content)
{
    switch (item.kind) {
    case WidgetKind::Label:
        return makeLabel(content, objectName(t, item.nameSuffix), mainWindowText(item.text));
    case WidgetKind::ComboBox:
        return makeComboBox(content, objectName(t, item.nameSuffix), mainWindowText(item.text));
    case WidgetKind::Line: {
        // Line names come from the table by position: the first line takes 0, the second 1, and
        // any other role 2. A fourth line would therefore get the third one's name.
        const std::size_t line = item.role == ModifyRole::FirstLine ? 0 : item.role == ModifyRole::SecondLine ? 1 : 2;
        return makeLine(content, QString::fromLatin1(t.lineNames[line]));
    }
    case WidgetKind::CheckBox:
        break;
    }
    // These three boxes stand for a file kind, so their name also carries the model's stem and the
    // kind's letter, and their text the extension.
    const bool kindBox = item.role == ModifyRole::ModifyPresets || item.role == ModifyRole::ModifyBundles
                         || item.role == ModifyRole::ModifySetlists;
    if (!kindBox)
        return makeCheckBox(content, objectName(t, item.nameSuffix), mainWindowText(item.text));
    // The three roles are consecutive and in the order of FileKind, so the distance from
    // ModifyPresets is the kind: ModifySetlists is 3 and ModifyPresets 1, which gives 2, the
    // setlists. Reordering either enum breaks this.
    const auto kind = static_cast<FileKind>(static_cast<int>(item.role) - static_cast<int>(ModifyRole::ModifyPresets));
    const QString name =
        objectName(t, item.nameSuffix) + QString::fromLatin1(nameStemOf(t.variant)) + QLatin1Char(kindLetter(kind));
    return makeCheckBox(content, name, mainWindowText(item.text).arg(extension(t.variant, kind)));
}

void buildModifyArea(const FamilyTabTable &t, QGridLayout *grid, FamilyTabWidgets &w)
{
    QWidget *content = grid->parentWidget();
    // Each item holds three places, one for each row scheme; the tab's scheme picks the same index
    // for all of them, such as 2 for Pro.
    const auto scheme = static_cast<std::size_t>(t.modifyScheme);
    for (const ModifyItem &item : modifyItems()) {
        QWidget *widget = makeModifyWidget(t, item, content);
        place(grid, widget, item.at[scheme]);
        // Stored by role and not by position in the list, so later lookups do not depend on the
        // order of modifyItems().
        w.modify[static_cast<std::size_t>(item.role)] = widget;
        // The table decides which boxes get the tooltip: the edit slot boxes, the inputs box
        // alone, or none.
        const bool tip = (item.editSlotBox && t.inputSetupTip == InputSetupTip::EditBoxes)
                         || (item.role == ModifyRole::EditInputs && t.inputSetupTip == InputSetupTip::InputsBox);
        if (tip)
            widget->setToolTip(mainWindowText(kInputSetupToolTip));
    }
    // The two switching directions exclude each other; they are the only auto-exclusive boxes here.
    w.modifyCheck(ModifyRole::AmpToPre)->setAutoExclusive(true);
    // Qt groups auto-exclusive buttons by their parent, so both boxes must stay in the same
    // content widget. A click on the checked one does not clear it.
    w.modifyCheck(ModifyRole::PreToAmp)->setAutoExclusive(true);
    // A buddy lets a label's shortcut letter move the focus to its combo box. This waits until the
    // loop is done, because both widgets of a pair must exist, whichever the list names first.
    for (const auto &[label, combo] : {std::pair{ModifyRole::InputOneLabel, ModifyRole::SourceOne},
                                       {ModifyRole::InputTwoLabel, ModifyRole::SourceTwo},
                                       {ModifyRole::GuitarInLabel, ModifyRole::GuitarInput}})
        qobject_cast<QLabel *>(w.modifyWidget(label))->setBuddy(w.modifyWidget(combo));
}

// The tab order follows the reading order of the tab: directory row, conversion boxes kind by kind,
// translation, the modify area row by row, backup, Run, Preview.
void setTabOrder(FamilyTabWidgets &w)
{
    QList<QWidget *> chain{w.directory, w.browse};
    // The array is indexed by source first, so the kind has to be the outer loop here to get all
    // preset boxes, then all bundle boxes, then all setlist boxes.
    for (std::size_t k = 0; k < 3; ++k) {
        for (const auto &source : w.convert)
            chain << source[k];
    }
    chain << w.translate;
    for (const ModifyItem &item : modifyItems()) {
        // Labels and lines take no part in the chain. The rest follow in list order, so the order
        // of modifyItems() is also the keyboard order of this area.
        if (item.kind == WidgetKind::CheckBox || item.kind == WidgetKind::ComboBox)
            chain << w.modifyWidget(item.role);
    }
    chain << w.backup << w.run << w.preview;
    // Each call puts the second widget right after the first, so the pairs must be linked from
    // front to back: for a, b, c first (a, b), then (b, c).
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Gives the conversion and modify areas the room their content asks for in that proportion, so
// that at a size where everything fits neither scrolls.
void shareHeight(QGridLayout *grid, const FamilyTabTable &t, QScrollArea *convertArea, QScrollArea *modifyArea)
{
    // The hints are taken from the content widgets, so both areas must be filled before this runs.
    // Hints of 300 and 200 become stretch factors 300 and 200, which split 500 pixels into 300 and
    // 200.
    const int convertHeight = convertArea->widget()->sizeHint().height();
    const int modifyHeight = modifyArea->widget()->sizeHint().height();
    grid->setRowStretch(roleAt(t, TabRole::ConvertArea).row, convertHeight);
    grid->setRowStretch(roleAt(t, TabRole::ModifyArea).row, modifyHeight);
}

} // namespace

// Gives null when the role belongs to a label, line or combo box.
QCheckBox *FamilyTabWidgets::modifyCheck(ModifyRole role) const
{
    return qobject_cast<QCheckBox *>(modifyWidget(role));
}

// Gives null when the role is not a combo box.
QComboBox *FamilyTabWidgets::modifyCombo(ModifyRole role) const
{
    return qobject_cast<QComboBox *>(modifyWidget(role));
}

FamilyTabWidgets buildFamilyTab(const FamilyTabTable &t, QTabWidget *tabs)
{
    FamilyTabWidgets w;
    // Only the address is kept, so the table row must outlive the returned struct.
    w.table = &t;
    // The page has no parent until addTab() takes it over at the end.
    w.page = new QWidget();
    w.page->setObjectName(QString::fromLatin1(t.page));
    QGridLayout *grid = makeGrid(w.page, t.grid);

    QLabel *header = makeLabel(w.page, roleName(t, TabRole::Header), mainWindowText(t.headerText));
    makeHeader(header);
    place(grid, header, roleAt(t, TabRole::Header));

    w.directory =
        makeDirectoryField(w.page, roleName(t, TabRole::Directory), mainWindowText("Select a Directory with Files"));
    place(grid, w.directory, roleAt(t, TabRole::Directory));
    w.browse = makeButton(w.page, roleName(t, TabRole::Browse), mainWindowText("&Browse"),
                          mainWindowText("Press button to choose a directory"));
    fixButtonWidth(w.browse);
    place(grid, w.browse, roleAt(t, TabRole::Browse));

    place(grid, makeLabel(w.page, roleName(t, TabRole::ConvertHeading), mainWindowText(t.convertHeadingText)),
          roleAt(t, TabRole::ConvertHeading));
    // Kept apart from the area variable below, because shareHeight() needs this area again once
    // the modify area is filled.
    QScrollArea *convertArea = nullptr;
    QGridLayout *areaGrid =
        makeScrollArea(w.page, t.roles[static_cast<std::size_t>(TabRole::ConvertArea)].name, t.convertArea.content,
                       t.convertArea.grid, &convertArea);
    place(grid, convertArea, roleAt(t, TabRole::ConvertArea));
    buildConversionArea(t, areaGrid, w);
    QScrollArea *area = nullptr;

    // The single & is right here: a label without a buddy shows it as it stands.
    place(grid,
          makeLabel(w.page, roleName(t, TabRole::TranslateHeading), mainWindowText("Translate POD HD 300 & 400 Files:")),
          roleAt(t, TabRole::TranslateHeading));
    areaGrid = makeScrollArea(w.page, t.roles[static_cast<std::size_t>(TabRole::TranslateArea)].name,
                              t.translateArea.content, t.translateArea.grid, &area);
    place(grid, area, roleAt(t, TabRole::TranslateArea));
    // Must come before the height is measured: the limit is the content's hint plus the frame at
    // top and bottom, so a hint of 50 with a frame of 1 gives 52.
    buildTranslationArea(t, areaGrid, w);
    // Two rows need no scrolling: the room goes to the conversion and modify areas instead.
    area->setMaximumHeight(areaGrid->parentWidget()->sizeHint().height() + 2 * area->frameWidth());
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    place(grid, makeLabel(w.page, roleName(t, TabRole::ModifyHeading), mainWindowText(t.modifyHeadingText)),
          roleAt(t, TabRole::ModifyHeading));
    QScrollArea *modifyArea = nullptr;
    // areaGrid is reused and now points to the modify area's grid, so nothing more can be added to
    // the translation area through it.
    areaGrid = makeScrollArea(w.page, t.roles[static_cast<std::size_t>(TabRole::ModifyArea)].name,
                              t.modifyArea.content, t.modifyArea.grid, &modifyArea);
    place(grid, modifyArea, roleAt(t, TabRole::ModifyArea));
    buildModifyArea(t, areaGrid, w);
    shareHeight(grid, t, convertArea, modifyArea);

    place(grid, makeLabel(w.page, roleName(t, TabRole::GeneralHeading), mainWindowText("General:")),
          roleAt(t, TabRole::GeneralHeading));
    w.backup = makeCheckBox(w.page, roleName(t, TabRole::Backup), mainWindowText("Make bac&kup"), true);
    place(grid, w.backup, roleAt(t, TabRole::Backup));
    w.status = makeLabel(w.page, roleName(t, TabRole::Status), QString());
    makeStatusLabel(w.status);
    place(grid, w.status, roleAt(t, TabRole::Status));
    w.run = makeButton(w.page, roleName(t, TabRole::Run), mainWindowText("&Run"),
                       mainWindowText("Click to perform selected actions"));
    fixButtonWidth(w.run);
    place(grid, w.run, roleAt(t, TabRole::Run));
    // In a row of its own under Run, so that every cell of the page keeps its place.
    w.preview = makeButton(w.page, objectName(t, "BtnPreview"), mainWindowText("&Preview"),
                           mainWindowText("Click to see what Run would do, without changing any file"));
    fixButtonWidth(w.preview);
    // Preview has no role in the table; its place is derived from Run's. With Run in row 12 it
    // goes to row 13 of the same column, a cell the table must leave free.
    const GridPlace runAt = roleAt(t, TabRole::Run);
    place(grid, w.preview, {runAt.row + 1, runAt.column, 1, 1});
    // Comes after the last button is made, since the chain ends with Preview and needs every
    // recorded widget.
    setTabOrder(w);

    // Appends the page, so the tabs appear in the order of the calls, and gives its ownership to
    // the tab widget.
    tabs->addTab(w.page, mainWindowText(t.title));
    return w;
}

} // namespace pm::ui
