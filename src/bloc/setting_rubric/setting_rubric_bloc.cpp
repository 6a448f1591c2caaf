/*
 * Serves a rubric tree one level at a time, reading both the list below a rubric and a rubric's
 * parent from the repository.
 */
#include "bloc/setting_rubric/setting_rubric_bloc.h"

#include "data/repository/setting_rubric_repository.h"

SettingRubricBloc::SettingRubricBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(InitialState {}, parent)
    , m_repository(std::make_unique<SettingRubricRepository>(provider))
{
}

SettingRubricBloc::~SettingRubricBloc() = default;

QCoro::Task<std::optional<SettingRubricEntity>> SettingRubricBloc::getParent(SettingRubricEntity rubric)
{
    return m_repository->getRubricById(rubric.parentId);
}

QCoro::Task<> SettingRubricBloc::on(SettingRubricSelectRubricEvent event)
{
    // Set before the read is awaited, so rubric() names the new choice while its list is still
    // loading.
    m_rubric = event.rubric;
    const QList<SettingRubricEntity> rubrics = co_await m_repository->getAllSettingRubrics(event.rubric);
    emitState(RubricFetchedState {rubrics});
}
