#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The determinate ring. A new `progress` (clamped to 0–1) that differs from the last target by
// more than 0.001 animates from the value shown at that moment to it over 250 ms along an
// ease-out-cubic curve; the first one shows at once.
class ProgressCirclePainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QVariantList colours READ colours WRITE setColours NOTIFY coloursChanged)
    Q_PROPERTY(QColor trackColour READ trackColour WRITE setTrackColour NOTIFY trackColourChanged)
    Q_PROPERTY(qreal displayedValue READ displayedValue NOTIFY displayedValueChanged)
    Q_PROPERTY(qreal target READ target NOTIFY progressChanged)

public:
    static constexpr int kAnimationMs = 250;

    explicit ProgressCirclePainter(QQuickItem *parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    QVariantList colours() const { return m_colours; }
    void setColours(const QVariantList &colours);
    QColor trackColour() const { return m_trackColour; }
    void setTrackColour(const QColor &colour);
    qreal displayedValue() const { return m_displayed; }
    qreal target() const { return m_target; }

    void paint(QPainter *painter) override;

signals:
    void progressChanged();
    void coloursChanged();
    void trackColourChanged();
    void displayedValueChanged();

protected:
    void componentComplete() override;

private:
    qreal m_progress = 0;
    qreal m_target = 0;
    qreal m_displayed = 0;
    bool m_started = false;
    QVariantList m_colours;
    QColor m_trackColour = Qt::transparent;
    QVariantAnimation m_animation;
};
