// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the windows the main window opens appear: over it, not where the window manager puts a
// window it knows nothing of (a corner of the screen).

class QWidget;

namespace pm {

// Moves `window` (not shown yet, at its first size) so that its centre is the centre of `over`,
// kept on the screen `over` is on.
void centreOver(QWidget *window, const QWidget *over);

} // namespace pm
