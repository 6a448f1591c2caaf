#pragma once

#include "core/helpers/generators/contract/contract_document.h"

// The works contract with a private person, with or without a prepayment.
class IndividualContractGenerator : public ContractDocument {
public:
    explicit IndividualContractGenerator(ContractInputs inputs);

    QList<Pdf::BlockPtr> buildContent() const override;
    Pdf::BlockPtr buildSignatures() const;
    // The opening paragraph naming both parties.
    QString buildPreamble() const;
    // The printed lines of clause 2.1.2's term: the term and its day word.
    QString termText() const;
};
