/*
 * Shows one act of completed works as cards: a heading with the status, the works by stage or by
 * room, and the total. The constructor's callback obtains the ReportBloc and requests the act;
 * onState keeps the answer in m_detail, from which rebuild makes the cards, as it does again after
 * a language change. Until m_detail is set rebuild does nothing, and price and block need it set.
 * Removing a work goes through the same bloc, so the cards change with a later state.
 */
#include "ui/screens/reports/project_reports_detail_screen.h"

#include "bloc/report/report_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/generators/document_texts.h"
#include "core/helpers/number_helper.h"
#include "domain/entities/work_price.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/reports/report_parts.h"
#include "ui/screens/reports/report_send.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"

#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString money(double value)
{
    // The sign where the interface language puts it, as on every screen.
    return NumberHelper::formatterCurrency().format(value);
}

} // namespace

ProjectReportsDetailScreen::ProjectReportsDetailScreen(const Arguments& arguments, QWidget* parent)
    : DocumentPage(QStringLiteral("projectReportsDetailScreen"), QMargins(12, 12, 12, 12), 80, parent)
    , m_arguments(arguments)
{
    // The callback reads m_arguments and not the constructor's reference, which may be gone by the
    // time it runs.
    startWith([this](AppScope& scope) {
        m_bloc = watch<ReportBloc>(scope, &ProjectReportsDetailScreen::onState);
        m_bloc->add(ReportDetailInitEvent {m_arguments.reportId, isExec()});
    });
}

void ProjectReportsDetailScreen::retranslate()
{
    bar()->setTitle(l10n()->report_completed_works());
    sendButton()->setText(l10n()->report_send_title());
    rebuild();
}

void ProjectReportsDetailScreen::onState()
{
    const ReportState& state = m_bloc->state();
    if (const auto* detail = std::get_if<ReportDetailListState>(&state)) {
        m_detail = *detail;
        rebuild();
    } else if (const auto* list = std::get_if<ReportListState>(&state)) {
        // A list of acts can only refresh a detail that is already there; before that there is no
        // act to compare with.
        if (!m_detail || list->reports.isEmpty())
            return;
        for (const ReportEntity& act : list->reports)
            if (act.id == m_detail->report.id) {
                // Takes over what belongs to the act itself, such as its status, date and workSum.
                // Works, steps and rooms stay as the detail state gave them.
                m_detail->report = act;
                rebuild();
                break;
            }
    } else if (const auto* error = std::get_if<ReportErrorState>(&state)) {
        showFailure(error->message, l10n()->report_completed_works(), l10n()->cancel());
    }
}

double ProjectReportsDetailScreen::price(const WorkEntity& work) const
{
    // Reads m_detail without a test. block calls it on the way from rebuild, which has made sure
    // that a detail is there.
    return getWorkPrice(work, m_detail->project, isExec());
}

void ProjectReportsDetailScreen::rebuild()
{
    if (!m_detail)
        return;
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    // block appends one entry to each of the two lists, so entries of the previous build have to
    // go first.
    m_blocks.clear();
    m_blockSums.clear();
    QList<QWidget*> cards;

    // Heading.
    const ReportEntity& act = m_detail->report;
    QVBoxLayout* inner = nullptr;
    QToolButton* menu = nullptr;
    QFrame* heading = headingCard(loc->report_completed_works(), documentDate(act.dateUpdate), &inner, &menu);
    // The menu belongs to the heading just made, so its action is connected anew on each rebuild.
    connect(menu->menu()->addAction(loc->act_change_status()), &QAction::triggered, this,
        &ProjectReportsDetailScreen::openStatusDialog);
    auto* statusRow = new QHBoxLayout;
    QLabel* statusLabel = FormKit::textLabel(heading, 14, true);
    statusLabel->setWordWrap(false);
    statusLabel->setText(loc->act_status_label());
    m_badge = ReportParts::statusBadge(heading, act.status, 14);
    statusRow->addWidget(statusLabel);
    statusRow->addWidget(m_badge);
    statusRow->addStretch();
    inner->addLayout(statusRow);
    cards << heading;

    // Works by stage or by room.
    const bool percentSet = m_detail->project.percent.value_or(0) != 0;
    if (byStage()) {
        for (const SettingStepEntity& step : m_detail->steps) {
            // The cards follow the order of the steps, and a stage without works still gets a
            // card, with the sum 0. A work without a stage is passed over here, even if the step
            // has no id either.
            QList<WorkEntity> works;
            for (const WorkEntity& w : m_detail->works)
                if (w.step && w.step == step.id)
                    works << w;
            double sum = 0;
            cards << block(step.title.value_or(QString()), works, &sum, percentSet);
        }
        // Works whose stage is not in the catalogue close the list, so the cards add
        // up to the act total.
        QList<WorkEntity> without;
        // Uses the same test as the stage cards, so a work lands here exactly when none of them
        // took it: with steps 1 and 2, that is a work of stage 7 or one with no stage.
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
            cards << b;
        }
    } else {
        for (const RoomEntity& room : m_detail->rooms) {
            QList<WorkEntity> works;
            for (const WorkEntity& w : m_detail->works)
                if (w.room && w.room == room.id)
                    works << w;
            double sum = 0;
            // The false keeps the plain caption and colour on the closing line of a room card,
            // even when the project has a percent set.
            cards << block(room.title.value_or(QString()), works, &sum, false);
        }
    }

    const bool accent = ReportParts::discounted(m_detail->project, isExec());
    // The amount is the act's own workSum and is not added up from the cards. The cast drops a
    // fraction in the caption, so 12.5 is shown as 12.
    QFrame* total = totalCard(accent ? loc->works_total_percent(static_cast<int>(m_detail->project.percent.value_or(0)))
                                     : loc->works_total() + QLatin1Char(':'),
        money(act.workSum.value_or(0.0)), accent ? theme.primary : theme.bodyText, true);
    cards << total;
    showDocument(cards);
}

// Builds one titled card with a group of lines per work and a closing line. The sum goes back
// through the pointer, which must not be null, and is set to 0 first, so an empty list gives a
// card with the total 0.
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

    // Titles of the applicabilities by uuid, made once per card for workName to look up. Entries
    // without a uuid share the empty key, where the last one wins.
    QHash<QString, QString> sections;
    for (const SettingApplicabilityEntity& s : m_detail->applicabilities)
        sections.insert(s.uuid.value_or(QString()), s.title.value_or(QString()));
    const QStringList units = getMeasurementWork(*loc);
    *sum = 0;
    for (const WorkEntity& work : works) {
        const double unit = price(work);
        // A unit price of 250 and a count of 3 give 750; a missing count is taken as 0, so the
        // work is listed but adds nothing.
        const double amount = unit * work.count.value_or(0.0);
        *sum += amount;
        // The measurement is an index into units. A missing one becomes -1 and, like an index past
        // the end, leaves the unit name empty instead of reading outside the list.
        const qint64 m = work.measurement.value_or(-1);
        const QString unitName = m >= 0 && m < units.size() ? units.at(static_cast<int>(m)) : QString();
        // The callback keeps the id by value, since the click comes long after the loop's work
        // reference and the caller's list are gone.
        const qint64 id = work.id.value_or(0);
        addRowLines(c, inner,
            {DocumentTexts::workName(sections, work), loc->delete_from_report(),
                NumberHelper::formatter().format(work.count.value_or(0.0)) + QLatin1Char(' ') + unitName,
                loc->price() + QStringLiteral(": ") + money(unit), money(amount)},
            [this, id] { removeWork(id); });
        inner->addWidget(divider(c));
    }
    const TotalLine closing = totalLine(c, 14,
        accentTotal ? loc->works_total_percent(static_cast<int>(m_detail->project.percent.value_or(0)))
                    : loc->total() + QLatin1Char(':'),
        money(*sum), accentTotal ? theme.primary : theme.bodyText, true);
    closing.value->setObjectName(QStringLiteral("blockSum"));
    inner->addLayout(closing.line);
    // Appended in pairs, so m_blocks and m_blockSums match by index, in the order of the cards.
    m_blocks << holder;
    m_blockSums << *sum;
    return holder;
}

void ProjectReportsDetailScreen::openStatusDialog()
{
    if (m_detail && m_bloc)
        ReportStatusDialog::openFor(this, m_bloc, m_detail->report);
}

void ProjectReportsDetailScreen::removeWork(qint64 workId)
{
    const auto loc = l10n();
    // Without a bloc the question is not even asked, and any answer but Confirm leaves the act
    // alone. The row is not taken away here: the page changes when the bloc's next state reaches
    // onState.
    if (!m_bloc
        || MessageBox::question(this, loc->report_work_delete_question(), loc->yes(), loc->cancel())
            != MessageBox::Answer::Confirm)
        return;
    m_bloc->add(ReportDetailRemoveWorkEvent {workId});
}

void ProjectReportsDetailScreen::openSend()
{
    // The send page is made without arguments, so nothing of this act is handed to it here;
    // without a navigator the call does nothing.
    if (Navigator* nav = navigator())
        nav->push(nav->makePage<ReportSend>());
}
