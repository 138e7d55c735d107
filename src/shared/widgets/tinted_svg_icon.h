#pragma once

#include <QColor>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// An SVG icon drawn at the item's size with every opaque part in one colour. Icons of the same
// picture, size and colour in a window share one texture, so a list of cards with the same
// icons draws them from one texture instead of painting one per card.
class TintedSvgIcon : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // "assets/icons/name.svg", an application asset, or a qrc:/file: URL.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged)

public:
    explicit TintedSvgIcon(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

signals:
    void sourceChanged();
    void colourChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QString m_source;
    QColor m_colour = Qt::white;
};
