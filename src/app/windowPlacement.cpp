// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowPlacement.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace pm {

void centreOver(QWidget *window, const QWidget *over)
{
    if (!window || !over)
        return;
    // Shown, a window grows to what its layout needs: placed at that size, it stays centred.
    window->ensurePolished();
    if (window->layout())
        window->layout()->activate();
    window->resize(window->size().expandedTo(window->minimumSizeHint()));
    QRect placed(QPoint(0, 0), window->size());
    placed.moveCenter(over->frameGeometry().center());
    if (const QScreen *screen = over->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width())));
        placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height())));
    }
    window->move(placed.topLeft());
}

} // namespace pm
