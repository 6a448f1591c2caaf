#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

#include <map>

// The account server on 127.0.0.1: answers every path from a table (status, body,
// content type) and keeps what each request carried.
struct FakeServer {
    struct Reply {
        int status = 200;
        QByteArray body = "{}";
        QByteArray contentType = "application/json";
    };
    struct Request {
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const
        {
            for (const auto& [key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
        bool has(const QByteArray& name) const
        {
            for (const auto& pair : headers)
                if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        }
    };

    QHttpServer server;
    std::map<QString, Reply> replies;
    QList<Request> requests;
    quint16 port = 0;

    FakeServer()
    {
        server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            static const QMap<QHttpServerRequest::Method, QByteArray> names {{QHttpServerRequest::Method::Get, "GET"},
                {QHttpServerRequest::Method::Post, "POST"}, {QHttpServerRequest::Method::Delete, "DELETE"}};
            Request seen {names.value(request.method(), "OTHER"), request.url().path(QUrl::FullyEncoded),
                request.headers(), request.body()};
            requests.append(seen);
            QString key = seen.path;
            key.remove(0, 5); // "/api/"
            auto it = replies.find(key);
            const Reply reply = it == replies.end() ? Reply {404, "{\"message\":\"no route\"}"} : it->second;
            responder.write(reply.body, {{"Content-Type", reply.contentType}},
                static_cast<QHttpServerResponder::StatusCode>(reply.status));
        });
        port = server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    const Request& last() const { return requests.last(); }
};
