// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toneDetailWindow.h"

#include "app/fileTable.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace pm {

// Builds a read-only text window from finished strings: a heading, the lines joined into one
// fixed-width block, and a Close button. The constructor does all the work and keeps no pointers,
// since the widgets are children of the window and go with it.
ToneDetailWindow::ToneDetailWindow(const QString &title, const QString &heading, const QStringList &lines,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("toneDetailWindow"));
    // Closing frees the object, so it has to be made with new and not used once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(this, QStringLiteral("toneDetailHeading"), heading));
    auto *text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("toneDetailText"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so the box reports it through rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
}

} // namespace pm
