/*
 * Takes the confirmation code the user received and sends it to the user bloc. The address and
 * m_sms given at construction decide the wording and which of two events goes out: the ordinary
 * confirmation with the code as a number, or the messenger fallback with the code as typed.
 * onConfirm() blocks repeats through m_loading, and onState() either opens the projects page or
 * frees the form after an error. The bloc comes from start(), which needs an AppScope, so
 * onConfirm() calls it first.
 */
#include "ui/screens/account/user_confirm.h"

#include "core/helpers/account_rules.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace AccountScreens;

UserConfirm::UserConfirm(QString phone, SmsEntity sms, QWidget* parent)
    : Page(parent)
    , m_phoneText(std::move(phone))
    , m_sms(std::move(sms))
    , m_bar(new AppBar(this))
{
    // Back opens the registration page by name instead of popping: MaxAuthWaitingScreen replaces
    // itself with this page, so it is no longer underneath.
    setBackAction(m_bar, [this] {
        if (Navigator* navigator = this->navigator())
            navigator->pushNamed(QString::fromLatin1(Routes::userRegister));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(12, 16, 12, 12), 12);
    m_sent = new QLabel(scroll.content);
    m_sent->setWordWrap(true);
    m_sent->setAlignment(Qt::AlignCenter);
    scroll.column->addWidget(m_sent);
    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
    m_code = new AccountField(AccountField::Kind::Digits, scroll.content);
    inner->addWidget(m_code);
    inner->addSpacing(16);
    m_done = new MyButton(scroll.content);
    m_done->setAction([this] { onConfirm(); });
    inner->addWidget(m_done);
    scroll.column->addStretch();
    layout->addWidget(scroll.area);
    connect(m_code->edit(), &QLineEdit::returnPressed, this, &UserConfirm::onConfirm);
    QMetaObject::invokeMethod(this, &UserConfirm::start, Qt::QueuedConnection);
}

UserConfirm::~UserConfirm() = default;

void UserConfirm::start()
{
    // Runs once, inside the window: queued after construction, or earlier when an
    // action comes first.
    if (m_started || !AppScope::of(this))
        return;
    // Stays false when no scope was found, so onConfirm() can try again later.
    m_started = true;
    m_bloc = userBloc(this);
    if (m_bloc)
        connect(m_bloc.get(), &UserBloc::changed, this, &UserConfirm::onState);
    m_code->edit()->setFocus();
}

bool UserConfirm::isMessengerFallback() const
{
    // This one test picks both the text in retranslate() and the event in onConfirm(), which keeps
    // the two in step.
    return m_sms.flowType == QStringLiteral("max_fallback_sms");
}

bool UserConfirm::confirmsEmail() const
{
    // The international registration confirms an e-mail address with the same code
    // screen; its texts name the letter, not a text message to a phone.
    return m_phoneText.contains(QLatin1Char('@'));
}

void UserConfirm::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->registration_confirmation());
    if (isMessengerFallback())
        m_sent->setText(QStringLiteral("Мы отправили SMS-код на ") + m_phoneText);
    else
        m_sent->setText(
            confirmsEmail() ? l->confirmation_code_sent_email(m_phoneText) : l->confirmation_code_sent(m_phoneText));
    m_code->setLabel(confirmsEmail() ? l->email_code() : l->sms_code());
    m_done->setLabel(l->done());
}

void UserConfirm::onConfirm()
{
    start();
    // Inert while a confirmation is under way: a second press would send it twice.
    if (m_loading)
        return;
    const QString typed = m_code->text();
    const QString emptyError = confirmsEmail() ? l10n()->email_code_empty_error() : l10n()->sms_code_empty_error();
    // nullopt clears the error of an earlier try before the new code is sent.
    if (!m_code->setError(typed.isEmpty() ? std::optional<QString>(emptyError) : std::nullopt))
        return;
    if (!m_bloc) {
        showError(this, QStringLiteral("UserBloc is not available"));
        return;
    }
    // Set before an event is added, so an answer delivered during add() can reset it. An exit
    // below that sends nothing has to undo this line and the next.
    m_loading = true;
    m_done->setLoading(true);
    if (!isMessengerFallback()) {
        // The field takes digits only; a code too long for a number is refused here.
        bool ok = false;
        // The number must fit an int, at most 2147483647: "1234" gives 1234, while "99999999999"
        // sets ok to false.
        const int code = typed.toInt(&ok);
        if (!ok) {
            m_loading = false;
            m_done->setLoading(false);
            m_code->setError(l10n()->sms_code_empty_error());
            return;
        }
        // Stored in the member, so a second try overwrites the code of the first.
        m_sms.smsCode = code;
        m_bloc->add(UserConfirmEvent {m_sms});
        return;
    }
    // Sent as text, so "0123" keeps its leading zero. The session is named by sessionId, or by
    // data when that is absent.
    m_bloc->add(UserConfirmMaxSmsFallbackEvent {m_sms.sessionId.value_or(m_sms.data), typed});
}

void UserConfirm::onState()
{
    const UserState state = m_bloc->state();
    if (auto confirmed = std::get_if<UserConfirmStateState>(&state)) {
        // Only a user with a positive id opens the projects page; a missing user or id 0 does not.
        if (confirmed->user && confirmed->user->id > 0)
            if (Navigator* navigator = this->navigator())
                navigator->pushNamed(QString::fromLatin1(Routes::projects));
    } else if (auto error = std::get_if<UserErrorState>(&state); error && isOnTop(this)) {
        // Frees the form so that the code can be corrected and sent again.
        m_loading = false;
        m_done->setLoading(false);
        // The refusal gets its own wording only for an e-mail address; for a phone, and for any
        // other error, errorText() supplies the message.
        const bool codeRefused = error->message.trimmed() == QLatin1String("phone_confirmation_error");
        showMessage(
            this, codeRefused && confirmsEmail() ? l10n()->email_confirmation_error() : errorText(*l10n(), *error));
    }
}
