#pragma once

#include "core/helpers/generators/contract/contract_document.h"

// The agreement by which both parties terminate the contract.
class TerminationContractGenerator : public ContractDocument {
public:
    // `inputs.workingDays` carries the typed termination date.
    explicit TerminationContractGenerator(ContractInputs inputs);

    QList<Pdf::BlockPtr> buildContent() const override;
    Pdf::BlockPtr buildSignatures() const;
    QString buildOpening() const;
    // A typed date with "." or "/" between « and », any other typed text as it is;
    // nothing typed: today in words, "«5» марта 2025 г.".
    QString getTerminationDate() const;
    // Item 1: "1. Договор <number> от <date> считать расторгнутым с <date>." without a
    // second "с" before a typed "с …" and without a second full stop.
    QString buildFirstItem() const;
    // The paragraph of this agreement: justified, never indented.
    static Pdf::BlockPtr paragraph(const QString& text, double fontSize = 11, bool bold = false);
};
