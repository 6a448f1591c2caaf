#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

#include <memory>

class QNetworkAccessManager;

// The one exchange with the application's server that its clients share: a request
// under the server's API base (the server address followed by "/api/") goes out with
// the headers the client gives, and the answer comes back whatever its status.
// A request that gets no HTTP status (time-out, refused or broken connection) raises
// NetworkError (domain/internet_storage/tarvik_repository.h) with its kind. The
// network access is made on the first request, on the calling (UI) thread.
class ServerExchange {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method = "GET";
        QString path; // below the API base, e.g. "ai/chat"
        Headers headers;
        QByteArray body;
        // Time-outs in milliseconds (0: none): the longest silence of the transfer,
        // and the longest time for the whole exchange, from sending to the last byte.
        int idleTimeoutMs = 0;
        int totalTimeoutMs = 0;
    };

    struct Answer {
        int status = 0;
        QByteArray body;
        QByteArray contentType; // the answer's "Content-Type", empty when absent
        Headers headers; // every header of the answer, as received
    };

    // Where the requests' paths start: under the application server's API base, or
    // under a service's base address as configured (one slash added when it lacks it),
    // as for the retailer's APIs, whose addresses already end in their API path.
    enum class Root { api, asGiven };

    explicit ServerExchange(const QString& serverUrl, Root root = Root::api);
    ~ServerExchange();
    ServerExchange(const ServerExchange&) = delete;
    ServerExchange& operator=(const ServerExchange&) = delete;

    // The server address followed by "/api/" (one slash whatever the address ends with),
    // or the address as given.
    const QString& apiRoot() const { return m_apiRoot; }
    static QString apiRootOf(const QString& serverUrl);

    QCoro::Task<Answer> send(Request request);

private:
    QString m_apiRoot;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
