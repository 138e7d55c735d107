#pragma once

#include <QTest>

#include "support/qml_view.h"

// The scene in its window, shown and exposed; null when it does not compile or never shows.
inline std::unique_ptr<QQuickView> showQmlView(const QByteArray &qml)
{
    auto view = createQmlView(qml);
    if (!view)
        return nullptr;
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}
