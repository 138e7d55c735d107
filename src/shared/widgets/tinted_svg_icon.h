#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QSvgRenderer;

// An SVG icon drawn at the item's size with every opaque part in one colour.
class TintedSvgIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // "assets/icons/name.svg", an application asset, or a qrc:/file: URL.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged)

public:
    explicit TintedSvgIcon(QQuickItem *parent = nullptr);
    ~TintedSvgIcon() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void colourChanged();

private:
    QString m_source;
    QColor m_colour = Qt::white;
    QSvgRenderer *m_renderer = nullptr;
};
