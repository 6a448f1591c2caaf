#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <variant>

// The inputs of one contract request, as the contract form sends them.
struct ContractRequestFields {
    QString contractType = QStringLiteral("individual");
    bool withPrepayment = false;
    // The typed term of the works; for "termination" the typed termination date.
    std::optional<QString> workingDays;
    std::optional<QString> prepaymentPercent;
    QString dayType = QStringLiteral("calendar"); // "working" or "calendar"
    std::optional<QString> extensionDays;
    // The term agreement's own date, as typed (the other kinds have none).
    std::optional<QString> agreementDate;
};

// Writes the contract to a path the user chooses.
struct ContractGenerateEvent {
    QRect shareOrigin;
    ContractRequestFields fields;
};
// Writes the contract again to a path the user chooses, then shares it.
struct ContractSendEvent {
    QRect shareOrigin; // the upper half of the requesting screen's window
    ContractRequestFields fields;
};

using ContractEvent = std::variant<ContractGenerateEvent, ContractSendEvent>;
