#pragma once

#include "ui/widgets/document_viewer_page.h"
#include "ui/widgets/tax_options.h"

#include <memory>

class EstimateBloc;

// The estimate as a PDF ("projects/detail/estimate/vewer"): asks the estimate holder
// for the PDF with the send options and shows the file, the error, or closes when
// the save was cancelled. It follows every export result while it is open.
class EstimateViewer : public DocumentViewerPage {
    Q_OBJECT
public:
    struct Options : TaxChoice {
        bool withMaterials = false;
        bool splitMaterials = false;
        bool isExec = false;
        bool isStep = false;
    };

    explicit EstimateViewer(const Options& options, QWidget* parent = nullptr);

    void retranslate() override;
    const Options& options() const { return m_options; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();

    Options m_options;
    bool m_started = false;
    std::shared_ptr<EstimateBloc> m_bloc;
};
