#pragma once

#include "core/helpers/generators/contract/contract_document.h"

#include <memory>

// Picks the contract document by the contract kind and writes it: "individual" and any
// unknown kind the contract with a private person, "legal" the contract with a legal
// entity, "prepayment" the private-person contract with a prepayment, "amendment_term"
// the term agreement, "termination" the termination agreement.
class ContractPdfGenerator : public DocumentWriter {
public:
    ContractPdfGenerator(QString contractType, ContractInputs inputs);

    DocumentFormat format() const override { return DocumentFormat::Pdf; }
    QByteArray generate() override;

    // The generator of the kind, with only the inputs that kind reads.
    std::unique_ptr<ContractDocument> chooseGenerator() const;

    // The kind's word in the file name: "физ_лицо", "юр_лицо" (each with
    // "_предоплата" when `withPrepayment`), "предоплата", "доп_соглашение_сроки",
    // "соглашение_расторжение"; an unknown kind is named as "individual".
    static QString kindWord(const QString& contractType, bool withPrepayment);
    // "Договор-<kind word>" and the bare address part, before sanitising.
    static QString documentName(const QString& contractType, bool withPrepayment, const ProjectEntity& project);

private:
    QString m_contractType;
    ContractInputs m_inputs;
};
