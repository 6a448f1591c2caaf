#pragma once

#include "bloc/account/account_event.h"
#include "bloc/account/account_state.h"
#include "domain/entities/setting_material_entity.h"
#include "state_holder/bloc.h"

#include <memory>
#include <optional>

class DatabaseProvider;
class PreferenceStorage;
class SaveDialog;
class ShareSheet;

// The state holder of a project's invoices for materials: one invoice list and at
// most one open invoice, kept for the life of the program so the send screen and
// the viewer always work on the invoice opened last. A newer list load supersedes
// a running one; every other event runs as it comes.
class AccountBloc : public Bloc<AccountEvent, AccountState> {
public:
    // What the export needs beside the database; an export without them fails with a
    // message.
    struct ExportServices {
        std::shared_ptr<SaveDialog> saveDialog;
        std::shared_ptr<ShareSheet> shareSheet;
        std::shared_ptr<PreferenceStorage> preferences;
    };

    AccountBloc(DatabaseProvider& provider, ExportServices exportServices, QObject* parent = nullptr);
    ~AccountBloc() override;

    // Held data, absent until a handler first fills it.
    const std::optional<ProjectEntity>& project() const { return m_project; }
    const std::optional<AccountEntity>& account() const { return m_account; }
    const std::optional<QList<AccountEntity>>& accounts() const { return m_accounts; }
    const QList<MaterialGroupEntity>& materialGroups() const { return m_groups; }

    // The catalogue material of a row (its pictures), or nothing.
    QCoro::Task<std::optional<SettingMaterialEntity>> settingMaterialOf(MaterialGroupEntity group);

    // "Invoice-<number>" and the bare address part: " <street> <house,> <housing,>
    // <flat>", empty without a street; an empty house or housing leaves its blank.
    static QString fileName(const ProjectEntity& project, const AccountEntity& account);

protected:
    QCoro::Task<> onEvent(AccountEvent event) override;
    EventMode eventMode(const AccountEvent& event) const override
    {
        return std::holds_alternative<AccountInitEvent>(event) ? EventMode::Restartable : EventMode::Concurrent;
    }

private:
    friend class Bloc<AccountEvent, AccountState>;

    QCoro::Task<> on(AccountInitEvent e);
    QCoro::Task<> on(AccountRemoveEvent e);
    QCoro::Task<> on(AccountDetailInitEvent e);
    QCoro::Task<> on(AccountDetailRemoveMaterialEvent e);
    QCoro::Task<> on(AccountSendEvent e);

    void fail(const QString& action, const QString& reason);
    // The written file, or nothing when the user cancelled the dialog; throws with a
    // message for the user on failure.
    QCoro::Task<std::optional<QString>> generatePdf();
    QCoro::Task<std::optional<QString>> generateExcel();
    QCoro::Task<std::optional<QString>> generateDocument(bool pdf);

    struct Services;
    std::unique_ptr<Services> m_services;
    ExportServices m_export;

    std::optional<ProjectEntity> m_project;
    std::optional<AccountEntity> m_account;
    std::optional<QList<AccountEntity>> m_accounts;
    QList<MaterialGroupEntity> m_groups;
};
