/*
 * Backs an accent colour picker by keeping one colour in two forms, as HSV for the square and
 * slider and as hex text for the field and the host. Each edit works out the HSV and hex, stores
 * them through the private setters, which signal only real changes, and emits preview last, when
 * every property already agrees. Loading the saved colour goes through startFrom, which sends no
 * preview. The HSV is kept as edited and not read back from the rounded hex, so hue and saturation
 * survive on greys and black.
 */
#include "server_accent_colour_menu_state.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "shared/utils/app_colours.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/eyedropper/eyedropper_overlay.h"

HsvColour HsvColour::fromRgb(int red, int green, int blue)
{
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double largest = std::max({r, g, b});
    const double smallest = std::min({r, g, b});
    const double delta = largest - smallest;
    HsvColour hsv;
    hsv.value = largest;
    hsv.saturation = largest == 0 ? 0 : delta / largest;
    // Hue is undefined for a grey, and dividing by delta would be a division by zero. Adding 6
    // before the remainder keeps hues just below red positive: (255, 0, 128) gives about -0.5 + 6
    // = 5.5, so roughly 330 degrees.
    if (delta == 0)
        hsv.hue = 0;
    else if (largest == r)
        hsv.hue = 60 * std::fmod((g - b) / delta + 6, 6);
    else if (largest == g)
        hsv.hue = 60 * ((b - r) / delta + 2);
    else
        hsv.hue = 60 * ((r - g) / delta + 4);
    return hsv;
}

QColor HsvColour::toColour() const
{
    // Six sectors of 60 degrees. Hue 210 with full saturation and value gives h = 3.5, chroma 1
    // and x = 0.5, so sector 3 yields (0, 128, 255).
    const double h = std::clamp(hue, 0.0, 360.0) / 60;
    const double s = std::clamp(saturation, 0.0, 1.0);
    const double v = std::clamp(value, 0.0, 1.0);
    const double chroma = v * s;
    const double x = chroma * (1 - std::abs(std::fmod(h, 2) - 1));
    double r = 0;
    double g = 0;
    double b = 0;
    // Hue 360 is sector 6, the same as 0.
    switch (int(h) % 6) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    const double m = v - chroma;
    const auto channel = [m](double c) { return int(std::lround((c + m) * 255)); };
    return QColor(channel(r), channel(g), channel(b));
}

ServerAccentColourMenuState::ServerAccentColourMenuState(QObject *parent) : QObject(parent)
{
    // Fills the colour, the field and the hex together at once, since setAccentColour ignores a
    // value equal to the one held.
    startFrom(m_accentColour);
}

QString ServerAccentColourMenuState::formatHexFromColor(const QColor &colour)
{
    return QStringLiteral("#%1%2%3")
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString ServerAccentColourMenuState::stripHash(const QString &text)
{
    return text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
}

QColor ServerAccentColourMenuState::savedColour(const QString &hex)
{
    return AppColours::fromHex(hex, Qt::white);
}

void ServerAccentColourMenuState::setAccentColour(const QString &hex)
{
    if (hex == m_accentColour)
        return;
    // A new saved colour restarts the picker from it, so an edit not yet saved is dropped.
    m_accentColour = hex;
    emit accentColourChanged();
    startFrom(hex);
}

void ServerAccentColourMenuState::setIsSaving(bool saving)
{
    if (saving == m_isSaving)
        return;
    m_isSaving = saving;
    emit isSavingChanged();
    emit buttonsChanged();
}

bool ServerAccentColourMenuState::canSave() const
{
    // Case is ignored because the hex made here is upper case while the host's may not be.
    return m_isHexValid && !m_isSaving && m_inputtedHex.toUpper() != m_accentColour.toUpper();
}

// Unlike saving, this stays possible while the field holds an invalid text or a save is running.
bool ServerAccentColourMenuState::canReset() const { return m_inputtedHex.toUpper() != m_accentColour.toUpper(); }

void ServerAccentColourMenuState::startFrom(const QString &savedHex)
{
    const QColor colour = savedColour(savedHex);
    setHsv(HsvColour::fromColour(colour));
    const QString hex = formatHexFromColor(colour);
    setInputted(hex, true);
    setHexText(stripHash(hex));
}

void ServerAccentColourMenuState::setHsv(const HsvColour &hsv)
{
    if (hsv == m_hsv)
        return;
    m_hsv = hsv;
    emit colourChanged();
}

void ServerAccentColourMenuState::setHexText(const QString &text)
{
    if (text == m_hexText)
        return;
    m_hexText = text;
    emit hexTextChanged();
}

void ServerAccentColourMenuState::setInputted(const QString &hex, bool valid)
{
    if (hex == m_inputtedHex && valid == m_isHexValid)
        return;
    m_inputtedHex = hex;
    m_isHexValid = valid;
    emit inputtedHexChanged();
    emit buttonsChanged();
}

void ServerAccentColourMenuState::onSquarePan(QPointF position, QSizeF size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The vertical axis is turned over, as value is 1 at the top. In a 200 by 100 square the point
    // (50, 25) gives saturation 0.25 and value 0.75.
    const HsvColour hsv{m_hsv.hue, std::clamp(position.x() / size.width(), 0.0, 1.0),
                        std::clamp(1 - position.y() / size.height(), 0.0, 1.0)};
    const QString hex = formatHexFromColor(hsv.toColour());
    setHsv(hsv);
    setInputted(hex, true);
    setHexText(stripHash(hex));
    emit preview(hex);
}

void ServerAccentColourMenuState::onSliderPan(qreal x, qreal width)
{
    if (width <= 0)
        return;
    // On a grey the hex stays the same while the hue moves; setHsv still signals, so the slider
    // follows the pointer.
    const HsvColour hsv{std::clamp(std::clamp(x / width, 0.0, 1.0) * 360, 0.0, 360.0), m_hsv.saturation, m_hsv.value};
    const QString hex = formatHexFromColor(hsv.toColour());
    setHsv(hsv);
    setInputted(hex, true);
    setHexText(stripHash(hex));
    emit preview(hex);
}

void ServerAccentColourMenuState::setDraggingThumb(bool dragging)
{
    if (dragging == m_isDraggingThumb)
        return;
    m_isDraggingThumb = dragging;
    emit thumbChanged();
}

void ServerAccentColourMenuState::hoverSlider(qreal x, qreal width)
{
    const double thumb = std::clamp(m_hsv.hue / 360 * width, 0.0, width);
    // Three pixels either side count as the thumb. With hue 0 the thumb is at 0, so without the
    // test for a negative x, -1 would count as a hover.
    const bool over = x >= 0 && std::abs(x - thumb) <= 3;
    if (over == m_isHoveringThumb)
        return;
    m_isHoveringThumb = over;
    emit thumbChanged();
}

void ServerAccentColourMenuState::onHexChanged(const QString &text)
{
    setHexText(text);
    const QString digits = stripHash(text).trimmed();
    static const QRegularExpression sixHexDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!sixHexDigits.match(digits).hasMatch()) {
        // A partial entry such as "ff80" is kept as "#FF80" and marked invalid: saving is blocked,
        // nothing is previewed and the square and slider keep the last colour.
        setInputted(QLatin1Char('#') + digits.toUpper(), false);
        return;
    }
    const QString hex = QLatin1Char('#') + digits.toUpper();
    HsvColour hsv = HsvColour::fromColour(AppColours::fromHex(hex));
    // Black says nothing of a hue: the slider keeps its own.
    if (hsv.saturation == 0 && hsv.value == 0)
        hsv.hue = m_hsv.hue;
    setHsv(hsv);
    setInputted(hex, true);
    emit preview(hex);
}

void ServerAccentColourMenuState::onColorSelected(const QColor &colour)
{
    const QString hex = formatHexFromColor(colour);
    setHsv(HsvColour::fromColour(colour));
    setInputted(hex, true);
    setHexText(stripHash(hex));
    emit preview(hex);
}

void ServerAccentColourMenuState::resetToOriginalColor()
{
    emit reset();
    onColorSelected(savedColour(m_accentColour));
}

void ServerAccentColourMenuState::pressSave()
{
    if (canSave())
        emit save(m_inputtedHex);
}

void ServerAccentColourMenuState::startEyedropper(QQuickItem *context, QPointF windowPosition)
{
    // The pick can arrive after the picker is destroyed; the guarded pointer then makes it do
    // nothing.
    QPointer<ServerAccentColourMenuState> self(this);
    UnhandledTask::start(EyedropperOverlay::start(context, windowPosition, [self](const QColor &colour) {
        if (self)
            self->onColorSelected(colour);
    }));
}
