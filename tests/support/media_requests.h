#pragma once

#include <QLoggingCategory>
#include <QStringList>

// What the players ask of the media engine, in order, as they log it ("command loadfile ...",
// "set volume 0"): a test sees what was asked without waiting for the engine to act on it.
class MediaRequests
{
public:
    MediaRequests()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("corvalen.media.requests.debug=true"));
        s_previous = qInstallMessageHandler(record);
    }
    ~MediaRequests()
    {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QStringLiteral("corvalen.media.requests.debug=false"));
    }
    MediaRequests(const MediaRequests &) = delete;
    MediaRequests &operator=(const MediaRequests &) = delete;

    static QStringList &seen()
    {
        static QStringList requests;
        return requests;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "corvalen.media.requests") == 0)
            seen().append(message);
        s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
};
