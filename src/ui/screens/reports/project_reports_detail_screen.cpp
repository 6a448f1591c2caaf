#include "ui/screens/reports/project_reports_detail_screen.h"

#include "bloc/report/report_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/generators/document_texts.h"
#include "core/helpers/number_helper.h"
#include "domain/entities/work_price.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/reports/report_parts.h"
#include "ui/screens/reports/report_send.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString money(double value)
{
    return NumberHelper::formatter().format(value) + QLatin1Char(' ') + currencySymbol();
}

} // namespace

ProjectReportsDetailScreen::ProjectReportsDetailScreen(const Arguments& arguments, QWidget* parent)
    : Page(parent)
    , m_arguments(arguments)
{
    setObjectName(QStringLiteral("projectReportsDetailScreen"));
    m_frame = makePageFrame(this, new AppBar(this), QMargins(12, 12, 12, 12), 10);
    m_frame.body.column->addStretch();
    m_frame.showLoading(true);
    auto* send = new MyFloatButton(QString(), [this] { openSend(); });
    send->setObjectName(QStringLiteral("send"));
    setFloatingButton(send);
}

void ProjectReportsDetailScreen::retranslate()
{
    m_frame.bar->setTitle(l10n()->report_completed_works());
    static_cast<MyFloatButton*>(floatingButton())->setText(l10n()->report_send_title());
    if (m_detail)
        rebuild();
}

void ProjectReportsDetailScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<ReportBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &ProjectReportsDetailScreen::onState);
    m_bloc->add(ReportDetailInitEvent {m_arguments.reportId, isExec()});
}

void ProjectReportsDetailScreen::onState()
{
    const ReportState& state = m_bloc->state();
    if (const auto* detail = std::get_if<ReportDetailListState>(&state)) {
        m_detail = *detail;
        rebuild();
    } else if (const auto* list = std::get_if<ReportListState>(&state)) {
        if (!m_detail || list->reports.isEmpty())
            return;
        for (const ReportEntity& act : list->reports)
            if (act.id == m_detail->report.id) {
                m_detail->report = act;
                rebuild();
                break;
            }
    } else if (const auto* error = std::get_if<ReportErrorState>(&state)) {
        if (!isVisible())
            return;
        if (m_detail) {
            SnackBar::showError(this, error->message);
            return;
        }
        m_frame.showError(this, m_error, l10n()->report_completed_works(), l10n()->cancel(), error->message);
    }
}

double ProjectReportsDetailScreen::price(const WorkEntity& work) const
{
    return getWorkPrice(work, m_detail->project, isExec());
}

void ProjectReportsDetailScreen::rebuild()
{
    if (!m_detail)
        return;
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    QVBoxLayout* column = m_frame.body.column;
    for (QWidget* old : m_content)
        old->deleteLater();
    m_content.clear();
    m_blocks.clear();
    m_blockSums.clear();
    int at = 0;
    auto add = [&](QWidget* w) {
        column->insertWidget(at++, w);
        m_content << w;
    };

    // Heading.
    QVBoxLayout* inner = nullptr;
    QFrame* heading = FormKit::card(this, &inner);
    heading->setObjectName(QStringLiteral("heading"));
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    QLabel* title = FormKit::textLabel(heading, 16, true);
    title->setText(loc->report_completed_works());
    QLabel* date = FormKit::textLabel(heading, 13);
    date->setProperty("textRole", QStringLiteral("secondary"));
    const ReportEntity& act = m_detail->report;
    date->setText(loc->from_short() + QLatin1Char(' ')
        + (act.dateUpdate ? act.dateUpdate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy")) : QString()));
    names->addWidget(title);
    names->addWidget(date);
    top->addLayout(names, 1);
    QToolButton* menu = FormKit::menuButton(heading);
    connect(menu->menu()->addAction(loc->act_change_status()), &QAction::triggered, this,
        &ProjectReportsDetailScreen::openStatusDialog);
    top->addWidget(menu, 0, Qt::AlignTop);
    inner->addLayout(top);
    auto* statusRow = new QHBoxLayout;
    QLabel* statusLabel = FormKit::textLabel(heading, 14, true);
    statusLabel->setWordWrap(false);
    statusLabel->setText(loc->act_status_label());
    m_badge = ReportParts::statusBadge(heading, act.status, 14);
    statusRow->addWidget(statusLabel);
    statusRow->addWidget(m_badge);
    statusRow->addStretch();
    inner->addLayout(statusRow);
    add(heading);

    // Works by stage or by room.
    const bool percentSet = m_detail->project.percent.value_or(0) != 0;
    if (byStage()) {
        for (const SettingStepEntity& step : m_detail->steps) {
            QList<WorkEntity> works;
            for (const WorkEntity& w : m_detail->works)
                if (w.step && w.step == step.id)
                    works << w;
            double sum = 0;
            add(block(step.title.value_or(QString()), works, &sum, percentSet));
        }
        // Works whose stage is not in the catalogue close the list, so the cards add
        // up to the act total.
        QList<WorkEntity> without;
        for (const WorkEntity& w : m_detail->works) {
            const bool known = std::any_of(m_detail->steps.cbegin(), m_detail->steps.cend(),
                [&w](const SettingStepEntity& s) { return w.step && w.step == s.id; });
            if (!known)
                without << w;
        }
        if (!without.isEmpty()) {
            double sum = 0;
            QFrame* b = block(loc->without_stage(), without, &sum, percentSet);
            b->setObjectName(QStringLiteral("withoutStage"));
            add(b);
        }
    } else {
        for (const RoomEntity& room : m_detail->rooms) {
            QList<WorkEntity> works;
            for (const WorkEntity& w : m_detail->works)
                if (w.room && w.room == room.id)
                    works << w;
            double sum = 0;
            add(block(room.title.value_or(QString()), works, &sum, false));
        }
    }

    // Total.
    QVBoxLayout* totalInner = nullptr;
    QFrame* total = FormKit::card(this, &totalInner);
    total->setObjectName(QStringLiteral("totalCard"));
    auto* row = new QHBoxLayout;
    m_totalLabel = FormKit::textLabel(total, 15, true);
    m_totalValue = FormKit::textLabel(total, 15, true);
    m_totalValue->setWordWrap(false);
    m_totalValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const bool accent = ReportParts::discounted(m_detail->project, isExec());
    m_totalLabel->setText(accent ? loc->works_total_percent(static_cast<int>(m_detail->project.percent.value_or(0)))
                                 : loc->works_total() + QLatin1Char(':'));
    m_totalValue->setText(money(act.workSum.value_or(0.0)));
    for (QLabel* l : {m_totalLabel, m_totalValue})
        l->setStyleSheet(QStringLiteral("color: %1;").arg((accent ? theme.primary : theme.bodyText).name()));
    row->addWidget(m_totalLabel, 1);
    row->addWidget(m_totalValue);
    totalInner->addLayout(row);
    add(total);
    // Room under the floating button.
    auto* space = new QWidget(this);
    space->setFixedHeight(80);
    add(space);
    m_frame.showLoading(false);
}

QFrame* ProjectReportsDetailScreen::block(
    const QString& title, const QList<WorkEntity>& works, double* sum, bool accentTotal)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    auto* holder = new QFrame(this);
    holder->setObjectName(QStringLiteral("block"));
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    QLabel* heading = FormKit::textLabel(holder, 18);
    heading->setText(title);
    outer->addWidget(heading);
    QVBoxLayout* inner = nullptr;
    QFrame* c = FormKit::card(holder, &inner);
    outer->addWidget(c);

    QHash<QString, QString> sections;
    for (const SettingApplicabilityEntity& s : m_detail->applicabilities)
        sections.insert(s.uuid.value_or(QString()), s.title.value_or(QString()));
    const QStringList units = getMeasurementWork(*loc);
    *sum = 0;
    for (const WorkEntity& work : works) {
        const double unit = price(work);
        const double amount = unit * work.count.value_or(0.0);
        *sum += amount;
        auto* first = new QHBoxLayout;
        QLabel* name = FormKit::textLabel(c, 13);
        name->setText(DocumentTexts::workName(sections, work));
        first->addWidget(name, 1);
        QToolButton* menu = FormKit::menuButton(c);
        const qint64 id = work.id.value_or(0);
        connect(menu->menu()->addAction(loc->delete_from_report()), &QAction::triggered, this,
            [this, id] { removeWork(id); });
        first->addWidget(menu, 0, Qt::AlignTop);
        inner->addLayout(first);
        QLabel* count = FormKit::textLabel(c, 11);
        const qint64 m = work.measurement.value_or(-1);
        const QString unitName = m >= 0 && m < units.size() ? units.at(static_cast<int>(m)) : QString();
        count->setText(NumberHelper::formatter().format(work.count.value_or(0.0)) + QLatin1Char(' ') + unitName);
        inner->addWidget(count);
        auto* third = new QHBoxLayout;
        QLabel* priceLabel = FormKit::textLabel(c, 11);
        priceLabel->setText(loc->price() + QStringLiteral(": ") + money(unit));
        QLabel* amountLabel = FormKit::textLabel(c, 13, true);
        amountLabel->setWordWrap(false);
        amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amountLabel->setText(money(amount));
        third->addWidget(priceLabel, 1);
        third->addWidget(amountLabel);
        inner->addLayout(third);
        auto* divider = new QFrame(c);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.divider.name()));
        inner->addWidget(divider);
    }
    auto* closing = new QHBoxLayout;
    QLabel* label = FormKit::textLabel(c, 14, true);
    QLabel* value = FormKit::textLabel(c, 14, true);
    value->setObjectName(QStringLiteral("blockSum"));
    value->setWordWrap(false);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setText(accentTotal ? loc->works_total_percent(static_cast<int>(m_detail->project.percent.value_or(0)))
                               : loc->total() + QLatin1Char(':'));
    value->setText(money(*sum));
    for (QLabel* l : {label, value})
        l->setStyleSheet(QStringLiteral("color: %1;").arg((accentTotal ? theme.primary : theme.bodyText).name()));
    closing->addWidget(label, 1);
    closing->addWidget(value);
    inner->addLayout(closing);
    m_blocks << holder;
    m_blockSums << *sum;
    return holder;
}

void ProjectReportsDetailScreen::openStatusDialog()
{
    if (!m_detail || !m_bloc)
        return;
    std::shared_ptr<ReportBloc> bloc = m_bloc;
    const qint64 id = m_detail->report.id.value_or(0);
    auto* dialog = new ReportStatusDialog(
        m_detail->report.status,
        [bloc, id](int status) {
            bloc->add(ReportUpdateStatusEvent {id, status});
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ProjectReportsDetailScreen::removeWork(qint64 workId)
{
    const auto loc = l10n();
    if (!m_bloc
        || MessageBox::question(this, loc->report_work_delete_question(), loc->yes(), loc->cancel())
            != MessageBox::Answer::Confirm)
        return;
    m_bloc->add(ReportDetailRemoveWorkEvent {workId});
}

void ProjectReportsDetailScreen::openSend()
{
    if (Navigator* nav = navigator())
        nav->push(nav->makePage<ReportSend>());
}
