#pragma once

#include "ui/widgets/document_outcome.h"
#include "ui/widgets/document_viewer_page.h"
#include "ui/widgets/holder_link.h"

#include <memory>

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

// A family's viewer over its holder: links to the holder on the first show and keeps it.
template <typename Holder>
class HolderExportViewer : public DocumentExportViewer {
protected:
    using DocumentExportViewer::DocumentExportViewer;

    // True once, when the holder was linked now: the viewer then sends its request.
    bool linkHolder() { return linkHolderOnFirstShow(this, m_started, m_holder, &HolderExportViewer::onState); }
    Holder& holder() const { return *m_holder; }

private:
    bool m_started = false;
    std::shared_ptr<Holder> m_holder;
};
