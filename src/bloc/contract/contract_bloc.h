#pragma once

#include "bloc/contract/contract_event.h"
#include "bloc/contract/contract_state.h"
#include "domain/entities/project_entity.h"
#include "state_holder/bloc.h"

#include <memory>
#include <optional>

class Clock;
class PreferenceStorage;
class SaveDialog;
class ShareSheet;

// The state holder behind the contract form and its viewer: writes the contract of
// the chosen kind to a path the user picks and, on a send request, writes it again
// and hands it to the share sheet. One instance serves every contract form while the
// program runs; requests are not queued (a second one runs beside the first).
class ContractBloc : public Bloc<ContractEvent, ContractState> {
public:
    struct ExportServices {
        std::shared_ptr<PreferenceStorage> preferenceStorage;
        std::shared_ptr<SaveDialog> saveDialog;
        std::shared_ptr<ShareSheet> shareSheet;
        std::shared_ptr<Clock> clock; // the termination agreement's today
    };

    explicit ContractBloc(ExportServices services, QObject* parent = nullptr);
    ~ContractBloc() override;

    // The project of the open contract form: the form sets it before any request, and
    // it stays set until another form sets another project.
    std::optional<ProjectEntity> project;

    // Names the file, asks for the path, writes the document there (the chosen path as
    // it is) and gives the path. Throws std::runtime_error with "Exception: " and the
    // reason on a failure or a cancelled dialog.
    QCoro::Task<QString> generatePdf(ContractRequestFields fields);

    // The share sheet's subject: "Договор подряда - <title>, <street> <house>
    // <housing>, <flat>".
    static QString shareSubject(const ProjectEntity& project);

protected:
    QCoro::Task<> onEvent(ContractEvent event) override;

private:
    friend class Bloc<ContractEvent, ContractState>;

    // Writes the PDF; a failure is logged and emitted with failPrefix. Empty when it
    // failed or the holder went away meanwhile.
    QCoro::Task<std::optional<QString>> writeOrReport(ContractRequestFields fields, QString failPrefix);
    QCoro::Task<> on(ContractGenerateEvent e);
    QCoro::Task<> on(ContractSendEvent e);

    ExportServices m_services;
};
