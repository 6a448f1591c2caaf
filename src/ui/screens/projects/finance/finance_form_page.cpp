/*
 * Builds the shared part of a finance entry form and drives it from loading to closing. The first
 * show inside a scope calls load(), and showForm() later opens the way for save(). Saving runs
 * check() and then send(), whose reply goes to finishSave(), which closes the page or keeps it
 * open. The entry itself stays with the derived form and is reached through date(), setDate() and
 * the choose methods. The add methods place fields in the order they are called, and retranslate()
 * fills in the shared texts.
 */
#include "ui/screens/projects/finance/finance_form_page.h"

#include "bloc/finance/finance_bloc.h"
#include "core/services/clock.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/finance/finance_form.h"
#include "ui/screens/projects/finance/finance_labels.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/snack_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

FinanceFormPage::FinanceFormPage(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
    , m_frame(makePageFrame(this, m_bar, QMargins(12, 8, 12, 80), 8))
{
    QFrame* card = FormKit::card(content(), &m_form);
    m_form->setSpacing(6);
    m_frame.body.column->addWidget(card);
    m_frame.body.column->addStretch();
    m_save = new MyFloatButton(QString(), [this] { save(); });
    m_save->setObjectName(QStringLiteral("save"));
    setFloatingButton(m_save);
    // Hidden until showForm(), so nothing can be saved from the button while the loader is shown.
    m_save->hide();
    m_frame.showLoading(true);
}

FinanceFormPage::~FinanceFormPage() = default;

std::shared_ptr<FinanceBloc> FinanceFormPage::financeBloc() const
{
    AppScope* scope = AppScope::of(this);
    return scope ? scope->holder<FinanceBloc>() : nullptr;
}

QString FinanceFormPage::heldProjectUUID() const
{
    // An empty result covers three cases: no scope, no holder, and a holder in a state other than
    // loaded.
    const std::shared_ptr<FinanceBloc> holder = financeBloc();
    if (!holder)
        return QString();
    const auto* loaded = std::get_if<FinanceLoadedState>(&holder->state());
    return loaded ? loaded->project.uuid : QString();
}

QDate FinanceFormPage::today() const
{
    // The conversion to local time comes before the date is taken: at UTC+3, 22:30 UTC already
    // belongs to the next day.
    if (AppScope* scope = AppScope::of(this))
        return scope->container().clock().now().toLocalTime().date();
    return QDate::currentDate();
}

void FinanceFormPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page can be shown many times but must load once. Without a scope m_started stays false, so
    // a later show can still start the load.
    if (m_started || !AppScope::of(this))
        return;
    m_started = true;
    load();
}

void FinanceFormPage::retranslate()
{
    const auto loc = l10n();
    m_save->setText(loc->save());
    // A caption is null when the derived form did not add that field, hence the checks.
    if (m_dateCaption)
        m_dateCaption->setText(loc->finance_date());
    if (m_groupCaption)
        m_groupCaption->setText(loc->finance_group());
    // Chip i belongs to groups()[i] because addGroupSelector() creates the chips in that order.
    // Without a selector the list is empty and the loop does nothing.
    for (int i = 0; i < m_groupChips.size(); ++i)
        m_groupChips[i]->setText(FinanceLabels::label(FinanceLabels::groups()[i], *loc));
    if (m_commentCaption)
        m_commentCaption->setText(loc->finance_comment());
    if (m_sumCaption)
        m_sumCaption->setText(loc->finance_sum());
    // addMethodChoice() sets the caption and the box together, so this one check covers both.
    if (m_methodCaption) {
        m_methodCaption->setText(loc->finance_payment_method());
        setChoices(m_method, FinanceLabels::labels(FinanceLabels::paymentMethods(), *loc));
    }
}

QLabel* FinanceFormPage::addHint()
{
    QLabel* hint = FormKit::textLabel(content(), 12, false, true);
    m_form->addWidget(hint);
    return hint;
}

QLineEdit* FinanceFormPage::addDateField()
{
    m_date = FormKit::field(content(), m_form, &m_dateCaption);
    m_date->setObjectName(QStringLiteral("dateField"));
    // Never typed into: a tap opens the picker.
    m_date->setReadOnly(true);
    m_date->setFocusPolicy(Qt::NoFocus);
    m_date->setCursor(Qt::PointingHandCursor);
    auto* icon = new QLabel(QStringLiteral("🗓"), m_date);
    icon->setObjectName(QStringLiteral("calendarIcon"));
    // Clicks on the icon pass through to the field below, so they open the picker too.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px;").arg(Theme::css(currentTheme(this).secondaryText)));
    // Keeps the text out of the right 28 pixels, where the layout below places the icon 8 pixels
    // from the edge.
    m_date->setTextMargins(0, 0, 28, 0);
    auto* place = new QHBoxLayout(m_date);
    place->setContentsMargins(0, 0, 8, 0);
    place->addStretch();
    place->addWidget(icon);
    onClick(m_date, [this] { openDatePicker(); });
    return m_date;
}

void FinanceFormPage::addGroupSelector()
{
    m_groupCaption = FormKit::textLabel(content(), 12, false, true);
    m_form->addWidget(m_groupCaption);
    const Theme theme = currentTheme(this);
    for (FinanceGroup group : FinanceLabels::groups()) {
        QPushButton* chip = FinanceUi::choiceChip(QString(), theme, nullptr);
        // showGroup() finds the chip to check by this number.
        chip->setProperty("group", static_cast<int>(group));
        connect(chip, &QPushButton::clicked, this, [this, group] { chooseGroup(group); });
        m_groupChips << chip;
    }
    QWidget* row = FinanceUi::chipRow(m_groupChips, content(), QStringLiteral("groupSelector"));
    m_form->addWidget(row);
}

// Places the caption and field first, then the optional hint, then the error line. The error line
// is created even when the caller passes no pointer for it.
QLineEdit* FinanceFormPage::addAmountField(QLabel** caption, QLabel** hint, QLabel** error)
{
    QLineEdit* field = FormKit::field(content(), m_form, caption);
    FinanceForm::acceptAmountsOnly(field);
    if (hint)
        *hint = addHint();
    QLabel* line = FormKit::errorLine(content());
    m_form->addWidget(line);
    if (error)
        *error = line;
    return field;
}

QLineEdit* FinanceFormPage::addSumField(QLabel** hint)
{
    m_sum = addAmountField(&m_sumCaption, hint, &m_sumError);
    m_sum->setObjectName(QStringLiteral("sumField"));
    return m_sum;
}

QComboBox* FinanceFormPage::addMethodChoice()
{
    m_method = addChoice(QStringLiteral("methodBox"), &m_methodCaption);
    // QComboBox emits activated only for a user's choice, so refilling the box in setChoices()
    // does not change the entry. The row is a position in paymentMethods().
    connect(m_method, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < FinanceLabels::paymentMethods().size())
            choosePaymentMethod(FinanceLabels::paymentMethods()[index]);
    });
    return m_method;
}

QComboBox* FinanceFormPage::addChoice(const QString& name, QLabel** caption)
{
    QLabel* label = FormKit::textLabel(content(), 12, false, true);
    m_form->addWidget(label);
    if (caption)
        *caption = label;
    auto* box = new QComboBox(content());
    box->setObjectName(name);
    box->setMinimumHeight(36);
    m_form->addWidget(box);
    return box;
}

void FinanceFormPage::setChoices(QComboBox* box, const QStringList& labels)
{
    // Read before clear(), which resets the index to -1. Row 2 stays row 2 in the new language,
    // and a box filled for the first time gets -1 back, so no row is chosen for the user.
    const int chosen = box->currentIndex();
    box->clear();
    box->addItems(labels);
    box->setCurrentIndex(chosen);
}

QLineEdit* FinanceFormPage::addTextField(const QString& name, QLabel** caption)
{
    QLineEdit* field = FormKit::field(content(), m_form, caption);
    field->setObjectName(name);
    return field;
}

QPlainTextEdit* FinanceFormPage::addComment()
{
    m_commentCaption = FormKit::textLabel(content(), 12, false, true);
    m_form->addWidget(m_commentCaption);
    m_comment = new QPlainTextEdit(content());
    m_comment->setObjectName(QStringLiteral("commentField"));
    // Tab moves on to the next field instead of typing a tab character.
    m_comment->setTabChangesFocus(true);
    // Room for three lines plus 16 pixels: a line spacing of 17 gives a height of 67.
    m_comment->setFixedHeight(m_comment->fontMetrics().lineSpacing() * 3 + 16);
    m_form->addWidget(m_comment);
    return m_comment;
}

void FinanceFormPage::showDate()
{
    m_date->setText(FinanceForm::dateText(date(), true));
}

// Checks the chip of this group and unchecks the others. It changes only the display, not the
// entry.
void FinanceFormPage::showGroup(FinanceGroup group)
{
    for (QPushButton* chip : m_groupChips)
        chip->setChecked(chip->property("group").toInt() == static_cast<int>(group));
}

void FinanceFormPage::showForm()
{
    m_loaded = true;
    m_frame.showLoading(false);
    m_save->show();
}

void FinanceFormPage::leaveAfterFailedRead(const QString& message)
{
    SnackBar::showError(this, message);
    // Pops only while this page is on top; otherwise the pop would close a different page.
    if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
        nav->pop();
}

// Returns true when there is no message, so a check can use the result as "this field passed". An
// earlier message is cleared in that case.
bool FinanceFormPage::showError(QLabel* error, const std::optional<QString>& message)
{
    error->setVisible(message.has_value());
    error->setText(message.value_or(QString()));
    return !message;
}

QCoro::Task<> FinanceFormPage::openDatePicker()
{
    const std::optional<DateTimeValue> current = date();
    const QDate day = today();
    const QDate initial = current ? current->toQDateTime().date() : day;
    // The page may be gone by the time a day is picked; the guarded pointer then turns the
    // callback into a no-op.
    QPointer<FinanceFormPage> self(this);
    return DatePicker::open(this, initial, FinanceForm::firstDay(day), FinanceForm::lastDay(day), [self](QDate picked) {
        if (self)
            self->pickDate(picked);
    });
}

void FinanceFormPage::pickDate(const QDate& day)
{
    if (!day.isValid())
        return;
    // The entry changes first, because showDate() reads the day back through date().
    setDate(FinanceForm::dayStart(day));
    showDate();
}

void FinanceFormPage::save()
{
    // check() comes last, so messages appear only on a loaded form with no save under way.
    // m_saving blocks a second send until the reply arrives.
    if (!m_loaded || m_saving || !check())
        return;
    // Set before send(), so that a reply arriving during the call is still undone properly by
    // finishSave().
    m_saving = true;
    m_save->setEnabled(false);
    QPointer<FinanceFormPage> self(this);
    send([self](const FinanceChangeOutcome& outcome) {
        if (self)
            self->finishSave(outcome);
    });
}

void FinanceFormPage::finishSave(const FinanceChangeOutcome& outcome)
{
    // Reset for both outcomes, so a failed save can be tried again.
    m_saving = false;
    m_save->setEnabled(true);
    if (outcome.kind == FinanceChangeOutcome::Kind::Failed) {
        // Stay with what was typed.
        SnackBar::showError(this, FinanceLabels::failureText(outcome.message, *l10n()));
        return;
    }
    if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
        nav->pop();
}
