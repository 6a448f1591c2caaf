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
    : FinanceFormPage(parent)
    , m_arguments(std::move(arguments))
{
    m_badge = new QLabel(content());
    m_badge->setObjectName(QStringLiteral("linkBadge"));
    m_badge->setWordWrap(true);
    m_badge->hide();
    form()->addWidget(m_badge);
    addDateField();
    m_source = addChoice(QStringLiteral("sourceBox"), &m_sourceCaption);
    connect(m_source, &QComboBox::activated, this, &ProjectIncomeEditScreen::chooseSource);
    addGroupSelector();
    m_sum = addAmountField(&m_sumCaption, &m_sumHint, &m_sumError);
    m_sum->setObjectName(QStringLiteral("sumField"));
    m_paid = addAmountField(&m_paidCaption, &m_paidHint, &m_paidError);
    m_paid->setObjectName(QStringLiteral("paidField"));
    m_status = addChoice(QStringLiteral("statusBox"), &m_statusCaption);
    m_statusHint = addHint();
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        if (m_income)
            m_income->status = FinanceLabels::statuses().value(index, m_income->status);
    });
    m_method = addChoice(QStringLiteral("methodBox"), &m_methodCaption);
    connect(m_method, &QComboBox::activated, this, [this](int index) {
        if (m_income)
            m_income->paymentMethod = FinanceLabels::paymentMethods().value(index, m_income->paymentMethod);
    });
    m_comment = addComment();
}

ProjectIncomeEditScreen::~ProjectIncomeEditScreen() = default;

void ProjectIncomeEditScreen::retranslate()
{
    FinanceFormPage::retranslate();
    const auto loc = l10n();
    bar()->setTitle(m_arguments.incomeId ? loc->finance_income() : loc->finance_new_income());
    m_sourceCaption->setText(loc->finance_income_type());
    setChoices(m_source, FinanceLabels::labels(FinanceLabels::sourceTypes(), *loc));
    m_sumCaption->setText(loc->finance_sum());
    m_sumHint->setText(loc->finance_sum_hint_client());
    m_paidCaption->setText(loc->finance_paid_sum());
    m_paidHint->setText(loc->finance_paid_hint());
    m_statusCaption->setText(loc->finance_status());
    setChoices(m_status, FinanceLabels::labels(FinanceLabels::statuses(), *loc));
    m_statusHint->setText(loc->finance_status_flow());
    m_methodCaption->setText(loc->finance_payment_method());
    setChoices(m_method, FinanceLabels::labels(FinanceLabels::paymentMethods(), *loc));
    if (m_income)
        showBadge();
    // Messages already under the amounts read in the new language.
    if (!m_sumError->isHidden() || !m_paidError->isHidden())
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

QCoro::Task<> ProjectIncomeEditScreen::loadStored(qint64 id)
{
    QPointer<ProjectIncomeEditScreen> self(this);
    std::shared_ptr<FinanceBloc> holder = financeBloc();
    FinanceStoredEntry<IncomeEntity> read;
    if (holder)
        read = co_await holder->readIncome(id);
    if (!self)
        co_return;
    if (read.failure) {
        leaveAfterFailedRead(l10n()->finance_income_open_failed(*read.failure));
        co_return;
    }
    // A stored income keeps its group; one deleted meanwhile opens blank.
    m_groupFixed = true;
    fill(read.entry ? *read.entry : IncomeEntity::empty(QString()));
}

void ProjectIncomeEditScreen::showBadge()
{
    if (!m_income->reportUUID && !m_income->accountUUID)
        return;
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    const bool act = m_income->reportUUID.has_value();
    const QColor colour = act ? theme.hues.blue : theme.hues.brown;
    m_badge->setText(act ? QStringLiteral("▤  ") + loc->finance_linked_act()
                         : QStringLiteral("≣  ") + loc->finance_linked_invoice());
    m_badge->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px 10px; font-weight: bold;")
            .arg(Theme::css(FinanceUi::faded(colour, 36)), Theme::css(colour)));
    m_badge->show();
}

void ProjectIncomeEditScreen::fill(IncomeEntity income)
{
    m_source->setCurrentIndex(FinanceLabels::sourceTypes().indexOf(income.sourceType));
    m_status->setCurrentIndex(FinanceLabels::statuses().indexOf(income.status));
    m_method->setCurrentIndex(FinanceLabels::paymentMethods().indexOf(income.paymentMethod));
    m_sum->setText(FinanceForm::fieldText(income.sum));
    m_paid->setText(FinanceForm::fieldText(income.paidSum));
    m_comment->setPlainText(income.comment.value_or(QString()));
    showGroup(income.groupType);
    m_income = std::move(income);
    showBadge();
    showDate();
    showForm();
}

void ProjectIncomeEditScreen::chooseSource(int index)
{
    if (!m_income || index < 0 || index >= FinanceLabels::sourceTypes().size())
        return;
    m_income->sourceType = FinanceLabels::sourceTypes()[index];
    if (!m_groupFixed) {
        m_income->groupType = FinanceTypes::defaultGroup(m_income->sourceType);
        showGroup(m_income->groupType);
    }
}

void ProjectIncomeEditScreen::chooseGroup(FinanceGroup group)
{
    if (!m_income)
        return;
    m_income->groupType = group;
    m_groupFixed = true;
    showGroup(group);
}

std::optional<DateTimeValue> ProjectIncomeEditScreen::date() const
{
    return m_income ? m_income->date : std::nullopt;
}

void ProjectIncomeEditScreen::setDate(const DateTimeValue& date)
{
    if (m_income)
        m_income->date = date;
}

bool ProjectIncomeEditScreen::check()
{
    const auto loc = l10n();
    const bool sumOk = showError(m_sumError, FinanceForm::sumError(m_sum->text(), *loc));
    const bool paidOk = showError(m_paidError, FinanceForm::optionalAmountError(m_paid->text(), *loc));
    return sumOk && paidOk;
}

void ProjectIncomeEditScreen::send(FinanceChangeReply reply)
{
    IncomeEntity& income = *m_income;
    income.sum = FinanceForm::amount(m_sum->text());
    income.paidSum = FinanceForm::amount(m_paid->text());
    income.comment = m_comment->toPlainText().trimmed();
    std::shared_ptr<FinanceBloc> holder = financeBloc();
    if (income.id)
        holder->add(FinanceUpdateIncomeEvent {income, std::move(reply)});
    else
        holder->add(FinanceAddIncomeEvent {income, std::move(reply)});
}
