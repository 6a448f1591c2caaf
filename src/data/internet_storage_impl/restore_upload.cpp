/*
 * Uploads a restored account's local rows in batches and records, after each batch, which uuids
 * the server confirmed. begin sets the waiting mark, sendRows passes the rows not yet confirmed to
 * sendPending for each kind, and finish clears the marks once the caller is done. Within
 * sendPending, UploadBatches drives three callbacks that build, measure and send records, and
 * sendBatch does the POST and checks the answer. The stored lists are the only link between one
 * run and the next, so a uuid must enter them after its confirmation and not before.
 */
#include "data/internet_storage_impl/restore_upload.h"

#include "data/internet_storage_impl/repositories_sync/sync_api_client.h"
#include "data/internet_storage_impl/upload_batches.h"
#include "data/stores/preference_store.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "ground/outside_json.h"

#include <QCryptographicHash>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {
const QString kPath = QStringLiteral("user/restore/data");

std::runtime_error restoreUploadFailure(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

// The record's "uuid" as the progress lists keep it; empty when it has none.
QString uuidOf(const RestoreUpload::Json& record)
{
    // A "uuid" that is a number or null counts as missing, the same as no field at all.
    const auto found = record.find("uuid");
    if (found == record.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

QString unconfirmedText(const QString& kind, int status)
{
    return QStringLiteral("Сервер не подтвердил выгрузку (%1, HTTP %2)").arg(kind).arg(status);
}

std::runtime_error unconfirmed(const QString& kind, int status)
{
    return restoreUploadFailure(unconfirmedText(kind, status));
}
} // namespace

RestoreUpload::Sender RestoreUpload::httpSender(
    const QString& serverUrl, std::function<QString()> deviceHeader, int timeoutMs)
{
    // Copies of the Sender share this exchange, and it lives as long as the last of them.
    auto exchange = std::make_shared<ServerExchange>(serverUrl);
    Sender sender;
    sender.deviceHeader = std::move(deviceHeader);
    // The captures belong to the closure and not to the coroutine's frame, so the Sender must stay
    // alive until the returned task has ended.
    sender.post
        = [exchange, timeoutMs](QString token, QString header, QByteArray body) -> QCoro::Task<ServerExchange::Answer> {
        ServerExchange::Request request;
        request.method = "POST";
        request.path = kPath;
        request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8()));
        request.headers.append(qMakePair(QByteArray("x-DeviceInfo"), header.toLatin1()));
        request.body = std::move(body);
        request.totalTimeoutMs = timeoutMs;
        ServerExchange::Answer answer = co_await exchange->send(std::move(request));
        co_return answer;
    };
    return sender;
}

// The key is computed from m_token, not from the parameter that was moved away. This relies on
// m_token being declared before m_key in the class, since members are initialised in the order of
// declaration.
RestoreUpload::RestoreUpload(PreferenceStore& store, QString token, Sender sender)
    : m_store(store)
    , m_token(std::move(token))
    , m_key(QStringLiteral("restore.upload.v1.") + digest(m_token))
    , m_sender(std::move(sender))
{
}

// Gives 64 lower-case hex digits, so the key built from it has a fixed length and does not show
// the token.
QString RestoreUpload::digest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A mark that was never written reads as false: no job waits.
QCoro::Task<bool> RestoreUpload::pending()
{
    co_return m_store.getBool(m_key).value_or(false);
}

QCoro::Task<> RestoreUpload::begin()
{
    const bool written = co_await m_store.setBool(m_key, true);
    if (!written)
        throw restoreUploadFailure(QStringLiteral("Не удалось сохранить задачу восстановления"));
}

QCoro::Task<> RestoreUpload::finish()
{
    // The dot keeps the mark itself out of the loop: the mark is the bare key, a progress list is
    // the key, a dot and the kind.
    const QString prefix = m_key + QLatin1Char('.');
    for (const QString& key : m_store.keys()) {
        if (!key.startsWith(prefix))
            continue;
        if (!co_await m_store.remove(key))
            throw restoreUploadFailure(QStringLiteral("Не удалось очистить позицию выгрузки"));
    }
    // The mark goes last. If removing a list fails, the mark is still there, pending stays true
    // and finish can be run again.
    if (!co_await m_store.remove(m_key))
        throw restoreUploadFailure(QStringLiteral("Не удалось завершить восстановление"));
}

// Gives an empty list when nothing is stored or the stored value is no array, and passes over
// items that are not strings.
QStringList RestoreUpload::acceptedList(const QString& kind) const
{
    QStringList list;
    const std::optional<QString> text = m_store.getString(m_key + QLatin1Char('.') + kind);
    if (!text || text->isEmpty())
        return list;
    try {
        const OutsideJson::Json json = OutsideJson::parse(*text);
        if (json.is_array())
            for (const auto& item : json)
                if (item.is_string())
                    list << QString::fromStdString(item.get<std::string>());
    } catch (const std::exception&) {
        // A damaged list counts as empty: its rows are sent again.
    }
    return list;
}

// The set serves the lookup in sendRows; it drops the order that acceptedList keeps.
QSet<QString> RestoreUpload::acceptedOf(const QString& kind) const
{
    const QStringList list = acceptedList(kind);
    return QSet<QString>(list.cbegin(), list.cend());
}

QCoro::Task<> RestoreUpload::sendPending(
    QString kind, QList<Builder> builders, std::function<bool()> active, int batch, LeaveOut leaveOut)
{
    if (builders.isEmpty())
        co_return;
    if (!m_sender)
        throw restoreUploadFailure(QStringLiteral("Выгрузка на сервер недоступна"));
    // Starts with the uuids of earlier runs and grows with each batch, because every write below
    // replaces the whole stored list.
    auto accepted = std::make_shared<QStringList>(acceptedList(kind));
    const QString header = m_sender.deviceHeader();
    UploadBounds bounds;
    // A batch of 0 or less becomes 1, while 40 stays 40.
    bounds.records = std::max(1, batch);
    std::function<QCoro::Task<std::optional<Json>>(qsizetype)> build
        = [builders, active](qsizetype i) -> QCoro::Task<std::optional<Json>> {
        if (!active())
            throw restoreUploadFailure(QStringLiteral("Сессия изменилась"));
        // The copy in this coroutine's frame keeps the callable alive while its task is awaited.
        const Builder make = builders[i];
        Json record = co_await make();
        co_return record;
    };
    // Counts the bytes of the record's JSON text alone, without the "kind" and "items" around it:
    // {"uuid":"a"} counts as 12.
    std::function<qint64(const Json&)> size = [](const Json& record) { return qint64(record.dump().size()); };
    std::function<QCoro::Task<>(QList<Json>, bool)> send
        = [this, kind, header, active, accepted, leaveOut](QList<Json> records, bool) -> QCoro::Task<> {
        // Asked again here because the session may have changed while the records were being
        // built.
        if (!active())
            throw restoreUploadFailure(QStringLiteral("Сессия изменилась"));
        // C++ allows no co_await inside a catch handler, so the refusal is copied out and leaveOut
        // is asked after the handler has ended.
        std::optional<RequestRefused> refused;
        try {
            co_await sendBatch(kind, header, records);
        } catch (const RequestRefused& error) {
            // The question makes sense for a single record only: a refused batch of 40 does not
            // tell which row was at fault, so its refusal is passed on.
            if (!leaveOut || records.size() != 1)
                throw;
            refused = error;
        }
        if (refused) {
            const Json record = records.first();
            // Returning here skips the list below, so a record left out is not marked as accepted
            // and a later run will offer it again.
            if (co_await leaveOut(record, refused->status()))
                co_return;
            throw RequestRefused(*refused);
        }
        // sendBatch has already rejected records without a uuid, so no empty text enters the list.
        for (const Json& record : records)
            *accepted << uuidOf(record);
        Json list = Json::array();
        for (const QString& uuid : *accepted)
            list.push_back(uuid.toStdString());
        // If this write fails, the server has the batch but the store does not know it, and the
        // next run sends those rows again.
        if (!co_await m_store.setString(m_key + QLatin1Char('.') + kind, QString::fromStdString(list.dump())))
            throw restoreUploadFailure(QStringLiteral("Не удалось сохранить позицию выгрузки"));
    };
    co_await UploadBatches::send<Json>(builders.size(), build, size, send, bounds);
}

QCoro::Task<> RestoreUpload::sendBatch(const QString& kind, const QString& header, const QList<Json>& records)
{
    Json body = Json::object();
    body["kind"] = kind.toStdString();
    Json items = Json::array();
    for (const Json& record : records)
        items.push_back(record);
    body["items"] = std::move(items);
    const ServerExchange::Answer answer
        = co_await m_sender.post(m_token, header, QByteArray::fromStdString(body.dump()));
    // Only this failure is a RequestRefused. The mismatches found further down raise a plain
    // runtime_error, which the handler in sendPending does not catch, so leaveOut is not asked
    // about them.
    if (answer.status != 200)
        throw RequestRefused(unconfirmedText(kind, answer.status), answer.status, SyncApiClient::refusalText(answer));
    // A body that is no JSON fails with the decoder's own error.
    const OutsideJson::Json json = OutsideJson::parse(answer.body);
    // The equal count checked here keeps the indexing in the loop below within the array.
    if (!json.is_object() || !json.contains("accepted") || !json["accepted"].is_array()
        || json["accepted"].size() != std::size_t(records.size()))
        throw unconfirmed(kind, answer.status);
    // Compared position by position: for records a and b the answer ["b","a"] fails at index 0. A
    // record without a uuid fails too, since it could not be marked as accepted.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const auto& value = json["accepted"][std::size_t(i)];
        const QString uuid = uuidOf(records[i]);
        if (!value.is_string() || uuid.isEmpty() || QString::fromStdString(value.get<std::string>()) != uuid)
            throw unconfirmed(kind, answer.status);
    }
}
