#include "ui/screens/reports/project_reports_screen.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/report/report_bloc.h"
#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/reports/report_parts.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ProjectReportsScreen::ProjectReportsScreen(const Arguments& arguments, QWidget* parent)
    : Page(parent)
    , m_arguments(arguments)
{
    setObjectName(isExec() ? QStringLiteral("projectReportsExecScreen") : QStringLiteral("projectReportsScreen"));
    m_frame = makePageFrame(this, new AppBar(this), QMargins(12, 12, 12, 12), 10);
    m_frame.body.column->addStretch();
    m_frame.showLoading(true);
}

void ProjectReportsScreen::retranslate()
{
    m_frame.bar->setTitle(isExec() ? l10n()->reports_exec() : l10n()->reports());
    if (m_reports)
        rebuild();
}

void ProjectReportsScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<ReportBloc>();
    m_estimate = scope->holder<EstimateBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &ProjectReportsScreen::onState);
    m_bloc->add(ReportInitEvent {m_arguments.projectId, isExec()});
}

void ProjectReportsScreen::onState()
{
    const ReportState& state = m_bloc->state();
    if (const auto* list = std::get_if<ReportListState>(&state)) {
        // The estimate below reloads the works' act links.
        if (m_estimate)
            m_estimate->add(EstimateInitEvent {m_arguments.projectId});
        m_reports = list->reports;
        rebuild();
    } else if (const auto* project = std::get_if<report::GetProjectState>(&state)) {
        // The project comes after its list: the totals take its colour at once.
        m_project = project->project;
        if (m_reports)
            rebuild();
    } else if (const auto* error = std::get_if<ReportErrorState>(&state)) {
        if (isVisible() && !m_reports) {
            // Nothing to show: the reason in place of the loader.
            m_frame.showError(this, m_error, l10n()->reports(), l10n()->cancel(), error->message);
        } else if (isVisible()) {
            SnackBar::showError(this, error->message);
        }
    }
}

void ProjectReportsScreen::rebuild()
{
    QVBoxLayout* column = m_frame.body.column;
    for (QFrame* old : m_cards)
        old->deleteLater();
    m_cards.clear();
    int at = 0;
    for (const ReportEntity& act : m_reports.value_or(QList<ReportEntity>())) {
        QFrame* c = card(act);
        column->insertWidget(at++, c);
        m_cards << c;
    }
    m_frame.showLoading(false);
}

QFrame* ProjectReportsScreen::card(const ReportEntity& act)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    QVBoxLayout* inner = nullptr;
    QFrame* c = FormKit::card(this, &inner);
    c->setObjectName(QStringLiteral("reportCard"));
    c->setCursor(Qt::PointingHandCursor);

    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    QLabel* open = FormKit::textLabel(c, 12);
    open->setText(loc->open());
    open->setStyleSheet(QStringLiteral("color: %1;").arg(getReportStatusColor(5).name()));
    QLabel* number = FormKit::textLabel(c, 16, true);
    number->setObjectName(QStringLiteral("number"));
    number->setText(loc->report_completed_works_number(static_cast<int>(act.number)));
    names->addWidget(open);
    names->addWidget(number);
    top->addLayout(names, 1);
    QToolButton* menuButton = FormKit::menuButton(c);
    QMenu* menu = menuButton->menu();
    const int index = static_cast<int>(m_cards.size());
    if (!isExec())
        connect(menu->addAction(loc->act_change_status()), &QAction::triggered, this,
            [this, index] { chooseMenu(index, QStringLiteral("change_status")); });
    connect(menu->addAction(loc->delete_()), &QAction::triggered, this,
        [this, index] { chooseMenu(index, QStringLiteral("delete")); });
    top->addWidget(menuButton, 0, Qt::AlignTop);
    inner->addLayout(top);

    if (!isExec())
        inner->addWidget(ReportParts::statusBadge(c, act.status, 12));
    QLabel* count = FormKit::textLabel(c, 14);
    count->setText(loc->works_count_label(static_cast<int>(act.workCount.value_or(0))));
    inner->addWidget(count);
    auto* divider = new QFrame(c);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.divider.name()));
    inner->addWidget(divider);

    auto* bottom = new QHBoxLayout;
    QLabel* total = FormKit::textLabel(c, 14, true);
    total->setObjectName(QStringLiteral("total"));
    total->setText(loc->total_upper() + QStringLiteral(": ")
        + NumberHelper::formatterCurrency().format(act.workSum.value_or(0.0)));
    QLabel* date = FormKit::textLabel(c, 14, true);
    date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    date->setText(act.dateCreate ? act.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy")) : QString());
    const QColor colour = ReportParts::discounted(m_project, isExec()) ? theme.primary : theme.bodyText;
    for (QLabel* l : {total, date})
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    bottom->addWidget(total, 1);
    bottom->addWidget(date);
    inner->addLayout(bottom);
    onClick(c, [this, index] { openCard(index); });
    return c;
}

void ProjectReportsScreen::openCard(int card)
{
    if (!m_reports || card < 0 || card >= m_reports->size())
        return;
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::reportsDetail),
            QVariantMap {{QStringLiteral("reportId"), m_reports->at(card).id.value_or(0)},
                {QStringLiteral("type"), m_arguments.type}, {QStringLiteral("isExec"), m_arguments.isExec}});
}

void ProjectReportsScreen::chooseMenu(int card, const QString& value)
{
    if (!m_reports || card < 0 || card >= m_reports->size() || !m_bloc)
        return;
    const ReportEntity act = m_reports->at(card);
    const qint64 id = act.id.value_or(0);
    if (value == QLatin1String("change_status") && !isExec()) {
        std::shared_ptr<ReportBloc> bloc = m_bloc;
        auto* dialog = new ReportStatusDialog(
            act.status,
            [bloc, id](int status) {
                bloc->add(ReportUpdateStatusEvent {id, status});
            },
            this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    } else if (value == QLatin1String("delete")) {
        const auto loc = l10n();
        if (MessageBox::question(this, loc->report_delete_question(), loc->yes(), loc->cancel())
            != MessageBox::Answer::Confirm)
            return;
        if (isExec())
            m_bloc->add(ReportExecRemoveEvent {id});
        else
            m_bloc->add(ReportRemoveEvent {id});
    }
}

ProjectReportsExecScreen::ProjectReportsExecScreen(const Arguments& arguments, QWidget* parent)
    : ProjectReportsScreen(Arguments {arguments.projectId, arguments.type, 1}, parent)
{
}
