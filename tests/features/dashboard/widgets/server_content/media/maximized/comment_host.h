/*
 * Closes the loop around a comment list model without any view. The model calls back, the host
 * logs the call, changes its inputs and hands them to the model again. Edits, replies and
 * deletions stay suspended until a test emits answered().
 */
#pragma once

#include <QCoroSignal>
#include <QObject>
#include <QStringList>

#include "features/dashboard/widgets/server_content/media/maximized/comment_list_model.h"

// Stands in for the maximized view's state around a comment list: it owns the inputs, keeps
// the one active action and the collapse sets as the view does, records every callback, and
// answers edits, replies and deletions when the test says so.
class CommentHost : public QObject
{
    Q_OBJECT

public:
    explicit CommentHost(QObject *parent = nullptr) : QObject(parent)
    {
        CommentListCallbacks calls;
        calls.getMember = [](const QString &id) {
            return ServerMember{id, QStringLiteral("user ") + id, QStringLiteral("0001"), std::nullopt, false, DateTime()};
        };
        // Moves the id from one set to the other, so it is not left in both: a collapsed comment
        // leaves collapsedIds and enters expandedIds.
        calls.onToggleCollapse = [this](const QString &id, bool wasCollapsed) {
            log.append(QStringLiteral("toggleCollapse ") + id);
            (wasCollapsed ? inputs.collapsedIds : inputs.expandedIds).remove(id);
            (wasCollapsed ? inputs.expandedIds : inputs.collapsedIds).insert(id);
            apply();
        };
        calls.onActionModeChanged = [this](const QString &id, CommentActionMode mode) {
            log.append(QStringLiteral("actionModeChanged ") + id);
            // Choosing the mode that is already active on the same comment closes it; another mode
            // or comment replaces it.
            setActive(inputs.activeCommentId == id && inputs.activeActionMode == mode ? QString() : id, mode);
        };
        calls.onActionClosed = [this] {
            log.append(QStringLiteral("actionClosed"));
            setActive(QString(), CommentActionMode::None);
        };
        calls.onOptionsMenuOpened = [this](std::function<void()> close) {
            log.append(QStringLiteral("menuOpened"));
            // The old menu is closed before the new closer is stored, and the member is emptied
            // before the call. If closing reports back through onOptionsMenuClosed, it then cannot
            // wipe the new closer.
            if (closeMenu)
                std::exchange(closeMenu, nullptr)();
            closeMenu = std::move(close);
        };
        calls.onOptionsMenuClosed = [this] {
            log.append(QStringLiteral("menuClosed"));
            closeMenu = nullptr;
        };
        calls.onDeleteComment = [this](QString id) { return answer(QStringLiteral("delete ") + id); };
        calls.onUpdateComment = [this](QString id, QString text) { return answer(QStringLiteral("update ") + id + QLatin1Char(' ') + text); };
        calls.onCreateReply = [this](QString id, QString text) { return answer(QStringLiteral("reply ") + id + QLatin1Char(' ') + text); };
        model.setCallbacks(calls);
    }

    void apply() { model.setInputs(inputs); }

    // An empty id clears the mode too, so no mode is left active without a comment.
    void setActive(const QString &id, CommentActionMode mode)
    {
        inputs.activeCommentId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        inputs.activeActionMode = id.isEmpty() ? CommentActionMode::None : mode;
        apply();
    }

    // Matches by prefix, so "reply a" also counts an entry for the id "ab".
    int count(const QString &prefix) const
    {
        return int(std::count_if(log.begin(), log.end(), [&prefix](const QString &entry) { return entry.startsWith(prefix); }));
    }

    CommentListModel model;
    // Changes made here directly reach the model only with the next apply().
    CommentListInputs inputs;
    QStringList log;
    std::function<void()> closeMenu;

signals:
    // The test's answer to the edit, reply or deletion awaited.
    void answered(bool ok);

private:
    // Takes the entry by value, as a coroutine may outlive its caller's arguments. The entry is
    // logged before the wait, so a test sees the request before answering it.
    QCoro::Task<bool> answer(QString entry)
    {
        log.append(entry);
        // One emission resumes all requests waiting at that moment, with the same result.
        const bool ok = co_await qCoro(this, &CommentHost::answered);
        co_return ok;
    }
};
