#pragma once

#include "core/helpers/generators/report/report_generator.h"

namespace report {

// The act of completed work as an xlsx workbook on the estimate's grid.
class ExcelGenerator : public ReportGenerator {
public:
    using ReportGenerator::ReportGenerator;
    DocumentFormat format() const override { return DocumentFormat::Xlsx; }
    // Throws std::runtime_error when a work has an unknown unit.
    QByteArray generate() override;
};

} // namespace report
