/*
 * Turns a Call into an HTTP exchange with the application's server and reduces the answer to what
 * the sync clients need. The object's own state is the exchange, the device-facts source and the
 * time limits; the static helpers keep none. They serve either side of send(): form bodies, path
 * segments and acknowledgements before it, logging, header lookup and upload answers after it.
 * deleteByUuid() goes through sendForStatus(), which goes through send(), so a failure to get a
 * status reaches the caller as an exception.
 */
#include "data/internet_storage_impl/repositories_sync/sync_api_client.h"

#include "domain/internet_storage/repositories_sync/sync_page_headers.h"
#include "ground/dev_log.h"
#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <QUrl>

#include <stdexcept>

SyncApiClient::SyncApiClient(const QString& serverUrl, DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts)
    : m_exchange(serverUrl)
    , m_deviceFacts(std::move(deviceFacts))
    , m_timeouts(timeouts)
{
}

// The token and the call are taken by value so that the coroutine owns them across its suspension,
// even if the caller passed temporaries.
QCoro::Task<ServerExchange::Answer> SyncApiClient::send(QString token, Call call)
{
    ServerExchange::Request request;
    request.method = call.method;
    request.path = call.path;
    if (call.accept)
        request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    request.headers.append(qMakePair(QByteArray("Content-Type"), call.contentType));
    request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8()));
    // An empty source gives default facts; calling an empty std::function would throw.
    const DeviceFacts facts = m_deviceFacts ? m_deviceFacts() : DeviceFacts {};
    request.headers.append(qMakePair(QByteArray("x-DeviceInfo"), encodeDeviceInfoHeader(facts).toLatin1()));
    request.headers.append(call.headers);
    request.body = std::move(call.body);
    request.totalTimeoutMs = call.timeoutMs;
    ServerExchange::Answer answer = co_await m_exchange.send(std::move(request));
    co_return answer;
}

QByteArray SyncApiClient::formBody(const FormFields& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // Each pair adds at least "=", so the separator test holds even for empty names: ("a", "1
        // 2") and ("b", "x+y") give "a=1%202&b=x%2By".
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QString SyncApiClient::pathSegment(const QString& uuid)
{
    // Dots are unreserved and survive percent-encoding, so ".." after "sync/material/" would
    // resolve to "sync/". Only all-dot names are dropped: "a.b" stays as it is and "a/b" becomes
    // "a%2Fb".
    QString dots = uuid;
    dots.remove(QLatin1Char('.'));
    if (dots.isEmpty())
        return {};
    return QString::fromLatin1(QUrl::toPercentEncoding(uuid));
}

QPair<QByteArray, QByteArray> SyncApiClient::acknowledgement(const QString& pageId)
{
    return {SyncPageHeaders::acknowledged,
        pageId.isEmpty() ? QByteArray(SyncPageHeaders::nothingStored) : pageId.toLatin1()};
}

QString SyncApiClient::headerOf(const ServerExchange::Headers& headers, const QByteArray& name)
{
    // The first match wins; later headers of the same name are ignored.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(value);
    return {};
}

QString SyncApiClient::refusalText(const ServerExchange::Answer& answer)
{
    const OutsideJson::Json json = OutsideJson::tryParse(answer.body);
    // A missing or non-string "message" falls through to "errorText", while a "message" that is a
    // string ends the search. Blanks are trimmed before the cut, so they don't use up the 500
    // characters.
    if (json.is_object())
        for (const char* key : {"message", "errorText"})
            if (const auto found = json.find(key); found != json.end() && found->is_string())
                return QString::fromStdString(found->get<std::string>()).trimmed().left(500);
    return {};
}

QString SyncApiClient::cutBody(const QString& body)
{
    constexpr qsizetype kShown = 500;
    // 500 characters pass whole; 501 come back as 500 plus the dots, 503 in all.
    if (body.size() <= kShown)
        return body;
    return body.left(kShown) + QStringLiteral("...");
}

QString SyncApiClient::headersText(const ServerExchange::Headers& headers)
{
    QStringList parts;
    for (const auto& [name, value] : headers) {
        // Header names have no fixed case, so they are compared in lower case; "X-Auth-Token" is
        // masked through the "token" match.
        const QByteArray lower = name.toLower();
        const bool secret
            = lower == "set-cookie" || lower == "cookie" || lower == "authorization" || lower.contains("token");
        parts << QString::fromLatin1(name) + QStringLiteral(": ")
                + (secret ? maskSecret(QString::fromUtf8(value)) : QString::fromUtf8(value));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

void SyncApiClient::logAnswer(const QString& tag, const QString& statusLine, const ServerExchange::Answer& answer)
{
    devLog(tag, statusLine);
    devLog(tag, QStringLiteral("Response Body: ") + QString::fromUtf8(answer.body));
    devLog(tag, QStringLiteral("Response Headers: ") + headersText(answer.headers));
}

void SyncApiClient::readUploadAnswer(
    const QString& tag, const ServerExchange::Answer& answer, const std::function<void(const OutsideJson::Json&)>& read)
{
    if (answer.status != 200)
        return;
    // `read` runs inside the try as well, so its exceptions end in the log and the caller notices
    // only that its result was never set.
    try {
        OutsideJson::Json json
            = answer.body.trimmed().isEmpty() ? OutsideJson::Json::object() : OutsideJson::parse(answer.body);
        if (!json.is_object())
            throw std::runtime_error("the answer is no object");
        // Only an absent key is filled in; a "total" that is present keeps its value, even null.
        if (!json.contains("total"))
            json["total"] = 0;
        read(json);
    } catch (const std::exception& error) {
        devLog(tag, QStringLiteral("Ошибка парсинга ответа: ") + QString::fromUtf8(error.what()));
        devLog(tag, QStringLiteral("Response body (первые 500 символов): ") + cutBody(QString::fromUtf8(answer.body)));
    }
}

QCoro::Task<bool> SyncApiClient::sendForStatus(QString token, Call call, QString tag, QString statusText)
{
    const ServerExchange::Answer answer = co_await send(std::move(token), std::move(call));
    logAnswer(tag, statusText + QStringLiteral(" - Status Code: ") + QString::number(answer.status), answer);
    // Other success codes, such as 204, count as false too.
    co_return answer.status == 200;
}

QCoro::Task<bool> SyncApiClient::deleteByUuid(
    QString token, QString base, QString uuid, QString tag, QString statusText)
{
    const QString segment = pathSegment(uuid);
    // Without this check the DELETE would go to the bare base path instead of a single record.
    if (segment.isEmpty()) {
        devLog(tag, statusText + QStringLiteral(": пустой uuid, запрос не отправлен"));
        co_return false;
    }
    Call call;
    call.method = "DELETE";
    call.path = base + segment;
    call.timeoutMs = m_timeouts.standardMs;
    const bool confirmed = co_await sendForStatus(std::move(token), std::move(call), tag, statusText);
    co_return confirmed;
}
