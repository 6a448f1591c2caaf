#pragma once

#include "core/helpers/generators/report/report_generator.h"
#include "core/helpers/pdf/pdf_flow.h"

namespace report {

// The act of completed work as a PDF document.
class PdfGenerator : public ReportGenerator {
public:
    using ReportGenerator::ReportGenerator;
    DocumentFormat format() const override { return DocumentFormat::Pdf; }
    // Throws std::runtime_error when the fonts are missing, a work has an unknown
    // unit or a room has no title.
    QByteArray generate() override;
    QList<Pdf::BlockPtr> getPdfRows();

private:
    // The room's title band, its works table and its total; `row` runs over all rooms.
    void roomSection(QList<Pdf::BlockPtr>& out, const RoomEntity& room, int& row);
};

} // namespace report
