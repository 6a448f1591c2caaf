#pragma once

#include "data/dao/setting_work_catalogue_dao.h"
#include "data/dao/setting_work_dao.h"
#include "data/dao/works_exchange_dao.h"
#include "domain/entities/setting_step_entity.h"
#include "state_holder/bloc.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DatabaseProvider;
class OpenFileDialog;
class SaveDialog;
class ShareSheet;
class SettingApplicabilityRepository;
class SettingStepRepository;
class SettingWorkRepository;

struct SettingWorkApplicabilitiesInitEvent {
    QString text;
};
struct SettingWorkInitEvent {
    SettingApplicabilityEntity applicability;
    qint64 type = 0; // 0 installation, 1 demolition
    QString text;
};
struct SettingWorkEditInitEvent {
    SettingWorkEntity work;
};
struct SettingWorkSaveEvent {
    SettingWorkEntity work;
};
struct SettingWorkDeleteEvent {
    SettingWorkEntity work;
};
struct SettingWorkGroupAddEvent {
    SettingWorkGroupEntity member;
};
struct SettingWorkGroupDeleteEvent {
    int position = 0;
};
// Norms travel as the buffer's own objects, so that an edit or delete finds a norm
// that has no id yet.
struct SettingWorkMaterialAddEvent {
    std::shared_ptr<SettingWorkMaterialEntity> norm;
};
struct SettingWorkMaterialUpdateEvent {
    std::shared_ptr<SettingWorkMaterialEntity> norm;
};
struct SettingWorkMaterialDeleteEvent {
    std::shared_ptr<SettingWorkMaterialEntity> norm;
};
struct SettingWorkDeleteAllWorksEvent { };
struct SaveApplicabilitiesOrderEvent {
    QList<SettingApplicabilityEntity> applicabilities;
};
// The file exchange of the catalogue. An export carries where the share sheet
// opens (the upper half of the sender's window); an import its mode, "replace",
// "insert" or "merge".
struct SettingWorkExportWorksEvent {
    QRect origin;
};
struct SettingWorkExportExcelWorksEvent {
    QRect origin;
};
struct SettingWorkImportWorksEvent {
    QString mode;
};
struct SettingWorkImportExcelWorksEvent {
    QString mode;
};

using SettingWorkEvent
    = std::variant<SettingWorkApplicabilitiesInitEvent, SettingWorkInitEvent, SettingWorkEditInitEvent,
        SettingWorkSaveEvent, SettingWorkDeleteEvent, SettingWorkGroupAddEvent, SettingWorkGroupDeleteEvent,
        SettingWorkMaterialAddEvent, SettingWorkMaterialUpdateEvent, SettingWorkMaterialDeleteEvent,
        SettingWorkDeleteAllWorksEvent, SaveApplicabilitiesOrderEvent, SettingWorkExportWorksEvent,
        SettingWorkExportExcelWorksEvent, SettingWorkImportWorksEvent, SettingWorkImportExcelWorksEvent>;

struct SettingWorkInitial { };
struct SettingWorkApplicabilitiesInitState {
    QList<SettingApplicabilityEntity> applicabilities;
};
struct SettingWorkInitState {
    QList<SettingWorkEntity> works;
};
struct SettingWorkEditInitState {
    QList<SettingStepEntity> steps;
    QList<std::shared_ptr<SettingWorkMaterialEntity>> materials;
    QList<SettingWorkGroupEntity> groups;
};
struct SettingWorkSaveState {
    QString uuid; // of the saved work
};
struct SettingWorkBusyAlert {
    QString text;
};
struct SettingWorkBusyAlertClose { };
struct ApplicabilitiesOrderSavedState { };
// An import was written; the sections it deleted (by uuid) are to be announced to
// the server like a hand delete.
struct SettingWorkImportDoneState {
    QStringList deletedApplicabilities;
    int addedWorks = 0; // works the import stored
    int sections = 0; // sections in the catalogue after it
};
// A load or write failed; nothing of it was stored. `operation` names the event kind
// ("load", "save", "delete", "clear", "order", "export", "import").
struct SettingWorkErrorState {
    QString operation;
    QString message;
};

using SettingWorkState = std::variant<SettingWorkInitial, SettingWorkApplicabilitiesInitState, SettingWorkInitState,
    SettingWorkEditInitState, SettingWorkSaveState, SettingWorkBusyAlert, SettingWorkBusyAlertClose,
    ApplicabilitiesOrderSavedState, SettingWorkImportDoneState, SettingWorkErrorState>;

// The platform seams the file exchange needs; without them the exchange events
// end in an error state.
struct WorksExchangeSeams {
    std::shared_ptr<SaveDialog> saveDialog;
    std::shared_ptr<OpenFileDialog> openFileDialog;
    std::shared_ptr<ShareSheet> shareSheet;
};

// The one holder behind the works catalogue screens: the sections, the works of one
// section and type, the edit buffer of the work under edit, and the catalogue-wide
// writes. Results travel in the states as copies; the sections page sends its
// reordered list back in SaveApplicabilitiesOrderEvent.
class SettingWorkBloc : public Bloc<SettingWorkEvent, SettingWorkState> {
    Q_OBJECT
public:
    explicit SettingWorkBloc(DatabaseProvider& provider, WorksExchangeSeams seams = {}, QObject* parent = nullptr);
    ~SettingWorkBloc() override;

    const QList<SettingApplicabilityEntity>& applicabilities() const { return m_applicabilities; }
    const QList<SettingWorkEntity>& works() const { return m_works; }
    const QList<std::shared_ptr<SettingWorkMaterialEntity>>& materials() const { return m_materials; }
    const QList<SettingWorkGroupEntity>& groups() const { return m_groups; }

    // The work unit the work form has chosen; cleared by every save.
    std::optional<int> chosenMeasurement() const { return m_chosenMeasurement; }
    void setChosenMeasurement(std::optional<int> measurement) { m_chosenMeasurement = measurement; }

    QCoro::Task<> on(SettingWorkApplicabilitiesInitEvent event);
    QCoro::Task<> on(SettingWorkInitEvent event);
    QCoro::Task<> on(SettingWorkEditInitEvent event);
    QCoro::Task<> on(SettingWorkSaveEvent event);
    QCoro::Task<> on(SettingWorkDeleteEvent event);
    QCoro::Task<> on(SettingWorkGroupAddEvent event);
    QCoro::Task<> on(SettingWorkGroupDeleteEvent event);
    QCoro::Task<> on(SettingWorkMaterialAddEvent event);
    QCoro::Task<> on(SettingWorkMaterialUpdateEvent event);
    QCoro::Task<> on(SettingWorkMaterialDeleteEvent event);
    QCoro::Task<> on(SettingWorkDeleteAllWorksEvent event);
    QCoro::Task<> on(SaveApplicabilitiesOrderEvent event);
    QCoro::Task<> on(SettingWorkExportWorksEvent event);
    QCoro::Task<> on(SettingWorkExportExcelWorksEvent event);
    QCoro::Task<> on(SettingWorkImportWorksEvent event);
    QCoro::Task<> on(SettingWorkImportExcelWorksEvent event);

    // Every catalogue work with its norms and members, in stored order.
    QCoro::Task<QList<SettingWorkModel>> getAllSettingWorksModels();
    // The catalogue works of a section and work type whose title holds the text (the
    // group form's member search): groups first, then top works, then by title.
    QCoro::Task<QList<SettingWorkEntity>> searchWorks(
        QString section, qint64 type, QString text, std::optional<qint64> isGroup = std::nullopt);

protected:
    QCoro::Task<> onEvent(SettingWorkEvent event) override { return dispatchEvent(this, std::move(event)); }
    EventMode eventMode(const SettingWorkEvent& event) const override;

private:
    QCoro::Task<> saveWork(SettingWorkEntity work);
    QCoro::Task<> reloadWorks();
    void emitEditState();
    void emitError(const QString& operation, const std::exception& error);
    enum class ExchangeFormat { Json, Excel };
    QCoro::Task<> exportWorks(ExchangeFormat format, QRect origin);
    QCoro::Task<> importWorks(ExchangeFormat format, QString mode);
    QCoro::Task<WorksImportOutcome> runImport(ExchangeFormat format, QString mode);

    std::unique_ptr<SettingApplicabilityRepository> m_applicabilityRepository;
    std::unique_ptr<SettingWorkRepository> m_workRepository;
    std::unique_ptr<SettingStepRepository> m_stepRepository;
    SettingWorkCatalogueDao m_catalogue;
    WorksExchangeDao m_exchange;
    WorksExchangeSeams m_seams;

    QList<SettingApplicabilityEntity> m_applicabilities;
    QList<SettingWorkEntity> m_works;
    // The widest list read while the catalogue stayed unchanged: a search that
    // narrows it reads only ids.
    SettingWorkDao::StampedWorks m_knownWorks;
    std::optional<SettingApplicabilityEntity> m_queryApplicability;
    qint64 m_queryType = 0;
    QString m_queryText;
    QList<SettingStepEntity> m_steps;
    QList<std::shared_ptr<SettingWorkMaterialEntity>> m_materials;
    QList<SettingWorkGroupEntity> m_groups;
    QList<qint64> m_materialsToDelete;
    QList<std::shared_ptr<SettingWorkMaterialEntity>> m_materialsToUpdate;
    QList<qint64> m_groupsToDelete;
    std::optional<int> m_chosenMeasurement;
};
