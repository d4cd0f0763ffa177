#pragma once
// The About window's form: the text label, the "Okay" button and a spacer under them.

#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace pm::ui {

class AboutForm {
public:
    QGridLayout *gridLayout = nullptr;
    QLabel *l_about = nullptr;
    QPushButton *pb_okay = nullptr;

    void setupUi(QWidget *window);
};

// The label's rich text: three paragraphs, then the program's version.
QString aboutText();

} // namespace pm::ui
