/*
 * Makes the sidebar's C++ calculations callable from QML bindings through a singleton without
 * state: results depend on the arguments passed, so a binding has to name everything it depends
 * on.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// LeftSidebarGeometry and the banner's image rule for QML.
class LeftSidebarLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static double sidebarWidth(double zoom);
    Q_INVOKABLE static double bannerHeight(double sidebarWidth, double borderWidth);
    Q_INVOKABLE static double indicatorTop(int index, double bannerHeight);
    Q_INVOKABLE static bool bannerShowsImage(const QString &bannerUrl, const QString &cookieHeader);
};
