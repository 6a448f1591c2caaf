/*
 * Keeps a loader, a PDF view and an error view in one stack and switches between them.
 * showLoading(), showFile() and showError() each set m_mode together with the visible view, so
 * mode() tells what is on screen. A file that fails to load goes from showFile() to showError().
 */
#include "ui/widgets/document_viewer_page.h"

#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/problem_view.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

DocumentViewerPage::DocumentViewerPage(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_stack = new QStackedWidget(this);
    m_loader = new LoaderWidget({}, m_stack);
    // The first widget added becomes the stack's current one, which matches the initial
    // Mode::Loading.
    m_stack->addWidget(m_loader);

    m_document = new QPdfDocument(this);
    m_view = new QPdfView(m_stack);
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_stack->addWidget(m_view);

    auto* problem = new ProblemView(m_stack);
    m_errorView = problem;
    m_errorTitle = problem->title();
    m_errorText = problem->text();
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_back = new QPushButton(m_errorView);
    m_back->setObjectName(QStringLiteral("back"));
    connect(m_back, &QPushButton::clicked, this, &DocumentViewerPage::closeViewer);
    problem->addWidget(m_back, Qt::AlignCenter);
    m_stack->addWidget(m_errorView);
    layout->addWidget(m_stack, 1);
}

// The view and the document are deleted as children after this body; detaching them first means
// the view holds no pointer to the document, whichever goes first.
DocumentViewerPage::~DocumentViewerPage()
{
    m_view->setDocument(nullptr);
}

// The message in m_errorText stays in the language it was made in; the title and the button
// change.
void DocumentViewerPage::retranslate()
{
    const auto loc = l10n();
    m_errorTitle->setText(loc->calc_error());
    m_back->setText(loc->back());
}

void DocumentViewerPage::setTitle(const QString& title)
{
    m_bar->setTitle(title);
}

void DocumentViewerPage::showLoading()
{
    m_mode = Mode::Loading;
    m_stack->setCurrentWidget(m_loader);
}

void DocumentViewerPage::showFile(const QString& path)
{
    // Stored before loading, so file() names the path even when the load fails.
    m_file = path;
    const QPdfDocument::Error error = m_document->load(path);
    if (error != QPdfDocument::Error::None) {
        devLog(
            QStringLiteral("DocumentViewerPage"), QStringLiteral("cannot show %1: error %2").arg(path).arg(int(error)));
        showError(l10n()->document_viewer_open_failed(path));
        return;
    }
    m_mode = Mode::Document;
    m_stack->setCurrentWidget(m_view);
}

void DocumentViewerPage::showError(const QString& message)
{
    m_mode = Mode::Error;
    m_errorText->setText(message);
    m_stack->setCurrentWidget(m_errorView);
}

// The label keeps its old message after a switch to another view, so the mode decides whether it
// still counts.
QString DocumentViewerPage::errorText() const
{
    return m_mode == Mode::Error ? m_errorText->text() : QString();
}

void DocumentViewerPage::closeViewer()
{
    // pop() takes off the top page, so a late call must not remove a page opened over this one.
    if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
        nav->pop();
}
