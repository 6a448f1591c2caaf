#pragma once

#include "core/helpers/generators/contract/contract_document.h"

// The works contract with a company or an individual entrepreneur, with or without a
// prepayment.
class LegalContractGenerator : public ContractDocument {
public:
    explicit LegalContractGenerator(ContractInputs inputs);

    QList<Pdf::BlockPtr> buildContent() const override;
    Pdf::BlockPtr buildSignatures() const;
    // The client always by its legal form: the director phrase for a limited company,
    // else the registration certificate (by its OGRN, or blank).
    QString getClientIntro() const;
    QString getClientResponsiblePersonShortName() const;
};
