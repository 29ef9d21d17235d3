#include "ui/StyleManager.h"

#include <QApplication>
#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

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

bool Apply(const QJsonObject& description) {
    QStyle* base = QStyleFactory::create(description.value(QStringLiteral("base")).toString());
    if (base == nullptr) {
        return false;
    }
    QPalette palette = base->standardPalette();
    if (!ReadPalette(description.value(QStringLiteral("palette")).toObject(), palette)) {
        delete base;
        return false;
    }
    QApplication::setStyle(base);  // the application owns it from here
    QApplication::setPalette(palette);
    // The sheet refines the look; fonts and palettes that windows set keep
    // passing to their controls as they do without one.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    qApp->setStyleSheet(description.value(QStringLiteral("styleSheet")).toString());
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
