// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Combo boxes that tell assistive technology their name. On Linux the toolkit reports a combo
// box's current item as its name and leaves the naming to a buddy label, which the window's
// combo boxes under a check box cannot have; this interface reports the name set on the box
// ("1. Amp") and the current item as its value.

class QAccessibleInterface;
class QObject;
class QString;

namespace pm {

// The factory for QAccessible::installFactory: takes the combo boxes that carry an accessible
// name, leaves every other object to the toolkit.
QAccessibleInterface *namedComboBoxAccessible(const QString &className, QObject *object);

// Installs the factory once for the process.
void installAccessibleComboBoxes();

} // namespace pm
