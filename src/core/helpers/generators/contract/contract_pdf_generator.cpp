/*
 * Maps a contract kind string to the document class that writes it, and to the words of its file
 * name. generate() builds a fresh document through chooseGenerator() on each call and returns its
 * bytes. chooseGenerator() and kindWord() compare against the same kind constants and both treat
 * an unknown kind as the private-person contract, so a new kind needs a branch in each.
 */
#include "core/helpers/generators/contract/contract_pdf_generator.h"

#include "core/documents/document_share_texts.h"
#include "core/helpers/generators/contract/amendment_contract_generator.h"
#include "core/helpers/generators/contract/individual_contract_generator.h"
#include "core/helpers/generators/contract/legal_contract_generator.h"
#include "core/helpers/generators/contract/termination_contract_generator.h"

namespace {
const QString kLegal = QStringLiteral("legal");
const QString kPrepayment = QStringLiteral("prepayment");
const QString kAmendment = QStringLiteral("amendment_term");
const QString kTermination = QStringLiteral("termination");
const QString kWithPrepayment = QStringLiteral("_предоплата");
} // namespace

ContractPdfGenerator::ContractPdfGenerator(QString contractType, ContractInputs inputs)
    : m_contractType(std::move(contractType))
    , m_inputs(std::move(inputs))
{
}

// Works on a copy of the inputs, so m_inputs stays whole and the method can be called repeatedly.
// Fields that the chosen kind does not use are cleared before the copy is moved into the document.
std::unique_ptr<ContractDocument> ContractPdfGenerator::chooseGenerator() const
{
    ContractInputs in = m_inputs;
    if (m_contractType != kAmendment)
        in.agreementDate.reset();
    // withPrepayment and the percentage are kept here, as the legal contract chooses its payment
    // clauses by that flag.
    if (m_contractType == kLegal) {
        in.extensionDays.reset();
        return std::make_unique<LegalContractGenerator>(std::move(in));
    }
    if (m_contractType == kPrepayment) {
        // The kind itself implies a prepayment, so the flag is set whatever the caller passed.
        in.withPrepayment = true;
        in.extensionDays.reset();
        return std::make_unique<IndividualContractGenerator>(std::move(in));
    }
    if (m_contractType == kAmendment) {
        in.withPrepayment = false;
        in.prepaymentPercent.reset();
        return std::make_unique<AmendmentContractGenerator>(std::move(in));
    }
    if (m_contractType == kTermination) {
        in.withPrepayment = false;
        in.prepaymentPercent.reset();
        in.extensionDays.reset();
        return std::make_unique<TerminationContractGenerator>(std::move(in));
    }
    // Reached by "individual" and unknown kinds; the caller's prepayment flag decides the payment
    // clauses.
    in.extensionDays.reset();
    return std::make_unique<IndividualContractGenerator>(std::move(in));
}

QByteArray ContractPdfGenerator::generate()
{
    return chooseGenerator()->generate();
}

// The flag matters only for the last two words: "legal" with true gives "юр_лицо_предоплата",
// while "prepayment" gives "предоплата" either way.
QString ContractPdfGenerator::kindWord(const QString& contractType, bool withPrepayment)
{
    if (contractType == kPrepayment)
        return QStringLiteral("предоплата");
    if (contractType == kAmendment)
        return QStringLiteral("доп_соглашение_сроки");
    if (contractType == kTermination)
        return QStringLiteral("соглашение_расторжение");
    const QString word = contractType == kLegal ? QStringLiteral("юр_лицо") : QStringLiteral("физ_лицо");
    return withPrepayment ? word + kWithPrepayment : word;
}

QString ContractPdfGenerator::documentName(
    const QString& contractType, bool withPrepayment, const ProjectEntity& project)
{
    return QStringLiteral("Договор-") + kindWord(contractType, withPrepayment)
        + DocumentShareTexts::addressPart(project);
}
