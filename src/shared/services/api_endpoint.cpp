/*
 * Builds request paths in which an id stays one segment: a/b gives /secure/servers/a%2Fb.
 */
#include "shared/services/api_endpoint.h"

#include <QUrl>

QString ApiEndpoint::segmentOf(const QString &argument)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(argument));
}

QString ApiEndpoint::serverPath(const QString &serverId)
{
    return QStringLiteral("/secure/servers/") + segmentOf(serverId);
}
