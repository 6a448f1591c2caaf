#pragma once

#include "ui/widgets/document_export_viewer.h"

class AccountBloc;

// The open invoice as a PDF ("projects/detail/estimate/accounts/vewer"): on opening it
// asks the invoice holder to save and share the PDF, then shows the file; it closes
// when the save was cancelled and shows the error when the export failed.
class AccountViewer : public HolderExportViewer<AccountBloc> {
    Q_OBJECT
public:
    explicit AccountViewer(QWidget* parent = nullptr);

    void retranslate() override;

protected:
    void requestExport() override;
    DocumentExportOutcome outcome() const override;
};
