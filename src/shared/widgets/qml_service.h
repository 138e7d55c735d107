#pragma once

#include <QJSEngine>

// The QML singleton of a process-wide service: the instance its owner holds, which the engine
// must not delete.
template<typename T>
T *qmlService(T &service)
{
    QJSEngine::setObjectOwnership(&service, QJSEngine::CppOwnership);
    return &service;
}
