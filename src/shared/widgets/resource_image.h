#pragma once

#include <QQuickItem>
#include <QSize>
#include <QtQml/qqmlregistration.h>

// A picture from the application's resources, read at `sourceSize` and drawn at the item's size
// with linear filtering. Qt Quick's Image does the same but its first load scans
// every image format plugin, which start-up cannot afford for the title bar's icon.
class ResourceImage : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // A ":/..." or "qrc:/..." path.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceSizeChanged)

public:
    explicit ResourceImage(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    QSize sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSize &size);

signals:
    void sourceChanged();
    void sourceSizeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QString m_source;
    QSize m_sourceSize;
    bool m_dirty = true;
};
