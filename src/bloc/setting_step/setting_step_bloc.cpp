/*
 * Keeps the stage list in m_cache in step with the repository and emits it after a successful
 * event. Storing and deleting end in reload(), while a move takes the new list from the
 * repository's own answer. Moves and new sort numbers are worked out from m_cache, so the list has
 * to be loaded before either. Failures from the repository meet in emitError(), which logs the
 * text and emits it.
 */
#include "bloc/setting_step/setting_step_bloc.h"

#include "data/repository/setting_step_repository.h"
#include "ground/dev_log.h"

#include <algorithm>

SettingStepBloc::SettingStepBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(SettingStepInitial {}, parent)
    , m_repository(std::make_unique<SettingStepRepository>(provider))
{
    setOneAtATime(true);
}

SettingStepBloc::~SettingStepBloc() = default;

qint64 SettingStepBloc::nextSort(const QList<SettingStepEntity>& steps)
{
    // Starting at 0 keeps negative sorts out of the result: sorts 0, 1 and 4 give 5, while an
    // empty list or a lone 0 gives 1.
    qint64 largest = 0;
    for (const SettingStepEntity& step : steps)
        largest = std::max(largest, step.sort.value_or(0));
    return largest > 0 ? largest + 1 : 1;
}

void SettingStepBloc::emitError(const std::exception& error)
{
    const QString message = QString::fromUtf8(error.what());
    devLog(QStringLiteral("SettingStepBloc"), message);
    emitState(SettingStepErrorState {message});
}

// Lets a failed read throw to the calling handler, whose try turns it into the error state;
// m_cache then keeps the old list.
QCoro::Task<> SettingStepBloc::reload()
{
    QList<SettingStepEntity> steps = co_await m_repository->getAllSettingSteps();
    m_cache = steps;
    emitState(SettingStepListInitState {m_cache});
}

QCoro::Task<> SettingStepBloc::on(SettingStepListInitEvent)
{
    try {
        co_await reload();
    } catch (const std::exception& e) {
        emitError(e);
    }
}

QCoro::Task<> SettingStepBloc::on(SettingStepReorderEvent event)
{
    try {
        // One transaction: renumber 0…n-1 in list order, shift the stages between, place the moved one.
        QList<SettingStepEntity> steps
            = co_await m_repository->moveSettingStep(m_cache, event.oldIndex, event.newIndex);
        m_cache = steps;
    } catch (const std::exception& e) {
        emitError(e);
        co_return;
    }
    emitState(SettingStepListInitState {m_cache});
}

QCoro::Task<> SettingStepBloc::on(SettingStepDeleteEvent event)
{
    // Works naming the stage keep its id; the work form shows it as "-".
    try {
        co_await m_repository->deleteSettingStepById(event.id);
        co_await reload();
    } catch (const std::exception& e) {
        emitError(e);
    }
}

QCoro::Task<> SettingStepBloc::on(SettingStepEditSaveEvent event)
{
    SettingStepEntity step = std::move(event.step);
    step.save();
    try {
        if (!step.id) {
            step.sort = nextSort(m_cache);
            co_await m_repository->insertSettingStep(step);
        } else {
            co_await m_repository->updateSettingStep(step);
        }
        co_await reload();
    } catch (const std::exception& e) {
        emitError(e);
    }
}
