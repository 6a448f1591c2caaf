#pragma once

#include "ui/widgets/document_outcome.h"
#include "ui/widgets/document_viewer_page.h"

// A viewer that asks its family's holder for the PDF on its first show and follows
// what the holder answers: the file (and where it was saved), the error view when the
// export failed, a close when the save was cancelled, and a red snack bar for a
// later error of the holder while the file is shown. The act, invoice and rework
// viewers are this page with their own request and their own reading of the states.
class DocumentExportViewer : public DocumentViewerPage {
    Q_OBJECT
protected:
    explicit DocumentExportViewer(QWidget* parent);

    // Links the page to the family's holder (linkHolderOnFirstShow) on first show and
    // sends the export request; the holder's changes reach onState().
    virtual void requestExport() = 0;
    // What the holder's current state says about this viewer's export.
    virtual DocumentExportOutcome outcome() const = 0;
    void onState();

    void showEvent(QShowEvent* event) override;
};
