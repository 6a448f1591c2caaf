/*
 * Builds the form for one income and moves values between its controls and m_entry. load() either
 * has a stored income read, which arrives through fillStored(), or assembles a new one from the
 * route's arguments. Both ways meet in fill(), which sets the controls and then hands the income
 * to m_entry. Until that has happened m_entry is empty and the selector handlers change nothing.
 * Source, group and status are written to m_entry as they are picked, while the paid sum stays
 * text until readFields() parses it.
 */
#include "ui/screens/projects/finance/project_income_edit_screen.h"

#include "bloc/finance/finance_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/finance/finance_form.h"
#include "ui/screens/projects/finance/finance_labels.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

ProjectIncomeEditScreen::ProjectIncomeEditScreen(Arguments arguments, QWidget* parent)
    : FinanceEntryFormPage(parent)
    , m_arguments(std::move(arguments))
{
    m_badge = new QLabel(content());
    m_badge->setObjectName(QStringLiteral("linkBadge"));
    m_badge->setWordWrap(true);
    m_badge->hide();
    form()->addWidget(m_badge);
    addDateField();
    m_source = addChoice(QStringLiteral("sourceBox"), &m_sourceCaption);
    // QComboBox emits activated for a user's choice only, so the setCurrentIndex() calls in fill()
    // don't run chooseSource() and can't replace the group of the income being loaded.
    connect(m_source, &QComboBox::activated, this, &ProjectIncomeEditScreen::chooseSource);
    addGroupSelector();
    addSumField(&m_sumHint);
    m_paid = addAmountField(&m_paidCaption, &m_paidHint, &m_paidError);
    m_paid->setObjectName(QStringLiteral("paidField"));
    m_status = addChoice(QStringLiteral("statusBox"), &m_statusCaption);
    m_statusHint = addHint();
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        // An index outside the list falls back to the status the income already has.
        if (m_entry)
            m_entry->status = FinanceLabels::statuses().value(index, m_entry->status);
    });
    addMethodChoice();
    addComment();
}

void ProjectIncomeEditScreen::retranslate()
{
    FinanceFormPage::retranslate();
    const auto loc = l10n();
    bar()->setTitle(m_arguments.incomeId ? loc->finance_income() : loc->finance_new_income());
    m_sourceCaption->setText(loc->finance_income_type());
    // The box index is the position in sourceTypes(): fill() and chooseSource() convert through
    // that same list, so labels in another order would select the wrong type.
    setChoices(m_source, FinanceLabels::labels(FinanceLabels::sourceTypes(), *loc));
    m_sumHint->setText(loc->finance_sum_hint_client());
    m_paidCaption->setText(loc->finance_paid_sum());
    m_paidHint->setText(loc->finance_paid_hint());
    m_statusCaption->setText(loc->finance_status());
    setChoices(m_status, FinanceLabels::labels(FinanceLabels::statuses(), *loc));
    m_statusHint->setText(loc->finance_status_flow());
    if (m_entry)
        showBadge();
    // Messages already under the amounts read in the new language.
    if (!sumError()->isHidden() || !m_paidError->isHidden())
        check();
}

void ProjectIncomeEditScreen::load()
{
    if (m_arguments.incomeId) {
        loadStored(*m_arguments.incomeId);
        return;
    }
    IncomeEntity income = IncomeEntity::empty(heldProjectUUID());
    const Arguments& a = m_arguments;
    if (a.reportUUID)
        income.reportUUID = a.reportUUID;
    if (a.accountUUID)
        income.accountUUID = a.accountUUID;
    if (a.initialSourceType)
        income.sourceType = *a.initialSourceType;
    // A group handed over by the route counts as decided, so a later change of source doesn't
    // replace it.
    if (a.initialGroup) {
        income.groupType = *a.initialGroup;
        m_groupFixed = true;
    }
    if (a.initialStatus)
        income.status = *a.initialStatus;
    if (a.initialSum)
        income.sum = *a.initialSum;
    if (a.initialComment && !a.initialComment->isEmpty())
        income.comment = a.initialComment;
    fill(std::move(income));
}

QCoro::Task<FinanceStoredEntry<IncomeEntity>> ProjectIncomeEditScreen::readStored(FinanceBloc& holder, qint64 id)
{
    return holder.readIncome(id);
}

QString ProjectIncomeEditScreen::openFailedText(const QString& failure) const
{
    return l10n()->finance_income_open_failed(failure);
}

void ProjectIncomeEditScreen::fillStored(IncomeEntity income)
{
    // A stored income keeps its group.
    m_groupFixed = true;
    fill(std::move(income));
}

void ProjectIncomeEditScreen::showBadge()
{
    // m_entry must hold an income here, as it is read without a test. If both links are set, the
    // act decides text and colour.
    if (!m_entry->reportUUID && !m_entry->accountUUID)
        return;
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    const bool act = m_entry->reportUUID.has_value();
    const QColor colour = act ? theme.hues.blue : theme.hues.brown;
    m_badge->setText(act ? QStringLiteral("▤  ") + loc->finance_linked_act()
                         : QStringLiteral("≣  ") + loc->finance_linked_invoice());
    m_badge->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px 10px; font-weight: bold;")
            .arg(Theme::css(FinanceUi::faded(colour, 36)), Theme::css(colour)));
    m_badge->show();
}

// The controls are set while the parameter still holds its values, since it is moved into m_entry
// afterwards. showBadge() reads m_entry and so has to follow the move. A value missing from its
// list gives index -1, which leaves that box without a selection.
void ProjectIncomeEditScreen::fill(IncomeEntity income)
{
    m_source->setCurrentIndex(FinanceLabels::sourceTypes().indexOf(income.sourceType));
    m_status->setCurrentIndex(FinanceLabels::statuses().indexOf(income.status));
    methodBox()->setCurrentIndex(FinanceLabels::paymentMethods().indexOf(income.paymentMethod));
    sumField()->setText(FinanceForm::fieldText(income.sum));
    m_paid->setText(FinanceForm::fieldText(income.paidSum));
    commentField()->setPlainText(income.comment.value_or(QString()));
    showGroup(income.groupType);
    m_entry = std::move(income);
    showBadge();
    showDate();
    showForm();
}

void ProjectIncomeEditScreen::chooseSource(int index)
{
    if (!m_entry || index < 0 || index >= FinanceLabels::sourceTypes().size())
        return;
    m_entry->sourceType = FinanceLabels::sourceTypes()[index];
    // As long as no group is fixed, each new source brings its default group along. Once
    // chooseGroup() has run, or the income came from storage, only the source changes.
    if (!m_groupFixed) {
        m_entry->groupType = FinanceTypes::defaultGroup(m_entry->sourceType);
        showGroup(m_entry->groupType);
    }
}

void ProjectIncomeEditScreen::chooseGroup(FinanceGroup group)
{
    if (!m_entry)
        return;
    m_entry->groupType = group;
    m_groupFixed = true;
    showGroup(group);
}

bool ProjectIncomeEditScreen::check()
{
    const auto loc = l10n();
    // Both results are computed before they are combined: putting the calls straight into the &&
    // would skip the paid sum whenever the sum is wrong, and its message would not be updated.
    const bool sumOk = showError(sumError(), FinanceForm::sumError(sumField()->text(), *loc));
    const bool paidOk = showError(m_paidError, FinanceForm::optionalAmountError(m_paid->text(), *loc));
    return sumOk && paidOk;
}

void ProjectIncomeEditScreen::readFields(IncomeEntity& income) const
{
    income.paidSum = FinanceForm::amount(m_paid->text());
}
