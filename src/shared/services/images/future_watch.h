#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

// Runs callback(future) on the context's thread once the future has finished, unless the
// context is gone by then. Unlike QFuture::then, any number of callers may wait on one future
// this way, which joined downloads and shared decodes need.
template <typename T, typename Callback>
void whenFinished(const QFuture<T> &future, QObject *context, Callback callback)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, callback = std::move(callback)]() mutable {
                         watcher->deleteLater();
                         callback(watcher->future());
                     });
    watcher->setFuture(future);
}

// The failure text of a finished future, or empty when it holds a result.
template <typename T> QString failureText(QFuture<T> future)
{
    try {
        future.waitForFinished();
        if (future.resultCount() == 0)
            return QStringLiteral("Cancelled");
    } catch (const std::exception &error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
    return {};
}
