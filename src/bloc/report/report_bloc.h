#pragma once

#include "bloc/report/report_event.h"
#include "bloc/report/report_state.h"
#include "state_holder/bloc.h"

#include <memory>
#include <optional>

class Clock;
class DatabaseProvider;
class PreferenceStorage;
class SaveDialog;
class ShareSheet;

// The state holder of a project's acts of completed work, client and executor: one
// act list and at most one open act, kept for the life of the program so the send
// screen and the viewer always work on the act opened last. A newer list load
// supersedes a running one; every other event runs as it comes.
class ReportBloc : public Bloc<ReportEvent, ReportState> {
public:
    // What the export needs beside the database; an export without them fails with a
    // message.
    struct ExportServices {
        std::shared_ptr<SaveDialog> saveDialog;
        std::shared_ptr<ShareSheet> shareSheet;
        std::shared_ptr<PreferenceStorage> preferences;
        QString documentsFolder; // empty: the program's documents folder
        std::shared_ptr<Clock> clock; // the documents' "today"
    };

    ReportBloc(DatabaseProvider& provider, ExportServices exportServices, QObject* parent = nullptr);
    ~ReportBloc() override;

    // Held data, absent until a handler first fills it.
    const std::optional<QList<ReportEntity>>& reports() const { return m_reports; }
    const std::optional<ReportEntity>& report() const { return m_report; }
    const std::optional<ProjectEntity>& project() const { return m_project; }
    const QList<WorkEntity>& works() const { return m_works; }

    // The unit price of a work line of the open act's project, by the act kind.
    double getWorkPrice(const WorkEntity& work, bool isExec) const;

protected:
    QCoro::Task<> onEvent(ReportEvent event) override;
    EventMode eventMode(const ReportEvent& event) const override
    {
        return std::holds_alternative<ReportInitEvent>(event) ? EventMode::Restartable : EventMode::Concurrent;
    }

private:
    friend class Bloc<ReportEvent, ReportState>;

    QCoro::Task<> on(ReportInitEvent e);
    QCoro::Task<> on(ReportRemoveEvent e);
    QCoro::Task<> on(ReportExecRemoveEvent e);
    QCoro::Task<> on(ReportDetailInitEvent e);
    QCoro::Task<> on(ReportDetailRemoveWorkEvent e);
    QCoro::Task<> on(ReportSendEvent e);
    QCoro::Task<> on(ReportUpdateStatusEvent e);

    QCoro::Task<> remove(qint64 id, bool isExec);
    // Narrows the held rooms and stages to those the open act's works use.
    void resort();
    double worksSum() const;
    void emitDetail();
    void fail(const QString& action, const std::exception& error);

    // The written file, or nothing when the user cancelled the dialog; throws with a
    // message for the user on failure. (report_export.cpp)
    QCoro::Task<std::optional<QString>> generatePdf(bool includeTax, bool taxIncludedInPrice, double taxPercent);
    QCoro::Task<std::optional<QString>> generateExcel(bool includeTax, bool taxIncludedInPrice, double taxPercent);
    QCoro::Task<std::optional<QString>> generateDocument(
        bool pdf, bool includeTax, bool taxIncludedInPrice, double taxPercent);

    struct Services;
    std::unique_ptr<Services> m_services;
    ExportServices m_export;

    std::optional<ProjectEntity> m_project;
    std::optional<ReportEntity> m_report;
    QList<RoomEntity> m_rooms;
    QList<SettingStepEntity> m_steps;
    std::optional<QList<ReportEntity>> m_reports;
    QList<WorkEntity> m_works;
    QList<SettingApplicabilityEntity> m_applicabilities;
    bool m_isExec = false;
};
