// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window's form: the program's icon beside the text label, and the "Okay" button under
// the text. The window takes the size of its content.

#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace pm::ui {

class AboutForm {
public:
    QGridLayout *gridLayout = nullptr;
    QLabel *l_icon = nullptr;
    QLabel *l_about = nullptr;
    QPushButton *pb_okay = nullptr;

    void setupUi(QWidget *window);
};

// The label's rich text: the program's name and version, two paragraphs on reporting problems,
// and the license with where its terms and the source are.
QString aboutText();

} // namespace pm::ui
