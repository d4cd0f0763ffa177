// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogAbout.h"

#include "app/aboutForm.h"

#include <QPushButton>
#include <QShortcut>

namespace pm {

dialogAbout::dialogAbout(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<ui::AboutForm>())
{
    ui->setupUi(this);
    connect(ui->pb_okay, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes it as it would a dialog; Enter and Space press "Okay", which has the focus.
    auto *escape = new QShortcut(QKeySequence::Cancel, this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    ui->pb_okay->setFocus();
}

dialogAbout::~dialogAbout() = default;

} // namespace pm
