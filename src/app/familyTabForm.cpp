#include "app/familyTabForm.h"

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

constexpr std::array<const char *, 3> kKindWords{"Presets", "Bundles", "Setlists"};
constexpr std::array<const char *, 3> kSectionTexts{"Presets:", "Bundles:", "Setlists:"};

QString objectName(const FamilyTabTable &t, const char *suffix)
{
    return QString::fromLatin1(variantInfo(t.variant).tabPrefix) + QString::fromLatin1(suffix);
}

GridPlace roleAt(const FamilyTabTable &t, TabRole role)
{
    return t.roles[static_cast<std::size_t>(role)].at;
}

QString roleName(const FamilyTabTable &t, TabRole role)
{
    return QString::fromLatin1(t.roles[static_cast<std::size_t>(role)].name);
}

// "Patch HD 500X Presets to 500 (.5xe -> .h5e)"
QString conversionText(const FamilyTabTable &t, DeviceVariant source, FileKind kind)
{
    const char *target = kind == FileKind::Bundle ? t.bundleTargetName : variantInfo(t.variant).shortName;
    return mainWindowText("Patch HD %1 %2 to %3 (%4 -> %5)")
        .arg(QString::fromLatin1(variantInfo(source).shortName),
             mainWindowText(kKindWords[static_cast<std::size_t>(kind)]), QString::fromLatin1(target),
             extension(source, kind), extension(t.variant, kind));
}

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
            const QString name = objectName(t, "ChkbxPatch") + QString::fromLatin1(variantInfo(sources[s]).nameStem)
                                 + QLatin1Char(kindLetter(kind));
            QCheckBox *box = makeCheckBox(content, name, conversionText(t, sources[s], kind));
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
    w.translate = makeCheckBox(content, objectName(t, "ChkbxPatchH3e"),
                               mainWindowText("Translate POD HD 300 && 400 Presets (.h3e && .h4e -> %1)")
                                   .arg(extension(t.variant, FileKind::Preset)));
    place(grid, w.translate, {1, 0, 1, t.translateColumnSpan});
}

QWidget *makeModifyWidget(const FamilyTabTable &t, const ModifyItem &item, QWidget *content)
{
    switch (item.kind) {
    case WidgetKind::Label:
        return makeLabel(content, objectName(t, item.nameSuffix), mainWindowText(item.text));
    case WidgetKind::ComboBox:
        return makeComboBox(content, objectName(t, item.nameSuffix));
    case WidgetKind::Line: {
        const std::size_t line = item.role == ModifyRole::FirstLine ? 0 : item.role == ModifyRole::SecondLine ? 1 : 2;
        return makeLine(content, QString::fromLatin1(t.lineNames[line]));
    }
    case WidgetKind::CheckBox:
        break;
    }
    const bool kindBox = item.role == ModifyRole::ModifyPresets || item.role == ModifyRole::ModifyBundles
                         || item.role == ModifyRole::ModifySetlists;
    if (!kindBox)
        return makeCheckBox(content, objectName(t, item.nameSuffix), mainWindowText(item.text));
    const auto kind = static_cast<FileKind>(static_cast<int>(item.role) - static_cast<int>(ModifyRole::ModifyPresets));
    const QString name = objectName(t, item.nameSuffix) + QString::fromLatin1(variantInfo(t.variant).nameStem)
                         + QLatin1Char(kindLetter(kind));
    return makeCheckBox(content, name, mainWindowText(item.text).arg(extension(t.variant, kind)));
}

void buildModifyArea(const FamilyTabTable &t, QGridLayout *grid, FamilyTabWidgets &w)
{
    QWidget *content = grid->parentWidget();
    const auto scheme = static_cast<std::size_t>(t.modifyScheme);
    for (const ModifyItem &item : modifyItems()) {
        QWidget *widget = makeModifyWidget(t, item, content);
        place(grid, widget, item.at[scheme]);
        w.modify[static_cast<std::size_t>(item.role)] = widget;
        const bool tip = (item.editSlotBox && t.inputSetupTip == InputSetupTip::EditBoxes)
                         || (item.role == ModifyRole::EditInputs && t.inputSetupTip == InputSetupTip::InputsBox);
        if (tip)
            widget->setToolTip(mainWindowText(kInputSetupToolTip));
    }
    // The two switching directions exclude each other; they are the only auto-exclusive boxes here.
    w.modifyCheck(ModifyRole::AmpToPre)->setAutoExclusive(true);
    w.modifyCheck(ModifyRole::PreToAmp)->setAutoExclusive(true);
}

} // namespace

QCheckBox *FamilyTabWidgets::modifyCheck(ModifyRole role) const
{
    return qobject_cast<QCheckBox *>(modifyWidget(role));
}

QComboBox *FamilyTabWidgets::modifyCombo(ModifyRole role) const
{
    return qobject_cast<QComboBox *>(modifyWidget(role));
}

FamilyTabWidgets buildFamilyTab(const FamilyTabTable &t, QTabWidget *tabs)
{
    FamilyTabWidgets w;
    w.table = &t;
    w.page = new QWidget();
    w.page->setObjectName(QString::fromLatin1(t.page));
    QGridLayout *grid = makeGrid(w.page, t.grid);

    QLabel *header = makeLabel(w.page, roleName(t, TabRole::Header), mainWindowText(t.headerText));
    makeHeader(header);
    place(grid, header, roleAt(t, TabRole::Header));

    w.directory = makeLineEdit(w.page, roleName(t, TabRole::Directory), mainWindowText("Select a Directory with Files"));
    place(grid, w.directory, roleAt(t, TabRole::Directory));
    w.browse = makeButton(w.page, roleName(t, TabRole::Browse), mainWindowText("Browse"),
                          mainWindowText("Press button to choose a directory"));
    place(grid, w.browse, roleAt(t, TabRole::Browse));

    place(grid, makeLabel(w.page, roleName(t, TabRole::ConvertHeading), mainWindowText(t.convertHeadingText)),
          roleAt(t, TabRole::ConvertHeading));
    QScrollArea *area = nullptr;
    QGridLayout *areaGrid =
        makeScrollArea(w.page, t.roles[static_cast<std::size_t>(TabRole::ConvertArea)].name, t.convertArea.content,
                       t.convertArea.grid, &area);
    place(grid, area, roleAt(t, TabRole::ConvertArea));
    buildConversionArea(t, areaGrid, w);

    place(grid,
          makeLabel(w.page, roleName(t, TabRole::TranslateHeading), mainWindowText("Translate POD HD 300 & 400 Files:")),
          roleAt(t, TabRole::TranslateHeading));
    areaGrid = makeScrollArea(w.page, t.roles[static_cast<std::size_t>(TabRole::TranslateArea)].name,
                              t.translateArea.content, t.translateArea.grid, &area);
    place(grid, area, roleAt(t, TabRole::TranslateArea));
    buildTranslationArea(t, areaGrid, w);
    // Two rows need no scrolling: the room goes to the conversion and modify areas instead.
    area->setMaximumHeight(areaGrid->parentWidget()->sizeHint().height() + 2 * area->frameWidth());
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    place(grid, makeLabel(w.page, roleName(t, TabRole::ModifyHeading), mainWindowText(t.modifyHeadingText)),
          roleAt(t, TabRole::ModifyHeading));
    areaGrid = makeScrollArea(w.page, t.roles[static_cast<std::size_t>(TabRole::ModifyArea)].name,
                              t.modifyArea.content, t.modifyArea.grid, &area);
    place(grid, area, roleAt(t, TabRole::ModifyArea));
    buildModifyArea(t, areaGrid, w);

    place(grid, makeLabel(w.page, roleName(t, TabRole::GeneralHeading), mainWindowText("General:")),
          roleAt(t, TabRole::GeneralHeading));
    w.backup = makeCheckBox(w.page, roleName(t, TabRole::Backup), mainWindowText("Make backup"), true);
    place(grid, w.backup, roleAt(t, TabRole::Backup));
    w.status = makeLabel(w.page, roleName(t, TabRole::Status), QString());
    place(grid, w.status, roleAt(t, TabRole::Status));
    w.run = makeButton(w.page, roleName(t, TabRole::Run), mainWindowText("Run"),
                       mainWindowText("Click to perform selected actions"));
    place(grid, w.run, roleAt(t, TabRole::Run));

    tabs->addTab(w.page, mainWindowText(t.title));
    return w;
}

} // namespace pm::ui
