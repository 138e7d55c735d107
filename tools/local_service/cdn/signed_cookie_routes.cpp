/*
 * Registers two GET routes that answer with signed cookies as Set-Cookie headers. Each handler
 * picks the cookie path and the granted prefixes, has the context's signer issue the cookies for
 * the host the client named, and wraps them in a JSON reply. The handlers capture the context by
 * reference, so it must outlive the router's rules.
 */
#include "cdn/signed_cookie_routes.h"

#include "http/router.h"
#include "service_context.h"

#include <QUrl>

namespace {

// The CDN here shares the API's listener, so the cookies are for the host the client named:
// "localhost" or "127.0.0.1", whichever it was pointed at.
QString cookieDomain(const ServiceRequest &request)
{
    const QString host = QUrl(QStringLiteral("https://") + QString::fromLatin1(request.header("host"))).host();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

ServiceReply cookieReply(const ServiceContext &context, const CookieSigner::Issued &issued)
{
    ServiceReply reply = ServiceReply::json(
        200, Json{{"message", "Signed cookies issued."}, {"exp", wire_time::iso(issued.expires).toStdString()}});
    for (const QByteArray &cookie : issued.setCookieHeaders) {
        // The text before the first '=' is the cookie's name; a name listed as omitted is left out
        // while the others still go.
        if (!context.omittedSignedCookies.contains(QString::fromLatin1(cookie.left(cookie.indexOf('=')))))
            reply.addHeader("set-cookie", cookie);
    }
    return reply;
}

} // namespace

void addSignedCookieRoutes(Router &router, ServiceContext &context)
{
    router.add("GET", QStringLiteral("/secure/assets/cloudfront-signed-cookie"), [&context](const ServiceRequest &request, const QStringList &) {
        // Profile pictures and banners are shown across servers, so the assets policy covers them.
        return cookieReply(context, context.signer.issue(QStringLiteral("/assets/"),
                                                {QStringLiteral("/assets/"), QStringLiteral("/media/users/"),
                                                 QStringLiteral("/media/banners/")},
                                                context.signedCookieLifetime, cookieDomain(request)));
    });
    router.add("GET", QStringLiteral("/secure/servers/{}/cloudfront-signed-cookie"),
               [&context](const ServiceRequest &request, const QStringList &args) {
                   const ServerRecord *server = context.servers.byId(args[0]);
                   if (!server)
                       return ServiceReply::message(404, QStringLiteral("Server not found."));
                   if (!server->isMember(request.userId))
                       return ServiceReply::message(403, QStringLiteral("You are not a member of this server."));
                   // The closing slash keeps the grant to one server: as a bare prefix, id "12"
                   // would also cover "/media/server/123".
                   const QString path = QStringLiteral("/media/server/") + server->id + QLatin1Char('/');
                   return cookieReply(context, context.signer.issue(path, {path}, context.signedCookieLifetime, cookieDomain(request)));
               });
}
