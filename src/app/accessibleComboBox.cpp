// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accessibleComboBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace pm {

namespace {

// Reports the combo box's accessible name and its current choice as two separate texts, and leaves
// other texts to the base class.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return comboBox()->accessibleName();
        case QAccessible::Value:
            return comboBox()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    // Both menu and press open the list. On a disabled box they are dropped, not handed to the
    // base class.
    void doAction(const QString &actionName) override
    {
        if (actionName == showMenuAction() || actionName == pressAction()) {
            if (comboBox()->isEnabled())
                comboBox()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    // The cast holds because the constructor accepts nothing but a QComboBox.
    QComboBox *comboBox() const { return static_cast<QComboBox *>(widget()); }
};

} // namespace

// Returning null lets Qt go on to its other factories, so editable and unnamed boxes keep their
// usual interface. Qt also tries base class names, so subclasses of QComboBox can arrive here too.
QAccessibleInterface *namedComboBoxAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto *combo = qobject_cast<QComboBox *>(object);
    if (!combo || combo->isEditable() || combo->accessibleName().isEmpty())
        return nullptr;
    return new NamedComboBox(combo);
}

void installAccessibleComboBoxes()
{
    // A static initializer runs once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&namedComboBoxAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace pm
