#pragma once

#include "domain/entities/material_group_entity.h"

#include <QRect>
#include <QString>

#include <variant>

// Loads the project's invoices.
struct AccountInitEvent {
    qint64 projectId = 0;
};
// Deletes an invoice of the held list; the others keep their numbers.
struct AccountRemoveEvent {
    qint64 accountId = 0;
};
// Opens one invoice with its material rows.
struct AccountDetailInitEvent {
    qint64 accountId = 0;
};
// Takes one row out of the open invoice; its materials stay in their rooms.
struct AccountDetailRemoveMaterialEvent {
    MaterialGroupEntity materialGroup;
};
// Exports the open invoice as "pdf" or "excel" and shares the file.
struct AccountSendEvent {
    QRect shareOrigin; // the upper half of the requesting screen's window
    QString format;
};

using AccountEvent = std::variant<AccountInitEvent, AccountRemoveEvent, AccountDetailInitEvent,
    AccountDetailRemoveMaterialEvent, AccountSendEvent>;
