#pragma once

#include "bloc/estimate/estimate_event.h"
#include "bloc/estimate/estimate_state.h"
#include "state_holder/bloc.h"

#include <memory>

class CatalogSearchRepository;
class Clock;
class DatabaseProvider;
class EstimateGenerator;
class PreferenceStorage;
class SaveDialog;
class ShareSheet;

// The state holder of one project's estimate: loads the project with its rooms,
// stages, works, materials and catalogue sections (recomputing and storing the
// project's totals on every load), answers the estimate screen's edits and makes
// acts, reworks and invoices from the selection. Its events are handled one at a
// time, in the order sent, but for the price refresh, which runs beside them.
class EstimateBloc : public Bloc<EstimateEvent, EstimateState> {
public:
    // What the document export needs beside the database; an export without them
    // ends in an error state.
    struct ExportServices {
        std::shared_ptr<SaveDialog> saveDialog;
        std::shared_ptr<ShareSheet> shareSheet;
        std::shared_ptr<PreferenceStorage> preferences;
        QString documentsFolder; // empty: the program's documents folder
        std::shared_ptr<Clock> clock; // the documents' "today"
        // The retailer's catalogue, for the price refresh (with `preferences`, which
        // hold the chosen store); a refresh without it ends in an error state.
        std::shared_ptr<CatalogSearchRepository> retailer;
    };

    explicit EstimateBloc(DatabaseProvider& provider, QObject* parent = nullptr);
    EstimateBloc(DatabaseProvider& provider, ExportServices exportServices, QObject* parent = nullptr);
    ~EstimateBloc() override;

    // Held data; absent (null) until the first load.
    const std::shared_ptr<ProjectEntity>& project() const { return m_project; }
    const EstimateList<RoomEntity>& rooms() const { return m_rooms; }
    const EstimateList<SettingStepEntity>& steps() const { return m_steps; }
    const EstimateList<WorkEntity>& works() const { return m_works; }
    const EstimateList<MaterialEntity>& materials() const { return m_materials; }
    const EstimateList<SettingApplicabilityEntity>& settingApplicabilities() const { return m_settingApplicabilities; }

protected:
    QCoro::Task<> onEvent(EstimateEvent event) override;
    EventMode eventMode(const EstimateEvent& event) const override
    {
        return std::holds_alternative<EstimateUpdatePricesEvent>(event) ? EventMode::Concurrent : EventMode::Sequential;
    }
    void onError(const std::exception& error) override
    {
        devLog(QStringLiteral("EstimateBloc"), QString::fromUtf8(error.what()));
    }
    bool equalStates(const EstimateState& current, const EstimateState& next) const override
    {
        return sameStateKind(current, next);
    }

private:
    friend class Bloc<EstimateEvent, EstimateState>;

    QCoro::Task<> on(EstimateInitEvent e);
    QCoro::Task<> on(EstimateMaterialDeleteEvent e);
    QCoro::Task<> on(EstimateProjectSave e);
    QCoro::Task<> on(EstimateUpdateProjectEvent e);
    QCoro::Task<> on(EstimateUpdateRoomEvent e);
    QCoro::Task<> on(EstimateCreateReport e);
    QCoro::Task<> on(EstimateUpdateReport e);
    QCoro::Task<> on(EstimateCreateRework e);
    QCoro::Task<> on(EstimateUpdateRework e);
    QCoro::Task<> on(EstimateCreateAccount e);
    QCoro::Task<> on(EstimateWorkDeleteEvent e);
    QCoro::Task<> on(EstimateWorkEditInit e);
    QCoro::Task<> on(EstimateWorkEditEvent e);
    QCoro::Task<> on(EstimateGenerateEvent e);
    QCoro::Task<> on(EstimateUpdatePricesEvent e); // estimate_prices.cpp

    // The estimate as a PDF or xlsx file: the file written, or nothing when the user
    // cancelled the save dialog; throws with a message for the user on failure.
    // (estimate_export.cpp)
    QCoro::Task<std::optional<QString>> generatePdf(EstimateGenerateEvent options);
    QCoro::Task<std::optional<QString>> generateExcel(EstimateGenerateEvent options);
    QCoro::Task<std::optional<QString>> generateDocument(EstimateGenerateEvent options, bool pdf);
    QCoro::Task<> shareDocument(QString file, QRect origin);
    DatabaseProvider& provider() const;

    // False, with a log line, when no estimate has been loaded yet.
    bool loaded(const char* handler) const;
    void emitInited();
    // Writes the documents' links into the held works.
    void relinkHeldWorks(const QList<WorkEntity>& works, const std::function<void(WorkEntity&)>& link);

    struct Services;
    std::unique_ptr<Services> m_services;
    ExportServices m_export;

    std::shared_ptr<ProjectEntity> m_project;
    EstimateList<RoomEntity> m_rooms;
    EstimateList<SettingStepEntity> m_steps;
    EstimateList<WorkEntity> m_works;
    EstimateList<MaterialEntity> m_materials;
    EstimateList<SettingApplicabilityEntity> m_settingApplicabilities;
};
