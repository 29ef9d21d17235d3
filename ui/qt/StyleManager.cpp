#include "ui/qt/StyleManager.h"

#include <QApplication>
#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <optional>

namespace varnolix::ui {
namespace {

const QString StylesFolder = QStringLiteral(":/styles");

std::optional<QJsonObject> ReadDescription(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject() || !document.object().value(QStringLiteral("name")).isString()) {
        return std::nullopt;
    }
    return document.object();
}

template <typename Visit>
void ForEachDescription(Visit visit) {
    QDirIterator it(StylesFolder, {QStringLiteral("*.json")}, QDir::Files);
    QStringList paths;
    while (it.hasNext()) {
        paths.append(it.next());
    }
    paths.sort();
    for (const QString& path : paths) {
        if (const std::optional<QJsonObject> description = ReadDescription(path)) {
            if (!visit(*description)) {
                return;
            }
        }
    }
}

// Every colour the description names, for every colour group; false when a
// role or colour is not understood.
bool ReadPalette(const QJsonObject& colours, QPalette& palette) {
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (auto it = colours.begin(); it != colours.end(); ++it) {
        bool known = false;
        const int role = roles.keyToValue(it.key().toLatin1().constData(), &known);
        const QColor colour = QColor::fromString(it.value().toString());
        if (!known || !colour.isValid()) {
            return false;
        }
        palette.setColor(static_cast<QPalette::ColorRole>(role), colour);
    }
    return true;
}

// Draws the tabs of page controls as push buttons, the selected one pressed.
class ButtonTabsStyle : public QProxyStyle {
public:
    explicit ButtonTabsStyle(QStyle* base) : QProxyStyle(base) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_TabBarTabShape) {
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                QStyleOptionButton button;
                button.QStyleOption::operator=(*tab);
                button.rect = tab->rect.adjusted(1, 2, -1, -1);
                if (tab->state & State_Selected) {
                    button.state |= State_Sunken | State_On;
                }
                baseStyle()->drawPrimitive(PE_PanelButtonCommand, &button, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

bool Apply(const QJsonObject& description) {
    QStyle* style = QStyleFactory::create(description.value(QStringLiteral("base")).toString());
    if (style == nullptr) {
        return false;
    }
    QPalette palette = style->standardPalette();
    if (!ReadPalette(description.value(QStringLiteral("palette")).toObject(), palette)) {
        delete style;
        return false;
    }
    if (description.value(QStringLiteral("tabs")).toString() == QStringLiteral("buttons")) {
        style = new ButtonTabsStyle(style);  // takes the base style over
    }
    QApplication::setStyle(style);  // the application owns it from here
    QApplication::setPalette(palette);
    return true;
}

}  // namespace

QStringList StyleManager::StyleNames() {
    QStringList names;
    ForEachDescription([&](const QJsonObject& description) {
        names.append(description.value(QStringLiteral("name")).toString());
        return true;
    });
    return names;
}

bool StyleManager::TrySetStyle(const QString& name, bool showError) {
    bool applied = false;
    ForEachDescription([&](const QJsonObject& description) {
        if (description.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) != 0) {
            return true;
        }
        applied = Apply(description);
        return false;
    });
    if (!applied && showError) {
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(),
                              QStringLiteral("找不到界面样式“%1”，将使用系统默认外观。").arg(name));
    }
    return applied;
}

}  // namespace varnolix::ui
