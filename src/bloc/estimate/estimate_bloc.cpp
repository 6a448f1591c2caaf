#include "bloc/estimate/estimate_bloc.h"

#include "core/helpers/estimate_work_order.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "core/services/project_totals.h"
#include "data/dao/estimate_documents_dao.h"
#include "data/repository/account_repository.h"
#include "data/repository/applicability_repository.h"
#include "data/repository/material_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/report_repository.h"
#include "data/repository/rework_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_step_repository.h"
#include "data/repository/work_repository.h"
#include "data/sqlite/database_provider.h"
#include "ground/dev_log.h"
#include "ground/uuid_generator.h"
#include "l10n/app_localizations.h"

#include <stdexcept>

namespace {

const QString kEstimateBlocTag = QStringLiteral("EstimateBloc");

// The steps of loading an estimate: the developer log names the failed one in
// Russian, the error on screen in the interface language.
enum class InitStep { Project, Totals, Rooms, Stages, Works, Materials, Sections, Sorting };

QString initStepLogName(InitStep step)
{
    switch (step) {
    case InitStep::Project:
        return QStringLiteral("загрузка проекта");
    case InitStep::Totals:
        return QStringLiteral("пересчёт стоимости проекта");
    case InitStep::Rooms:
        return QStringLiteral("загрузка помещений");
    case InitStep::Stages:
        return QStringLiteral("загрузка этапов");
    case InitStep::Works:
        return QStringLiteral("загрузка работ");
    case InitStep::Materials:
        return QStringLiteral("загрузка материалов");
    case InitStep::Sections:
        return QStringLiteral("загрузка применимостей");
    case InitStep::Sorting:
        return QStringLiteral("сортировка работ");
    }
    return QString();
}

QString initStepText(InitStep step, const AppLocalizations& texts)
{
    switch (step) {
    case InitStep::Project:
        return texts.estimate_step_project();
    case InitStep::Totals:
        return texts.estimate_step_totals();
    case InitStep::Rooms:
        return texts.estimate_step_rooms();
    case InitStep::Stages:
        return texts.estimate_step_stages();
    case InitStep::Works:
        return texts.estimate_step_works();
    case InitStep::Materials:
        return texts.estimate_step_materials();
    case InitStep::Sections:
        return texts.estimate_step_sections();
    case InitStep::Sorting:
        return texts.estimate_step_sorting();
    }
    return QString();
}

} // namespace

struct EstimateBloc::Services {
    explicit Services(DatabaseProvider& p)
        : provider(p)
        , projects(p)
        , rooms(p)
        , steps(p)
        , works(p)
        , materials(p)
        , reworks(p)
        , reports(p)
        , accounts(p)
        , applicabilities(p)
        , settingApplicabilities(p)
        , documents(p)
    {
    }
    DatabaseProvider& provider;
    ProjectRepository projects;
    RoomRepository rooms;
    SettingStepRepository steps;
    WorkRepository works;
    MaterialRepository materials;
    ReworkRepository reworks;
    ReportRepository reports;
    AccountRepository accounts;
    ApplicabilityRepository applicabilities;
    SettingApplicabilityRepository settingApplicabilities;
    EstimateDocumentsDao documents;
};

namespace {

EstimateBloc::ExportServices withSystemClock()
{
    EstimateBloc::ExportServices services;
    services.clock = std::make_shared<SystemClock>();
    return services;
}

} // namespace

EstimateBloc::EstimateBloc(DatabaseProvider& provider, QObject* parent)
    : EstimateBloc(provider, withSystemClock(), parent)
{
}

EstimateBloc::EstimateBloc(DatabaseProvider& provider, ExportServices exportServices, QObject* parent)
    : Bloc(EstimateInitState {}, parent)
    , m_services(std::make_unique<Services>(provider))
    , m_export(std::move(exportServices))
{
    if (!m_export.clock)
        throw std::invalid_argument("EstimateBloc needs a clock");
    setOneAtATime(true);
}

EstimateBloc::~EstimateBloc() = default;

DatabaseProvider& EstimateBloc::provider() const
{
    return m_services->provider;
}

QCoro::Task<> EstimateBloc::onEvent(EstimateEvent event)
{
    return dispatchEvent(this, std::move(event));
}

bool EstimateBloc::loaded(const char* handler) const
{
    if (m_project && m_works && m_materials && m_settingApplicabilities)
        return true;
    devLog(kEstimateBlocTag, QStringLiteral("%1: no estimate loaded yet").arg(QLatin1String(handler)));
    return false;
}

void EstimateBloc::emitInited()
{
    emitState(EstimateInitedState {m_project, m_rooms, m_steps, m_works, m_materials, m_settingApplicabilities});
}

void EstimateBloc::relinkHeldWorks(const QList<WorkEntity>& works, const std::function<void(WorkEntity&)>& link)
{
    if (!m_works)
        return;
    for (WorkEntity& held : *m_works)
        for (const WorkEntity& work : works)
            if (held.id && held.id == work.id)
                link(held);
}

QCoro::Task<> EstimateBloc::on(EstimateInitEvent e)
{
    emitState(EstimateInitState {});
    InitStep step = InitStep::Project;
    QString failure;
    try {
        std::optional<ProjectEntity> stored = co_await m_services->projects.getProject(e.projectId);
        if (!stored)
            throw std::runtime_error(
                interfaceTexts()->estimate_project_missing(QString::number(e.projectId)).toStdString());
        auto project = std::make_shared<ProjectEntity>(*stored);
        m_project = project;

        step = InitStep::Totals;
        co_await ProjectTotals::recalculate(m_services->provider, project, ProjectTotals::Store::Always);

        step = InitStep::Rooms;
        QList<RoomEntity> rooms = co_await m_services->rooms.getByProjectId(*project->id);
        m_rooms = std::make_shared<QList<RoomEntity>>(std::move(rooms));

        step = InitStep::Stages;
        QList<SettingStepEntity> steps = co_await m_services->steps.getAllSettingSteps();
        m_steps = std::make_shared<QList<SettingStepEntity>>(std::move(steps));

        step = InitStep::Works;
        QList<WorkEntity> works = co_await m_services->works.getListByProjectId(*project->id);

        step = InitStep::Materials;
        QList<MaterialEntity> materials = co_await m_services->materials.getListByProjectId(*project->id);
        m_materials = std::make_shared<QList<MaterialEntity>>(std::move(materials));

        step = InitStep::Sections;
        QList<SettingApplicabilityEntity> sections
            = co_await m_services->settingApplicabilities.getAllSettingApplicabilities();
        m_settingApplicabilities = std::make_shared<QList<SettingApplicabilityEntity>>(std::move(sections));

        step = InitStep::Sorting;
        sortWorksBySection(works, *m_settingApplicabilities);
        m_works = std::make_shared<QList<WorkEntity>>(std::move(works));
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull()) {
        devLog(
            kEstimateBlocTag, QStringLiteral("EstimateInitEvent failed at %1: %2").arg(initStepLogName(step), failure));
        const auto texts = interfaceTexts();
        emitState(EstimateInitErrorState {texts->estimate_init_failed(initStepText(step, *texts), failure)});
        co_return;
    }
    emitInited();
}

QCoro::Task<> EstimateBloc::on(EstimateMaterialDeleteEvent e)
{
    if (!loaded("material delete"))
        co_return;
    for (const MaterialEntity& material : e.group.materials) {
        if (!material.id)
            continue;
        const qint64 id = *material.id;
        co_await m_services->materials.deleteMaterialById(id);
        m_materials->removeIf([id](const MaterialEntity& held) { return held.id == id; });
    }
    EstimateList<MaterialEntity> materials = m_materials;
    emitState(EstimateUpdatePricesState {materials});
}

QCoro::Task<> EstimateBloc::on(EstimateProjectSave e)
{
    if (!loaded("project save") || !e.project.id)
        co_return;
    // Only this form's fields are taken onto the stored project, so a newer version
    // written elsewhere in the meantime is neither lost nor lowered.
    std::optional<ProjectEntity> stored = co_await m_services->projects.getProject(*e.project.id);
    if (!stored) {
        devLog(kEstimateBlocTag, QStringLiteral("project save: project %1 is not stored").arg(*e.project.id));
        co_return;
    }
    ProjectEntity next = *stored;
    next.percent = e.project.percent;
    next.percentExec = e.project.percentExec;
    next.percentMaterial = e.project.percentMaterial;
    next.boostCoefficient = e.project.boostCoefficient;
    next.contractNum = e.project.contractNum;
    next.contractDate = e.project.contractDate;
    co_await m_services->projects.updateProject(next);
    if (m_project->id == next.id)
        *m_project = next;
    else
        m_project = std::make_shared<ProjectEntity>(next);
    emitInited();
}

QCoro::Task<> EstimateBloc::on(EstimateUpdateProjectEvent e)
{
    co_await m_services->projects.updateProject(e.project);
}

QCoro::Task<> EstimateBloc::on(EstimateUpdateRoomEvent e)
{
    co_await m_services->rooms.updateRoom(e.room);
}

QCoro::Task<> EstimateBloc::on(EstimateCreateReport e)
{
    if (!loaded("create act"))
        co_return;
    ReportEntity report;
    report.projectUUID = m_project->uuid;
    report.dateCreate = DateTimeValue::fromQDateTime(m_export.clock->now());
    report.workCount = 0;
    report.workSum = 0.0;
    report.number = 1;
    report.isExec = e.isExec ? 1 : 0;
    report.status = 0;
    report.uuid = UuidGenerator::v4();
    report.dateUpdate = DateTimeValue::fromQDateTime(m_export.clock->now());
    const ReportEntity stored
        = co_await m_services->documents.storeReport(report, e.works, e.projectUUID, e.isExec, *m_project);
    const bool isExec = e.isExec;
    relinkHeldWorks(e.works, [&stored, isExec](WorkEntity& work) {
        (isExec ? work.reportExec : work.report) = stored.id;
        (isExec ? work.reportUUIDExec : work.reportUUID) = stored.uuid;
    });
    emitState(EstimateReportGenerated {});
}

QCoro::Task<> EstimateBloc::on(EstimateUpdateReport e)
{
    if (!loaded("add to act"))
        co_return;
    std::optional<ReportEntity> report = co_await m_services->reports.getByUUID(e.reportUUID);
    if (!report)
        throw std::runtime_error("no act with the given uuid");
    const bool isExec = report->isExec.value_or(0) > 0;
    const ReportEntity stored = co_await m_services->documents.storeReport(
        *report, e.works, report->projectUUID.value_or(QString()), isExec, *m_project);
    relinkHeldWorks(e.works, [&stored, isExec](WorkEntity& work) {
        (isExec ? work.reportExec : work.report) = stored.id;
        (isExec ? work.reportUUIDExec : work.reportUUID) = stored.uuid;
    });
    emitState(EstimateReportGenerated {});
}

QCoro::Task<> EstimateBloc::on(EstimateCreateRework e)
{
    if (!loaded("create rework"))
        co_return;
    ReworkEntity rework;
    rework.projectUUID = m_project->uuid;
    rework.dateCreate = DateTimeValue::fromQDateTime(m_export.clock->now());
    rework.workCount = 0;
    rework.workSum = 0.0;
    rework.number = 1;
    rework.status = 0;
    rework.uuid = UuidGenerator::v4();
    rework.dateUpdate = DateTimeValue::fromQDateTime(m_export.clock->now());
    co_await m_services->documents.storeRework(rework, e.works, e.projectUUID);
    emitState(EstimateReworkGenerated {});
}

QCoro::Task<> EstimateBloc::on(EstimateUpdateRework e)
{
    std::optional<ReworkEntity> rework = co_await m_services->reworks.getReworkByUUID(e.reworkUUID);
    if (!rework)
        co_return;
    co_await m_services->documents.storeRework(*rework, e.works, rework->projectUUID.value_or(QString()));
    emitState(EstimateReworkGenerated {});
}

QCoro::Task<> EstimateBloc::on(EstimateCreateAccount e)
{
    AccountEntity account;
    account.projectUUID = m_project ? std::optional<QString>(m_project->uuid) : std::nullopt;
    account.dateCreate = DateTimeValue::fromQDateTime(m_export.clock->now());
    account.materialCount = 0;
    account.materialSum = 0.0;
    account.number = 1;
    account.uuid = UuidGenerator::v4();
    account.dateUpdate = DateTimeValue::fromQDateTime(m_export.clock->now());
    const EstimateDocumentsDao::AccountResult stored
        = co_await m_services->documents.storeAccount(account, e.groups, e.projectUUID);
    if (m_materials)
        for (MaterialEntity& held : *m_materials)
            for (const MaterialGroupEntity& group : stored.groups)
                for (const MaterialEntity& material : group.materials)
                    if (held.id && held.id == material.id) {
                        held.account = material.account;
                        held.accountUUID = material.accountUUID;
                    }
    emitState(EstimateAccountGenerated {});
}

QCoro::Task<> EstimateBloc::on(EstimateWorkDeleteEvent e)
{
    if (!loaded("work delete") || !e.work.id)
        co_return;
    const WorkEntity work = e.work;
    // The row goes first; when that fails nothing else changes.
    co_await m_services->works.deleteWorkById(*work.id);
    m_works->removeIf([&work](const WorkEntity& held) { return held.id == work.id; });
    const qint64 roomId = work.room.value_or(0);
    QList<ApplicabilityEntity> headings = co_await m_services->applicabilities.getListByRoomId(roomId);
    for (ApplicabilityEntity& heading : headings) {
        if (heading.applicability_uuid != work.applicability_uuid)
            continue;
        heading.count = heading.count.value_or(0) - 1;
        heading.sum = heading.sum.value_or(0.0) - work.price.value_or(0.0) * work.count.value_or(0.0);
        co_await m_services->applicabilities.updateApplicability(heading);
        break;
    }
    if (m_rooms) {
        for (RoomEntity& room : *m_rooms) {
            if (room.id != work.room)
                continue;
            double count = 0.0;
            double sum = 0.0;
            for (const ApplicabilityEntity& heading : headings) {
                count += static_cast<double>(heading.count.value_or(0));
                sum += heading.sum.value_or(0.0);
            }
            room.workCount = count;
            room.workSum = sum;
            co_await m_services->rooms.updateRoom(room);
            break;
        }
    }
    emitState(EstimateWorkDeleteState {});
}

QCoro::Task<> EstimateBloc::on(EstimateWorkEditInit e)
{
    if (!loaded("work edit start"))
        co_return;
    std::optional<RoomEntity> room = co_await m_services->rooms.getRoom(e.work.room.value_or(0));
    if (!room)
        throw std::runtime_error("the work's room is not stored");
    QList<ApplicabilityEntity> headings = co_await m_services->applicabilities.getListByRoomId(*room->id);
    if (headings.isEmpty())
        for (const SettingApplicabilityEntity& section : *m_settingApplicabilities)
            headings.push_back(section.getApplicabilityEntity());
    for (const ApplicabilityEntity& heading : headings) {
        if (heading.applicability_uuid == e.work.applicability_uuid) {
            emitState(EstimateWorkEditInitState {*room, heading, e.work});
            co_return;
        }
    }
    throw std::runtime_error("the work's room has no heading of its section");
}

QCoro::Task<> EstimateBloc::on(EstimateWorkEditEvent e)
{
    if (!loaded("work edit"))
        co_return;
    ApplicabilityEntity heading = e.applicability;
    WorkEntity work = e.work;
    heading.sum = heading.sum.value_or(0.0) - work.price.value_or(0.0) * work.count.value_or(0.0) + e.price * e.count;
    work.price = e.price;
    work.count = e.count;
    co_await m_services->works.updateWork(work);
    co_await m_services->applicabilities.updateApplicability(heading);

    emitState(EstimateInitState {});
    const qint64 projectId = m_project->id.value_or(0);
    QList<RoomEntity> rooms = co_await m_services->rooms.getByProjectId(projectId);
    QList<SettingStepEntity> steps = co_await m_services->steps.getAllSettingSteps();
    QList<WorkEntity> works = co_await m_services->works.getListByProjectId(projectId);
    QList<MaterialEntity> materials = co_await m_services->materials.getListByProjectId(projectId);
    m_rooms = std::make_shared<QList<RoomEntity>>(std::move(rooms));
    m_steps = std::make_shared<QList<SettingStepEntity>>(std::move(steps));
    m_works = std::make_shared<QList<WorkEntity>>(std::move(works));
    m_materials = std::make_shared<QList<MaterialEntity>>(std::move(materials));
    emitInited();
}
