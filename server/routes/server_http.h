#pragma once

#include "server_call.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class ServerRoutes;

// The HTTP side of the routes: requests under "/api/" become ServerCalls, answers
// are written back as they are.
namespace ServerHttp {
// The call of a request; a path outside "/api/" gives an empty method.
ServerCall callFrom(const QHttpServerRequest& request);
void write(QHttpServerResponder& responder, const ServerAnswer& answer);
// Answers every request of the server from the routes.
void serve(QHttpServer& server, ServerRoutes& routes);
// Where the server listens: 127.0.0.1 only, on the given port (0: a free one).
// Gives the port, or 0 when it could not listen.
quint16 listenOnLoopback(QHttpServer& server, quint16 port = 0);
} // namespace ServerHttp
