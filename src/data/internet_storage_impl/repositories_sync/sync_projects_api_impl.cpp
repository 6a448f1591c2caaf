/*
 * Downloads project pages, uploads projects by merging or replacing, and deletes them by uuid,
 * logging each stage to the sync log. An upload first writes its form body on a worker thread,
 * then sends it and reads the answer according to its mode. Connection failures reach the caller
 * as exceptions in all three calls. A refused upload raises RequestRefused, while a refused
 * download gives none and a refused deletion false.
 */
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"

#include "domain/internet_storage/repositories_sync/sync_page_headers.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "ground/dev_log.h"
#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <QtConcurrent>

#include <QCoroFuture>

#include <typeinfo>

namespace {
const QString kSyncProjectsApiTag = QStringLiteral("SyncProjectsApi");
const QString kSyncLog = QStringLiteral("SYNC");

void logSync(const QString& text)
{
    devLog(kSyncProjectsApiTag, text, kSyncLog);
}

// Runs on a worker thread, so it takes its own copies and touches no shared state. The flag goes
// last, as in "...&replace=true".
QByteArray projectUploadBody(SyncProjectRequestEntity request, QString replaceFlag)
{
    SyncApiClient::FormFields fields = request.formFields();
    fields.append(std::make_pair(QStringLiteral("replace"), replaceFlag));
    return SyncApiClient::formBody(fields);
}

// The three lines every answer of the two project calls gets.
void logReceived(const QString& operation, const ServerExchange::Answer& answer)
{
    // The length logged below is that of the decoded text, not of the bytes received: four
    // Cyrillic letters count as 4, though they take 8 bytes in UTF-8.
    const QString body = QString::fromUtf8(answer.body);
    logSync(operation + QStringLiteral(": получен ответ - Status Code: ") + QString::number(answer.status));
    logSync(operation + QStringLiteral(": Response Body длина: ") + QString::number(body.size())
        + QStringLiteral(", первые 500 символов: ") + SyncApiClient::cutBody(body));
    logSync(operation + QStringLiteral(": Response Headers: ") + SyncApiClient::headersText(answer.headers));
}

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// A page without a project list counts as 0, the same as an empty list.
qsizetype countOf(const ProjectsEntity& page)
{
    return page.projects ? qsizetype(page.projects->size()) : 0;
}
} // namespace

SyncProjectsApiImpl::SyncProjectsApiImpl(
    const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts)
    : m_client(serverUrl, std::move(deviceFacts), timeouts)
{
}

// Sending and parsing fail differently: a request that got no status is logged and raised again,
// while a page that can't be read is logged and gives none.
QCoro::Task<std::optional<ProjectsEntity>> SyncProjectsApiImpl::syncProjectsGet(QString token, QString acknowledged)
{
    const QString op = QStringLiteral("syncProjectsGet");
    logSync(op + QStringLiteral(": начало запроса проектов с сервера"));
    SyncApiClient::Call call;
    call.path = QStringLiteral("sync/projects/get");
    call.timeoutMs = m_client.timeouts().standardMs;
    call.headers.append(SyncApiClient::acknowledgement(acknowledged));
    logSync(op + QStringLiteral(": отправка GET запроса на ") + m_client.apiRoot() + call.path);
    // Declared outside the try because the status check and the parsing below still need it.
    ServerExchange::Answer answer;
    try {
        answer = co_await m_client.send(std::move(token), std::move(call));
    } catch (const std::exception& error) {
        logSync(op + QStringLiteral(": ошибка при запросе проектов: ") + errorText(error));
        logSync(QStringLiteral("Stack trace: ") + QString::fromLatin1(typeid(error).name()));
        // The bare throw keeps the exception's real type, so a caller can still catch
        // NetworkError.
        throw;
    }
    logReceived(op, answer);
    if (answer.status != 200) {
        logSync(op + QStringLiteral(": неожиданный статус код: ") + QString::number(answer.status));
        co_return std::nullopt;
    }
    logSync(op + QStringLiteral(": статус 200, парсинг JSON"));
    try {
        ProjectsEntity page = ProjectsEntity::fromJson(OutsideJson::parse(answer.body));
        // The name comes from a header and is set after parsing; the caller needs it to
        // acknowledge this page in its next request.
        page.pageId = SyncApiClient::headerOf(answer.headers, SyncPageHeaders::page);
        logSync(op + QStringLiteral(": успешно распарсен ответ, проектов=") + QString::number(countOf(page))
            + QStringLiteral(", total=") + QString::number(page.total));
        co_return page;
    } catch (const std::exception& error) {
        logSync(op + QStringLiteral(": ошибка парсинга JSON: ") + errorText(error));
        logSync(op + QStringLiteral(": Stack trace: ") + QString::fromLatin1(typeid(error).name()));
        logSync(op + QStringLiteral(": Response body: ") + QString::fromUtf8(answer.body));
    }
    co_return std::nullopt;
}

// The result depends on the mode. A replace with a part gives an entity carrying only replaceFrom,
// a replace without one gives none, and a merge gives the parsed answer, or none if that is empty
// or unreadable. None therefore doesn't mean failure: a status other than 200 raises.
QCoro::Task<std::optional<ProjectsEntity>> SyncProjectsApiImpl::syncProject(
    QString token, SyncProjectRequestEntity request, bool replace, std::optional<SyncReplacePart> part)
{
    const QString op = QStringLiteral("syncProject");
    const QString flag = replace ? QStringLiteral("true") : QStringLiteral("false");
    logSync(op + QStringLiteral(": начало, replace=") + flag + QStringLiteral(", проектов=")
        + QString::number(request.projects.size()));
    // The uuids are collected before the request is moved to the worker below, after which its
    // projects can no longer be read here. A null uuid shows as "null", an empty one as a blank.
    QStringList uuids;
    for (const SyncProjectEntity& project : request.projects)
        uuids << (project.uuid.isNull() ? QStringLiteral("null") : project.uuid);
    logSync(op + QStringLiteral(": подготовка запроса, UUID проектов: [") + uuids.join(QStringLiteral(", "))
        + QLatin1Char(']'));
    // A batch's body may run to tens of megabytes of pictures: it is written on a
    // worker, so the window stays responsive meanwhile.
    QFuture<QByteArray> writing = QtConcurrent::run(projectUploadBody, std::move(request), flag);
    SyncApiClient::Call call;
    call.method = "POST";
    call.path = QStringLiteral("sync/project");
    call.contentType = "application/x-www-form-urlencoded";
    // Suspends until the worker has finished the body; an exception thrown there surfaces at this
    // point, before anything is sent.
    call.body = co_await writing;
    call.timeoutMs = m_client.timeouts().standardMs;
    // A part matters only when replacing; a merge ignores it. For example, an empty `from` with
    // `last` false sends the fromNew mark and "false".
    if (replace && part) {
        call.headers.append({SyncReplaceHeaders::from,
            part->from.isEmpty() ? QByteArray(SyncReplaceHeaders::fromNew) : part->from.toLatin1()});
        call.headers.append({SyncReplaceHeaders::last, part->last ? QByteArray("true") : QByteArray("false")});
    }
    logSync(op + QStringLiteral(": отправка POST запроса на ") + m_client.apiRoot() + call.path);
    const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
    logReceived(op, answer);
    // Raised rather than returned as none, because none is also the result of a successful
    // replace. The exception carries the status and the server's own text, if it gave one.
    if (answer.status != 200)
        throw RequestRefused(QStringLiteral("Project upload failed (HTTP %1)").arg(answer.status), answer.status,
            SyncApiClient::refusalText(answer));
    logSync(op + QStringLiteral(": статус 200, обработка ответа, replace=") + flag);
    if (replace && part) {
        // The body is not parsed for a part; the answer's header alone fills the mark, and
        // replaceFrom is empty when that header is absent.
        ProjectsEntity mark;
        mark.replaceFrom = SyncApiClient::headerOf(answer.headers, SyncReplaceHeaders::from);
        co_return mark;
    }
    // Only a body of zero bytes counts as empty here; one made of blanks goes on to the parser.
    if (replace || answer.body.isEmpty()) {
        logSync(op + QStringLiteral(": режим замены или пустой ответ, возвращаем null"));
        co_return std::nullopt;
    }
    logSync(op + QStringLiteral(": режим объединения, парсинг ответа"));
    try {
        ProjectsEntity page = ProjectsEntity::fromJson(OutsideJson::parse(answer.body));
        logSync(op + QStringLiteral(": успешно распарсен ответ, проектов=") + QString::number(countOf(page)));
        co_return page;
    } catch (const std::exception& error) {
        // The server has already answered 200 by now, so an unreadable answer is logged and not
        // reported as a failed upload.
        logSync(op + QStringLiteral(": ошибка парсинга ответа при объединении: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SyncProjectsApiImpl::syncProjectDelete(QString token, QString uuid)
{
    // False means a uuid without a usable segment or a status other than 200; a connection failure
    // is not caught here.
    const bool confirmed = co_await m_client.deleteByUuid(std::move(token), QStringLiteral("sync/project/"), uuid,
        kSyncProjectsApiTag, QStringLiteral("Удаление проекта ") + uuid);
    co_return confirmed;
}
