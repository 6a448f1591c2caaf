/*
 * Shows client acts, invoices and executor acts as three lists chosen by a tab bar, under a header
 * with two totals. The constructor makes the tab bar and the page stack once, while showLoaded
 * throws away the header and the pages and builds them anew from the state it is given. Tab and
 * page are matched by index alone, so both must keep the same order. Client acts and invoices
 * share documentRow, which looks at the linked income to choose the status and what a tap does;
 * executor acts get a plainer row without an action.
 */
#include "ui/screens/projects/finance/project_finance_documents_screen.h"

#include "bloc/finance/finance_bloc.h"
#include "domain/entities/finance_documents.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/finance/finance_form.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/screens/projects/finance/income_edit_route.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The payment label of a client act or an invoice.
struct DocStatus {
    QString text;
    QColor colour;
};

// Maps the linked income's status to text and colour. A document without an income counts as not
// issued, and expected and partly paid share orange, so only the text tells those two apart.
DocStatus reportStatus(const std::optional<IncomeEntity>& linked, const Hues& hues, const AppLocalizations& loc)
{
    if (!linked)
        return {loc.finance_doc_not_issued(), hues.blueGrey};
    switch (linked->status) {
    case IncomeStatus::expected:
        return {loc.finance_doc_waiting(), hues.orange};
    case IncomeStatus::invoiced:
        return {loc.finance_doc_issued(), hues.indigo};
    case IncomeStatus::partial:
        return {loc.finance_doc_partly_paid(), hues.orange};
    case IncomeStatus::paid:
        return {loc.finance_doc_paid(), hues.green};
    }
    // Reached only if the status holds a value outside the four cases. The switch has no default,
    // which lets compilers that check enum switches warn when a status is added.
    return {loc.finance_doc_not_issued(), hues.blueGrey};
}

QLabel* greyLabel(const QString& text, const Theme& theme, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::css(theme.secondaryText)));
    return label;
}

// A scrolling list of rows, or the empty state when there are none.
QWidget* listPage(QWidget* parent, const QList<QWidget*>& rows, QWidget* empty, QWidget* band = nullptr)
{
    // The band is not touched on this path, so a caller should pass one only together with rows,
    // as executorActsPage does.
    if (rows.isEmpty())
        return empty;
    // Only one of the two is kept: the empty state would stay behind as a hidden child.
    delete empty;
    const ScrollColumn scroll = makeScrollColumn(parent, QMargins(12, 12, 12, 12), 8);
    if (band) {
        band->setParent(scroll.content);
        scroll.column->addWidget(band);
    }
    // The rows were created as children of the page stack without being pages of it. Moving them
    // under the scroll content ties their life to the page; showLoaded clears the stack by its
    // pages and would not reach them otherwise.
    for (QWidget* row : rows) {
        row->setParent(scroll.content);
        scroll.column->addWidget(row);
    }
    scroll.column->addStretch();
    return scroll.area;
}

} // namespace

ProjectFinanceDocumentsScreen::ProjectFinanceDocumentsScreen(qint64 projectId, QWidget* parent)
    : FinancePage(projectId, parent)
{
    const Theme theme = currentTheme(this);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("documentTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    // The tabs start without text, which retranslate fills in by index: client acts, invoices,
    // executor acts. showLoaded adds its pages in the same order.
    for (int i = 0; i < 3; ++i)
        m_tabs->addTab(QString());
    // The colours go in through one arg call with three values, which fills each repeated
    // placeholder in a single pass.
    m_tabs->setStyleSheet(QStringLiteral("QTabBar { background: %1; } "
                                         "QTabBar::tab { background: %1; color: %2; padding: 10px 6px; border: none; "
                                         "border-bottom: 2px solid transparent; } "
                                         "QTabBar::tab:selected { color: %3; border-bottom: 2px solid %3; "
                                         "font-weight: bold; }")
                              .arg(Theme::css(theme.primary), Theme::css(FinanceUi::faded(theme.hues.onHue, 190)),
                                  Theme::css(theme.hues.onHue)));
    frame()->insertWidget(1, m_tabs);

    m_loaded = new QWidget(this);
    m_loadedLayout = new QVBoxLayout(m_loaded);
    m_loadedLayout->setContentsMargins(0, 0, 0, 0);
    m_loadedLayout->setSpacing(0);
    // The stack is only created here; showLoaded puts it into the layout, below the header.
    m_pages = new QStackedWidget(m_loaded);
    setLoadedView(m_loaded);
    // The link runs one way, from tab to page. Changes of the stack's own index during a rebuild
    // therefore do not move the selected tab.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

ProjectFinanceDocumentsScreen::~ProjectFinanceDocumentsScreen() = default;

// Looks at which state the holder has now: any alternative other than the loaded one gives true.
bool ProjectFinanceDocumentsScreen::initsOnOpen() const
{
    return !std::holds_alternative<FinanceLoadedState>(bloc()->state());
}

// The header and the rows keep the text they were built with, so new titles and tab names are not
// enough and the page has to be rendered again.
void ProjectFinanceDocumentsScreen::retranslate()
{
    const auto loc = l10n();
    bar()->setTitle(loc->finance_documents());
    m_tabs->setTabText(0, loc->finance_tab_acts());
    m_tabs->setTabText(1, loc->finance_tab_invoices());
    m_tabs->setTabText(2, loc->finance_executor_acts_short());
    render();
}

// Rebuilds everything below the tabs. Pointers to earlier rows, pages or the header are invalid
// afterwards; the tab bar and the stack itself stay.
void ProjectFinanceDocumentsScreen::showLoaded(const FinanceLoadedState& state)
{
    // The stack is spared because m_pages and the tab connection go on using it; only its layout
    // item is deleted, and the stack is added again at the end. The widget has to be read before
    // the item is deleted.
    while (QLayoutItem* item = m_loadedLayout->takeAt(0)) {
        if (item->widget() != m_pages)
            delete item->widget();
        delete item;
    }
    // removeWidget takes a page out of the stack without deleting it, hence the separate delete.
    // Index 0 is right each time, since the remaining pages move up.
    while (m_pages->count() > 0) {
        QWidget* page = m_pages->widget(0);
        m_pages->removeWidget(page);
        delete page;
    }
    m_loadedLayout->addWidget(summaryHeader(state));
    m_pages->addWidget(reportsPage(state));
    m_pages->addWidget(accountsPage(state));
    m_pages->addWidget(executorActsPage(state));
    // An emptied stack makes the first page added the current one, so the user's choice has to be
    // restored. With the third tab selected, the stack stands at 0 after the rebuild and is set
    // back to 2 here.
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    m_loadedLayout->addWidget(m_pages, 1);
}

// The two amounts are read from the state's summary, not added up from the rows in the tabs.
QWidget* ProjectFinanceDocumentsScreen::summaryHeader(const FinanceLoadedState& state)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    QFrame* header = FinanceUi::card(theme, m_loaded, QStringLiteral("documentsHeader"));
    header->setStyleSheet(QStringLiteral("#documentsHeader { background: %1; }").arg(Theme::css(theme.card)));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    // Both metrics get the same stretch, which shares the width between them, with the one pixel
    // rule in the middle.
    row->addWidget(FinanceUi::metric(loc->finance_invoiced(), FinanceUi::money(state.summary.total.invoiced),
                       theme.hues.indigo, theme, header),
        1);
    auto* rule = new QFrame(header);
    rule->setFixedWidth(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(theme.divider)));
    row->addWidget(rule);
    row->addWidget(FinanceUi::metric(loc->finance_paid_sum(), FinanceUi::money(state.summary.total.received),
                       theme.hues.green, theme, header),
        1);
    return header;
}

// Takes only the client acts out of the state's acts; the executor acts in the same list go to the
// third tab. Each row gets the act's linked income, if there is one, and a callback that starts an
// income for the act.
QWidget* ProjectFinanceDocumentsScreen::reportsPage(const FinanceLoadedState& state)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    QList<QWidget*> rows;
    for (const ReportEntity& act : FinanceDocuments::newestFirst(FinanceDocuments::clientActs(state.acts))) {
        // The callback captures the whole act by value, because it may run long after the loop and
        // the state reference are gone. A missing work sum is shown as 0.
        rows << documentRow(m_pages, QStringLiteral("actRow"), QStringLiteral("▤"), theme.hues.blue,
            loc->finance_act_number(static_cast<int>(act.number)), act.workSum.value_or(0.0), act.dateCreate,
            FinanceDocuments::linkedIncome(state.incomes, act), [this, act] {
                if (Navigator* nav = navigator())
                    nav->pushNamed(
                        QString::fromLatin1(Routes::financesIncomeEdit), IncomeEditRoute::forAct(projectId(), act));
            });
    }
    // The empty state is created whether or not there are rows; listPage takes it over and either
    // returns it or deletes it.
    return listPage(m_pages, rows,
        FinanceUi::emptyState(
            QStringLiteral("▤"), loc->finance_no_acts(), loc->finance_no_acts_hint(), theme, m_pages));
}

// Works like reportsPage, but takes the invoices without filtering them and shows the material sum
// instead of the work sum.
QWidget* ProjectFinanceDocumentsScreen::accountsPage(const FinanceLoadedState& state)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    QList<QWidget*> rows;
    for (const AccountEntity& invoice : FinanceDocuments::newestFirst(state.invoices)) {
        rows << documentRow(m_pages, QStringLiteral("invoiceRow"), QStringLiteral("≣"), theme.hues.brown,
            loc->finance_invoice_number(static_cast<int>(invoice.number)), invoice.materialSum.value_or(0.0),
            invoice.dateCreate, FinanceDocuments::linkedIncome(state.incomes, invoice), [this, invoice] {
                if (Navigator* nav = navigator())
                    nav->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit),
                        IncomeEditRoute::forInvoice(projectId(), invoice));
            });
    }
    return listPage(m_pages, rows,
        FinanceUi::emptyState(
            QStringLiteral("≣"), loc->finance_no_invoices(), loc->finance_no_invoices_hint(), theme, m_pages));
}

// Lists the executor acts and adds up their work sums for a band on top, counting a missing sum as
// 0: acts of 100, none and 50 give a total of 150.
QWidget* ProjectFinanceDocumentsScreen::executorActsPage(const FinanceLoadedState& state)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    const QList<ReportEntity> acts = FinanceDocuments::newestFirst(FinanceDocuments::executorActs(state.acts));
    QList<QWidget*> rows;
    double total = 0.0;
    for (const ReportEntity& act : acts) {
        total += act.workSum.value_or(0.0);
        rows << executorActRow(m_pages, act);
    }
    QWidget* band = nullptr;
    // The band is built only when there are acts, since listPage would neither show nor free it
    // otherwise. It starts without a parent and gets one in listPage.
    if (!acts.isEmpty()) {
        QFrame* frame = FinanceUi::card(theme, nullptr, QStringLiteral("executorTotal"));
        frame->setStyleSheet(QStringLiteral("#executorTotal { background: %1; border-radius: 12px; }")
                                 .arg(Theme::css(FinanceUi::faded(theme.hues.red, 36))));
        auto* line = new QHBoxLayout(frame);
        line->setContentsMargins(14, 10, 14, 10);
        line->addWidget(
            FinanceUi::metric(loc->finance_executor_total(), FinanceUi::money(total), theme.hues.red, theme, frame));
        band = frame;
    }
    return listPage(m_pages, rows,
        FinanceUi::emptyState(
            QStringLiteral("▤"), loc->finance_no_executor_acts(), loc->finance_no_executor_acts_hint(), theme, m_pages),
        band);
}

// The linked income decides the lower line and the action. With an id to open, a tap leads to that
// income and a chevron is shown; otherwise the row gets an issue button and the tap runs
// createIncome. A linked income without an id still supplies the status chip and the paid line.
QWidget* ProjectFinanceDocumentsScreen::documentRow(QWidget* parent, const QString& name, const QString& glyph,
    const QColor& colour, const QString& title, double amount, const std::optional<DateTimeValue>& date,
    const std::optional<IncomeEntity>& linked, std::function<void()> createIncome)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    QFrame* row = FinanceUi::card(theme, parent, name);
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    line->addWidget(FinanceUi::roundIcon(glyph, colour, 40, row), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* top = new QHBoxLayout;
    auto* heading = new QLabel(row);
    heading->setObjectName(QStringLiteral("documentTitle"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    heading->setText(heading->fontMetrics().elidedText(title, Qt::ElideRight, 220));
    top->addWidget(heading, 1);
    auto* sum = new QLabel(FinanceUi::money(amount), row);
    sum->setObjectName(QStringLiteral("documentSum"));
    sum->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    top->addWidget(sum);
    column->addLayout(top);
    // Shown only for a payment strictly between nothing and the full sum: 300 of 1000 gives the
    // line, 0 or 1000 does not. The test uses the amounts, not the income's status.
    if (linked && linked->paidSum > 0 && linked->paidSum < linked->sum) {
        auto* paid = new QLabel(loc->finance_paid_line(FinanceUi::money(linked->paidSum)), row);
        paid->setObjectName(QStringLiteral("paidLine"));
        paid->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(Theme::css(theme.hues.green)));
        column->addWidget(paid);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(greyLabel(FinanceForm::dateText(date), theme, row), 1);
    const DocStatus status = reportStatus(linked, theme.hues, *loc);
    QLabel* chip = FinanceUi::chip(status.text, status.colour, row);
    chip->setObjectName(QStringLiteral("statusChip"));
    bottom->addWidget(chip);
    column->addLayout(bottom);
    line->addLayout(column, 1);

    std::function<void()> action;
    if (linked && linked->id) {
        // The id is copied out because linked is a reference that the callback would outlive.
        const qint64 incomeId = *linked->id;
        action = [this, incomeId] { openIncome(incomeId); };
        auto* chevron = new QLabel(QStringLiteral("›"), row);
        chevron->setStyleSheet(QStringLiteral("color: %1; font-size: 22px;").arg(Theme::css(theme.secondaryText)));
        line->addWidget(chevron);
    } else {
        action = std::move(createIncome);
        auto* issue = new QPushButton(loc->finance_issue(), row);
        issue->setObjectName(QStringLiteral("issueButton"));
        issue->setCursor(Qt::PointingHandCursor);
        issue->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                            "font-weight: bold; padding: 4px 6px; }")
                                 .arg(Theme::css(theme.hues.indigo)));
        // A push button takes its own mouse clicks, so it needs this connection besides the click
        // on the row. The connection stores a copy of the action, which leaves the original usable
        // for onClick below.
        connect(issue, &QPushButton::clicked, this, action);
        line->addWidget(issue);
    }
    onClick(row, action);
    return row;
}

// The row has no status chip and no click handler, and incomes are not consulted.
QWidget* ProjectFinanceDocumentsScreen::executorActRow(QWidget* parent, const ReportEntity& act)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    QFrame* row = FinanceUi::card(theme, parent, QStringLiteral("executorActRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    line->addWidget(FinanceUi::roundIcon(QStringLiteral("✎"), theme.hues.red, 40, row), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* top = new QHBoxLayout;
    auto* heading = new QLabel(loc->finance_executor_act_number(static_cast<int>(act.number)), row);
    heading->setObjectName(QStringLiteral("documentTitle"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    top->addWidget(heading, 1);
    auto* sum = new QLabel(FinanceUi::money(act.workSum.value_or(0.0)), row);
    sum->setObjectName(QStringLiteral("documentSum"));
    sum->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    top->addWidget(sum);
    column->addLayout(top);
    // Date and number of positions are each left out when missing, and the separator appears only
    // between two present values. With neither, the label is still added, with empty text.
    QStringList details;
    if (act.dateCreate)
        details << FinanceForm::dateText(act.dateCreate);
    if (act.workCount)
        details << loc->finance_positions(static_cast<int>(*act.workCount));
    column->addWidget(greyLabel(details.join(QStringLiteral("   ")), theme, row));
    line->addLayout(column, 1);
    return row;
}

// Does nothing when the page has no navigator.
void ProjectFinanceDocumentsScreen::openIncome(qint64 incomeId)
{
    if (Navigator* nav = navigator())
        nav->pushNamed(
            QString::fromLatin1(Routes::financesIncomeEdit), IncomeEditRoute::editIncome(projectId(), incomeId));
}
