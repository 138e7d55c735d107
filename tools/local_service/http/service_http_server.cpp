/*
 * Passes each request to the handler and returns true to mark it as handled.
 */
#include "http/service_http_server.h"

#include <QHttpServerResponder>

bool ServiceHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_handler(request, makeResponder(request, socket));
    return true;
}
