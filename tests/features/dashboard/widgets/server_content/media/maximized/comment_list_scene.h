#pragma once

#include <QByteArray>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>


// The comment list in a window the width of the maximized view's panel, with the frame's
// overlay host for its menus. The root's `comments` is the list's model.
inline QByteArray commentListScene(int height = 640)
{
    return "Item {\n    width: 390; height: " + QByteArray::number(height) + R"(
    property CommentListModel comments: null
    property alias view: listView
    CommentListView {
        id: listView
        objectName: "commentListView"
        anchors.fill: parent
        comments: parent.comments
    }
    OverlayHost {
        id: overlays
        anchors.fill: parent
        Component.onCompleted: AppFrame.overlayHost = overlays
    }
})";
}

namespace comment_scene {

// Every item below `root` in the visual tree: delegates are not the QObject children of the
// view that shows them.
inline QList<QQuickItem *> visualItems(QQuickItem *root)
{
    QList<QQuickItem *> all;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        all.append(item);
        pending.append(item->childItems());
    }
    return all;
}

inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : visualItems(root)) {
        if (item->objectName() == name && item->isVisible())
            found.append(item);
    }
    return found;
}

// The states of all comment items in the scene.
template <typename State> QSet<State *> statesBelow(QQuickItem *root)
{
    QSet<State *> found;
    for (QQuickItem *item : visualItems(root)) {
        for (State *state : item->findChildren<State *>(Qt::FindDirectChildrenOnly))
            found.insert(state);
    }
    return found;
}

inline QQuickItem *childNamed(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = itemsNamed(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

inline QQuickItem *commentItem(QQuickItem *root, const QString &id)
{
    for (QQuickItem *item : itemsNamed(root, QStringLiteral("commentItem"))) {
        if (item->property("commentId").toString() == id)
            return item;
    }
    return nullptr;
}

inline QQuickItem *card(QQuickItem *comment)
{
    return comment ? comment->property("card").value<QQuickItem *>() : nullptr;
}

inline QPoint scenePoint(QQuickItem *item, qreal fx = 0.5, qreal fy = 0.5)
{
    return item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
}

// The labels of the open options menu, in order; empty when none is open.
inline QStringList menuLabels(QQuickItem *root)
{
    QQuickItem *menu = childNamed(root, QStringLiteral("commentOptionsMenu"));
    if (!menu)
        return {};
    QQmlListReference tabs(menu->property("menuState").value<QObject *>(), "tabs");
    QStringList labels;
    for (qsizetype i = 0; i < tabs.count(); ++i)
        labels.append(tabs.at(i)->property("label").toString());
    return labels;
}

} // namespace comment_scene
