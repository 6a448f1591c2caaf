/*
 * Carries the works catalogue (works, stages, materials and sections) and the company details
 * between the local database and the server. A download fetches pages or one whole answer with the
 * user's token and stores it in a transaction on the database worker. An upload builds its records
 * through m_wire, sends them and takes in the copies the server kept over them. Changed works and
 * materials are downloaded before the local edits go up, so a conflict ends in a kept copy. States
 * go out through the announce callback, and marks in the preferences remember which accounts have
 * had their first merge.
 */
#include "bloc/sync/bloc/catalogue_sync.h"

#include "bloc/sync/bloc/project_sync.h"
#include "bloc/sync/bloc/sync_exception.h"
#include "bloc/sync/utils/sync_utils.h"
#include "core/services/company_logo.h"
#include "data/internet_storage_impl/helpers_sync/sync_setting_works.h"
#include "data/internet_storage_impl/helpers_sync/sync_settings.h"
#include "data/repository/setting_work_repository.h"
#include "data/sqlite/database_provider.h"
#include "domain/internet_storage/repositories_sync/sync_applicabilities_api.h"
#include "domain/internet_storage/repositories_sync/sync_materials_api.h"
#include "domain/internet_storage/repositories_sync/sync_settings_api.h"
#include "domain/internet_storage/repositories_sync/sync_steps_api.h"
#include "domain/internet_storage/repositories_sync/sync_works_api.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <QCoroTimer>

namespace {
const QString kCatalogueSyncTag = QStringLiteral("SyncBloc");
const QString kChangedTag = QStringLiteral("syncSettingWorksChanged");
const QString kCatalogueSyncLog = QStringLiteral("SYNC");

void logCatalogueSync(const QString& text)
{
    devLog(kCatalogueSyncTag, text, kCatalogueSyncLog);
}

SyncLoadingState catalogueLoading(const QString& message)
{
    return SyncLoadingState {message, std::nullopt, SyncType::unknown};
}

// Fills the type and the count and leaves the other fields at their defaults; the helpers below
// add the kept copies where there are some.
template <typename S>
S complete(SyncType type, int processed)
{
    S state;
    state.syncType = type;
    state.totalProcessed = processed;
    return state;
}

// The end of a works upload or download, telling the copies it kept.
SyncSettingWorkCompleteState worksDone(int processed, const QStringList& keptCopies)
{
    SyncSettingWorkCompleteState state = complete<SyncSettingWorkCompleteState>(SyncType::works, processed);
    state.keptCopies = keptCopies;
    return state;
}

// The copies of materials that keep edits made here, told as a materials page tells them.
SyncSettingMaterialState materialCopiesKept(const QStringList& keptCopies)
{
    SyncSettingMaterialState state = complete<SyncSettingMaterialState>(SyncType::materials, 0);
    state.keptCopies = keptCopies;
    return state;
}

// The copies of stages that keep edits made here, told as the stages upload ends.
SyncSettingStepCompleteState stepCopiesKept(int processed, const QStringList& keptCopies)
{
    SyncSettingStepCompleteState state = complete<SyncSettingStepCompleteState>(SyncType::steps, processed);
    state.keptCopies = keptCopies;
    return state;
}

// The end of a sections upload or download, telling the copies it kept.
SyncSettingApplicabilityCompleteState sectionsDone(const QStringList& keptCopies)
{
    SyncSettingApplicabilityCompleteState state
        = complete<SyncSettingApplicabilityCompleteState>(SyncType::applicabilities, 0);
    state.keptCopies = keptCopies;
    return state;
}

// A replacing upload replaces whatever the server holds: it names no base.
template <typename R>
std::vector<R> withoutBases(std::vector<R> records)
{
    for (R& record : records)
        record.baseVersion.reset();
    return records;
}

// The uuids (lower case) of the works a merging upload's answer holds: the server
// kept its own copies of them over those sent.
QStringList refusedWorks(const std::optional<WorksEntity>& answer)
{
    // An absent answer, an absent list and entries without a uuid are passed over, so an empty
    // result means that no work was refused.
    QStringList uuids;
    if (answer && answer->works)
        for (const std::optional<SyncSettingWorkEntity>& work : *answer->works)
            if (work && work->uuid)
                uuids << work->uuid->toLower();
    return uuids;
}

std::vector<SyncSettingWorkEntity> withoutRefused(std::vector<SyncSettingWorkEntity> sent, const QStringList& refused)
{
    // Both sides are compared in lower case, since the refused list holds lower-case uuids. Sent
    // "AB" and "CD" with "ab" refused leaves "CD". A work without a uuid cannot be matched and
    // stays in the list.
    std::erase_if(sent,
        [&refused](const SyncSettingWorkEntity& work) { return work.uuid && refused.contains(work.uuid->toLower()); });
    return sent;
}

// A list the server left out counts as empty, so callers need not test for it.
qsizetype countOf(const auto& list)
{
    return list ? qsizetype(list->size()) : 0;
}

// Gives an empty path when the folder cannot be had, so syncing the company details goes on
// instead of failing here.
QString catalogueDocumentsFolder()
{
    try {
        return PhotoFile::documentsFolder();
    } catch (const std::exception&) {
        return {};
    }
}

// Runs one job on the database worker inside a transaction.
template <typename T>
QCoro::Task<T> inTransaction(DatabaseProvider& provider, std::function<T(Connection&)> job)
{
    // The journals object is made before the transaction starts and destroyed after it ends, so it
    // covers the commit or rollback too. The immediate lock takes SQLite's write lock at the
    // start: a job that reads first and writes later cannot be turned away halfway because another
    // connection began to write.
    auto wrapped = [job = std::move(job)](Connection& c) {
        const MemoryStatementJournals journals(c);
        return c.transaction([&](Connection& t) { return job(t); }, Connection::Lock::Immediate);
    };
    T result = co_await provider.run(std::move(wrapped));
    co_return result;
}

// The same for jobs without a result, since a variable of type void cannot be declared. Callers
// store their lambda in a std::function variable first: the result type of the other overload
// cannot be deduced from a bare lambda.
QCoro::Task<> inTransaction(DatabaseProvider& provider, std::function<void(Connection&)> job)
{
    auto wrapped = [job = std::move(job)](Connection& c) {
        const MemoryStatementJournals journals(c);
        c.transaction([&](Connection& t) { job(t); }, Connection::Lock::Immediate);
    };
    co_await provider.run(std::move(wrapped));
}

// A call that may outlive its caller's limit: the caller stops waiting after `ms`
// (none then); the call itself runs to its end and its result is dropped.
template <typename T>
struct Deadline {
    // Shared by the call and the caller that waits for it; the last of the two to let go destroys
    // it. Once done is set, either the result or the error is filled.
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    // The waiting caller resumes inside the timer's signal and may drop the last
    // reference there: the timer goes later.
    QTimer* timer = new QTimer;
    ~Deadline() { timer->deleteLater(); }
};

// Takes the state and the callable by value, so both live in this coroutine's frame until the call
// ends, even when the waiting caller has long gone.
template <typename T>
QCoro::Task<> runToDeadline(std::shared_ptr<Deadline<T>> state, std::function<QCoro::Task<T>()> call)
{
    try {
        state->result = co_await call();
    } catch (...) {
        // No one awaits this coroutine, so an exception has to be carried over in the state or it
        // would be lost to the caller.
        state->error = std::current_exception();
    }
    state->done = true;
    // Restarts the timer at zero, which replaces the rest of the limit and wakes the caller on the
    // next turn of the event loop. The done flag is set first, so the caller can tell this wake-up
    // from the limit running out.
    state->timer->start(0);
}

// With a limit of 5000 ms and a call that ends after 1200, the timer is restarted at zero, the
// caller wakes with done set and returns the result. If the call is still running at 5000, the
// caller wakes with done unset and returns none. An exception from a call that ended in time is
// thrown again here.
template <typename T>
QCoro::Task<std::optional<T>> withDeadline(std::function<QCoro::Task<T>()> call, int ms)
{
    auto state = std::make_shared<Deadline<T>>();
    state->timer->setSingleShot(true);
    state->timer->start(ms);
    // The task is dropped on purpose: a QCoro task starts at once and runs on to its end without
    // its handle. Awaiting it would bring back the wait without a limit.
    runToDeadline<T>(state, std::move(call));
    // Awaited as a timer, not through its private timeout signal (which the
    // signal awaiter binds to a null reference).
    if (!state->done)
        co_await state->timer;
    if (!state->done)
        co_return std::nullopt;
    if (state->error)
        std::rethrow_exception(state->error);
    std::optional<T> result = std::move(state->result);
    co_return result;
}

// Builds the exception without throwing it; the caller throws, so the flow stays visible there.
SyncException refused(const QString& what)
{
    return SyncException(QStringLiteral("Сервер отклонил выгрузку: ") + what);
}

// A page (or the whole answer) of a download that did not come: the download fails and
// a run that needed it does not end in success. A request that failed on its way
// fails as a network error of its kind, which the retry rule tries again; a refusal
// or an unreadable answer fails as a refusal.
[[noreturn]] void pageFailed(const std::exception_ptr& error, const QString& what)
{
    // Throwing the stored exception again is the way to sort it by type. What the handlers throw
    // is not caught by their neighbours, so it leaves the function. An exception of an unknown
    // type falls through to the plain refusal at the end, as does a missing answer without an
    // exception.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const NetworkError& failure) {
            throw SyncPageUnreachable(failure.message(), failure.kind());
        } catch (const std::exception& failure) {
            throw SyncPageRefused(what + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
        } catch (...) {
        }
    }
    throw SyncPageRefused(what);
}

// What a download awaits; an answer that does not come fails the run (pageFailed).
// The answer given is always there.
template <typename T>
QCoro::Task<std::optional<T>> arrived(QCoro::Task<std::optional<T>> fetching, QString what)
{
    // Waits for the fetch and treats a thrown error and an empty answer alike: both are logged and
    // passed to pageFailed, which does not return. So callers may use the answer without testing
    // it, though its type is still an optional.
    std::optional<T> answer;
    std::exception_ptr error;
    try {
        answer = co_await std::move(fetching);
    } catch (...) {
        error = std::current_exception();
    }
    if (!answer) {
        logCatalogueSync(what);
        pageFailed(error, what);
    }
    co_return answer;
}

} // namespace

// The wire is built from the provider inside m_services, so m_services must stay declared before
// m_wire in the class: members are initialized in the order of their declaration, not of this
// list.
CatalogueSync::CatalogueSync(Services services)
    : m_services(std::move(services))
    , m_wire(m_services.provider)
{
}

// Read from the preferences at each call and not kept, so a login or logout between two steps is
// noticed by the next. A user with an empty token counts as no user.
QCoro::Task<std::optional<QString>> CatalogueSync::token()
{
    const std::optional<UserEntity> user = co_await m_services.preferences->getUser();
    if (!user || user->api_token.isEmpty())
        co_return std::nullopt;
    const QString value = user->api_token;
    co_return value;
}

// ---- Downloads ---------------------------------------------------------------

QCoro::Task<QStringList> CatalogueSync::syncGetSettingWorks(SyncEmit announce)
{
    // Asks for changed works page by page, stores each page in a transaction of its own and stops
    // after the first page that brings nothing. Returns the uuids from the pages stored, which
    // sendEditedWorks uses to leave out a requested work that was just taken from the server.
    QStringList uuids;
    logCatalogueSync(QStringLiteral("syncGetSettingWorks: начало получения работ с сервера"));
    const std::optional<QString> user = co_await token();
    if (!user) {
        logCatalogueSync(QStringLiteral("syncGetSettingWorks: ошибка - нет токена авторизации"));
        co_return uuids;
    }
    // One collector for the whole run: the jobs on the database worker add the kept copies of each
    // page to it, and they are told once after the loop. The shared pointer keeps it alive for the
    // job as well as for this method.
    auto download = std::make_shared<SyncSettingWorks::Download>();
    download->copyTitle = localCopyTitle();
    qsizetype total = 0;
    // The page stored last, acknowledged by the next request (as the project pages).
    QString acknowledged;
    for (int pass = 1;; ++pass) {
        // Keeps a server that never sends an empty page from holding the loop forever. What was
        // stored so far stays and is announced as usual.
        if (pass > kMaxPages) {
            logCatalogueSync(
                QStringLiteral("syncGetSettingWorks: превышено максимальное количество итераций: %1").arg(kMaxPages));
            break;
        }
        logCatalogueSync(
            QStringLiteral("syncGetSettingWorks: итерация %1, запрос работ с сервера (all: false)").arg(pass));
        QCoro::Task<std::optional<WorksEntity>> fetching
            = m_services.works->syncSettingWorksGet(false, *user, acknowledged);
        std::optional<WorksEntity> page = co_await arrived(
            std::move(fetching), QStringLiteral("Не удалось получить работы с сервера (страница %1)").arg(pass));
        const qsizetype works = countOf(page->works);
        const qsizetype steps = countOf(page->steps);
        total += works;
        logCatalogueSync(QStringLiteral("syncGetSettingWorks: получено работ: %1, шагов: %2, всего получено: %3")
                             .arg(works)
                             .arg(steps)
                             .arg(total));
        // The id and the counts are read before the page is moved into the job below; afterwards
        // the page no longer holds them.
        const QString pageId = page->pageId;
        // A page with nothing but deletions keeps the loop going only if it has an id. Without one
        // the next request would have nothing to acknowledge, and the same deletions could come
        // back again and again.
        const bool notices = !pageId.isEmpty() && countOf(page->deletes) > 0;
        std::function<QStringList(Connection&)> job
            = [page = std::move(*page), download](Connection& c) { return SyncSettingWorks::sync(c, page, *download); };
        uuids << co_await inTransaction(m_services.provider, std::move(job));
        // Set only after the transaction has returned. If storing throws, the page is not
        // acknowledged to the server, so it is not reported as received while its content is
        // missing here.
        acknowledged = pageId;
        // Example: a page with 50 works, one with 3 stages and no works, then an empty one make
        // three requests, and the total in the log is 50, since it counts works alone.
        const bool more = works > 0 || steps > 0 || notices;
        logCatalogueSync(QStringLiteral("syncGetSettingWorks: продолжать цикл: ")
            + (more ? QStringLiteral("true") : QStringLiteral("false")));
        if (!more)
            break;
    }
    logCatalogueSync(
        QStringLiteral("syncGetSettingWorks: завершено, всего получено работ: %1, синхронизировано UUID: %2")
            .arg(total)
            .arg(uuids.size()));
    // The changed state goes out only when something was stored, while the completion below goes
    // out on each run that gets this far.
    if (!uuids.isEmpty())
        announce(complete<SyncSettingWorkState>(SyncType::works, 1));
    // A material deleted elsewhere that was edited here, kept in a copy by a page's notice.
    if (!download->keptMaterialCopies.isEmpty())
        announce(materialCopiesKept(download->keptMaterialCopies));
    if (!download->keptStepCopies.isEmpty())
        announce(stepCopiesKept(0, download->keptStepCopies));
    announce(worksDone(0, download->keptCopies));
    co_return uuids;
}

QCoro::Task<QStringList> CatalogueSync::syncSettingWorksDownload(SyncEmit announce)
{
    // Replaces the local works with the server's full set. The answer is fetched before anything
    // is cleared, so a failed download throws while the local works are still there.
    QStringList uuids;
    announce(catalogueLoading(QStringLiteral("Подождите, идёт загрузка работ...")));
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return uuids;
    announce(catalogueLoading(QStringLiteral("Получаем работы...")));
    QCoro::Task<std::optional<WorksEntity>> fetching = m_services.works->syncSettingWorksGet(true, *user);
    std::optional<WorksEntity> answer
        = co_await arrived(std::move(fetching), QStringLiteral("Не удалось получить работы с сервера"));
    announce(catalogueLoading(QStringLiteral("Удаляем старые работы...")));
    announce(catalogueLoading(QStringLiteral("Синхронизируем работы...")));
    std::function<QStringList(Connection&)> job = [answer = std::move(*answer)](Connection& c) {
        // Clearing and storing share one transaction: if storing fails, the clearing is rolled
        // back with it and the device does not end up without works.
        SyncSettingWorks::worksClear(c);
        SyncSettingWorks::Download download;
        return SyncSettingWorks::sync(c, answer, download);
    };
    uuids = co_await inTransaction(m_services.provider, std::move(job));
    if (!uuids.isEmpty())
        announce(complete<SyncSettingWorkState>(SyncType::works, 1));
    announce(complete<SyncSettingWorkCompleteState>(SyncType::works, 0));
    co_return uuids;
}

QCoro::Task<> CatalogueSync::worksClear()
{
    std::function<void(Connection&)> job = [](Connection& c) { SyncSettingWorks::worksClear(c); };
    co_await inTransaction(m_services.provider, std::move(job));
}

QCoro::Task<QStringList> CatalogueSync::syncGetSettingSteps(SyncEmit announce)
{
    // The stages come in one whole answer, without pages or acknowledgement, and are stored in one
    // transaction.
    QStringList uuids;
    logCatalogueSync(QStringLiteral("syncGetSettingSteps: начало получения этапов с сервера"));
    const std::optional<QString> user = co_await token();
    if (!user) {
        logCatalogueSync(QStringLiteral("syncGetSettingSteps: ошибка - нет токена авторизации"));
        co_return uuids;
    }
    logCatalogueSync(QStringLiteral("syncGetSettingSteps: токен авторизации получен"));
    announce(catalogueLoading(QStringLiteral("Получаем этапы с сервера...")));
    QCoro::Task<std::optional<StepsEntity>> fetching = m_services.steps->syncSettingStepsGet(*user);
    std::optional<StepsEntity> answer
        = co_await arrived(std::move(fetching), QStringLiteral("Не удалось получить этапы с сервера"));
    logCatalogueSync(QStringLiteral("syncGetSettingSteps: получено %1 этапов, всего: %2")
                         .arg(countOf(answer->steps))
                         .arg(answer->total));
    announce(catalogueLoading(QStringLiteral("Синхронизируем этапы с сервера...")));
    auto download = std::make_shared<SyncSettingWorks::Download>();
    download->copyTitle = localCopyTitle();
    // The job passes a plain pointer to the collector. It stays valid because the lambda holds the
    // shared pointer, and this method reads the same object after the job.
    std::function<QStringList(Connection&)> job = [answer = std::move(*answer), download](Connection& c) {
        return SyncSettingSteps::sync(c, answer, &*download);
    };
    uuids = co_await inTransaction(m_services.provider, std::move(job));
    logCatalogueSync(QStringLiteral("syncGetSettingSteps: синхронизировано %1 этапов").arg(uuids.size()));
    // Stages belong to the works display, so a change of stages is announced as a change of works.
    if (!uuids.isEmpty())
        announce(complete<SyncSettingWorkState>(SyncType::works, 1));
    if (!download->keptStepCopies.isEmpty())
        announce(stepCopiesKept(0, download->keptStepCopies));
    announce(complete<SyncSettingWorkCompleteState>(SyncType::works, 0));
    co_return uuids;
}

QCoro::Task<QStringList> CatalogueSync::syncGetSettingMaterials(SyncEmit announce)
{
    // The same paging as for the works: store a page, then acknowledge it with the next request,
    // until a page brings neither materials nor deletions that can be acknowledged. Here each page
    // has its own collector and its own announcement.
    QStringList uuids;
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return uuids;
    // The page stored last, acknowledged by the next request (as the project pages).
    QString acknowledged;
    for (int pass = 1; pass <= kMaxPages; ++pass) {
        QCoro::Task<std::optional<MaterialsEntity>> fetching
            = m_services.materials->syncSettingMaterialsGet(*user, acknowledged);
        std::optional<MaterialsEntity> page = co_await arrived(
            std::move(fetching), QStringLiteral("Не удалось получить материалы с сервера (страница %1)").arg(pass));
        const QString pageId = page->pageId;
        // Worked out before the page is moved into the job, and tested after the page has been
        // stored and announced.
        const bool more = countOf(page->materials) > 0 || (!pageId.isEmpty() && countOf(page->deletes) > 0);
        // Each page's copies are told with that page: once.
        auto download = std::make_shared<SyncSettingWorks::Download>();
        download->copyTitle = localCopyTitle();
        std::function<QStringList(Connection&)> job = [page = std::move(*page), download](Connection& c) {
            return SyncSettingMaterials::sync(c, page, *download);
        };
        uuids << co_await inTransaction(m_services.provider, std::move(job));
        acknowledged = pageId;
        // Announced for each page, the last and empty one included, so a listener hears from this
        // step even when nothing changed.
        SyncSettingMaterialState state = complete<SyncSettingMaterialState>(SyncType::materials, 1);
        state.keptCopies = download->keptMaterialCopies;
        announce(state);
        // A work deleted elsewhere that was edited here, kept in a copy by the page's notice.
        if (!download->keptCopies.isEmpty())
            announce(worksDone(0, download->keptCopies));
        // The normal way out. The lines after the loop are reached only when kMaxPages pages have
        // been stored and the last of them still asked for more.
        if (!more)
            co_return uuids;
    }
    logCatalogueSync(
        QStringLiteral("syncGetSettingMaterials: превышено максимальное количество итераций: %1").arg(kMaxPages));
    co_return uuids;
}

QCoro::Task<QStringList> CatalogueSync::syncGetSettingApplicabilities(SyncEmit announce)
{
    // One whole answer again. Unlike the works, the changed state carries the number of sections
    // stored, and the kept copies go out with the completion.
    QStringList uuids;
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return uuids;
    announce(catalogueLoading(QStringLiteral("Получаем применимости с сервера")));
    QCoro::Task<std::optional<ApplicabilitiesEntity>> fetching
        = m_services.applicabilities->syncSettingApplicabilitiesGet(*user);
    std::optional<ApplicabilitiesEntity> answer
        = co_await arrived(std::move(fetching), QStringLiteral("Не удалось получить применимости с сервера"));
    announce(catalogueLoading(QStringLiteral("Сохраняем применимости в базу")));
    auto download = std::make_shared<SyncSettingWorks::Download>();
    download->copyTitle = localCopyTitle();
    std::function<QStringList(Connection&)> job = [answer = std::move(*answer), download](Connection& c) {
        return SyncSettingApplicabilities::sync(c, answer, &*download);
    };
    uuids = co_await inTransaction(m_services.provider, std::move(job));
    if (!uuids.isEmpty())
        announce(complete<SyncSettingApplicabilityState>(SyncType::applicabilities, int(uuids.size())));
    announce(sectionsDone(download->keptSectionCopies));
    co_return uuids;
}

QCoro::Task<> CatalogueSync::syncGetSettingApplicabilityDeletesOnly()
{
    // Prepares the sections upload. For an account already merged on this device it takes just the
    // server's deletions; otherwise it does a full merge once and marks the account. It announces
    // nothing.
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    const bool merged = co_await sectionsMerged();
    QCoro::Task<std::optional<ApplicabilitiesEntity>> fetching
        = m_services.applicabilities->syncSettingApplicabilitiesGet(*user);
    std::optional<ApplicabilitiesEntity> answer
        = co_await arrived(std::move(fetching), QStringLiteral("Не удалось получить применимости с сервера"));
    if (merged) {
        // Only the deletions are used and the sections in the answer are left alone: the local set
        // goes up afterwards and the conflicts are settled from the answer to that upload.
        std::function<void(Connection&)> job
            = [answer = std::move(*answer)](Connection& c) { SyncSettingApplicabilities::applyDeletes(c, answer); };
        co_await inTransaction(m_services.provider, std::move(job));
        co_return;
    }
    // The account's first full sync here: the server's sections join the local ones
    // before the local set goes up with replace.
    logCatalogueSync(
        QStringLiteral("syncGetSettingApplicabilityDeletesOnly: первая синхронизация аккаунта на устройстве, "
                       "объединяем применимости сервера"));
    std::function<QStringList(Connection&)> job
        = [answer = std::move(*answer), title = localCopyTitle()](Connection& c) {
              SyncSettingWorks::Download download;
              download.copyTitle = title;
              return SyncSettingApplicabilities::sync(c, answer, &download);
          };
    co_await inTransaction(m_services.provider, std::move(job));
    // Marked last. If the merge throws, the account stays unmarked and the next run merges again;
    // marked earlier, a failed merge would let the replacing upload go out without the server's
    // sections.
    co_await mark(PreferenceKeys::sectionsMergedAccounts);
}

QCoro::Task<> CatalogueSync::mergeServerStepsOnce(SyncEmit announce)
{
    // The mark is tested before the token and the request, so later runs cost one look into the
    // preferences and no traffic.
    if (co_await stagesMerged())
        co_return;
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    logCatalogueSync(QStringLiteral("mergeServerStepsOnce: первая выгрузка этапов аккаунта с устройства, "
                                    "сначала объединяем этапы сервера"));
    announce(catalogueLoading(QStringLiteral("Получаем этапы с сервера...")));
    QCoro::Task<std::optional<StepsEntity>> fetching = m_services.steps->syncSettingStepsGet(*user);
    std::optional<StepsEntity> answer
        = co_await arrived(std::move(fetching), QStringLiteral("Не удалось получить этапы сервера перед выгрузкой"));
    // The merge is the ordinary download of stages: a local edit that clashes with the server's
    // stage is kept in a copy, and those copies are told below.
    auto download = std::make_shared<SyncSettingWorks::Download>();
    download->copyTitle = localCopyTitle();
    std::function<QStringList(Connection&)> job = [answer = std::move(*answer), download](Connection& c) {
        return SyncSettingSteps::sync(c, answer, &*download);
    };
    co_await inTransaction(m_services.provider, std::move(job));
    if (!download->keptStepCopies.isEmpty())
        announce(stepCopiesKept(0, download->keptStepCopies));
    // As with the sections, set after the merge is stored, so that a failure leads to another try
    // and not to an upload over stages this device has not seen.
    co_await mark(PreferenceKeys::stagesMergedAccounts);
}

QCoro::Task<bool> CatalogueSync::sectionsMerged()
{
    const bool marked = co_await isMarked(PreferenceKeys::sectionsMergedAccounts);
    co_return marked;
}

QCoro::Task<bool> CatalogueSync::stagesMerged()
{
    const bool marked = co_await isMarked(PreferenceKeys::stagesMergedAccounts);
    co_return marked;
}

QCoro::Task<QString> CatalogueSync::accountMark()
{
    // The text the account is known by in the marks: its id in decimal. No user or an id of 0
    // gives an empty text, which isMarked takes as not marked and mark ignores. The token plays no
    // part here.
    const std::optional<UserEntity> user = co_await m_services.preferences->getUser();
    if (!user || user->id == 0)
        co_return QString();
    co_return QString::number(user->id);
}

QCoro::Task<bool> CatalogueSync::isMarked(PreferenceKey<QString> key)
{
    const QString account = co_await accountMark();
    if (account.isEmpty())
        co_return false;
    const std::optional<QString> stored = co_await m_services.preferences->get(key);
    // Compared item by item, not as a part of the text: in "12,7" the accounts 12 and 7 are found
    // and 1 is not. Empty parts are skipped, so an unset preference gives an empty list.
    co_return stored.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts).contains(account);
}

QCoro::Task<> CatalogueSync::mark(PreferenceKey<QString> key)
{
    const QString account = co_await accountMark();
    if (account.isEmpty())
        co_return;
    const std::optional<QString> stored = co_await m_services.preferences->get(key);
    QStringList accounts = stored.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // An account is listed once, however often it is marked. Adding 30 to "12,7" stores "12,7,30";
    // the marks of other accounts on this device are kept.
    if (accounts.contains(account))
        co_return;
    accounts << account;
    co_await m_services.preferences->set(key, accounts.join(QLatin1Char(',')));
}

// ---- Uploads -----------------------------------------------------------------

QCoro::Task<> CatalogueSync::syncSettingApplicabilitiesUpload(SyncEmit announce)
{
    // Sends the whole set of sections with replace and then levels the local records with the
    // answer. Without an answer it throws before anything changes here.
    announce(catalogueLoading(QStringLiteral("Подождите, идёт выгрузка применимостей на сервер...")));
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    announce(catalogueLoading(QStringLiteral("Выбираем применимости из базы для выгрузки")));
    announce(catalogueLoading(QStringLiteral("Конвертируем применимости для составления запроса")));
    SyncSettingApplicabilityRequestEntity request;
    request.applicabilities = co_await m_wire.applicabilities();
    request.replace = true;
    // A copy, since the request is moved into the call below while takeUpload needs the records as
    // they were sent to tell the sections taken from those the server kept.
    std::vector<SyncSettingApplicabilityEntity> sent = request.applicabilities;
    announce(catalogueLoading(QStringLiteral("Выгружаем применимости на сервер")));
    std::optional<ApplicabilitiesEntity> answer
        = co_await m_services.applicabilities->syncApplicability(*user, std::move(request));
    if (!answer)
        throw refused(QStringLiteral("применимости"));
    // The sections taken are level with the server at the version sent; those the server
    // kept its own copy of (changed on another device since this one was level with it)
    // take that copy, an edit made here kept in a copy of its own.
    std::function<QStringList(Connection&)> job
        = [sent = std::move(sent), answer = std::move(*answer), title = localCopyTitle()](
              Connection& c) { return SyncSettingApplicabilities::takeUpload(c, sent, answer, title); };
    const QStringList kept = co_await inTransaction(m_services.provider, std::move(job));
    announce(sectionsDone(kept));
}

QCoro::Task<> CatalogueSync::syncSettingStepsUpload(SyncEmit announce)
{
    // Follows the sections upload step for step: read the full set, send it with replace, throw on
    // a missing answer, then settle the differences in one transaction.
    announce(catalogueLoading(QStringLiteral("Подождите, идёт выгрузка этапов на сервер...")));
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    announce(catalogueLoading(QStringLiteral("Конвертируем шаги для составления запроса")));
    SyncSettingStepRequestEntity request;
    request.steps = co_await m_wire.steps();
    request.replace = true;
    // Counted before the request is moved away. It is the number of stages sent, so stages for
    // which the server kept its own copy are in it too.
    const int count = int(request.steps.size());
    std::vector<SyncStepEntity> sent = request.steps;
    std::optional<StepsEntity> answer = co_await m_services.steps->syncStep(*user, std::move(request));
    if (!answer)
        throw refused(QStringLiteral("этапы"));
    // As the sections.
    std::function<QStringList(Connection&)> job
        = [sent = std::move(sent), answer = std::move(*answer), title = localCopyTitle()](
              Connection& c) { return SyncSettingSteps::takeUpload(c, sent, answer, title); };
    const QStringList kept = co_await inTransaction(m_services.provider, std::move(job));
    announce(stepCopiesKept(count, kept));
}

QCoro::Task<> CatalogueSync::syncSettingWorksChanged(SyncEmit announce, SyncUtils& utils)
{
    // Runs the works step as a download followed by an upload. The failure is held until after the
    // handler, logged, and thrown again with its own type, so the caller can still tell a network
    // error from a refusal.
    std::exception_ptr failure;
    try {
        announce(catalogueLoading(QStringLiteral("Подождите, идёт синхронизация изменений...")));
        if (!co_await utils.isNetworkAvailable()) {
            devLog(kChangedTag, QStringLiteral("Отсутствует подключение к интернету"));
            throw SyncException(QStringLiteral("Отсутствует подключение к интернету"), nullptr, true);
        }
        const std::optional<QString> user = co_await token();
        if (!user) {
            devLog(kChangedTag, QStringLiteral("Отсутствует токен авторизации"));
            throw SyncException(QStringLiteral("Отсутствует токен авторизации"), nullptr, false);
        }
        // What the other devices sent comes in first, as in the project step: a work
        // edited here whose server copy changed meanwhile is kept as a copy then, and
        // the copy goes up below; sent first, the edit of the device that saved more
        // often would replace the other's on the server without a copy.
        const QStringList downloaded = co_await syncGetSettingWorks(announce);
        co_await sendEditedWorks(announce, std::nullopt, downloaded);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        devLog(kChangedTag, QStringLiteral("Ошибка синхронизации работ: ") + syncErrorText(failure));
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> CatalogueSync::sendEditedWorks(
    SyncEmit announce, std::optional<QString> requested, QStringList downloaded)
{
    // Sends the edited works, and the requested one if there is one, in a single merging request
    // with a time limit. Then it takes in the copies the server kept and clears the edit marks of
    // the works it accepted. It expects the download to have run before; its uuids come in as the
    // third argument.
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    SettingWorkRepository repository(m_services.provider);
    const QList<SettingWorkEntity> edited = co_await repository.getIsEditedWorks();
    devLog(kCatalogueSyncTag, QStringLiteral("getIsEditedWorks: %1").arg(edited.size()));
    QList<qint64> ids;
    for (const SettingWorkEntity& work : edited)
        if (work.id)
            ids << *work.id;
    // The work the user asked to send goes up even without an edit here, unless the
    // download just took the server's copy of it.
    if (requested && !downloaded.contains(*requested, Qt::CaseInsensitive)) {
        // A uuid unknown here gives no id and is skipped. The check of the list keeps a requested
        // work that is also edited from being sent twice.
        const std::optional<qint64> id = co_await m_wire.workId(*requested);
        if (id && !ids.contains(*id))
            ids << *id;
    }
    if (ids.isEmpty()) {
        devLog(kChangedTag, QStringLiteral("Нет работ для синхронизации"));
        // Having nothing to send is a normal end, and the completion is still announced so that a
        // listener does not wait for it.
        announce(complete<SyncSettingWorkCompleteState>(SyncType::works, 0));
        co_return;
    }
    // Kept beside the request, because the records as sent are needed again after the answer to
    // clear the marks.
    std::vector<SyncSettingWorkEntity> works = co_await m_wire.works(ids);
    devLog(kChangedTag, QStringLiteral("Отправка %1 работ на сервер").arg(works.size()));
    SyncSettingWorkRequestEntity request;
    request.settingWorks = works;
    request.replace = false;
    std::shared_ptr<SyncWorksApi> api = m_services.works;
    // The callable holds its own copies of the service, the token and the request: the call may
    // still be running after the limit, when this method and its variables are gone.
    std::function<QCoro::Task<std::optional<WorksEntity>>()> call
        = [api, user = *user, request]() { return api->syncWork(user, request); };
    // Two levels of optional: the outer one is empty when the time ran out, the inner one when the
    // server gave no usable answer. They end in different messages below.
    const std::optional<std::optional<WorksEntity>> answer
        = co_await withDeadline<std::optional<WorksEntity>>(std::move(call), kChangedWorksLimitMs);
    if (!answer) {
        devLog(kChangedTag, QStringLiteral("Превышено время ожидания ответа от сервера"));
        // No mark has been cleared at this point, so the works still count as edited and go up
        // again next time. The request itself is not cancelled and may yet reach the server.
        throw SyncException(QStringLiteral("Превышено время ожидания ответа от сервера (30 сек)"), nullptr, true);
    }
    if (!*answer) {
        devLog(kChangedTag, QStringLiteral("Сервер вернул null"));
        throw SyncException(QStringLiteral("Сервер не вернул результат синхронизации"), nullptr, true);
    }
    devLog(kChangedTag, QStringLiteral("Успешная синхронизация, обновление локальных данных"));
    // The works the server refused (its copy changed on another device since this one
    // was level with it) are not sent: the server's copies it answered with are taken,
    // an edit made here kept in a copy.
    const QStringList refused = refusedWorks(*answer);
    QStringList kept;
    // The server's copies are stored before any mark is cleared. If that throws, the marks stay
    // and the works are sent again.
    if (!refused.isEmpty())
        kept = co_await _syncWorksFromServer(**answer);
    std::vector<SyncSettingWorkEntity> taken = withoutRefused(works, refused);
    co_await clearEditedMarks(std::move(taken));
    // The count leaves out the refused works: 5 sent with 2 refused are announced as 3.
    announce(worksDone(int(works.size() - refused.size()), kept));
}

QCoro::Task<> CatalogueSync::syncSettingMaterialsChanged(SyncEmit announce)
{
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    // As the works: what the other devices sent comes in first.
    const QStringList downloaded = co_await syncGetSettingMaterials(announce);
    co_await sendEditedMaterials(announce, std::nullopt, downloaded);
}

QCoro::Task<> CatalogueSync::sendEditedMaterials(
    SyncEmit announce, std::optional<QString> requested, QStringList downloaded)
{
    // Sends the materials one by one and settles each answer before the next goes out. A failure
    // halfway therefore leaves the earlier ones sent and settled, and the rest still marked as
    // edited.
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    std::vector<SyncSettingMaterialEntity> materials = co_await m_wire.editedMaterials();
    // Compares without regard to case, so a requested material that is edited as well is not added
    // a second time.
    const auto listed = [&materials](const QString& uuid) {
        return std::any_of(materials.cbegin(), materials.cend(), [&uuid](const SyncSettingMaterialEntity& m) {
            return m.uuid && m.uuid->compare(uuid, Qt::CaseInsensitive) == 0;
        });
    };
    // The material the user asked to send goes up even without an edit here, unless
    // the download just took the server's copy of it.
    if (requested && !listed(*requested) && !downloaded.contains(*requested, Qt::CaseInsensitive)) {
        std::optional<SyncSettingMaterialEntity> material = co_await m_wire.material(*requested);
        // A requested material that is not found here is passed over without an error.
        if (material)
            materials.push_back(std::move(*material));
    }
    logCatalogueSync(QStringLiteral("sendEditedMaterials: материалов к выгрузке: %1").arg(materials.size()));
    // The server takes one material a request.
    for (const SyncSettingMaterialEntity& material : materials) {
        const QString uuid = material.uuid.value_or(QString());
        // The version as it was sent. The mark is cleared with this number, not with whatever is
        // stored by the time the answer comes.
        const qint64 version = material.version.value_or(0);
        SyncSettingMaterialRequestEntity request;
        request.settingMaterial = material;
        const std::optional<MaterialsEntity> answer = co_await m_services.materials->syncMaterial(*user, request);
        if (!answer)
            throw refused(QStringLiteral("материал ") + uuid);
        // The server kept its own copy (sent by another device since this device was last
        // level with it) and answered with it: that copy is taken
        // here, the edit kept in a copy that goes up, and the mark stays until then.
        bool taken = true;
        if (countOf(answer->materials) > 0) {
            for (const std::optional<SyncSettingMaterialEntity>& kept : *answer->materials)
                if (kept && kept->uuid && kept->uuid->compare(uuid, Qt::CaseInsensitive) == 0)
                    taken = false;
            std::function<QStringList(Connection&)> job = [kept = *answer, title = localCopyTitle()](Connection& c) {
                return SyncSettingMaterials::syncMaterialsFromServer(c, kept, title);
            };
            const QStringList copies = co_await inTransaction(m_services.provider, std::move(job));
            if (!copies.isEmpty())
                announce(materialCopiesKept(copies));
        }
        if (taken)
            co_await m_wire.markMaterialUploaded(uuid, version);
    }
}

QCoro::Task<> CatalogueSync::clearEditedMarks(std::vector<SyncSettingWorkEntity> sent)
{
    co_await m_wire.markWorksUploaded(std::move(sent));
}

QCoro::Task<> CatalogueSync::syncSettingWorksUpload(SyncEmit announce, bool replace)
{
    // Two modes. With replace, all works and stages go up and the answer is not used to change
    // anything here. Without it, the other devices' works are downloaded first, just the edited
    // works go up, and the answer decides which copies are taken and which marks are cleared.
    announce(catalogueLoading(QStringLiteral("Подождите, идёт выгрузка работ на сервер...")));
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    // A merging upload takes in the other devices' works first, as the works step
    // does: an edit here whose server copy changed meanwhile is kept as a copy, which
    // goes up with the edited works.
    if (!replace)
        co_await syncGetSettingWorks(announce);
    announce(catalogueLoading(QStringLiteral("Выбираем работы из базы для выгрузки")));
    SettingWorkRepository repository(m_services.provider);
    QList<SettingWorkEntity> chosen;
    if (replace)
        chosen = co_await repository.getAllSettingWorks();
    else
        chosen = co_await repository.getIsEditedWorks();
    logCatalogueSync(QStringLiteral("syncSettingWorksUpload: выбрано %1 работ для синхронизации (replace: %2)")
                         .arg(chosen.size())
                         .arg(replace ? QStringLiteral("true") : QStringLiteral("false")));
    announce(catalogueLoading(QStringLiteral("Конвертируем работы для составления запроса")));
    QList<qint64> ids;
    for (const SettingWorkEntity& work : chosen)
        if (work.id)
            ids << *work.id;
    SyncSettingWorkRequestEntity request;
    request.settingWorks = co_await m_wire.works(ids);
    request.replace = replace;
    // The stages go along only with a replacing upload. Base versions are dropped from both lists,
    // because a base would let the server compare and keep its own copy where everything is meant
    // to be replaced.
    if (replace) {
        announce(catalogueLoading(QStringLiteral("Конвертируем шаги для составления запроса")));
        std::vector<SyncStepEntity> steps = co_await m_wire.steps();
        request.steps = withoutBases(std::move(steps));
        request.settingWorks = withoutBases(std::move(request.settingWorks));
    }
    // Taken before the request is moved into the call; the marks are cleared for these records.
    const std::vector<SyncSettingWorkEntity> sent = request.settingWorks;
    announce(catalogueLoading(QStringLiteral("Выгружаем работы на сервер")));
    const std::optional<WorksEntity> answer = co_await m_services.works->syncWork(*user, std::move(request));
    QStringList kept;
    if (!replace) {
        // Without an answer it is unknown which works were accepted, so no mark is cleared and the
        // next merging upload chooses the same works again.
        if (!answer) {
            logCatalogueSync(QStringLiteral(
                "syncSettingWorksUpload: ответ от сервера null (возможно, replace == true или ошибка парсинга)"));
        } else {
            const qsizetype works = countOf(answer->works);
            const qsizetype steps = countOf(answer->steps);
            logCatalogueSync(QStringLiteral("syncSettingWorksUpload: получен ответ от сервера - работ: %1, шагов: %2")
                                 .arg(works)
                                 .arg(steps));
            announce(catalogueLoading(QStringLiteral("Обновление работ на устройстве...")));
            if (works > 0) {
                logCatalogueSync(QStringLiteral("syncSettingWorksUpload: синхронизация %1 работ с сервера").arg(works));
                kept = co_await _syncWorksFromServer(*answer);
            }
            if (steps > 0) {
                announce(catalogueLoading(QStringLiteral("Обновление этапов на устройстве...")));
                logCatalogueSync(
                    QStringLiteral("syncSettingWorksUpload: синхронизация %1 этапов с сервера").arg(steps));
                co_await _syncStepsFromServer(*answer);
            }
            if (!sent.empty()) {
                logCatalogueSync(
                    QStringLiteral("syncSettingWorksUpload: сбрасываем флаг isEdited для %1 работ").arg(sent.size()));
                // Done after the server's works and stages are stored, and only for works that are
                // not in the answer. With 4 sent and 1 of them in the answer, 3 are passed on to
                // have their marks cleared.
                std::vector<SyncSettingWorkEntity> taken = withoutRefused(sent, refusedWorks(answer));
                co_await clearEditedMarks(std::move(taken));
            }
        }
    }
    announce(worksDone(0, kept));
}

QCoro::Task<QStringList> CatalogueSync::_syncWorksFromServer(WorksEntity answer)
{
    // The answer and the copy title are moved into the job, so it depends on nothing in this
    // method while it runs on the database worker. The result lists the copies kept for local
    // edits.
    std::function<QStringList(Connection&)> job
        = [answer = std::move(answer), title = localCopyTitle()](
              Connection& c) { return SyncSettingWorks::syncWorksFromServer(c, answer, title); };
    QStringList kept = co_await inTransaction(m_services.provider, std::move(job));
    co_return kept;
}

QCoro::Task<> CatalogueSync::_syncStepsFromServer(WorksEntity answer)
{
    std::function<void(Connection&)> job
        = [answer = std::move(answer)](Connection& c) { SyncSettingWorks::syncStepsFromServer(c, answer); };
    co_await inTransaction(m_services.provider, std::move(job));
}

QCoro::Task<> CatalogueSync::syncSettingWork(QString uuid, SyncEmit announce)
{
    // The methods called below use the callback without testing it, so an empty one is replaced by
    // one that does nothing.
    if (!announce)
        announce = [](SyncState) {};
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    // A uuid unknown on this device ends the call before any work is requested or sent.
    const std::optional<qint64> id = co_await m_wire.workId(uuid);
    if (!id)
        co_return;
    // The upload a save asks for goes as the full sync's works step goes: the server's
    // pages first, then the works edited here (this one among them).
    const QStringList downloaded = co_await syncGetSettingWorks(announce);
    // The uuid goes along as the requested work, so it is sent even without an edit mark, unless
    // the download has just brought the server's copy. Other edited works go up in the same
    // request.
    co_await sendEditedWorks(announce, uuid, downloaded);
}

QCoro::Task<> CatalogueSync::syncSettingMaterial(QString uuid, SyncEmit announce)
{
    if (!announce)
        announce = [](SyncState) {};
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    // Read just to see whether the material exists. The record that is sent is read again after
    // the download, which may have changed it.
    const std::optional<SyncSettingMaterialEntity> material = co_await m_wire.material(uuid);
    if (!material)
        co_return;
    const QStringList downloaded = co_await syncGetSettingMaterials(announce);
    co_await sendEditedMaterials(announce, uuid, downloaded);
}

// ---- Company details ---------------------------------------------------------

QCoro::Task<bool> CatalogueSync::syncGetSettings()
{
    // True only when a record arrived and was applied. No token, no settings service and an empty
    // answer give false; an exception from the request is passed on.
    const std::optional<QString> user = co_await token();
    if (!user || !m_services.settings)
        co_return false;
    std::optional<SyncSettingsEntity> record = co_await m_services.settings->syncSettingsGet(*user);
    if (!record) {
        devLog(kCatalogueSyncTag, QStringLiteral("NULL NULL NULL"));
        co_return false;
    }
    SyncSettings settings(m_services.preferences, std::move(record), catalogueDocumentsFolder());
    co_await settings.sync();
    co_return true;
}

QCoro::Task<bool> CatalogueSync::syncSettings()
{
    // Uploads the company details if the pending mark is set. False means nothing was sent or the
    // server did not accept it, and in the second case the mark stays for the next run.
    const std::optional<bool> pending = co_await m_services.preferences->get(PreferenceKeys::settingsUploadPending);
    if (!pending.value_or(false)) {
        devLog(kCatalogueSyncTag, QStringLiteral("syncSettings: реквизиты компании не менялись, выгружать нечего"));
        co_return false;
    }
    const std::optional<QString> user = co_await token();
    if (!user || !m_services.settings)
        co_return false;
    SyncSettings settings(m_services.preferences, std::nullopt, catalogueDocumentsFolder());
    SyncSettingsEntity record = co_await settings.uploadRecord();
    // Kept before the logo path gives way to the picture's content, so the comparison further down
    // sets two readings of the same form against each other.
    const SyncSettingsEntity read = record;
    record.logo = logoText(record.logo.value_or(QString()));
    const bool sent = co_await m_services.settings->syncSettings(*user, std::move(record));
    if (!sent)
        co_return false;
    // Cleared first and read again after: a save that lands in between either shows
    // in the second read or sets the mark after this clear.
    co_await m_services.preferences->set(PreferenceKeys::settingsUploadPending, false);
    const SyncSettingsEntity now = co_await settings.uploadRecord();
    // Compares just the SettingsFields part of the records. If the company's phone, say, was among
    // these fields and changed while the upload ran, the two readings differ, the mark is set
    // again and the next run sends the new value.
    if (!(static_cast<const SettingsFields&>(now) == static_cast<const SettingsFields&>(read)))
        co_await m_services.preferences->set(PreferenceKeys::settingsUploadPending, true);
    co_return true;
}

QCoro::Task<bool> CatalogueSync::companyStep()
{
    // Upload before download: fetching first would let the server's record replace details changed
    // here and not yet sent. For the same reason a failed upload ends the step with false and
    // skips the download.
    const std::optional<bool> pending = co_await m_services.preferences->get(PreferenceKeys::settingsUploadPending);
    if (pending.value_or(false)) {
        const bool sent = co_await syncSettings();
        if (!sent)
            co_return false;
    }
    const bool applied = co_await syncGetSettings();
    co_return applied;
}

QString CatalogueSync::logoText(const QString& path)
{
    // Turns the logo file into base64 text, scaled down to a JPEG where CompanyLogo asks for
    // another size. Wherever the picture cannot be processed it falls back to the file's own
    // bytes.
    QFile file(path);
    // No path or an unreadable file gives an empty text, and the record is then sent with an empty
    // logo.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QImage image;
    // Bytes that Qt cannot decode as an image are sent unchanged rather than dropped.
    if (!image.loadFromData(bytes) || image.isNull())
        return QString::fromLatin1(bytes.toBase64());
    const QSize size = CompanyLogo::scaledSize(image.size());
    // A picture that already has the wanted size keeps its original bytes, so it is not compressed
    // a second time and keeps its format and transparency.
    if (size == image.size())
        return QString::fromLatin1(bytes.toBase64());
    // The target size is already worked out, so the picture is brought to exactly that size;
    // keeping the ratio here again could miss it by a pixel through rounding.
    const QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the picture is converted to a format without an alpha channel
    // before saving. If the encoder fails, the original bytes go out unscaled.
    if (!scaled.convertToFormat(QImage::Format_RGB32).save(&out, "JPG", CompanyLogo::kJpegQuality))
        return QString::fromLatin1(bytes.toBase64());
    return QString::fromLatin1(jpeg.toBase64());
}
