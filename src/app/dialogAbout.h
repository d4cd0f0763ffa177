// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window: a plain top-level widget (not a dialog class) that shows the program's icon,
// version and license and says where to report problems and find help. "Okay" or Escape closes it.

#include <QWidget>

#include <memory>

namespace pm::ui {
class AboutForm;
}

namespace pm {

class dialogAbout : public QWidget {
    Q_OBJECT

public:
    explicit dialogAbout(QWidget *parent = nullptr);
    ~dialogAbout() override;

private:
    std::unique_ptr<ui::AboutForm> ui;
};

} // namespace pm
