/*
 * Downloads, uploads and deletes catalogue works, one request per call. A downloaded page carries
 * an id taken from the answer's headers, and a download with all=false passes on the caller's
 * acknowledged value. Failures differ by call: a refused download gives an empty result, while a
 * refused upload raises RequestRefused if the request has its replace flag set and gives an empty
 * result otherwise.
 */
#include "data/internet_storage_impl/repositories_sync/sync_works_api_impl.h"

#include "domain/internet_storage/repositories_sync/sync_page_headers.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "ground/dev_log.h"
#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <typeinfo>

namespace {
const QString kSyncWorksApiTag = QStringLiteral("SyncWorksApi");
} // namespace

SyncWorksApiImpl::SyncWorksApiImpl(
    const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts)
    : m_client(serverUrl, std::move(deviceFacts), timeouts)
{
}

QCoro::Task<std::optional<WorksEntity>> SyncWorksApiImpl::syncSettingWorksGet(
    bool all, QString token, QString acknowledged)
{
    SyncApiClient::Call call;
    call.path = QStringLiteral("sync/works/get?all=") + (all ? QStringLiteral("true") : QStringLiteral("false"));
    call.timeoutMs = m_client.timeouts().standardMs;
    // The acknowledged value counts only for all=false; with all=true it is dropped, whatever the
    // caller passed.
    if (!all)
        call.headers.append(SyncApiClient::acknowledgement(acknowledged));
    const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
    SyncApiClient::logAnswer(
        kSyncWorksApiTag, QStringLiteral("Получение работ - Status Code: ") + QString::number(answer.status), answer);
    if (answer.status != 200)
        co_return std::nullopt;
    WorksEntity page = WorksEntity::fromJson(OutsideJson::parse(answer.body));
    // The id travels in a header and not in the JSON, so it must be set after fromJson has built
    // the page.
    page.pageId = SyncApiClient::headerOf(answer.headers, SyncPageHeaders::page);
    co_return page;
}

QCoro::Task<std::optional<WorksEntity>> SyncWorksApiImpl::syncWork(QString token, SyncSettingWorkRequestEntity request)
{
    SyncApiClient::Call call;
    call.method = "POST";
    call.path = QStringLiteral("sync/work");
    call.contentType = "application/x-www-form-urlencoded";
    call.body = SyncApiClient::formBody(request.formFields());
    call.timeoutMs = m_client.timeouts().standardMs;
    const bool replace = request.replace;
    const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
    SyncApiClient::logAnswer(
        kSyncWorksApiTag, QStringLiteral("Выгрузка работ - Status Code: ") + QString::number(answer.status), answer);
    // With replace set, a status such as 413 reaches the caller as an exception with the status
    // and the server's text; without it the same 413 falls through to the empty result below. A
    // 200 with an empty body gives an empty result either way.
    if (replace && answer.status != 200)
        throw RequestRefused(QStringLiteral("Works upload failed (HTTP %1)").arg(answer.status), answer.status,
            SyncApiClient::refusalText(answer));
    if (answer.status != 200 || answer.body.isEmpty())
        co_return std::nullopt;
    // Unlike the download, an upload answer that cannot be read is logged and then treated as an
    // empty result, not raised.
    try {
        WorksEntity page = WorksEntity::fromJson(OutsideJson::parse(answer.body));
        co_return page;
    } catch (const std::exception& error) {
        devLog(kSyncWorksApiTag, QStringLiteral("Ошибка парсинга ответа: ") + QString::fromUtf8(error.what()));
        // typeid on a reference to a polymorphic type gives the dynamic type, so this names the
        // class actually thrown.
        devLog(kSyncWorksApiTag, QStringLiteral("Stack trace: ") + QString::fromLatin1(typeid(error).name()));
        devLog(kSyncWorksApiTag,
            QStringLiteral("Response body (первые 500 символов): ")
                + SyncApiClient::cutBody(QString::fromUtf8(answer.body)));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SyncWorksApiImpl::syncWorkDelete(QString token, QString uuid)
{
    const bool confirmed = co_await m_client.deleteByUuid(std::move(token), QStringLiteral("sync/work/"), uuid,
        kSyncWorksApiTag, QStringLiteral("Удаление работы ") + uuid);
    co_return confirmed;
}
