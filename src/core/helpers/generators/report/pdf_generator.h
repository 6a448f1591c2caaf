#pragma once

#include "core/helpers/generators/report/report_generator.h"
#include "core/helpers/pdf/pdf_flow.h"

#include <memory>

namespace report {

// The act of completed work as a PDF document.
class PdfGenerator : public ReportGenerator {
public:
    using ReportGenerator::ReportGenerator;
    DocumentFormat format() const override { return DocumentFormat::Pdf; }
    // Throws std::runtime_error when the fonts are missing or a work has an unknown
    // unit.
    QByteArray generate() override;
    QList<Pdf::BlockPtr> getPdfRows();

private:
    // The section's title band, its works table and its total; `row` runs over all
    // sections.
    void roomSection(QList<Pdf::BlockPtr>& out, const RoomSection& section, int& row);

    // The works tables line up under the header, the total lines with each other.
    std::shared_ptr<Pdf::TableLineUp> m_tables;
    std::shared_ptr<Pdf::TableLineUp> m_totals;
};

} // namespace report
