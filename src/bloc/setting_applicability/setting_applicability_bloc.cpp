/*
 * Saves and deletes catalogue sections through the repository and reports each outcome as a state.
 * A save loads the list first, because a new section's sort is worked out from it, then writes,
 * reloads and emits the fresh list. A delete counts the section's uses first and goes on only when
 * there are none, then emits success followed by the reloaded list. Both handlers keep the last
 * list read in m_cache and turn exceptions into a log line, with an error state where the action
 * itself failed.
 */
#include "bloc/setting_applicability/setting_applicability_bloc.h"

#include "data/repository/setting_applicability_repository.h"
#include "ground/dev_log.h"

#include <algorithm>

SettingApplicabilityBloc::SettingApplicabilityBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(SettingApplicabilityInitial {}, parent)
    , m_repository(std::make_unique<SettingApplicabilityRepository>(provider))
{
}

// Defined here because the header only forward-declares the repository, and unique_ptr needs the
// complete type to destroy it.
SettingApplicabilityBloc::~SettingApplicabilityBloc() = default;

QCoro::Task<> SettingApplicabilityBloc::on(SettingApplicabilityEditSaveEvent event)
{
    SettingApplicabilityEntity section = event.applicability;
    try {
        m_cache = co_await m_repository->getAllSettingApplicabilities();
        // A missing and an empty uuid both mean a new section; anything else is an update and
        // keeps its sort.
        if (!section.uuid || section.uuid->isEmpty()) {
            section.save();
            // A section without a sort counts as 0.
            qint64 largest = 0;
            for (const SettingApplicabilityEntity& s : m_cache)
                largest = std::max(largest, s.sort.value_or(0));
            // Puts the new section last: sorts 2, none and 5 give 6, and an empty list gives 1.
            section.sort = largest + 1;
            co_await m_repository->createSettingsApplicability(section);
        } else {
            co_await m_repository->updateSettingsApplicability(section);
        }
        m_cache = co_await m_repository->getAllSettingApplicabilities();
    } catch (const std::exception& e) {
        devLog(
            QStringLiteral("SettingApplicabilityBloc"), QStringLiteral("save failed: ") + QString::fromUtf8(e.what()));
        emitState(SettingApplicabilitySaveErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    emitState(SettingApplicabilityListInitState {m_cache});
}

QCoro::Task<> SettingApplicabilityBloc::on(SettingApplicabilityDeleteEvent event)
{
    const QString uuid = event.applicability.uuid.value_or(QString());
    try {
        const qint64 settingWorks = co_await m_repository->countSettingWorksByApplicability(uuid);
        const qint64 projectWorks = co_await m_repository->countProjectWorksByApplicability(uuid);
        // Checked ahead of the catalogue works, so a section with three catalogue works and one
        // room work is answered with the project list, not with the hasSettingWorks code.
        if (projectWorks > 0) {
            // Room works in projects keep a section alive, also one without catalogue
            // works: deleting it would take customers' estimate lines with it.
            const QList<ApplicabilityBlockingProject> projects
                = co_await m_repository->getProjectsWithWorksForApplicability(uuid);
            emitState(SettingApplicabilityDeleteBlockedProjectsState {projects});
            co_return;
        }
        if (settingWorks != 0) {
            emitState(
                SettingApplicabilityDeleteErrorState {QString::fromLatin1(ApplicabilityDeleteCodes::hasSettingWorks)});
            co_return;
        }
        // Both counts are 0 here, so no estimate lines are among the project data removed.
        co_await m_repository->deleteProjectDataForApplicabilityUuid(uuid);
        co_await m_repository->deleteApplicability(uuid);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("SettingApplicabilityBloc"),
            QStringLiteral("delete failed: ") + QString::fromUtf8(e.what()));
        // The state carries a fixed code; the exception's text goes to the log only.
        emitState(SettingApplicabilityDeleteErrorState {QString::fromLatin1(ApplicabilityDeleteCodes::failed)});
        co_return;
    }
    // Sent before the reload, so a failing read below cannot turn a finished delete into an error.
    emitState(SettingApplicabilityDeleteSuccessState {uuid});
    try {
        m_cache = co_await m_repository->getAllSettingApplicabilities();
    } catch (const std::exception& e) {
        devLog(
            QStringLiteral("SettingApplicabilityBloc"), QStringLiteral("load failed: ") + QString::fromUtf8(e.what()));
        // No list state follows in this case, and m_cache keeps the list it had before.
        co_return;
    }
    emitState(SettingApplicabilityListInitState {m_cache});
}
