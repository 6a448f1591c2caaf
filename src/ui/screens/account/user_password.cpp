/*
 * Recovers a password in two stages on one card: a code is requested for a phone or an e-mail,
 * then sent back with the new password. m_codeSent tells the stages apart: setCodeSent() shows or
 * hides the code and password fields by it, and submit() picks the event by it. The answers of the
 * bloc move the stage in onState(), where a sent code opens the second, an error returns to the
 * first, and a changed password signs the user out and opens the login.
 */
#include "ui/screens/account/user_password.h"

#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/my_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace AccountScreens;

UserPassword::UserPassword(QWidget* parent)
    : AccountForm(parent)
{
    setBackAction(bar(), [this] { back(); });
    const ScrollColumn scroll = addBody(QMargins(12, 12, 12, 12), 8);
    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
    m_info = new QLabel(scroll.content);
    m_info->setWordWrap(true);
    inner->addWidget(m_info);
    inner->addWidget(makePhoneField(scroll.content));
    inner->addWidget(makeEmailField(scroll.content));
    m_code = new AccountField(AccountField::Kind::Digits, scroll.content);
    inner->addWidget(m_code);
    m_password = new AccountField(AccountField::Kind::Password, scroll.content);
    inner->addWidget(m_password);
    m_button = new MyButton(scroll.content);
    inner->addSpacing(16);
    inner->addWidget(m_button);
    scroll.column->addStretch();
    m_code->setObscured(true);
    AccountField::shareEye({m_code, m_password});
    m_button->setAction([this] { submit(); });
    // Has to come last: it touches m_code and m_password and, through retranslate(), m_info and
    // m_button, none of which is checked for null.
    setCodeSent(false);
}

UserPassword::~UserPassword() = default;

void UserPassword::started()
{
    if (!bloc())
        return;
    // A code sent on an earlier visit opens the second stage at once.
    if (std::holds_alternative<UserGotCodeSuccessState>(bloc()->state()))
        setCodeSent(true);
    bloc()->add(UserInitEvent {});
}

void UserPassword::retranslate()
{
    const auto l = l10n();
    // The title, the hint and its colours depend on the country, so countryChecked() calls this
    // method again once the country is known.
    bar()->setTitle(isRussia() ? l->password_recovery() : l->password_reset());
    m_info->setText(isRussia() ? QStringLiteral("☎  ") + l->password_recovery_sms()
                               : QStringLiteral("✉  ") + l->password_recovery_email());
    const Theme theme = currentTheme(this);
    m_info->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 10px;")
                              .arg((isRussia() ? theme.successBackground : theme.infoBackground).name(),
                                  (isRussia() ? theme.successText : theme.infoText).name()));
    phoneField()->setLabel(l->phone_number());
    emailField()->setLabel(l->auth_email());
    m_code->setLabel(l->sms_code());
    m_password->setLabel(l->new_password());
    // The caption follows the stage in Russia alone, where it goes from ok() to save(). Elsewhere
    // it is reset() in both stages.
    m_button->setLabel(!isRussia() ? l->reset() : m_codeSent ? l->save() : l->ok());
}

void UserPassword::countryChecked()
{
    AccountField* login = isRussia() ? phoneField() : emailField();
    phoneField()->setVisible(isRussia());
    emailField()->setVisible(!isRussia());
    // The chain is made here and not in the constructor, because its first field depends on the
    // country.
    AccountField::chain({login, m_code, m_password});
    retranslate();
    stack()->setCurrentIndex(1);
    login->edit()->setFocus();
}

void UserPassword::setCodeSent(bool sent)
{
    m_codeSent = sent;
    m_code->setVisible(sent);
    m_password->setVisible(sent);
    retranslate();
}

void UserPassword::submit()
{
    if (!hasHolder())
        return;
    const QString login = isRussia() ? phoneField()->text() : emailField()->text();
    // Both stages read the login from the field at the time of the press, so in the second stage
    // it must still hold the phone or e-mail the code was requested for.
    if (m_codeSent)
        bloc()->add(UserRecoverPasswordEvent {login, m_password->text(), m_code->text()});
    else
        bloc()->add(UserGetCodeEvent {login});
}

void UserPassword::back()
{
    start();
    Navigator* navigator = this->navigator();
    // A signed-in user who opened this page from the account page keeps the session
    // and goes back there.
    if (bloc() && bloc()->user()) {
        if (navigator && navigator->canPop())
            navigator->pop();
        else if (navigator)
            navigator->pushReplacementNamed(QString::fromLatin1(Routes::userLogin));
        return;
    }
    // A signed-out visitor is signed out again and goes back to the login.
    if (bloc())
        bloc()->add(UserLogoutEvent {});
    if (navigator)
        navigator->pushReplacementNamed(QString::fromLatin1(Routes::userLogin));
}

void UserPassword::onState()
{
    const UserState state = bloc()->state();
    if (std::holds_alternative<UserGotCodeSuccessState>(state)) {
        setCodeSent(true);
    } else if (auto error = std::get_if<UserErrorState>(&state)) {
        // With another page on top the error is passed over here: no message is shown and the
        // stage stays as it was.
        if (!isOnTop(this))
            return;
        showError(this, errorText(*l10n(), *error));
        // After an error the code and password fields are hidden again, and the next submit
        // requests a new code.
        setCodeSent(false);
    } else if (std::holds_alternative<UserRecoverPasswordSuccessState>(state)) {
        showSuccess(this, l10n()->success_password_changed());
        bloc()->add(UserLogoutEvent {});
        // The whole stack is cleared, because the account page may lie beneath when a signed-in
        // user came from there, and that session has just been ended.
        if (Navigator* navigator = this->navigator())
            navigator->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::userLogin), Navigator::removeAll());
    }
}
