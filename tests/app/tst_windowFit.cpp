// SPDX-License-Identifier: GPL-3.0-or-later
// The window's first size on a screen with room for everything: no scroll area of any tab scrolls,
// so every box can be seen at once; on a small screen the window still fits on it.

#include "app/mainWindow.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTest>

namespace {

int g_screenHeight = 0;

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scrollAreasShowTheirWholeContent();
    void scrollAreasTakeTheRoomTheWindowIsGiven();
};

void TestWindowFit::scrollAreasShowTheirWholeContent()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().height(), g_screenHeight);
    pm::MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.width() >= 626 && w.height() >= 680);
    QVERIFY(w.height() <= g_screenHeight);
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        for (QScrollArea *area : tabs->widget(i)->findChildren<QScrollArea *>()) {
            if (!area->isVisible())
                continue; // the HD 300 / 400 pages not shown
            QVERIFY2(area->verticalScrollBar()->maximum() == 0, qPrintable(area->objectName()));
            QVERIFY2(area->horizontalScrollBar()->maximum() == 0, qPrintable(area->objectName()));
        }
    }
}

// Made taller than it starts, the window gives the room to its scroll areas (the HD 300 / 400 tab's
// with a mapping page shown), not to gaps between rows.
void TestWindowFit::scrollAreasTakeTheRoomTheWindowIsGiven()
{
    pm::MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    auto *pages = w.findChild<QStackedWidget *>(QStringLiteral("threeStackedWidget"));
    QVERIFY(tabs && pages);
    pages->setCurrentIndex(1);
    const auto areaHeights = [&](int tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        int sum = 0;
        for (QScrollArea *area : tabs->widget(tab)->findChildren<QScrollArea *>()) {
            if (area->isVisible())
                sum += area->height();
        }
        return sum;
    };
    QList<int> before;
    for (int i = 0; i < tabs->count(); ++i)
        before << areaHeights(i);
    constexpr int kMore = 300;
    w.resize(w.width() + 200, w.height() + kMore);
    QApplication::processEvents();
    for (int i = 0; i < tabs->count(); ++i) {
        const int grown = areaHeights(i) - before.at(i);
        QVERIFY2(grown >= kMore - 10,
                 qPrintable(QStringLiteral("%1: %2 of %3 more pixels").arg(tabs->tabText(i)).arg(grown).arg(kMore)));
    }
}

int main(int argc, char *argv[])
{
    // A screen taller than the window's whole content.
    g_screenHeight = 2000;
    QTemporaryFile config;
    if (!config.open())
        return 1;
    config.write(QStringLiteral("{\"screens\": [{\"name\": \"tall\", \"x\": 0, \"y\": 0, \"width\": 1600, \"height\": %1, "
                                "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                     .arg(g_screenHeight)
                     .toUtf8());
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowFit.moc"
