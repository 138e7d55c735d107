// The comment list: building the tree of 10,000 comments (40 % top level, nesting to depth 6,
// 5 % deleted or blank, a tenth in one chain) against a fixed budget and against 20,000; 2,000
// comments in the list view scrolled top to bottom at a steady speed against a plain ListView
// of rectangles of the same row heights scrolled the same way in the same run; and the
// delegates a refetch with one changed comment creates. Run the scroll under a display
// (xvfb-run) with the OpenGL scene graph.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSGRendererInterface>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "core/startup/app_fonts.h"
#include "features/dashboard/widgets/server_content/media/maximized/comment_item_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/comment_list_model.h"
#include "features/dashboard/widgets/server_content/media/maximized/utils/comment_node.h"
#include "shared/services/app_services.h"
#include "shared/utils/heap_settings.h"
#include "features/dashboard/widgets/server_content/media/maximized/comment_list_scene.h"
#include "support/qml_view.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

constexpr double kBudgetMs = 10;
// Pixels per frame: about 2,400 px/s at 60 frames a second, a brisk wheel scroll.
constexpr double kStep = 40;

DateTime minute(int n)
{
    return *DateTime::fromMicrosecondsSinceEpoch((1'800'000'000LL + n * 60LL) * 1'000'000LL, true);
}

// `count` comments: a tenth in one chain, then 40 % top level, the rest replying to a random
// earlier comment no deeper than 6, 5 % of all deleted or blank. Listed in a shuffled order, as
// a service gives no order to rely on.
QList<ServerMediaCommentItem> comments(int count)
{
    QRandomGenerator random(107);
    QList<ServerMediaCommentItem> list;
    QList<int> depth;
    list.reserve(count);
    const int chain = count / 10;
    for (int i = 0; i < count; ++i) {
        ServerMediaCommentItem comment;
        comment.id = QStringLiteral("comment-%1").arg(i);
        comment.createdBy = QStringLiteral("user-%1").arg(random.bounded(50));
        comment.creationDate = minute(i);
        comment.content = QStringLiteral("Comment number %1, a line of text.").arg(i);
        int level = 1;
        if (i > 0 && i < chain) {
            comment.parent = list[i - 1].id;
            level = 2;
        } else if (i >= chain && random.bounded(100) >= 40) {
            int parent = random.bounded(i);
            while (depth[parent] >= 6)
                parent = random.bounded(i);
            comment.parent = list[parent].id;
            level = depth[parent] + 1;
        }
        const int fault = random.bounded(100);
        if (fault < 3)
            comment.isDeleted = true;
        else if (fault < 5)
            comment.content = QStringLiteral("  ");
        list.append(comment);
        depth.append(level);
    }
    std::shuffle(list.begin(), list.end(), std::mt19937(38));
    return list;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qsizetype((values.size() - 1) * fraction)];
}

double buildMs(const QList<ServerMediaCommentItem> &input)
{
    const CommentNode::MemberLookup lookUp = [](const QString &id) {
        return ServerMember{id, id, QStringLiteral("0001"), std::nullopt, false, DateTime()};
    };
    QList<double> runs;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QList<CommentNode> tree = CommentNode::buildTree(input, lookUp, false);
        runs.append(clock.nsecsElapsed() / 1e6);
        if (tree.isEmpty())
            return -1;
    }
    return median(runs);
}

void waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || timer.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start();
    loop.exec();
}

std::unique_ptr<QQuickView> show(const QByteArray &qml)
{
    std::unique_ptr<QQuickView> view = createQmlView(qml);
    if (!view)
        return nullptr;
    QSurfaceFormat format = view->format();
    format.setSwapInterval(0);
    view->setFormat(format);
    view->setColor(Qt::transparent);
    view->show();
    waitFor([&] { return view->isExposed(); });
    return view;
}

QQuickItem *findList(QQuickItem *root)
{
    for (QQuickItem *item : comment_scene::visualItems(root)) {
        if (item->objectName() == QLatin1String("commentList"))
            return item;
    }
    return nullptr;
}

// Scrolls the list from top to bottom, one step per frame; each frame's time from the step to
// the frame on screen, in milliseconds. `seen` is told of each frame.
QList<double> scrollThrough(QQuickView &view, const std::function<void()> &seen = {})
{
    QQuickItem *list = findList(view.rootObject());
    QList<double> frames;
    QElapsedTimer clock;
    double target = 0;
    bool done = false;
    const auto step = [&] {
        const double end = list->property("contentHeight").toDouble() - list->height();
        target = std::min(end, target + kStep);
        done = target >= end;
        clock.restart();
        list->setProperty("contentY", target);
        view.update();
    };
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        frames.append(clock.nsecsElapsed() / 1e6);
        if (seen)
            seen();
        if (!done)
            step();
    });
    step();
    waitFor([&] { return done; }, 600000);
    QObject::disconnect(connection);
    return frames;
}

// The list as the maximized view's panel holds it: over the panel's fill in a surface cleared
// to transparent (the panel is a layer of its own), its edges fading toward that fill.
const char *const kListScene = R"(Rectangle {
    width: 390; height: 800
    color: MaximizedMediaColours.bgCardDarkAlpha
    property CommentListModel comments: null
    CommentListView {
        anchors.fill: parent
        comments: parent.comments
        backdrop: parent.color
    }
})";

QSet<CommentItemState *> states(QQuickView &view)
{
    return comment_scene::statesBelow<CommentItemState>(view.rootObject());
}

} // namespace

int main(int argc, char **argv)
{
    HeapSettings::apply();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    AppServices services;
    AppFonts::load();

    const double ten = buildMs(comments(10'000));
    const double twenty = buildMs(comments(20'000));
    if (ten < 0 || twenty < 0) {
        std::fprintf(stderr, "buildTree gave an empty tree\n");
        return 1;
    }
    std::printf("buildTree of 10,000 comments: %.2f ms against a %.0f ms budget, ratio %.2f (goal <= 1)\n", ten, kBudgetMs, ten / kBudgetMs);
    std::printf("buildTree of 20,000 comments: %.2f ms against %.2f ms for 10,000, ratio %.2f (goal <= 2.2)\n", twenty, ten,
                twenty / ten);
    std::fflush(stdout);

    // 2,000 comments: 1,500 threads, some with replies.
    QList<ServerMediaCommentItem> listed = comments(2'000);
    CommentListModel model;
    CommentListInputs inputs;
    inputs.comments = listed;
    inputs.currentUserId = QStringLiteral("user-1");
    model.setInputs(inputs);

    std::unique_ptr<QQuickView> view = show(kListScene);
    if (!view) {
        std::fprintf(stderr, "the comment list scene did not load\n");
        return 1;
    }
    view->rootObject()->setProperty("comments", QVariant::fromValue(&model));
    waitFor([&] { return !states(*view).isEmpty(); });
    // The height of each top-level row as the list laid it out, for the plain list.
    QHash<QString, double> heights;
    QQuickItem *list = findList(view->rootObject());
    const auto measure = [&] {
        for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            const QVariant data = row->property("row");
            if (auto *roles = data.value<QObject *>())
                heights.insert(roles->property("commentId").toString(), row->height());
        }
    };
    const QList<double> listFrames = scrollThrough(*view, measure);

    // One changed comment, refetched: the rows in view keep their delegates.
    const QSet<CommentItemState *> before = states(*view);
    const QString changed = model.rows()[model.rows().size() - 3].id;
    for (ServerMediaCommentItem &comment : inputs.comments) {
        if (comment.id == changed)
            comment.content = QStringLiteral("Changed on the service.");
    }
    model.setInputs(inputs);
    waitFor([] { return false; }, 200);
    const QSet<CommentItemState *> after = states(*view);
    const qsizetype created = (after - before).size();
    const qsizetype destroyed = (before - after).size();
    view.reset();

    QByteArray rows = "[";
    for (const CommentRow &row : model.rows())
        rows += QByteArray::number(heights.value(row.id, 45)) + ",";
    rows += "]";
    std::unique_ptr<QQuickView> baseline = show(R"(Item {
    width: 390; height: 800
    ListView {
        objectName: "commentList"
        anchors.fill: parent
        spacing: 5
        clip: true
        model: )" + rows + R"(
        delegate: Rectangle {
            required property real modelData
            width: ListView.view.width
            height: modelData
            radius: 5
            color: "#73202025"
        }
    }
})");
    const QList<double> baselineFrames = scrollThrough(*baseline);

    const double listP95 = percentile(listFrames, 0.95);
    const double baseP95 = percentile(baselineFrames, 0.95);
    std::printf("frames: comment list %lld, plain ListView %lld\n", qint64(listFrames.size()), qint64(baselineFrames.size()));
    std::printf("p95 frame time: comment list %.2f ms, plain ListView %.2f ms, ratio %.2f (goal <= 2)\n", listP95, baseP95,
                baseP95 > 0 ? listP95 / baseP95 : 0.0);
    std::printf("delegates created by a one-change refetch: %lld created, %lld destroyed of %lld, ratio %lld (goal <= 0)\n",
                qint64(created), qint64(destroyed), qint64(before.size()), qint64(created + destroyed));
    if (listFrames.size() < 10 || baselineFrames.size() < 10) {
        std::fprintf(stderr, "a scroll did not run\n");
        return 1;
    }
    return 0;
}
