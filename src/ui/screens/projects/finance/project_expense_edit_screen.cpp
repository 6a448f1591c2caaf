/*
 * Edits one expense held in m_entry, starting from a new entry or a stored one; both end in
 * fill(), which puts the values into the widgets and shows the form. Category, group and paid flag
 * are written to the entry as soon as they are chosen, while the supplier is taken from its field
 * only in readFields(). m_groupLocked decides whether a change of category may also move the
 * group. Handlers that can run before an entry exists check m_entry first.
 */
#include "ui/screens/projects/finance/project_expense_edit_screen.h"

#include "bloc/finance/finance_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/finance/finance_form.h"
#include "ui/screens/projects/finance/finance_labels.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/scroll_column.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

const QList<ProjectExpenseEditScreen::Template>& ProjectExpenseEditScreen::templates()
{
    // Labels are stored as member functions, not texts, so this list is built once and
    // retranslate() can still fetch each label in the current language. The position matters: tile
    // i in m_tiles stands for entry i here.
    static const QList<Template> all {
        {&AppLocalizations::finance_template_material, QStringLiteral("📦"), ExpenseCategory::materials, true},
        {&AppLocalizations::finance_template_master, QStringLiteral("⚒"), ExpenseCategory::masters, true},
        {&AppLocalizations::finance_category_delivery, QStringLiteral("⛟"), ExpenseCategory::delivery, true},
        {&AppLocalizations::finance_template_no_documents, QStringLiteral("≣"), ExpenseCategory::other, false},
    };
    return all;
}

ProjectExpenseEditScreen::ProjectExpenseEditScreen(Arguments arguments, QWidget* parent)
    : FinanceEntryFormPage(parent)
    , m_arguments(std::move(arguments))
{
    // The templates, shown for a new expense only.
    m_templates = new QWidget(content());
    m_templates->setObjectName(QStringLiteral("templates"));
    auto* templatesColumn = new QVBoxLayout(m_templates);
    templatesColumn->setContentsMargins(0, 0, 0, 6);
    m_templatesHeading = FormKit::textLabel(m_templates, 14);
    m_templatesHeading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    templatesColumn->addWidget(m_templatesHeading);
    const ScrollRow strip = makeScrollRow(m_templates, QMargins(0, 0, 0, 0), 8);
    for (int i = 0; i < templates().size(); ++i) {
        auto* tile = new QToolButton(strip.content);
        tile->setObjectName(QStringLiteral("templateTile"));
        tile->setFixedSize(80, 60);
        QFont font = tile->font();
        font.setPixelSize(12);
        tile->setFont(font);
        tile->setCursor(Qt::PointingHandCursor);
        connect(tile, &QToolButton::clicked, this, [this, i] { applyTemplate(i); });
        strip.row->addWidget(tile);
        m_tiles << tile;
    }
    strip.row->addStretch();
    strip.area->setFixedHeight(64);
    templatesColumn->addWidget(strip.area);
    // Hidden until fill() knows whether the expense is new.
    m_templates->hide();
    form()->addWidget(m_templates);

    addDateField();
    m_category = addChoice(QStringLiteral("categoryBox"), &m_categoryCaption);
    // The activated signal comes from the user's pick only, not from setCurrentIndex(), so
    // showCategory() can set the box without calling chooseCategory() again. The box's rows must
    // keep the order of FinanceLabels::categories(), because the index is looked up there.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < FinanceLabels::categories().size())
            chooseCategory(FinanceLabels::categories()[index]);
    });
    addGroupSelector();
    m_supplier = addTextField(QStringLiteral("supplierField"), &m_supplierCaption);
    addSumField();
    addMethodChoice();
    m_paid = new QCheckBox(content());
    m_paid->setObjectName(QStringLiteral("paidSwitch"));
    m_paid->setMinimumHeight(36);
    // Unlike the category box, this signal also fires when code changes the state, which is how
    // applyTemplate() gets the paid flag into the entry.
    connect(m_paid, &QCheckBox::toggled, this, [this](bool on) {
        if (m_entry)
            m_entry->paid = on;
        showPaid();
    });
    form()->addWidget(m_paid);
    addComment();
}

void ProjectExpenseEditScreen::retranslate()
{
    FinanceFormPage::retranslate();
    const auto loc = l10n();
    bar()->setTitle(m_arguments.expenseId ? loc->finance_expense() : loc->finance_new_expense());
    m_templatesHeading->setText(loc->finance_quick_choice());
    for (int i = 0; i < m_tiles.size(); ++i) {
        QToolButton* tile = m_tiles[i];
        const Template& entry = templates()[i];
        const QString label = ((*loc).*entry.label)();
        // The label on one line, cut to the tile.
        tile->setText(entry.glyph + QLatin1Char('\n')
            + QFontMetrics(tile->font()).elidedText(label, Qt::ElideRight, tile->width() - 10));
        tile->setToolTip(label);
    }
    m_categoryCaption->setText(loc->finance_category());
    setChoices(m_category, FinanceLabels::labels(FinanceLabels::categories(), *loc));
    m_supplierCaption->setText(loc->finance_supplier());
    showPaid();
    // A message already under the sum reads in the new language.
    if (!sumError()->isHidden())
        check();
}

void ProjectExpenseEditScreen::load()
{
    if (m_arguments.expenseId) {
        loadStored(*m_arguments.expenseId);
        return;
    }
    ExpenseEntity expense = ExpenseEntity::empty(heldProjectUUID());
    if (m_arguments.initialCategory) {
        expense.category = *m_arguments.initialCategory;
        expense.groupType = FinanceTypes::defaultGroup(expense.category);
    }
    // A given group wins over the category's, and stays.
    if (m_arguments.initialGroup) {
        expense.groupType = *m_arguments.initialGroup;
        m_groupLocked = true;
    }
    fill(std::move(expense), true);
}

QCoro::Task<FinanceStoredEntry<ExpenseEntity>> ProjectExpenseEditScreen::readStored(FinanceBloc& holder, qint64 id)
{
    return holder.readExpense(id);
}

QString ProjectExpenseEditScreen::openFailedText(const QString& failure) const
{
    return l10n()->finance_expense_open_failed(failure);
}

void ProjectExpenseEditScreen::fillStored(ExpenseEntity expense)
{
    // A stored expense keeps its group.
    m_groupLocked = true;
    fill(std::move(expense), false);
}

// The entry must be in place before the show calls, since showCategory() reads it without a check.
void ProjectExpenseEditScreen::fill(ExpenseEntity expense, bool withTemplates)
{
    sumField()->setText(FinanceForm::fieldText(expense.sum));
    m_supplier->setText(expense.contractor.value_or(QString()));
    commentField()->setPlainText(expense.comment.value_or(QString()));
    methodBox()->setCurrentIndex(FinanceLabels::paymentMethods().indexOf(expense.paymentMethod));
    // Read before the move below, which leaves `expense` without dependable contents.
    const bool paid = expense.paid;
    m_entry = std::move(expense);
    m_paid->setChecked(paid);
    // Needed besides the toggled handler: when the box already has the right state, setChecked()
    // sends no signal and the text would not be set.
    showPaid();
    showCategory();
    showDate();
    m_templates->setVisible(withTemplates);
    showForm();
}

void ProjectExpenseEditScreen::chooseCategory(ExpenseCategory category)
{
    if (!m_entry)
        return;
    m_entry->category = category;
    // While unlocked, the group follows each pick to that category's default. Once the group was
    // given, stored or chosen by hand, only the category changes.
    if (!m_groupLocked)
        m_entry->groupType = FinanceTypes::defaultGroup(category);
    showCategory();
}

void ProjectExpenseEditScreen::applyTemplate(int index)
{
    if (!m_entry || index < 0 || index >= templates().size())
        return;
    const Template& entry = templates()[index];
    // Goes through the toggled handler, which updates the entry. The last template, for example,
    // clears the flag and then picks the category `other`; sum, supplier and comment stay as
    // typed.
    m_paid->setChecked(entry.paid);
    chooseCategory(entry.category);
}

void ProjectExpenseEditScreen::chooseGroup(FinanceGroup group)
{
    if (!m_entry)
        return;
    m_entry->groupType = group;
    // Locks even when the tapped group equals the current one, so a deliberate choice outlasts
    // later categories and templates.
    m_groupLocked = true;
    showGroup(group);
}

void ProjectExpenseEditScreen::showCategory()
{
    // Needs an entry; the callers make sure of it. A category absent from the list gives -1, which
    // leaves the box with nothing selected.
    m_category->setCurrentIndex(FinanceLabels::categories().indexOf(m_entry->category));
    showGroup(m_entry->groupType);
    // The tile of the chosen category is marked, whatever the paid flag.
    const Theme theme = currentTheme(this);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const bool chosen = templates()[i].category == m_entry->category;
        // The property only records the mark on the tile; the visible difference, a border of 2
        // pixels in the primary colour against 1 in the divider's, comes from the sheet written
        // next.
        m_tiles[i]->setProperty("chosen", chosen);
        m_tiles[i]->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; color: %2; border: %3px solid %4; border-radius: 10px; "
                           "font-size: 13px; }")
                .arg(Theme::css(theme.card), Theme::css(theme.bodyText))
                .arg(chosen ? 2 : 1)
                .arg(Theme::css(chosen ? theme.primary : theme.divider)));
    }
}

void ProjectExpenseEditScreen::showPaid()
{
    const auto loc = l10n();
    m_paid->setText(m_paid->isChecked() ? loc->finance_paid() : loc->finance_to_pay());
}

bool ProjectExpenseEditScreen::check()
{
    // The sum is the only field checked here, and it is checked as typed text, not as a number
    // from the entry.
    return showError(sumError(), FinanceForm::sumError(sumField()->text(), *l10n()));
}

void ProjectExpenseEditScreen::readFields(ExpenseEntity& expense) const
{
    // An empty field, or one with only spaces, is stored as an empty string and not as an absent
    // contractor; fill() shows both the same way.
    expense.contractor = m_supplier->text().trimmed();
}
