#include "app/dialogAbout.h"

#include "app/aboutForm.h"

#include <QPushButton>

namespace pm {

dialogAbout::dialogAbout(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<ui::AboutForm>())
{
    ui->setupUi(this);
    connect(ui->pb_okay, &QPushButton::clicked, this, &QWidget::close);
}

dialogAbout::~dialogAbout() = default;

} // namespace pm
