#pragma once

#include "ui/widgets/document_export_viewer.h"
#include "ui/widgets/tax_options.h"

class ReportBloc;

// The open act as a PDF ("projects/detail/estimate/reports/vewer"): on opening it asks
// the act holder to save and share the PDF, then shows the file; it closes when the
// save was cancelled and shows the error when the export failed.
class ReportViewer : public HolderExportViewer<ReportBloc> {
    Q_OBJECT
public:
    using Options = TaxChoice;
    explicit ReportViewer(const Options& options, QWidget* parent = nullptr);

    void retranslate() override;
    const Options& options() const { return m_options; }

protected:
    void requestExport() override;
    DocumentExportOutcome outcome() const override;

private:
    Options m_options;
};
