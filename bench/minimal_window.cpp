// The yardstick for start-up: the least a Qt Widgets program that shows one
// line of CJK text does.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("京A北京市（京）北京市"));
    label.setWindowTitle(QStringLiteral("Minimal CJK window"));
    label.show();
    return QApplication::exec();
}
