// The periodic two-way sync: deletes first, then the uploads, then the downloads, with
// the slow kinds at a lower cadence. Every step but the delete step is contained: a
// step that still fails after its retries leaves its success mark unset and the run
// goes on, unless what it received could not be stored on the device (a full disk),
// a page of a download (projects, works, materials, stages, sections) did not come,
// or the projects' step failed: then the run ends with that error.
#include "bloc/sync/bloc/sync_bloc.h"
#include "bloc/sync/bloc/sync_exception.h"
#include "bloc/sync/bloc/sync_operations_impl.h"
#include "bloc/sync/utils/sync_utils.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

namespace {
const QString kFullSyncTag = QStringLiteral("SyncBloc");

void logFull(const QString& text)
{
    devLog(kFullSyncTag, QStringLiteral("_executeFullSync: ") + text);
}

SyncLoadingState stage(const QString& message, double progress)
{
    return SyncLoadingState {message, progress, SyncType::all};
}
} // namespace

QCoro::Task<bool> SyncOperationsImpl::contained(SyncUtils& utils, std::function<QCoro::Task<>()> step, bool required)
{
    SyncUtils::RetryCallback allow = [](int, std::exception_ptr) {};
    std::exception_ptr failure;
    try {
        co_await utils.withRetry<void>(std::move(step), allow);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logFull(QStringLiteral("шаг не выполнен: ") + syncErrorText(failure));
    // What was received could not be stored: the run ends here with that message. A
    // download that missed a page ends it too: it did not bring everything.
    if (failure && (required || syncStopMessage(failure) || ProjectSync::pageMissing(failure)))
        std::rethrow_exception(failure);
    co_return !failure;
}

QCoro::Task<> SyncOperationsImpl::fullSync(SyncBloc& engine, SyncEmit announce)
{
    // Counted before anything else, so that a run stopped by the network probe counts.
    const int n = engine.syncCounter() + 1;
    engine.setSyncCounter(n);
    logFull(QStringLiteral("Счётчик синхронизации = %1").arg(n));
    Clock& clock = engine.clock();
    SyncUtils& utils = engine.utils();
    const QDateTime start = clock.now();
    int totalProcessed = 0;

    announce(stage(QStringLiteral("Начинаем полную синхронизацию..."), 0.0));
    if (!co_await utils.isNetworkAvailable()) {
        logFull(QStringLiteral("Сеть недоступна, эмитим ошибку и выходим"));
        announce(SyncErrorState {QStringLiteral("Отсутствует подключение к интернету"), SyncType::all, true, 0});
        co_return;
    }

    std::exception_ptr failure;
    try {
        // Company details, at most once every 10 minutes. Only details that came and
        // were applied count as a sync: a refused download, or an account without
        // details on the server, is asked again by the next run.
        const std::optional<QDateTime> last = engine.lastSettingsSyncTime();
        const qint64 minutes = last ? last->secsTo(clock.now()) / 60 : 0;
        if (!last || minutes >= 10) {
            logFull(QStringLiteral("Синхронизация настроек (о компании) - ")
                + (last ? QStringLiteral("прошло %1 минут").arg(minutes) : QStringLiteral("первый запуск")));
            announce(stage(QStringLiteral("Синхронизируем настройки..."), 0.1));
            auto applied = std::make_shared<bool>(false);
            std::function<QCoro::Task<>()> step
                = [this, applied]() -> QCoro::Task<> { *applied = co_await m_catalogueSync.companyStep(); };
            const bool ran = co_await contained(utils, step);
            if (ran && *applied) {
                engine.setLastSettingsSyncTime(clock.now());
                logFull(QStringLiteral("Настройки успешно синхронизированы, _lastSettingsSyncTime обновлено"));
            } else if (ran) {
                logFull(QStringLiteral("Настройки не получены, повторим при следующей синхронизации"));
            }
        } else {
            logFull(QStringLiteral("Пропускаем синхронизацию настроек (прошло %1 минут, нужно 10)").arg(minutes));
        }

        // Deletes: not contained; a failure of the step as a whole ends the run.
        announce(stage(QStringLiteral("Обрабатываем удаления..."), 0.2));
        const int confirmed = co_await deleteStep(utils, announce);
        totalProcessed += confirmed;

        announce(stage(QStringLiteral("Проверяем удаления применимостей..."), 0.25));
        std::function<QCoro::Task<>()> deletesOnly
            = [this]() { return m_catalogueSync.syncGetSettingApplicabilityDeletesOnly(); };
        co_await contained(utils, deletesOnly);

        logFull(QStringLiteral("Синхронизация применимостей запущена"));
        announce(stage(QStringLiteral("Синхронизируем применимости..."), 0.3));
        // Until the server's sections were merged here, the local set does not replace them.
        std::function<QCoro::Task<>()> upload = [this, announce]() -> QCoro::Task<> {
            if (!co_await m_catalogueSync.sectionsMerged())
                throw SyncException(QStringLiteral("Применимости сервера ещё не получены"));
            co_await m_catalogueSync.syncSettingApplicabilitiesUpload(announce);
        };
        const bool applicabilitiesMark = co_await contained(utils, upload);

        bool stepsMark = false;
        if (n % 5 == 0) {
            logFull(QStringLiteral("Синхронизация этапов - счётчик %1 кратен 5").arg(n));
            announce(stage(QStringLiteral("Синхронизируем этапы..."), 0.4));
            std::function<QCoro::Task<>()> step = [this, announce]() -> QCoro::Task<> {
                co_await m_catalogueSync.mergeServerStepsOnce(announce);
                co_await m_catalogueSync.syncSettingStepsUpload(announce);
            };
            stepsMark = co_await contained(utils, step);
        } else {
            logFull(QStringLiteral("Пропускаем синхронизацию этапов (счётчик %1 не кратен 5)").arg(n));
        }

        // The catalogue's works and materials: each step takes in the server's pages,
        // then sends what was edited here.
        if (n % 3 == 0) {
            logFull(QStringLiteral("Синхронизация работ - счётчик %1 кратен 3").arg(n));
            announce(stage(QStringLiteral("Синхронизируем работы..."), 0.5));
            std::function<QCoro::Task<>()> step
                = [this, announce, &utils]() { return m_catalogueSync.syncSettingWorksChanged(announce, utils); };
            co_await contained(utils, step);
            logFull(QStringLiteral("Синхронизация материалов - счётчик %1 кратен 3").arg(n));
            announce(stage(QStringLiteral("Синхронизируем материалы..."), 0.55));
            std::function<QCoro::Task<>()> materials
                = [this, announce]() { return m_catalogueSync.syncSettingMaterialsChanged(announce); };
            co_await contained(utils, materials);
        } else {
            logFull(QStringLiteral("Пропускаем синхронизацию работ и материалов (счётчик %1 не кратен 3)").arg(n));
        }

        announce(stage(QStringLiteral("Получаем данные с сервера..."), 0.6));
        if (applicabilitiesMark) {
            std::function<QCoro::Task<>()> download = [this, announce]() -> QCoro::Task<> {
                co_await m_catalogueSync.syncGetSettingApplicabilities(announce);
            };
            co_await contained(utils, download);
        }
        if (stepsMark) {
            std::function<QCoro::Task<>()> download
                = [this, announce]() -> QCoro::Task<> { co_await m_catalogueSync.syncGetSettingSteps(announce); };
            co_await contained(utils, download);
        }

        logFull(QStringLiteral("Синхронизация проектов - всегда выполняется"));
        announce(stage(QStringLiteral("Синхронизируем проекты..."), 0.8));
        std::function<QCoro::Task<>()> projects
            = [this, announce]() { return m_projectSync.syncProjectsNew(announce); };
        // The projects' upload that fails ends the run in an error: the edited projects
        // did not reach the server, and the run may not say it is complete.
        co_await contained(utils, projects, true);
        announce(stage(QStringLiteral("Получаем все проекты..."), 0.9));
        std::function<QCoro::Task<>()> step
            = [this, announce]() -> QCoro::Task<> { co_await m_projectSync.syncGetProjects(announce); };
        co_await contained(utils, step, true);

        if (n % 30 == 0) {
            logFull(QStringLiteral("Синхронизация пуш-уведомлений - счётчик %1 кратен 30").arg(n));
            announce(stage(QStringLiteral("Синхронизируем пуши..."), 0.95));
            std::function<QCoro::Task<>()> step
                = [this, announce]() -> QCoro::Task<> { co_await pushDownload(announce); };
            co_await contained(utils, step);
        } else {
            logFull(QStringLiteral("Пропускаем синхронизацию пуш-уведомлений (счётчик %1 не кратен 30)").arg(n));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // What was received could not be stored: no later run succeeds before the user acts.
        const std::optional<QString> stop = syncStopMessage(failure);
        logFull(QStringLiteral("ошибка: ") + syncErrorText(failure));
        announce(SyncErrorState {
            stop ? *stop : interfaceTexts()->sync_full_failed(syncUserText(failure)), SyncType::all, !stop, 0});
        co_return;
    }
    SyncCompleteState done;
    done.syncType = SyncType::all;
    done.totalProcessed = totalProcessed;
    done.durationUs = start.msecsTo(clock.now()) * 1000;
    announce(done);
}
