#pragma once

#include "data/internet_storage_impl/server_exchange.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

class PreferenceStore;

// The re-upload of one account's local data after the server restored the account.
// Its marks live in the preference store under "restore.upload.v1." + SHA-256 of the
// token: a boolean that says the job waits, and per kind the list of uuids the server
// has accepted, so an upload broken off goes on where it stopped. The token itself is
// never stored here.
class RestoreUpload {
public:
    using Json = nlohmann::ordered_json;
    // Builds one row's wire record; it may first give the row a uuid.
    using Builder = std::function<QCoro::Task<Json>()>;

    // How a batch travels: the device header (read once per kind) and the POST of a
    // body to "user/restore/data" with the job's token, answered whatever its status.
    struct Sender {
        std::function<QString()> deviceHeader;
        std::function<QCoro::Task<ServerExchange::Answer>(QString token, QString deviceHeader, QByteArray body)> post;
        explicit operator bool() const { return deviceHeader && post; }
    };
    static constexpr int kTimeoutMs = 240000;
    static constexpr int kBatch = 40;
    // The sender over HTTP to the server's API base, each request limited to `timeoutMs`.
    static Sender httpSender(
        const QString& serverUrl, std::function<QString()> deviceHeader, int timeoutMs = kTimeoutMs);

    RestoreUpload(PreferenceStore& store, QString token, Sender sender = {});

    QString key() const { return m_key; }
    QCoro::Task<bool> pending();
    // Throws std::runtime_error when the store cannot keep the mark.
    QCoro::Task<> begin();
    // Removes the progress lists and the pending mark; throws when the store fails.
    QCoro::Task<> finish();

    // Asked when the server refused a request of one record (RequestRefused, with its
    // status): true leaves the record out (not accepted) and goes on with the next.
    using LeaveOut = std::function<QCoro::Task<bool>(Json record, int status)>;

    // Sends the rows the server has not accepted yet, `batch` to a request, in row
    // order; completes when all are accepted (or left out by `leaveOut`). Fails with
    // "Сессия изменилась" as soon as `active` says the job is no longer this one's (a
    // request on its way is completed first), and with the server's refusal
    // (RequestRefused) or the store's failure.
    template <typename Row>
    QCoro::Task<> sendRows(QString kind, QList<Row> rows, std::function<QCoro::Task<Json>(Row)> record,
        std::function<QString(const Row&)> uuid, std::function<bool()> active, int batch = kBatch,
        LeaveOut leaveOut = {})
    {
        const QSet<QString> accepted = acceptedOf(kind);
        QList<Builder> builders;
        for (const Row& row : rows)
            if (!accepted.contains(uuid(row)))
                builders << [record, row] { return record(row); };
        return sendPending(std::move(kind), std::move(builders), std::move(active), batch, std::move(leaveOut));
    }

    // The uuids the server has accepted for the kind, in the order accepted.
    QStringList acceptedList(const QString& kind) const;

    static QString digest(const QString& text);

private:
    QSet<QString> acceptedOf(const QString& kind) const;
    QCoro::Task<> sendPending(
        QString kind, QList<Builder> builders, std::function<bool()> active, int batch, LeaveOut leaveOut);
    // Posts one batch and checks that the server accepted exactly its uuids, in order.
    QCoro::Task<> sendBatch(const QString& kind, const QString& header, const QList<Json>& records);

    PreferenceStore& m_store;
    QString m_token;
    QString m_key;
    Sender m_sender;
};
