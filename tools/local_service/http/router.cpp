/*
 * Splits patterns into segments when they are added and compares them one by one with the
 * request's decoded segments. The first rule that fits both path and method runs, and a
 * ServiceError it throws becomes the reply.
 */
#include "http/router.h"

void Router::add(QByteArray method, const QString &pattern, Handler handler)
{
    m_rules.push_back({std::move(method), pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), std::move(handler)});
}

bool Router::match(const Rule &rule, const QStringList &segments, QStringList *args)
{
    if (rule.segments.size() != segments.size())
        return false;
    // The caller reuses one list for all rules, so captures left by a rule that failed halfway
    // must go first.
    args->clear();
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (rule.segments[i] == QLatin1String("{}"))
            args->append(segments[i]);
        else if (rule.segments[i] != segments[i])
            return false;
    }
    return true;
}

ServiceReply Router::dispatch(const ServiceRequest &request) const
{
    bool pathKnown = false;
    QStringList args;
    for (const Rule &rule : m_rules) {
        if (!match(rule, request.segments, &args))
            continue;
        if (rule.method != request.method) {
            // The search goes on, since a later rule may have the same path with the right method.
            pathKnown = true;
            continue;
        }
        try {
            return rule.handler(request, args);
        } catch (const ServiceError &error) {
            return ServiceReply::message(error.status, error.message);
        }
    }
    if (pathKnown)
        return ServiceReply::message(405, QStringLiteral("Method not allowed."));
    return ServiceReply::message(404, QStringLiteral("Not found."));
}
