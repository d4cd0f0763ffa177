// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/aboutForm.h"

#include "app/formParts.h"
#include "app/projectContact.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace pm::ui {

namespace {

// Looks the text up in the "dialogAbout" context and gives it back unchanged if no translation is
// installed. The English literals are the lookup keys, so rewording one loses its translation.
QString aboutString(const char *text)
{
    return QCoreApplication::translate("dialogAbout", text);
}

// Takes plain text and escapes both parts itself. Both go into one arg() call, so a "%20" in the
// address is not mistaken for a placeholder.
QString link(const QString &target, const QString &shown)
{
    return QStringLiteral("<a href=\"%1\"><span style=\"text-decoration: underline; color:#0000ff;\">%2</span></a>")
        .arg(target.toHtmlEscaped(), shown.toHtmlEscaped());
}

constexpr int kIconSize = 64;
// Label width, counted in average character widths of its font.
constexpr int kTextColumns = 64;

// Inserts the html as it stands, so callers escape plain text first.
QString paragraph(const QString &html)
{
    return QStringLiteral("<p>%1</p>").arg(html);
}

} // namespace

// Each text is translated, filled in and escaped before markup is put round it; escaping later
// would show the tags as text.
QString aboutText()
{
    QString html = QStringLiteral("<html><head/><body>");
    html += paragraph(QStringLiteral("<b>%1</b>")
                          .arg(aboutString("Patchmorph %1").arg(QStringLiteral(PATCHMORPH_VERSION)).toHtmlEscaped()));
    html += paragraph(aboutString("If you find any files that do not work, please give me a note, so i can probably "
                                  "adjust the application.")
                          .toHtmlEscaped());
    html += paragraph(aboutString("Any suggestions about improvements are also welcomed.").toHtmlEscaped());
    // The project has no contact address or web site yet: the license takes their place.
    QString license = aboutString("Free software under the %1 (%2); the terms are in %3.")
                          .arg(QLatin1String(kLicenseTitle), QLatin1String(kLicenseName), installedCopyrightFile())
                          .toHtmlEscaped();
    const QString source = QString::fromLatin1(kSourceAddress);
    // An empty address drops the whole sentence. The link is appended after the license text was
    // escaped, since its own tags must survive.
    if (!source.isEmpty())
        license += QLatin1Char(' ') + aboutString("Source code: ").toHtmlEscaped() + link(source, source);
    html += paragraph(license);
    html += QStringLiteral("</body></html>");
    return html;
}

// Every widget gets the window as parent, which deletes it; the form's pointers do not own
// anything. No signal is connected here, so the button's action is left to the caller.
void AboutForm::setupUi(QWidget *window)
{
    // A name the window already has is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("dialogAbout"));
    window->setWindowTitle(aboutString("About"));

    gridLayout = makeGrid(window, "gridLayout");
    // The window is as large as its content, and stays so.
    gridLayout->setSizeConstraint(QLayout::SetFixedSize);

    l_icon = new QLabel(window);
    l_icon->setObjectName(QStringLiteral("l_icon"));
    l_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The icon theme is asked first, by desktop file name, with the application's window icon as
    // fallback. If both are null the label stays empty but keeps its grid cell.
    const QIcon icon = QIcon::fromTheme(QGuiApplication::desktopFileName(), QGuiApplication::windowIcon());
    if (!icon.isNull()) {
        window->setWindowIcon(icon);
        l_icon->setPixmap(icon.pixmap(kIconSize, kIconSize));
    }
    gridLayout->addWidget(l_icon, 0, 0, 1, 1);

    l_about = new QLabel(window);
    l_about->setObjectName(QStringLiteral("l_about"));
    QFont small(QStringLiteral("Sans Serif"), 8);
    // Guides the choice of a substitute where the named family is not installed.
    small.setStyleHint(QFont::SansSerif);
    l_about->setFont(small);
    l_about->setTextFormat(Qt::RichText);
    l_about->setWordWrap(true);
    l_about->setAlignment(Qt::AlignTop | Qt::AlignJustify);
    // Links are shown, not followed: clicking them does nothing.
    l_about->setOpenExternalLinks(false);
    l_about->setTextInteractionFlags(Qt::NoTextInteraction);
    l_about->setText(aboutText());
    // A line of about 60 characters; the height follows from the wrapped text.
    l_about->setFixedWidth(QFontMetrics(small).averageCharWidth() * kTextColumns);
    gridLayout->addWidget(l_about, 0, 1, 1, 1);

    pb_okay = new QPushButton(window);
    pb_okay->setObjectName(QStringLiteral("pb_okay"));
    pb_okay->setText(aboutString("Okay"));
    pb_okay->setDefault(true);
    gridLayout->addWidget(pb_okay, 1, 1, 1, 1, Qt::AlignRight);
}

} // namespace pm::ui
