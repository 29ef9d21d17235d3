#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "ui/qt/StyleManager.h"

using varnolix::ui::StyleManager;

namespace {

// The name of the widget style under any layer the look adds on top.
QString BaseStyleName() {
    const QStyle* style = QApplication::style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
        style = proxy->baseStyle();
    }
    return style->name();
}

}  // namespace

class StyleManagerTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::setStyle(QStringLiteral("Windows")); }

    void theTabletLightLookIsCompiledIn() {
        QVERIFY(StyleManager::StyleNames().contains(QStringLiteral("Tablet Light")));
    }

    void findsLooksByNameWithoutRegardToCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("applied");
        QTest::newRow("as named") << "Tablet Light" << true;
        QTest::newRow("lower case") << "tablet light" << true;
        QTest::newRow("upper case") << "TABLET LIGHT" << true;
        QTest::newRow("part of the name") << "Tablet" << false;
        QTest::newRow("trailing space") << "Tablet Light " << false;
        QTest::newRow("empty") << "" << false;
    }
    void findsLooksByNameWithoutRegardToCase() {
        QFETCH(QString, name);
        QFETCH(bool, applied);
        QCOMPARE(StyleManager::TrySetStyle(name, false), applied);
        if (applied) {
            QCOMPARE(BaseStyleName(), QStringLiteral("fusion"));
            QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xf0, 0xf0, 0xf0));
        } else {
            QCOMPARE(BaseStyleName(), QStringLiteral("windows"));
        }
    }

    void anUnknownNameIsReportedInADialogAndChangesNothing() {
        QString title;
        QString text;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                box->accept();
            }
        });
        QCOMPARE(StyleManager::TrySetStyle(QStringLiteral("Carbon"), true), false);
        QCOMPARE(title, QCoreApplication::applicationName());
        QVERIFY(text.contains(QStringLiteral("Carbon")));
        QCOMPARE(BaseStyleName(), QStringLiteral("windows"));
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnolix"));
    StyleManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "style_manager_test.moc"
