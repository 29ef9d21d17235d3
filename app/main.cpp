// varnolix: the plate lookup window.
#include <QApplication>
#include <QIcon>

#include "ui/qt/StyleManager.h"
#include "ui/qt/Unit1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // A top-level window carries its own taskbar button; nothing to ask for.
    QApplication::setApplicationName(QStringLiteral("Varnolix"));
    // The icon, and the desktop entry that goes with the window.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/varnolix.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.varnolix.Varnolix"));
    // Before the window exists, so it is drawn in this look from the start.
    varnolix::ui::StyleManager::TrySetStyle(QStringLiteral("Tablet Light"), true);
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
