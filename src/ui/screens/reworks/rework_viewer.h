#pragma once

#include "ui/widgets/document_export_viewer.h"
#include "ui/widgets/tax_options.h"

#include <optional>

class ReworkBloc;

// The open rework's agreement as a PDF ("projects/detail/estimate/reworks/viewer"): on
// opening it asks the rework holder to store the deadline, save and share the PDF,
// then shows the file; it closes when the save was cancelled and shows the error
// when the export failed.
class ReworkViewer : public HolderExportViewer<ReworkBloc> {
    Q_OBJECT
public:
    struct Options : TaxChoice {
        std::optional<QString> deadline {};
    };
    explicit ReworkViewer(const Options& options, QWidget* parent = nullptr);

    void retranslate() override;
    const Options& options() const { return m_options; }

protected:
    void requestExport() override;
    DocumentExportOutcome outcome() const override;

private:
    Options m_options;
};
