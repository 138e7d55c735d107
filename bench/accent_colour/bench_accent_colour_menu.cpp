// Frame times of the accent colour picker while the pointer drags across its square and then
// its slider, one pointer step per frame, against an empty window of the same size that gets
// the same events in the same run.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/startup/app_fonts.h"
#include "shared/services/app_services.h"
#include "support/qml_view.h"
#include "support/visual_tree.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

constexpr int kSteps = 240;

const char *const kPicker = R"(Item {
    width: 290; height: 250
    Rectangle { anchors.fill: parent; color: "#131315" }
    ServerAccentColourMenu { objectName: "menu"; x: 20; y: 20; accentColour: "#3FA34D" }
})";

const char *const kEmpty = R"(Item {
    width: 290; height: 250
    Rectangle { anchors.fill: parent; color: "#131315" }
    MouseArea { anchors.fill: parent }
})";

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 120000)
{
    if (condition())
        return true;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || timer.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start();
    loop.exec();
    return condition();
}

std::unique_ptr<QQuickView> show(const QByteArray &qml)
{
    std::unique_ptr<QQuickView> view = createQmlView(qml);
    if (!view)
        return nullptr;
    QSurfaceFormat format = view->format();
    format.setSwapInterval(0);
    view->setFormat(format);
    view->show();
    if (!waitFor([&] { return view->isExposed(); }))
        return nullptr;
    return view;
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qsizetype((values.size() - 1) * fraction)];
}

// The pointer's way, in window coordinates: half the steps zig-zag over the square (20, 20,
// 250 × 150), the other half along the slider (20, 176, 250 × 16).
QPoint pointAt(int i)
{
    const int half = kSteps / 2;
    if (i < half) {
        const double t = double(i) / half;
        return QPoint(20 + int(250 * t), 20 + int(150 * (0.5 + 0.45 * ((i / 10) % 2 ? 1 : -1) * ((i % 10) / 10.0))));
    }
    return QPoint(20 + int(250 * double(i - half) / half), 184);
}

// Presses at the start of each half, moves one step per frame, releases at the end. Each
// frame's time runs from the step to the frame on screen. Null when a frame never came.
std::optional<QList<double>> drag(QQuickView &view)
{
    QList<double> frames;
    QElapsedTimer clock;
    int index = 0;
    const auto next = [&] {
        clock.restart();
        const QPoint at = pointAt(index);
        if (index == 0 || index == kSteps / 2)
            QTest::mousePress(&view, Qt::LeftButton, {}, at);
        else
            QTest::mouseMove(&view, at);
        if (index == kSteps / 2 - 1 || index == kSteps - 1)
            QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        ++index;
        view.update();
    };
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        frames.append(clock.nsecsElapsed() / 1e6);
        if (index < kSteps)
            next();
    });
    next();
    const bool done = waitFor([&] { return index >= kSteps && frames.size() >= kSteps; });
    QObject::disconnect(connection);
    if (!done)
        return std::nullopt;
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    AppServices services;
    AppFonts::load();

    std::unique_ptr<QQuickView> picker = show(kPicker);
    std::unique_ptr<QQuickView> empty = show(kEmpty);
    if (!picker || !empty || !findItemBelow(picker->contentItem(), QStringLiteral("menu"))) {
        std::fprintf(stderr, "The windows did not show\n");
        return 1;
    }
    // A warm-up pass of each, then the measured ones.
    drag(*picker);
    drag(*empty);
    const std::optional<QList<double>> pickerFrames = drag(*picker);
    const std::optional<QList<double>> emptyFrames = drag(*empty);
    if (!pickerFrames || !emptyFrames) {
        std::fprintf(stderr, "A window stopped drawing\n");
        return 1;
    }
    const double pickerP95 = percentile(*pickerFrames, 0.95);
    const double emptyP95 = percentile(*emptyFrames, 0.95);
    std::printf("p95 frame time: picker %.2f ms, empty window %.2f ms, ratio %.2f (goal <= 1.5)\n", pickerP95, emptyP95,
                emptyP95 > 0 ? pickerP95 / emptyP95 : 0.0);
    return 0;
}
