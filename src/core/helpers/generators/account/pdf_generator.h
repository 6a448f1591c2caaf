#pragma once

#include "core/helpers/generators/account/account_generator.h"
#include "core/helpers/pdf/pdf_flow.h"

namespace account {

// The invoice for materials as a PDF document: every line at its discounted price,
// the header above the first page's lines only.
class PdfGenerator : public AccountGenerator {
public:
    using AccountGenerator::AccountGenerator;
    DocumentFormat format() const override { return DocumentFormat::Pdf; }
    // Throws std::runtime_error when the fonts are not loaded or the writer fails.
    QByteArray generate() override;
    QList<Pdf::BlockPtr> getPdfRows();
};

} // namespace account
