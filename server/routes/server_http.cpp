/*
 * Puts the routes behind a QHttpServer: one handler turns a request into a ServerCall, has
 * ServerRoutes answer it and writes the answer back. An empty method is the signal from callFrom
 * to serve that the path lies outside "/api/", which gets a 404 without reaching the routes.
 */
#include "server_http.h"

#include "route_answers.h"
#include "server_routes.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace ServerHttp {

ServerCall callFrom(const QHttpServerRequest& request)
{
    using Method = QHttpServerRequest::Method;
    static const QMap<Method, QByteArray> names {{Method::Get, "GET"}, {Method::Post, "POST"}, {Method::Put, "PUT"},
        {Method::Delete, "DELETE"}, {Method::Patch, "PATCH"}, {Method::Head, "HEAD"}, {Method::Options, "OPTIONS"}};
    ServerCall call;
    call.method = names.value(request.method(), "OTHER");
    // Kept percent-encoded so that a "%2F" inside a segment does not split it; a handler decodes
    // the segment after cutting it out.
    call.path = request.url().path(QUrl::FullyEncoded);
    call.query = request.url().query(QUrl::FullyEncoded);
    call.headers = request.headers();
    call.body = request.body();
    call.peer = request.remoteAddress().toString();
    static const QString root = QStringLiteral("/api/");
    if (call.path.startsWith(root))
        call.path.remove(0, root.size());
    else
        call.method.clear();
    return call;
}

void write(QHttpServerResponder& responder, const ServerAnswer& answer)
{
    const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.status);
    // The single write call adds Content-Length itself; the piecewise path below has to send it,
    // after the status line and before the body.
    if (answer.headers.isEmpty()) {
        responder.write(answer.body, {{"Content-Type", answer.contentType}}, status);
        return;
    }
    responder.writeStatusLine(status);
    responder.writeHeader("Content-Type", answer.contentType);
    for (const auto& [name, value] : answer.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    responder.writeBody(answer.body);
}

void serve(QHttpServer& server, ServerRoutes& routes)
{
    // The routes are captured by reference, so they must outlive the server's use of this handler.
    server.setMissingHandler([&routes](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const ServerCall call = callFrom(request);
        write(responder,
            call.method.isEmpty() ? RouteAnswers::refusal(404, QStringLiteral("Нет такого запроса."))
                                  : routes.handle(call));
    });
}

quint16 listenOnLoopback(QHttpServer& server, quint16 port)
{
    return server.listen(QHostAddress(QHostAddress::LocalHost), port);
}

} // namespace ServerHttp
