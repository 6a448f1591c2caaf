#pragma once

#include "data/internet_storage_impl/device_info_header.h"
#include "data/internet_storage_impl/server_exchange.h"
#include "ground/outside_json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <utility>

// How long the sync clients wait for a whole exchange (from sending to the last
// byte), in milliseconds; 0 waits without limit.
struct SyncClientTimeouts {
    int standardMs = 600000;
    int applicabilitiesGetMs = 15000;
};

// What the six sync clients share: the one exchange with the application's server,
// the common headers ("Accept", "Content-Type", "Authorization" and a device header
// made afresh for every request), form bodies and the answer log lines. Tokens and
// cookies never reach a log line unmasked.
class SyncApiClient {
public:
    using DeviceFactsSource = std::function<DeviceFacts()>;
    using FormFields = QList<std::pair<QString, QString>>;

    SyncApiClient(const QString& serverUrl, DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts);

    struct Call {
        QByteArray method = "GET";
        QString path;
        QByteArray contentType = "application/json";
        bool accept = true; // sends "Accept: application/json"
        QByteArray body;
        int timeoutMs = 0;
        ServerExchange::Headers headers; // sent after the common ones
    };

    // Sends the call; raises NetworkError when no status came back.
    QCoro::Task<ServerExchange::Answer> send(QString token, Call call);

    // Sends the call and logs the answer under the tag with the status line
    // `statusText` + " - Status Code: " + status; true on 200.
    QCoro::Task<bool> sendForStatus(QString token, Call call, QString tag, QString statusText);
    // A DELETE of base + the uuid as one segment; false without a request for a uuid
    // that names no segment.
    QCoro::Task<bool> deleteByUuid(QString token, QString base, QString uuid, QString tag, QString statusText);

    const SyncClientTimeouts& timeouts() const { return m_timeouts; }
    const QString& apiRoot() const { return m_exchange.apiRoot(); }

    // "a=1&b=2": names and values UTF-8, every byte but the unreserved ones
    // (letters, digits, "-", ".", "_", "~") percent-encoded, so "+" travels as "%2B".
    static QByteArray formBody(const FormFields& fields);
    // A uuid as one path segment: every reserved byte percent-encoded, so none
    // reaches another path; empty for a uuid that is empty or only dots.
    static QString pathSegment(const QString& uuid);
    // The header of a page request that acknowledges the page named (SyncPageHeaders);
    // an empty name is the start of a download, which acknowledges nothing.
    static QPair<QByteArray, QByteArray> acknowledgement(const QString& pageId);
    // The value of an answer's header (names compare without case); empty when absent.
    static QString headerOf(const ServerExchange::Headers& headers, const QByteArray& name);
    // The first 500 characters and "..." when the body is longer, else the whole body.
    static QString cutBody(const QString& body);
    // The server's own text of a refusal (its "message", else "errorText"), empty when
    // the answer gives none.
    static QString refusalText(const ServerExchange::Answer& answer);
    // The answer's headers as the log shows them, cookies and tokens masked.
    static QString headersText(const ServerExchange::Headers& headers);
    // The three answer lines of a plain operation: the status line, then the tag's
    // " Response Body: " and " Response Headers: " lines.
    static void logAnswer(const QString& tag, const QString& statusLine, const ServerExchange::Answer& answer);
    // Hands `read` the JSON object of a merging upload's answer (the server's copies of
    // the records it kept out), with "total" 0 where it names none; an empty body, an
    // older server's answer to an upload it took, reads as an empty object. Nothing is
    // handed for a status other than 200; a body that is no JSON object or that `read`
    // cannot read (it throws) leaves a log line under the tag.
    static void readUploadAnswer(const QString& tag, const ServerExchange::Answer& answer,
        const std::function<void(const OutsideJson::Json&)>& read);

private:
    ServerExchange m_exchange;
    DeviceFactsSource m_deviceFacts;
    SyncClientTimeouts m_timeouts;
};
