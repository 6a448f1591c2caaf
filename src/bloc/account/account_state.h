#pragma once

#include "domain/entities/account_entity.h"
#include "domain/entities/material_group_entity.h"
#include "domain/entities/project_entity.h"

#include <QList>
#include <QString>

#include <variant>

// Every state is a copy of what the invoice holder held when it was emitted, and
// every one is announced, even when it equals the one before.
struct AccountInit { };

namespace account {
// The project whose invoices are about to be listed.
struct GetProjectState {
    ProjectEntity project;
};
} // namespace account

struct AccountListState {
    QList<AccountEntity> accounts;
};
struct AccountDetailListState {
    ProjectEntity project;
    AccountEntity account;
    QList<MaterialGroupEntity> materialGroups;
};
struct AccountSentState {
    QString file;
    QString format; // "pdf" or "excel"
};
// The export wrote and shared nothing: cancelled by the user, or failed with a
// message for the user.
struct AccountExportFailedState {
    QString format; // "pdf" or "excel"
    QString message;
    bool cancelled = false;
};
// Loading or changing the invoices failed; what was written before stays written.
struct AccountErrorState {
    QString message;
};

using AccountState = std::variant<AccountInit, account::GetProjectState, AccountListState, AccountDetailListState,
    AccountSentState, AccountExportFailedState, AccountErrorState>;
