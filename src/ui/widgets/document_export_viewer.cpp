/*
 * Ties a document viewer to the export of its file: showing the page calls requestExport(), and
 * onState() turns the holder's current state into what the page shows, or closes it.
 */
#include "ui/widgets/document_export_viewer.h"

#include "ui/widgets/snack_bar.h"

DocumentExportViewer::DocumentExportViewer(QWidget* parent)
    : DocumentViewerPage(parent)
{
}

void DocumentExportViewer::showEvent(QShowEvent* event)
{
    DocumentViewerPage::showEvent(event);
    // Runs on every show, not only the first, so an implementation has to guard against asking
    // twice; linkHolder() serves for that.
    requestExport();
}

void DocumentExportViewer::onState()
{
    const DocumentExportOutcome result = outcome();
    switch (result.kind) {
    case DocumentExportOutcome::Kind::Saved:
        showFile(result.text);
        DocumentExportNotices::saved(this, result.text);
        break;
    case DocumentExportOutcome::Kind::Failed:
        showError(result.text);
        break;
    case DocumentExportOutcome::Kind::Cancelled:
        closeViewer();
        break;
    case DocumentExportOutcome::Kind::Error:
        if (mode() == Mode::Document)
            SnackBar::showError(this, result.text);
        break;
    case DocumentExportOutcome::Kind::None:
        break;
    }
}
