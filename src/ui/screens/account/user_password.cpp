#include "ui/screens/account/user_password.h"

#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace AccountScreens;

UserPassword::UserPassword(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
    , m_stack(new QStackedWidget(this))
{
    setBackAction(m_bar, [this] { back(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack);
    m_stack->addWidget(new LoaderWidget({}, m_stack));
    const ScrollColumn scroll = makeScrollColumn(m_stack, QMargins(12, 12, 12, 12), 8);
    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
    m_info = new QLabel(scroll.content);
    m_info->setWordWrap(true);
    inner->addWidget(m_info);
    m_phone = new AccountField(AccountField::Kind::Phone, scroll.content);
    m_email = new AccountField(AccountField::Kind::Text, scroll.content);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_code = new AccountField(AccountField::Kind::Digits, scroll.content);
    m_password = new AccountField(AccountField::Kind::Password, scroll.content);
    m_button = new MyButton(scroll.content);
    for (QWidget* w : std::initializer_list<QWidget*> {m_phone, m_email, m_code, m_password})
        inner->addWidget(w);
    inner->addSpacing(16);
    inner->addWidget(m_button);
    scroll.column->addStretch();
    m_stack->addWidget(scroll.area);
    m_code->setObscured(true);
    connect(m_password, &AccountField::eyeClicked, this, [this] {
        m_hidden = !m_hidden;
        m_code->setObscured(m_hidden);
        m_password->setObscured(m_hidden);
    });
    m_button->setAction([this] { submit(); });
    m_phone->setText(QStringLiteral("+7"));
    setCodeSent(false);
    QMetaObject::invokeMethod(this, &UserPassword::start, Qt::QueuedConnection);
}

UserPassword::~UserPassword() = default;

void UserPassword::start()
{
    // Runs once, inside the window: queued after construction, or earlier when an
    // action comes first.
    if (m_started || !AppScope::of(this))
        return;
    m_started = true;
    m_bloc = userBloc(this);
    if (m_bloc) {
        connect(m_bloc.get(), &UserBloc::changed, this, &UserPassword::onState);
        // A code sent on an earlier visit opens the second stage at once.
        if (std::holds_alternative<UserGotCodeSuccessState>(m_bloc->state()))
            setCodeSent(true);
        m_bloc->add(UserInitEvent {});
    }
    checkCountry();
}

void UserPassword::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(m_russia ? l->password_recovery() : l->password_reset());
    m_info->setText(m_russia ? QStringLiteral("☎  ") + l->password_recovery_sms()
                             : QStringLiteral("✉  ") + l->password_recovery_email());
    const Theme theme = currentTheme(this);
    m_info->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 10px;")
                              .arg((m_russia ? theme.successBackground : theme.infoBackground).name(),
                                  (m_russia ? theme.successText : theme.infoText).name()));
    m_phone->setLabel(l->phone_number());
    m_email->setLabel(l->auth_email());
    m_code->setLabel(l->sms_code());
    m_password->setLabel(l->new_password());
    m_button->setLabel(!m_russia ? l->reset() : m_codeSent ? l->save() : l->ok());
}

QCoro::Task<> UserPassword::checkCountry()
{
    QPointer<UserPassword> self(this);
    const QPointer<QWidget> widget(this); // named: no temporary inside the co_await (g++ 12)
    const bool russia = co_await isUserInRussia(widget);
    if (!self)
        co_return;
    m_russia = russia;
    m_countryKnown = true;
    if (!russia)
        m_phone->setText(QString());
    m_phone->setVisible(russia);
    m_email->setVisible(!russia);
    AccountField::chain({russia ? m_phone : m_email, m_code, m_password});
    retranslate();
    m_stack->setCurrentIndex(1);
    (russia ? m_phone : m_email)->edit()->setFocus();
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
    start();
    if (!m_bloc) {
        showError(this, QStringLiteral("UserBloc is not available"));
        return;
    }
    const QString login = m_russia ? m_phone->text() : m_email->text();
    if (m_codeSent)
        m_bloc->add(UserRecoverPasswordEvent {login, m_password->text(), m_code->text()});
    else
        m_bloc->add(UserGetCodeEvent {login});
}

void UserPassword::back()
{
    start();
    Navigator* navigator = this->navigator();
    // A signed-in user who opened this page from the account page keeps the session
    // and goes back there.
    if (m_bloc && m_bloc->user()) {
        if (navigator && navigator->canPop())
            navigator->pop();
        else if (navigator)
            navigator->pushReplacementNamed(QString::fromLatin1(Routes::userLogin));
        return;
    }
    // A signed-out visitor is signed out again and goes back to the login.
    if (m_bloc)
        m_bloc->add(UserLogoutEvent {});
    if (navigator)
        navigator->pushReplacementNamed(QString::fromLatin1(Routes::userLogin));
}

void UserPassword::onState()
{
    const UserState state = m_bloc->state();
    if (std::holds_alternative<UserGotCodeSuccessState>(state)) {
        setCodeSent(true);
    } else if (auto error = std::get_if<UserErrorState>(&state)) {
        if (!isOnTop(this))
            return;
        showError(this, errorText(*l10n(), *error));
        setCodeSent(false);
    } else if (std::holds_alternative<UserRecoverPasswordSuccessState>(state)) {
        showSuccess(this, l10n()->success_password_changed());
        m_bloc->add(UserLogoutEvent {});
        if (Navigator* navigator = this->navigator())
            navigator->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::userLogin), Navigator::removeAll());
    }
}
