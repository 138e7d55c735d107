#pragma once

#include "http/service_request.h"

#include <functional>
#include <vector>

// Routes by method and path pattern. A pattern is a path whose "{}" segments capture one decoded
// segment each; rules are tried in the order they were added.
class Router
{
public:
    using Handler = std::function<ServiceReply(const ServiceRequest &, const QStringList &args)>;

    void add(QByteArray method, const QString &pattern, Handler handler);

    // The reply of the first matching rule; 405 when only the method differs, 404 when no rule
    // matches. Handlers may throw ServiceError.
    ServiceReply dispatch(const ServiceRequest &request) const;

private:
    struct Rule
    {
        QByteArray method;
        QStringList segments;
        Handler handler;
    };
    static bool match(const Rule &rule, const QStringList &segments, QStringList *args);

    std::vector<Rule> m_rules;
};
