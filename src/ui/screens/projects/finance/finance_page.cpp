/*
 * Stacks a loader, an error text and the subclass's view under the app bar and switches between
 * them by the state of the shared holder. The holder is fetched when the page is first shown; from
 * then on its change signal drives render(), and its failures go to the snack bar. A loaded state
 * keeps showing the loader until setLoadedView() has been called.
 */
#include "ui/screens/projects/finance/finance_page.h"

#include "bloc/finance/finance_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/finance/finance_labels.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/snack_bar.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

FinancePage::FinancePage(qint64 projectId, QWidget* parent)
    : Page(parent)
    , m_projectId(projectId)
{
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    m_bar = new AppBar(this);
    m_frame->addWidget(m_bar);
    m_body = new QStackedWidget(this);
    // Must stay the first view added: render() reaches the loader by index 0, not by a pointer.
    m_body->addWidget(new LoaderWidget(QString(), m_body));
    m_error = new QLabel(m_body);
    m_error->setObjectName(QStringLiteral("financeError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_body->addWidget(m_error);
    m_frame->addWidget(m_body, 1);
}

FinancePage::~FinancePage() = default;

void FinancePage::setLoadedView(QWidget* view)
{
    m_loaded = view;
    m_body->addWidget(view);
}

void FinancePage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    connectHolder();
}

void FinancePage::connectHolder()
{
    // Every show lands here; the held pointer keeps the signals from being connected twice and the
    // init event from being sent again. Without a scope it stays null, so the next show tries once
    // more.
    if (m_bloc)
        return;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<FinanceBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &FinancePage::render);
    connect(m_bloc.get(), &FinanceBloc::changeFailed, this, &FinancePage::showFailure);
    if (initsOnOpen())
        m_bloc->add(FinanceInitEvent {m_projectId});
    // A shared holder may be loaded already and send no change, so its present state is drawn at
    // once.
    render();
}

void FinancePage::render()
{
    if (!m_bloc) {
        m_body->setCurrentIndex(0);
        return;
    }
    const FinanceState& state = m_bloc->state();
    if (const auto* error = std::get_if<FinanceErrorState>(&state)) {
        m_error->setText(error->message);
        m_body->setCurrentWidget(m_error);
    } else if (const auto* loaded = std::get_if<FinanceLoadedState>(&state); loaded && m_loaded) {
        showLoaded(*loaded);
        m_body->setCurrentWidget(m_loaded);
    } else {
        m_body->setCurrentIndex(0);
    }
}

void FinancePage::showFailure(const QString& message)
{
    Navigator* nav = navigator();
    if (nav && nav->currentPage() == this)
        SnackBar::showError(this, FinanceLabels::failureText(message, *l10n()));
}
