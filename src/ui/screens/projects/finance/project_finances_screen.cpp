/*
 * Shows a project's financial overview as a scrolling column: a profit banner, a card for each
 * group of sums, and a grid of tiles leading to the detail screens. The constructor makes the
 * column and the floating button once; showLoaded empties the column and refills it from the
 * summary, whose figures are displayed without being recalculated here. The floating button opens
 * a bottom sheet with two kinds of operation. Tiles that lead somewhere and the sheet's entries go
 * through open, which closes a sheet still held before it pushes the route.
 */
#include "ui/screens/projects/finance/project_finances_screen.h"

#include "bloc/finance/finance_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/screens/projects/finance/income_edit_route.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kSoonSnackMs = 2000;

QLabel* boldLabel(const QString& text, int size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold;").arg(size));
    return label;
}

// One tile of the sections grid.
struct SectionTile {
    QString title;
    QString glyph;
    QColor colour;
    // When set, sectionsGrid adds a badge and answers a tap with a snack bar, leaving onTap
    // unused.
    bool soon = false;
    std::function<void()> onTap; // none for a tile that is not there yet
};

} // namespace

ProjectFinancesScreen::ProjectFinancesScreen(qint64 projectId, QWidget* parent)
    : FinancePage(projectId, parent)
{
    bar()->titleLabel()->setAlignment(Qt::AlignCenter);
    // The margins run left, top, right, bottom, so the 80 is free space beneath the last tiles,
    // against 12 on the other sides.
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(12, 12, 12, 80), 12);
    // The content widget and its column are kept because showLoaded fills them again and again,
    // while the scroll area around them stays the same.
    m_content = scroll.content;
    m_column = scroll.column;
    setLoadedView(scroll.area);

    // The button starts without text; retranslate sets it.
    m_add = new MyFloatButton(QString(), [this] { openAddSheet(); });
    m_add->setObjectName(QStringLiteral("addOperation"));
    setFloatingButton(m_add);
}

ProjectFinancesScreen::~ProjectFinancesScreen() = default;

// Formats with one decimal and the Russian decimal comma, so 12.34 becomes 12,3. No percent sign
// is added: groupCard appends its own, and the banner hands the bare number to the catalogue's
// message. The locale is created on the first call and then reused.
QString ProjectFinancesScreen::percentText(double value)
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toString(value, 'f', 1);
}

// Cards and tiles hold text fixed when they were built, so rendering again is the last step.
void ProjectFinancesScreen::retranslate()
{
    const auto loc = l10n();
    bar()->setTitle(loc->finance_title());
    m_add->setText(QStringLiteral("+  ") + loc->finance_add_operation());
    render();
}

void ProjectFinancesScreen::showLoaded(const FinanceLoadedState& state)
{
    // Deletes each widget together with its layout item. For the trailing stretch widget() is
    // null, and deleting null does nothing.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    const FinanceSummary& s = state.summary;
    m_column->addWidget(profitBanner(s.total));
    // The last argument allows the rows for executor acts and reworks: on for the total and the
    // works, off for materials and other.
    m_column->addWidget(groupCard(QStringLiteral("totalCard"), loc->finance_project_total(), QStringLiteral("₽"),
        theme.hues.indigo, s.total, true));
    m_column->addWidget(groupCard(
        QStringLiteral("worksCard"), loc->finance_works(), QStringLiteral("⚒"), theme.hues.blue, s.works, true));
    m_column->addWidget(groupCard(QStringLiteral("materialsCard"), loc->finance_materials(), QStringLiteral("▦"),
        theme.hues.brown, s.materials, false));
    // The card for other sums appears only with expenses or received money; a planned or invoiced
    // amount alone does not bring it up.
    if (s.other.expenses > 0 || s.other.received > 0)
        m_column->addWidget(groupCard(QStringLiteral("otherCard"), loc->finance_other(), QStringLiteral("⋯"),
            theme.hues.blueGrey, s.other, false));
    m_column->addWidget(sectionsGrid());
    // Takes up the spare height, so the cards stay at the top when they do not fill the view.
    m_column->addStretch();
}

QWidget* ProjectFinancesScreen::profitBanner(const FinanceGroupSummary& total)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    // A profit of exactly zero counts as earned, which gives the green banner and the rising
    // arrow. This one flag drives colour, arrow, caption and the plus sign.
    const bool earned = total.profit >= 0;
    const QColor colour = earned ? theme.hues.darkGreen : theme.hues.darkRed;
    auto* banner = new QFrame(m_content);
    banner->setObjectName(QStringLiteral("profitBanner"));
    // The first rule is bound to the banner's object name, while the second reaches every label
    // inside it, so those labels need no colour of their own.
    banner->setStyleSheet(QStringLiteral("#profitBanner { background: %1; border-radius: 16px; } QLabel { color: %2; }")
                              .arg(Theme::css(colour), Theme::css(theme.hues.onHue)));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);
    auto* icon = new QLabel(earned ? QStringLiteral("↗") : QStringLiteral("↘"), banner);
    icon->setStyleSheet(QStringLiteral("font-size: 34px;"));
    row->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* caption = new QLabel(earned ? loc->finance_earned() : loc->finance_loss(), banner);
    caption->setObjectName(QStringLiteral("bannerCaption"));
    column->addWidget(caption);
    auto* amount = boldLabel(FinanceUi::money(total.profit), 26, banner);
    amount->setObjectName(QStringLiteral("bannerAmount"));
    column->addWidget(amount);
    // Without a margin the line is left out. The plus is added by hand because the number format
    // writes none: a profit with margin 25 gives +25,0, while a negative margin brings its own
    // minus.
    if (total.margin) {
        auto* percent = new QLabel(
            loc->finance_of_received((earned ? QStringLiteral("+") : QString()) + percentText(*total.margin)), banner);
        percent->setObjectName(QStringLiteral("bannerPercent"));
        column->addWidget(percent);
    }
    row->addLayout(column, 1);
    return banner;
}

// Builds a card from top to bottom: title with margin chip, bars comparing the stages, three
// metrics, and a strip for unpaid suppliers. The name becomes the card's object name, and the
// colour is used for the icon and the received row.
QWidget* ProjectFinancesScreen::groupCard(const QString& name, const QString& title, const QString& glyph,
    const QColor& colour, const FinanceGroupSummary& group, bool withExecutorActs)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    QFrame* card = FinanceUi::card(theme, m_content, name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(FinanceUi::roundIcon(glyph, colour, 32, card));
    header->addWidget(boldLabel(title, 15, card), 1);
    // The arrow and the colour carry the sign, so the number is shown without it: -12.34 reads ▼
    // 12,3%. A margin of zero points up, and a missing one gives no chip.
    if (group.margin) {
        const bool up = *group.margin >= 0;
        QLabel* chip = FinanceUi::chip((up ? QStringLiteral("▲ ") : QStringLiteral("▼ "))
                + ProjectFinancesScreen::percentText(std::fabs(*group.margin)) + QStringLiteral("%"),
            up ? theme.hues.darkGreen : theme.hues.darkRed, card);
        chip->setObjectName(QStringLiteral("marginChip"));
        header->addWidget(chip);
    }
    column->addLayout(header);

    auto* pipeline = new QGridLayout;
    pipeline->setHorizontalSpacing(10);
    pipeline->setVerticalSpacing(8);
    pipeline->setColumnStretch(1, 1);
    int row = 0;
    // Adds a caption, a bar and an amount as one grid row and moves the counter on, so skipped
    // optional rows leave no gap. It captures locals by reference and must therefore not be kept
    // beyond this method.
    auto addRow = [&](const QString& label, const QColor& rowColour, double fraction, double amount,
                      const QString& hint, bool bold) {
        auto* caption = new QLabel(label, card);
        caption->setStyleSheet(bold ? QStringLiteral("font-weight: bold;") : QString());
        caption->setMinimumWidth(96);
        // An amount that is not above zero is replaced by the hint, in the pale divider colour and
        // normal weight. The bar does not follow this test and uses the fraction it was given.
        auto* value = new QLabel(amount > 0 ? FinanceUi::money(amount) : hint, card);
        value->setObjectName(QStringLiteral("pipelineAmount"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setStyleSheet(QStringLiteral("color: %1;%2")
                                 .arg(Theme::css(amount > 0 ? rowColour : theme.divider),
                                     amount > 0 ? QStringLiteral(" font-weight: bold;") : QString()));
        pipeline->addWidget(caption, row, 0);
        pipeline->addWidget(new FillBar(fraction, rowColour, card), row, 1);
        pipeline->addWidget(value, row, 2);
        ++row;
    };
    const QString dash = QStringLiteral("—");
    // The estimate's bar is either full or empty, depending on pipelineBase(), while the text
    // beside it follows the plan. The other rows get their share from pipelineFraction.
    addRow(loc->estimate(), theme.hues.blueGrey, group.pipelineBase() > 0 ? 1.0 : 0.0, group.plan,
        loc->finance_estimate_not_formed(), false);
    addRow(loc->finance_invoiced(), theme.hues.indigo, group.pipelineFraction(group.invoiced), group.invoiced, dash,
        false);
    addRow(loc->finance_received(), colour, group.pipelineFraction(group.received), group.received, dash, true);
    // Unlike the three rows above, which show a hint for a missing amount, this row and the next
    // are left out when their amount is not above zero.
    if (withExecutorActs && group.execActs > 0)
        addRow(loc->finance_executor_acts_short(), theme.hues.red, group.pipelineFraction(group.execActs),
            group.execActs, dash, false);
    // The reworks' works are lines of the estimate: the row shows how much of the plan
    // they are.
    if (withExecutorActs && group.reworks > 0)
        addRow(loc->rework_list_title(), theme.hues.teal, group.pipelineFraction(group.reworks), group.reworks, dash,
            false);
    column->addLayout(pipeline);

    auto* metrics = new QHBoxLayout;
    metrics->setSpacing(8);
    // Zero counts as profit, as in the banner. The amount is passed on with its sign, so a loss
    // has both its own caption and a negative number.
    const bool profit = group.profit >= 0;
    metrics->addWidget(
        FinanceUi::metric(loc->finance_expenses(), FinanceUi::money(group.expenses), theme.hues.red, theme, card), 1);
    metrics->addWidget(
        FinanceUi::metric(profit ? loc->finance_profit() : loc->finance_loss(), FinanceUi::money(group.profit),
            profit ? theme.hues.green : theme.hues.darkRed, theme, card, Qt::AlignHCenter),
        1);
    metrics->addWidget(FinanceUi::metric(loc->finance_to_receive(), FinanceUi::money(group.debt), theme.hues.orange,
                           theme, card, Qt::AlignRight),
        1);
    column->addLayout(metrics);

    // The strip appears only while something is payable. Its label rule colours both the caption
    // and the amount.
    if (group.payable > 0) {
        auto* strip = new QFrame(card);
        strip->setObjectName(QStringLiteral("payableStrip"));
        strip->setStyleSheet(
            QStringLiteral("#payableStrip { background: %1; border-radius: 8px; } QLabel { color: %2; }")
                .arg(Theme::css(FinanceUi::faded(theme.hues.deepOrange, 40)), Theme::css(theme.hues.deepOrange)));
        auto* line = new QHBoxLayout(strip);
        line->setContentsMargins(10, 6, 10, 6);
        line->addWidget(new QLabel(loc->finance_unpaid_suppliers(), strip), 1);
        line->addWidget(boldLabel(FinanceUi::money(group.payable), 13, strip));
        column->addWidget(strip);
    }
    return card;
}

// Lays the section tiles out in two columns under a heading. Each tile is described once in the
// list below, and the loop turns the descriptions into cards.
QWidget* ProjectFinancesScreen::sectionsGrid()
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    auto* box = new QWidget(m_content);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    column->addWidget(boldLabel(loc->finance_sections(), 16, box));
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    // Each callback captures its own copy of this map, since taps come after the method has
    // returned.
    const QVariantMap project {{QStringLiteral("projectId"), projectId()}};
    const QList<SectionTile> tiles = {
        {loc->finance_incomes(), QStringLiteral("↓"), theme.hues.green, false,
            [this, project] { open(Routes::financesIncome, project); }},
        {loc->finance_expenses(), QStringLiteral("↑"), theme.hues.red, false,
            [this, project] { open(Routes::financesExpense, project); }},
        {loc->finance_documents(), QStringLiteral("≡"), theme.hues.teal, false,
            [this, project] { open(Routes::financesDocuments, project); }},
        {loc->finance_history(), QStringLiteral("⟲"), theme.hues.purple, true, {}},
    };
    for (int i = 0; i < tiles.size(); ++i) {
        const SectionTile& tile = tiles[i];
        QFrame* card = FinanceUi::card(theme, box, QStringLiteral("sectionTile"));
        // All tiles share one object name, so the title is stored as a property to tell them
        // apart.
        card->setProperty("tileTitle", tile.title);
        card->setCursor(Qt::PointingHandCursor);
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(8);
        auto* top = new QHBoxLayout;
        QLabel* icon = FinanceUi::roundIcon(tile.glyph, tile.colour, 36, card);
        // Turns the round icon into a rounded square by rewriting its own style sheet: 18 is half
        // of the 36 pixel size. The replacement depends on the exact text in that sheet; if the
        // wording in roundIcon changes, nothing is replaced and the icon keeps its shape.
        icon->setStyleSheet(
            icon->styleSheet().replace(QStringLiteral("border-radius: 18px"), QStringLiteral("border-radius: 8px")));
        top->addWidget(icon);
        top->addStretch();
        if (tile.soon) {
            QLabel* badge = FinanceUi::chip(loc->finance_soon(), tile.colour, card);
            badge->setObjectName(QStringLiteral("soonBadge"));
            top->addWidget(badge, 0, Qt::AlignTop);
        }
        layout->addLayout(top);
        auto* title = new QLabel(tile.title, card);
        title->setWordWrap(true);
        // Limits the wrapped title to two lines plus 2 pixels: with a line spacing of 16 the limit
        // is 34.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        title->setStyleSheet(QStringLiteral("font-weight: bold;"));
        layout->addWidget(title);
        // A tile marked soon has an empty onTap, so it gets its own handler instead of that
        // callback. The message is looked up at the tap, in the language then in use.
        if (tile.soon)
            onClick(card, [this] { SnackBar::show(this, l10n()->finance_section_soon(), kSoonSnackMs); });
        else
            onClick(card, tile.onTap);
        // Fills the grid row by row: tile 2 goes to row 1, column 0, and tile 3 to row 1, column
        // 1.
        grid->addWidget(card, i / 2, i % 2);
    }
    column->addLayout(grid);
    return box;
}

// Does nothing while a sheet is still held, so repeated taps on the button do not stack several.
void ProjectFinancesScreen::openAddSheet()
{
    if (m_sheet)
        return;
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    // The content is built without a parent and handed to BottomSheet::show once it is complete.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 0);
    column->setSpacing(4);
    column->addWidget(boldLabel(loc->finance_add_operation(), 17, content));
    // Adds one tappable row to the sheet. The helper captures locals by reference and is used only
    // within this method, whereas the action outlives it and is therefore moved into onClick; the
    // actions below capture nothing but this.
    auto entry = [&](const QString& name, const QString& title, const QString& subtitle, const QString& glyph,
                     const QColor& colour, std::function<void()> action) {
        auto* row = new QFrame(content);
        row->setObjectName(name);
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(14);
        line->addWidget(FinanceUi::roundIcon(glyph, colour, 40, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(boldLabel(title, 15, row));
        auto* hint = new QLabel(subtitle, row);
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.secondaryText)));
        texts->addWidget(hint);
        line->addLayout(texts, 1);
        onClick(row, std::move(action));
        column->addWidget(row);
    };
    entry(QStringLiteral("addIncome"), loc->finance_income(), loc->finance_income_hint(), QStringLiteral("↓"),
        theme.hues.green, [this] { open(Routes::financesIncomeEdit, IncomeEditRoute::newIncome(projectId())); });
    entry(QStringLiteral("addExpense"), loc->finance_expense(), loc->finance_expense_hint(), QStringLiteral("↑"),
        theme.hues.red, [this] {
            // The map names only the project and has no expenseId, as there is no stored expense
            // to open.
            open(Routes::financesExpenseEdit, QVariantMap {{QStringLiteral("projectId"), projectId()}});
        });
    m_sheet = BottomSheet::show(this, content);
}

// Gives a plain pointer for looking at the sheet; it is null when none is held.
BottomSheet* ProjectFinancesScreen::addSheet() const
{
    return m_sheet.data();
}

// Shared by the section tiles and the sheet's entries; from a tile there is usually no sheet to
// close. Without a navigator an open sheet is still dismissed, but no screen follows.
void ProjectFinancesScreen::open(const char* route, const QVariant& arguments)
{
    // The sheet closes first, then the screen opens.
    if (m_sheet)
        m_sheet->dismiss();
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(route), arguments);
}
