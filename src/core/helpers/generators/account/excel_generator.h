#pragma once

#include "core/helpers/generators/account/account_generator.h"

namespace account {

// The invoice for materials as an xlsx workbook on the estimate's grid: lines at
// their stored prices, the discount applied to the total only.
class ExcelGenerator : public AccountGenerator {
public:
    using AccountGenerator::AccountGenerator;
    DocumentFormat format() const override { return DocumentFormat::Xlsx; }
    // Throws std::runtime_error when the writer fails.
    QByteArray generate() override;
};

} // namespace account
