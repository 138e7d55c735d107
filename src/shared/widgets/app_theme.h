/*
 * Gives QML one shared object for design values, each a read-only property backed by a getter. All
 * the properties are CONSTANT, so bindings are never told of a change: a value that could vary
 * while the application runs would need a notify signal instead.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The palette, outline and blur values for QML, read from AppColours, AppBoxStyles and
// AppFilters so that no view repeats a colour or size.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor window READ window CONSTANT)
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor cyan READ cyan CONSTANT)
    Q_PROPERTY(QColor magenta READ magenta CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor tint READ tint CONSTANT)
    Q_PROPERTY(QColor videoBackgroundTint READ videoBackgroundTint CONSTANT)
    Q_PROPERTY(QColor bgAlpha READ bgAlpha CONSTANT)
    Q_PROPERTY(qreal borderOutlineWidth READ borderOutlineWidth CONSTANT)
    Q_PROPERTY(QColor borderOutlineColour READ borderOutlineColour CONSTANT)
    Q_PROPERTY(qreal selectedServerBannerBorderWidth READ selectedServerBannerBorderWidth CONSTANT)
    Q_PROPERTY(qreal blurSigma READ blurSigma CONSTANT)
    Q_PROPERTY(qreal videoBackgroundBlurSigma READ videoBackgroundBlurSigma CONSTANT)

public:
    using QObject::QObject;

    QColor window() const;
    QColor panel() const;
    QColor outline() const;
    QColor secondary() const;
    QColor cyan() const;
    QColor magenta() const;
    QColor yellow() const;
    QColor tint() const;
    QColor videoBackgroundTint() const;
    QColor bgAlpha() const;
    // Width and colour are separate properties taken from the same outline style, as QML cannot
    // read the C++ style struct itself.
    qreal borderOutlineWidth() const;
    QColor borderOutlineColour() const;
    qreal selectedServerBannerBorderWidth() const;
    qreal blurSigma() const;
    qreal videoBackgroundBlurSigma() const;

    // QML picks between the two overloads by the number of arguments; the second hands its
    // fallback on to AppColours along with the text.
    Q_INVOKABLE QColor fromHex(const QString &text) const;
    Q_INVOKABLE QColor fromHex(const QString &text, const QColor &fallback) const;
};
