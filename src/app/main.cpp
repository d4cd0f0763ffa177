// Patchmorph's window: the application object from the command line, one main window, and the
// event loop, which ends when the last window closes.

#include "app/mainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Patchmorph"));
    QApplication::setApplicationVersion(QStringLiteral(PATCHMORPH_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Patchmorph"));

    pm::MainWindow window;
    window.show();
    return QApplication::exec();
}
