#pragma once

#include <QByteArray>
#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QUrl>

#include <memory>

// A window holding a scene of the app's QML module, not yet shown; null (with the QML errors
// logged) when the scene does not compile. `qml` is the scene without its imports.
inline std::unique_ptr<QQuickView> createQmlView(const QByteArray &qml, const QUrl &url = QUrl(QStringLiteral("qrc:/test/View.qml")))
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    QQmlComponent component(view->engine());
    component.setData("import QtQuick\nimport Corvalen\n" + qml, url);
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    view->setContent(QUrl(), nullptr, root);
    return view;
}
