/*
 * Sends one HTTP request and waits for its end without blocking the event loop. The outcome is
 * decided in a fixed order: a passed deadline raises a time-out, a reply without an HTTP status
 * raises a network error, and anything else becomes an Answer, so 404 and 500 are returned and not
 * raised. The network access manager is kept from the first request on and shared by later ones.
 */
#include "data/internet_storage_impl/server_exchange.h"

#include "data/internet_storage_impl/network_failure.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <QCoroNetworkReply>

ServerExchange::ServerExchange(const QString& serverUrl, Root root)
    : m_apiRoot(root == Root::api                  ? apiRootOf(serverUrl)
            : serverUrl.endsWith(QLatin1Char('/')) ? serverUrl
                                                   : serverUrl + QLatin1Char('/'))
{
}

ServerExchange::~ServerExchange() = default;

QString ServerExchange::apiRootOf(const QString& serverUrl)
{
    return serverUrl.endsWith(QLatin1Char('/')) ? serverUrl + QStringLiteral("api/")
                                                : serverUrl + QStringLiteral("/api/");
}

QCoro::Task<ServerExchange::Answer> ServerExchange::send(Request request)
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest outgoing(QUrl(m_apiRoot + request.path));
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    // Qt restarts this limit whenever bytes move, so a slow but steady transfer can outlast it;
    // the deadline below cannot be extended that way.
    if (request.idleTimeoutMs > 0)
        outgoing.setTransferTimeout(request.idleTimeoutMs);
    QNetworkReply* reply = m_network->sendCustomRequest(outgoing, request.method, request.body);
    // deleteLater and not delete, because the coroutine may be resumed from within one of the
    // reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // The whole exchange has its own deadline: past it the reply is aborted, which Qt
    // reports as a cancelled operation, the same as an idle time-out.
    // A reply cut at the deadline is a time-out even when its status had arrived.
    QTimer deadline;
    deadline.setSingleShot(true);
    bool pastDeadline = false;
    if (request.totalTimeoutMs > 0) {
        // The handler writes to a local of this coroutine; the timer is a local too and is
        // destroyed before the flag could be used again.
        QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &pastDeadline] {
            pastDeadline = true;
            reply->abort();
        });
        deadline.start(request.totalTimeoutMs);
    }
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    deadline.stop();
    // Tested before the status, or a reply cut off in mid-body would pass as a complete answer.
    if (pastDeadline)
        throw NetworkError(reply->errorString(), NetworkError::Kind::timeOut);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw networkErrorOf(*reply);
    Answer answer;
    answer.status = status.toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.headers = reply->rawHeaderPairs();
    co_return answer;
}
