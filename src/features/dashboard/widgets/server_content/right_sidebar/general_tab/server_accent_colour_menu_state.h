#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A colour as hue (degrees, 0 to 360), saturation and value (0 to 1), in plain doubles: QColor
// keeps HSV in whole steps and folds hue 360 into 0, which would lose the slider's right end.
struct HsvColour
{
    double hue = 0;
    double saturation = 0;
    double value = 0;

    bool operator==(const HsvColour &) const = default;

    // The standard conversion; greys take hue 0.
    static HsvColour fromRgb(int red, int green, int blue);
    static HsvColour fromColour(const QColor &colour) { return fromRgb(colour.red(), colour.green(), colour.blue()); }
    // Opaque, each channel to the nearest whole step of 255.
    QColor toColour() const;
};

// The accent colour picker: the saturation/value square, the hue slider, the hex field with its
// reset and eyedropper buttons and the save button. It edits the colour here, reports each new
// one with `preview`, a reset with `reset` just before it, and asks its host to save with
// `save`; it sends nothing itself. Every opening starts from the saved colour.
class ServerAccentColourMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The saved colour as the host holds it (normally "#" and six hex digits).
    Q_PROPERTY(QString accentColour READ accentColour WRITE setAccentColour NOTIFY accentColourChanged)
    Q_PROPERTY(bool isSaving READ isSaving WRITE setIsSaving NOTIFY isSavingChanged)
    Q_PROPERTY(double hue READ hue NOTIFY colourChanged)
    Q_PROPERTY(double saturation READ saturation NOTIFY colourChanged)
    Q_PROPERTY(double value READ value NOTIFY colourChanged)
    // The square's pure hue, (hue, 1, 1).
    Q_PROPERTY(QColor hueColour READ hueColour NOTIFY colourChanged)
    // The field's text, without "#".
    Q_PROPERTY(QString hexText READ hexText NOTIFY hexTextChanged)
    Q_PROPERTY(QString inputtedHex READ inputtedHex NOTIFY inputtedHexChanged)
    Q_PROPERTY(bool isHexValid READ isHexValid NOTIFY inputtedHexChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY buttonsChanged)
    Q_PROPERTY(bool canReset READ canReset NOTIFY buttonsChanged)
    Q_PROPERTY(bool isHoveringThumb READ isHoveringThumb NOTIFY thumbChanged)
    Q_PROPERTY(bool isDraggingThumb READ isDraggingThumb NOTIFY thumbChanged)

public:
    explicit ServerAccentColourMenuState(QObject *parent = nullptr);

    QString accentColour() const { return m_accentColour; }
    void setAccentColour(const QString &hex);
    bool isSaving() const { return m_isSaving; }
    void setIsSaving(bool saving);
    double hue() const { return m_hsv.hue; }
    double saturation() const { return m_hsv.saturation; }
    double value() const { return m_hsv.value; }
    HsvColour hsv() const { return m_hsv; }
    QColor hueColour() const { return HsvColour{m_hsv.hue, 1, 1}.toColour(); }
    QString hexText() const { return m_hexText; }
    QString inputtedHex() const { return m_inputtedHex; }
    bool isHexValid() const { return m_isHexValid; }
    bool canSave() const;
    bool canReset() const;
    bool isHoveringThumb() const { return m_isHoveringThumb; }
    bool isDraggingThumb() const { return m_isDraggingThumb; }

    // "#" + the red, green and blue bytes in upper-case hex.
    static QString formatHexFromColor(const QColor &colour);
    static QString stripHash(const QString &text);
    // The saved colour as read: white when it does not parse.
    static QColor savedColour(const QString &hex);

    // A press or drag at `position` in the square of `size`, clamped to its edges.
    Q_INVOKABLE void onSquarePan(QPointF position, QSizeF size);
    // A press or drag at `x` along the slider of `width`, clamped to its ends.
    Q_INVOKABLE void onSliderPan(qreal x, qreal width);
    Q_INVOKABLE void setDraggingThumb(bool dragging);
    // The pointer over the slider at `x` (negative: it left the slider).
    Q_INVOKABLE void hoverSlider(qreal x, qreal width);
    // Every change of the field's text, typed or pasted (already filtered).
    Q_INVOKABLE void onHexChanged(const QString &text);
    // The eyedropper's pick: the hue always taken, greys too.
    Q_INVOKABLE void onColorSelected(const QColor &colour);
    Q_INVOKABLE void resetToOriginalColor();
    // The save button: asks the host to save when the button was enabled.
    Q_INVOKABLE void pressSave();
    // The eyedropper button's press at `windowPosition`, over the window of `context`.
    Q_INVOKABLE void startEyedropper(QQuickItem *context, QPointF windowPosition);

signals:
    void accentColourChanged();
    void isSavingChanged();
    void colourChanged();
    void hexTextChanged();
    void inputtedHexChanged();
    void buttonsChanged();
    void thumbChanged();
    // To the host.
    void preview(const QString &hex);
    void reset();
    void save(const QString &hex);

private:
    void startFrom(const QString &savedHex);
    void setHsv(const HsvColour &hsv);
    void setHexText(const QString &text);
    void setInputted(const QString &hex, bool valid);

    QString m_accentColour;
    bool m_isSaving = false;
    HsvColour m_hsv;
    QString m_hexText;
    QString m_inputtedHex;
    bool m_isHexValid = true;
    bool m_isHoveringThumb = false;
    bool m_isDraggingThumb = false;
};
