#pragma once

#include "core/helpers/generators/contract/contract_document.h"

// The additional agreement No. 1 that restates clause 2.1.2 of the contract with a
// new completion term.
class AmendmentContractGenerator : public ContractDocument {
public:
    explicit AmendmentContractGenerator(ContractInputs inputs);

    QList<Pdf::BlockPtr> buildContent() const override;
    Pdf::BlockPtr buildSignatures() const;
    QString buildOpening() const;
    // The stored term plus the extension when both are whole numbers, with the day
    // kind; else the typed term; else the blank. Without its " дней".
    QString getNewTerm() const;
    // The agreement's own date for the header row: the typed date without blanks
    // around it; nothing typed, the contract's date (or the project's creation date).
    QString getAgreementDate() const;
};
