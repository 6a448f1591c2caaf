#pragma once

#include "bloc/rework/rework_event.h"
#include "bloc/rework/rework_state.h"
#include "state_holder/bloc.h"

#include <memory>
#include <optional>

class Clock;
class DatabaseProvider;
class PreferenceStorage;
class SaveDialog;
class ShareSheet;

// The state holder of a project's rework agreements: one list and at most one open
// rework, kept for the life of the program so the send screen and the viewer always
// work on the rework opened last. A newer list load supersedes a running one; every
// other event runs as it comes.
class ReworkBloc : public Bloc<ReworkEvent, ReworkState> {
public:
    // What the export needs beside the database; an export without them fails with a
    // message.
    struct ExportServices {
        std::shared_ptr<SaveDialog> saveDialog;
        std::shared_ptr<ShareSheet> shareSheet;
        std::shared_ptr<PreferenceStorage> preferences;
        std::shared_ptr<Clock> clock; // the agreement's date when the rework has none
    };

    ReworkBloc(DatabaseProvider& provider, ExportServices exportServices, QObject* parent = nullptr);
    ~ReworkBloc() override;

    // Held data, absent until a handler first fills it.
    const std::optional<QList<ReworkEntity>>& reworks() const { return m_reworks; }
    const std::optional<ReworkEntity>& rework() const { return m_rework; }
    const std::optional<ProjectEntity>& project() const { return m_project; }
    const QList<WorkEntity>& works() const { return m_works; }

    // The amount of a rework's works: count x stored client price.
    static double worksSum(const QList<WorkEntity>& works);
    // Works by their section's title, then by their own title, both in UTF-16 order.
    static void sortWorks(QList<WorkEntity>& works, const QList<SettingApplicabilityEntity>& sections);
    // "Доработка-<number>" and the labelled address part, before sanitising.
    static QString documentName(const ReworkEntity& rework, const ProjectEntity& project);

protected:
    QCoro::Task<> onEvent(ReworkEvent event) override;
    EventMode eventMode(const ReworkEvent& event) const override
    {
        return std::holds_alternative<ReworkInitEvent>(event) ? EventMode::Restartable : EventMode::Concurrent;
    }

private:
    friend class Bloc<ReworkEvent, ReworkState>;

    QCoro::Task<> on(ReworkInitEvent e);
    QCoro::Task<> on(ReworkAddEvent e);
    QCoro::Task<> on(ReworkRemoveEvent e);
    QCoro::Task<> on(ReworkDetailInitEvent e);
    QCoro::Task<> on(ReworkDetailRemoveWorkEvent e);
    QCoro::Task<> on(ReworkGeneratePdfEvent e);
    QCoro::Task<> on(ReworkSendEvent e);

    void resort();
    void emitDetail();
    // Keeps the deadline as typed on the open rework and in storage.
    QCoro::Task<> storeDeadline(QString deadline);
    void fail(const QString& action, const std::exception& error);

    // The written file, or nothing when the user cancelled the dialog; throws with a
    // message for the user on failure. (rework_export.cpp)
    QCoro::Task<std::optional<QString>> generatePdf(
        std::optional<QString> deadline, bool includeTax, bool taxIncludedInPrice, double taxPercent);
    // Runs one export and shares what it wrote; `fromPage`: the rework page's export.
    QCoro::Task<> exportAndShare(QRect shareOrigin, std::optional<QString> deadline, bool includeTax,
        bool taxIncludedInPrice, double taxPercent, bool fromPage);

    struct Services;
    std::unique_ptr<Services> m_services;
    ExportServices m_export;

    std::optional<ProjectEntity> m_project;
    std::optional<ReworkEntity> m_rework;
    QList<RoomEntity> m_rooms;
    QList<SettingStepEntity> m_steps;
    std::optional<QList<ReworkEntity>> m_reworks;
    QList<WorkEntity> m_works;
    QList<SettingApplicabilityEntity> m_applicabilities;
    bool m_detailLoaded = false;
};
