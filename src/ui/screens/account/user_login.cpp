#include "ui/screens/account/user_login.h"

#include "core/helpers/account_rules.h"
#include "core/services/analytics_service.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/screens/account/max_auth_waiting_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/max_gradient_button.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"

#include <QEasingCurve>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace AccountScreens;

UserLogin::UserLogin(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
    , m_stack(new QStackedWidget(this))
{
    removeBackButton(m_bar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack);
    m_stack->addWidget(new LoaderWidget({}, m_stack));

    // Russian body: the messenger card in the middle, the password form under it.
    {
        const ScrollColumn scroll = makeScrollColumn(m_stack, QMargins(12, 0, 12, 12), 0);
        m_topGap = new QWidget(scroll.content);
        m_topGap->setFixedHeight(10);
        scroll.column->addWidget(m_topGap);
        QVBoxLayout* inner = nullptr;
        scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
        m_max = new MaxGradientButton(scroll.content);
        m_max->setRadius(8);
        inner->addWidget(m_max);
        m_passwordToggle = textButton(scroll.content);
        connect(m_passwordToggle, &QPushButton::clicked, this, [this] { setPasswordFormShown(!m_passwordForm); });
        inner->addWidget(m_passwordToggle);
        m_registerRu = textButton(scroll.content);
        connect(m_registerRu, &QPushButton::clicked, this, [this] { openRoute(Routes::userRegister); });
        inner->addWidget(m_registerRu);
        scroll.column->addSpacing(8);
        QVBoxLayout* form = nullptr;
        m_passwordCard = FormKit::card(scroll.content, &form, 16);
        m_phone = new AccountField(AccountField::Kind::Phone, m_passwordCard);
        m_passwordRu = new AccountField(AccountField::Kind::Password, m_passwordCard);
        m_loginRu = new MyButton(m_passwordCard);
        m_forgotRu = textButton(m_passwordCard);
        form->addWidget(m_phone);
        form->addWidget(m_passwordRu);
        form->addSpacing(16);
        form->addWidget(m_loginRu);
        form->addWidget(m_forgotRu);
        connect(m_forgotRu, &QPushButton::clicked, this, [this] { openRoute(Routes::userPassword); });
        m_passwordCard->hide();
        scroll.column->addWidget(m_passwordCard);
        scroll.column->addStretch();
        m_stack->addWidget(scroll.area);
        m_gapAnimation = new QVariantAnimation(this);
        m_gapAnimation->setDuration(400);
        m_gapAnimation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_gapAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_topGap->setFixedHeight(value.toInt()); });
    }

    // International body: e-mail and password.
    {
        const ScrollColumn scroll = makeScrollColumn(m_stack, QMargins(12, 12, 12, 12), 0);
        QVBoxLayout* inner = nullptr;
        scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
        m_emailInfo = new QLabel(scroll.content);
        m_emailInfo->setWordWrap(true);
        const Theme theme = currentTheme(this);
        m_emailInfo->setStyleSheet(
            QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 10px;")
                .arg(theme.infoBackground.name(), theme.infoText.name(), theme.infoBorder.name()));
        inner->addWidget(m_emailInfo);
        m_email = new AccountField(AccountField::Kind::Text, scroll.content);
        m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        m_passwordIntl = new AccountField(AccountField::Kind::Password, scroll.content);
        m_loginIntl = new MyButton(scroll.content);
        inner->addWidget(m_email);
        inner->addWidget(m_passwordIntl);
        inner->addSpacing(16);
        inner->addWidget(m_loginIntl);
        auto* row = new QHBoxLayout;
        m_forgotIntl = textButton(scroll.content);
        m_registerIntl = textButton(scroll.content);
        for (QPushButton* cell : {m_forgotIntl, m_registerIntl}) {
            cell->setFixedHeight(70);
            row->addWidget(cell, 1);
        }
        connect(m_forgotIntl, &QPushButton::clicked, this, [this] { openRoute(Routes::userPassword); });
        connect(m_registerIntl, &QPushButton::clicked, this, [this] { openRoute(Routes::userRegister); });
        scroll.column->addLayout(row);
        scroll.column->addStretch();
        m_stack->addWidget(scroll.area);
    }

    for (AccountField* password : {m_passwordRu, m_passwordIntl})
        connect(password, &AccountField::eyeClicked, this, [this] {
            m_passwordHidden = !m_passwordHidden;
            m_passwordRu->setObscured(m_passwordHidden);
            m_passwordIntl->setObscured(m_passwordHidden);
        });
    AccountField::chain({m_phone, m_passwordRu});
    AccountField::chain({m_email, m_passwordIntl});
    connect(m_passwordRu->edit(), &QLineEdit::returnPressed, this, &UserLogin::login);
    connect(m_passwordIntl->edit(), &QLineEdit::returnPressed, this, &UserLogin::login);

    m_phone->setText(QStringLiteral("+7"));
    // The root scope is reachable once the navigator holds the page.
    QMetaObject::invokeMethod(this, &UserLogin::start, Qt::QueuedConnection);
    refreshButtons();
}

UserLogin::~UserLogin() = default;

void UserLogin::start()
{
    // Runs once, inside the window: queued after construction, or earlier when an
    // action comes first.
    if (m_started || !AppScope::of(this))
        return;
    m_started = true;
    m_bloc = userBloc(this);
    if (m_bloc) {
        connect(m_bloc.get(), &UserBloc::changed, this, &UserLogin::onState);
        m_bloc->add(UserInitEvent {});
    }
    checkCountry();
    if (AnalyticsService* analytics = AccountScreens::analytics(this))
        analytics->logScreenView(QStringLiteral("login"));
}

void UserLogin::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->auth());
    // The messenger texts are Russian only, as the messenger is.
    m_max->setLabel(QStringLiteral("Войти через MAX"));
    m_passwordToggle->setText(
        m_passwordForm ? QStringLiteral("Скрыть вход по паролю") : QStringLiteral("Войти по паролю"));
    m_registerRu->setText(l->auth_register());
    m_phone->setLabel(l->phone_number());
    m_passwordRu->setLabel(l->auth_password());
    m_passwordIntl->setLabel(l->auth_password());
    m_loginRu->setLabel(l->auth());
    m_loginIntl->setLabel(l->auth());
    m_forgotRu->setText(l->auth_forgot_password());
    m_emailInfo->setText(QStringLiteral("✉  ") + l->email_login_international());
    m_email->setLabel(l->auth_email());
    m_forgotIntl->setText(l->auth_forgot_password());
    m_registerIntl->setText(l->auth_register());
}

AccountField* UserLogin::passwordField() const
{
    return m_russia ? m_passwordRu : m_passwordIntl;
}

MyButton* UserLogin::loginButton() const
{
    return m_russia ? m_loginRu : m_loginIntl;
}

QCoro::Task<> UserLogin::checkCountry()
{
    QPointer<UserLogin> self(this);
    const QPointer<QWidget> widget(this); // named: no temporary inside the co_await (g++ 12)
    const bool russia = co_await isUserInRussia(widget);
    if (!self)
        co_return;
    m_russia = russia;
    m_countryKnown = true;
    if (!russia)
        m_phone->setText(QString());
    showBody();
}

void UserLogin::showBody()
{
    m_stack->setCurrentIndex(m_russia ? 1 : 2);
    placeCard(false);
    if (!m_russia)
        m_email->edit()->setFocus();
}

void UserLogin::setPasswordFormShown(bool shown)
{
    m_passwordForm = shown;
    m_passwordCard->setVisible(shown);
    if (!shown) {
        m_phone->setError(std::nullopt);
        m_passwordRu->setError(std::nullopt);
    }
    retranslate();
    refreshButtons();
    placeCard(true);
}

bool UserLogin::gapSettled() const
{
    return m_gapAnimation->state() != QAbstractAnimation::Running;
}

void UserLogin::placeCard(bool animate)
{
    const int target = m_passwordForm ? 10 : std::max(10, m_stack->height() / 2 - 200);
    m_gapAnimation->stop();
    if (!animate) {
        m_topGap->setFixedHeight(target);
        return;
    }
    m_gapAnimation->setStartValue(m_topGap->height());
    m_gapAnimation->setEndValue(target);
    m_gapAnimation->start();
}

void UserLogin::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    if (m_gapAnimation->state() != QAbstractAnimation::Running)
        placeCard(false);
}

void UserLogin::refreshButtons()
{
    m_max->setLoading(m_busy && !m_passwordForm);
    m_max->setAction(m_busy ? std::function<void()>() : [this] { startMax(); });
    for (MyButton* button : {m_loginRu, m_loginIntl}) {
        button->setLoading(m_busy);
        button->setAction([this] {
            if (!m_busy)
                login();
        });
    }
}

void UserLogin::login()
{
    start();
    if (m_busy)
        return;
    const auto l = l10n();
    bool valid = true;
    QString identifier;
    if (m_russia) {
        // The rules apply only while the password form is shown.
        if (m_passwordForm) {
            valid &= m_phone->setError(ruleMessage(*l, AccountRules::phoneError(m_phone->text(), "phone_empty_error")));
            valid &= m_passwordRu->setError(ruleMessage(*l, AccountRules::passwordError(m_passwordRu->text(), 0)));
        }
        identifier = m_phone->text();
    } else {
        valid &= m_email->setError(ruleMessage(*l, AccountRules::emailError(m_email->text())));
        valid &= m_passwordIntl->setError(ruleMessage(*l, AccountRules::passwordError(m_passwordIntl->text(), 0)));
        identifier = m_email->text();
    }
    if (!valid)
        return;
    if (!m_bloc) {
        showError(this, QStringLiteral("UserBloc is not available"));
        return;
    }
    m_busy = true;
    refreshButtons();
    m_bloc->add(UserLoginEvent {identifier, passwordField()->text()});
}

void UserLogin::startMax()
{
    start();
    if (m_busy)
        return;
    if (AnalyticsService* analytics = AccountScreens::analytics(this))
        analytics->logCustomEvent(
            QStringLiteral("max_auth_started"), AnalyticsParams {{QStringLiteral("intent"), QStringLiteral("login")}});
    if (!m_bloc) {
        showError(this, QStringLiteral("UserBloc is not available"));
        return;
    }
    m_busy = true;
    refreshButtons();
    m_bloc->add(UserStartMaxLoginEvent {});
}

void UserLogin::openRoute(const char* route)
{
    if (Navigator* navigator = this->navigator())
        navigator->pushReplacementNamed(QString::fromLatin1(route));
}

void UserLogin::onState()
{
    const UserState state = m_bloc->state();
    if (auto success = std::get_if<UserLoginStateState>(&state)) {
        if (!success->user || success->user->id <= 0)
            return;
        m_busy = false;
        refreshButtons();
        if (AnalyticsService* analytics = AccountScreens::analytics(this))
            analytics->reportEvent(QStringLiteral("user_login"));
        if (Navigator* navigator = this->navigator())
            navigator->pushReplacementNamed(QString::fromLatin1(Routes::projects));
        return;
    }
    if (!isOnTop(this))
        return;
    // Only a start of this screen's own: a late poll answer of a waiting screen the
    // user has left must not bring it back.
    if (auto pending = std::get_if<UserMaxAuthPendingState>(&state); pending && m_busy) {
        m_busy = false;
        refreshButtons();
        navigator()->push(new MaxAuthWaitingScreen(pending->session));
    } else if (auto error = std::get_if<UserErrorState>(&state)) {
        m_busy = false;
        refreshButtons();
        showMessage(this, errorText(*l10n(), *error));
    }
}
