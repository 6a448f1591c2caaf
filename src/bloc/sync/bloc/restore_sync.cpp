// The re-upload of a whole account after the server restored it: every kind in its
// order, resumable through the accepted uuids that RestoreUpload keeps per token.
#include "bloc/sync/bloc/project_refusals.h"
#include "bloc/sync/bloc/sync_bloc.h"
#include "bloc/sync/bloc/sync_operations_impl.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "core/services/user_session.h"
#include "data/dao/catalogue_wire_dao.h"
#include "data/repository/project_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {
const QString kRestoreSyncTag = QStringLiteral("SyncBloc");
const QString kChanged = QStringLiteral("Сессия изменилась");

template <typename Record>
QString recordUuid(const Record& record)
{
    return record.uuid.value_or(QString());
}
} // namespace

QCoro::Task<int> SyncOperationsImpl::sendRestoreKinds(
    RestoreUpload& upload, std::function<bool()> active, SyncEmit announce)
{
    DatabaseProvider& provider = m_services.provider;
    auto wire = std::make_shared<CatalogueWireDao>(provider);
    int total = 0;

    // Catalogue materials, 40 to a request.
    auto materials = std::make_shared<SettingMaterialRepository>(provider);
    const QList<SettingMaterialEntity> materialRows = co_await materials->getAll();
    total += int(materialRows.size());
    std::function<QCoro::Task<RestoreUpload::Json>(SettingMaterialEntity)> materialRecord
        = [materials, wire](SettingMaterialEntity row) -> QCoro::Task<RestoreUpload::Json> {
        if (row.uuid.value_or(QString()).isEmpty())
            row = co_await materials->saveSettingMaterial(row);
        const std::optional<SyncSettingMaterialEntity> record = co_await wire->material(row.uuid.value_or(QString()));
        if (!record)
            throw std::runtime_error("a catalogue material went away during the upload");
        co_return record->toJson();
    };
    co_await upload.sendRows<SettingMaterialEntity>(
        QStringLiteral("material"), materialRows, materialRecord, recordUuid<SettingMaterialEntity>, active);

    // Stages and sections: read as records (a row without uuid is given one as it is
    // read), 40 to a request.
    const std::vector<SyncStepEntity> steps = co_await wire->steps();
    total += int(steps.size());
    std::function<QCoro::Task<RestoreUpload::Json>(SyncStepEntity)> stepRecord
        = [](SyncStepEntity row) -> QCoro::Task<RestoreUpload::Json> { co_return row.toJson(); };
    co_await upload.sendRows<SyncStepEntity>(QStringLiteral("step"), QList<SyncStepEntity>(steps.begin(), steps.end()),
        stepRecord, recordUuid<SyncStepEntity>, active);

    const std::vector<SyncSettingApplicabilityEntity> sections = co_await wire->applicabilities();
    total += int(sections.size());
    std::function<QCoro::Task<RestoreUpload::Json>(SyncSettingApplicabilityEntity)> sectionRecord
        = [](SyncSettingApplicabilityEntity row) -> QCoro::Task<RestoreUpload::Json> { co_return row.toJson(); };
    co_await upload.sendRows<SyncSettingApplicabilityEntity>(QStringLiteral("applicability"),
        QList<SyncSettingApplicabilityEntity>(sections.begin(), sections.end()), sectionRecord,
        recordUuid<SyncSettingApplicabilityEntity>, active);

    // Catalogue works with their norms and members, 40 to a request.
    SettingWorkRepository works(provider);
    const QList<SettingWorkEntity> workRows = co_await works.getAllSettingWorks();
    total += int(workRows.size());
    std::function<QCoro::Task<RestoreUpload::Json>(SettingWorkEntity)> workRecord
        = [wire](SettingWorkEntity row) -> QCoro::Task<RestoreUpload::Json> {
        QList<qint64> ids;
        ids << row.id.value_or(0);
        const std::vector<SyncSettingWorkEntity> records = co_await wire->works(ids);
        if (records.empty())
            throw std::runtime_error("a catalogue work went away during the upload");
        co_return records.front().toJson();
    };
    co_await upload.sendRows<SettingWorkEntity>(
        QStringLiteral("work"), workRows, workRecord, recordUuid<SettingWorkEntity>, active);

    // Projects with their whole tree, one to a request. One the server refused for good
    // is left out while unchanged, as every project upload leaves it out: the restore
    // completes without it, and it goes once it changes.
    auto projects = std::make_shared<ProjectRepository>(provider);
    QList<ProjectEntity> projectRows = co_await projects->getAllForRestore();
    total += int(projectRows.size());
    ProjectRefusals& refusals = m_projectSync.refusals();
    co_await refusals.load();
    projectRows.removeIf([&refusals](const ProjectEntity& row) {
        if (!refusals.refusedStatus(row))
            return false;
        devLog(kRestoreSyncTag,
            QStringLiteral("restoreUpload: проект %1 не отправляется: сервер отклонил его, он не изменился")
                .arg(row.uuid));
        return true;
    });
    auto rows = std::make_shared<QList<ProjectEntity>>(projectRows);
    RestoreUpload::LeaveOut leaveOut
        = [&refusals, rows, announce](RestoreUpload::Json record, int status) -> QCoro::Task<bool> {
        if (!ProjectRefusals::lasting(status, false))
            co_return false;
        const QString uuid = QString::fromStdString(record.value("uuid", std::string()));
        const auto found = std::find_if(
            rows->cbegin(), rows->cend(), [&uuid](const ProjectEntity& row) { return row.uuid == uuid; });
        if (found == rows->cend())
            co_return false;
        const ProjectEntity project = *found;
        devLog(kRestoreSyncTag,
            QStringLiteral("restoreUpload: проект %1 отклонён сервером (HTTP %2), восстановление идёт без него")
                .arg(uuid)
                .arg(status));
        co_await refusals.note(project, status, qint64(record.dump().size()));
        if (announce) {
            QList<ProjectRefusals::Refused> refused;
            refused << ProjectRefusals::Refused {project, status};
            announce(ProjectRefusals::told(refused));
        }
        co_return true;
    };
    std::function<QCoro::Task<RestoreUpload::Json>(ProjectEntity)> projectRecord
        = [this, projects](ProjectEntity row) -> QCoro::Task<RestoreUpload::Json> {
        if (row.uuid.isEmpty()) {
            row.save();
            co_await projects->updateProject(row);
        }
        const SyncProjectEntity record = co_await m_projectSync.GetSyncProjectByProjectEntity(row);
        co_return record.toJson();
    };
    std::function<QString(const ProjectEntity&)> projectUuid = [](const ProjectEntity& row) { return row.uuid; };
    co_await upload.sendRows<ProjectEntity>(
        QStringLiteral("project"), projectRows, projectRecord, projectUuid, active, 1, leaveOut);
    co_return total;
}

QCoro::Task<> SyncOperationsImpl::restoreUpload(SyncBloc& engine, SyncEmit announce)
{
    UserSession& session = engine.user();
    const std::optional<UserEntity> user = session.currentUser();
    const QString token = user ? user->api_token : QString();
    const QDateTime start = engine.clock().now();
    announce(SyncLoadingState {QStringLiteral("Восстановление данных на сервере…"), std::nullopt, SyncType::unknown});
    // The job is this run's while the restore still waits for the same signed-in token.
    std::function<bool()> active = [&session, token] {
        const std::optional<UserEntity> current = session.currentUser();
        return session.restorePending() && current && current->api_token == token;
    };
    std::exception_ptr failure;
    try {
        if (!m_services.restoreStore)
            throw std::runtime_error("Выгрузка на сервер недоступна");
        RestoreUpload upload(*m_services.restoreStore, token, m_services.restoreSender);
        const int total = co_await sendRestoreKinds(upload, active, announce);
        // Found no longer active at the very end: the marks stay for the token's next
        // run and the account holder is not told; the run still ends in an error state,
        // so its loading state does not stay current.
        if (!active())
            throw std::runtime_error(kChanged.toStdString());
        co_await upload.finish();
        session.finishRestore(token);
        SyncCompleteState done;
        done.syncType = SyncType::all;
        done.totalProcessed = total;
        done.durationUs = start.msecsTo(engine.clock().now()) * 1000;
        announce(done);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The cause (the toolkit's or the server's words) goes to the log; the message
        // is the interface language's alone.
        devLog(kRestoreSyncTag, QStringLiteral("restoreUpload: ") + syncErrorText(failure));
        announce(SyncErrorState {interfaceTexts()->sync_restore_paused(), SyncType::unknown, true, 0});
    }
}
