#include "ui/screens/account/user_register.h"

#include "core/helpers/account_rules.h"
#include "core/services/analytics_service.h"
#include "core/services/app_config.h"
#include "core/services/url_launcher.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/screens/account/max_auth_waiting_screen.h"
#include "ui/screens/account/user_confirm.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/max_gradient_button.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace AccountScreens;

UserRegister::UserRegister(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
    , m_stack(new QStackedWidget(this))
{
    setBackAction(m_bar, [this] {
        if (Navigator* navigator = this->navigator())
            navigator->pushReplacementNamed(QString::fromLatin1(Routes::userLogin));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack);
    m_stack->addWidget(new LoaderWidget({}, m_stack));

    const ScrollColumn scroll = makeScrollColumn(m_stack, QMargins(12, 12, 12, 12), 8);
    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
    m_name = new AccountField(AccountField::Kind::Text, scroll.content);
    m_phone = new AccountField(AccountField::Kind::Phone, scroll.content);
    m_email = new AccountField(AccountField::Kind::Text, scroll.content);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    inner->addWidget(m_name);
    inner->addWidget(m_phone);
    inner->addWidget(m_email);
    m_maxBlock = new QWidget(scroll.content);
    auto* maxLayout = new QVBoxLayout(m_maxBlock);
    maxLayout->setContentsMargins(0, 40, 0, 0);
    maxLayout->setSpacing(16);
    m_max = new MaxGradientButton(m_maxBlock);
    m_max->setRadius(8);
    maxLayout->addWidget(m_max);
    m_otherWaysButton = textButton(m_maxBlock);
    connect(m_otherWaysButton, &QPushButton::clicked, this, [this] { setOtherWaysShown(!m_otherWays); });
    maxLayout->addWidget(m_otherWaysButton, 0, Qt::AlignHCenter);
    inner->addWidget(m_maxBlock);

    QVBoxLayout* second = nullptr;
    m_passwordCard = FormKit::card(scroll.content, &second, 16);
    m_password = new AccountField(AccountField::Kind::Password, m_passwordCard);
    m_confirmation = new AccountField(AccountField::Kind::Password, m_passwordCard);
    m_register = new MyButton(m_passwordCard);
    second->addWidget(m_password);
    second->addWidget(m_confirmation);
    second->addSpacing(40);
    second->addWidget(m_register);
    scroll.column->addWidget(m_passwordCard);

    auto* agreementRow = new QWidget(scroll.content);
    agreementRow->setFixedHeight(70);
    auto* agreementLayout = new QHBoxLayout(agreementRow);
    agreementLayout->setSpacing(0);
    agreementLayout->addStretch();
    m_agreement = new QLabel(agreementRow);
    m_terms = new QLabel(agreementRow);
    m_terms->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).link.name()));
    m_terms->setCursor(Qt::PointingHandCursor);
    m_terms->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_terms, &QLabel::linkActivated, this, [this](const QString&) {
        AppScope* scope = AppScope::of(this);
        if (auto launcher = scope ? scope->container().get<UrlLauncher>() : nullptr)
            UrlLauncher::openLink(*launcher, AppConfig::agreementUrl());
    });
    agreementLayout->addWidget(m_agreement);
    agreementLayout->addWidget(m_terms);
    agreementLayout->addStretch();
    scroll.column->addWidget(agreementRow);
    scroll.column->addStretch();
    m_stack->addWidget(scroll.area);

    connect(m_password, &AccountField::eyeClicked, this, [this] {
        m_passwordHidden = !m_passwordHidden;
        m_password->setObscured(m_passwordHidden);
        m_confirmation->setObscured(m_passwordHidden);
    });
    connect(m_confirmation, &AccountField::eyeClicked, m_password, &AccountField::eyeClicked);
    m_phone->setText(QStringLiteral("+7"));
    refreshButtons();
    QMetaObject::invokeMethod(this, &UserRegister::start, Qt::QueuedConnection);
}

UserRegister::~UserRegister() = default;

void UserRegister::start()
{
    // Runs once, inside the window: queued after construction, or earlier when an
    // action comes first.
    if (m_started || !AppScope::of(this))
        return;
    m_started = true;
    m_bloc = userBloc(this);
    if (m_bloc)
        connect(m_bloc.get(), &UserBloc::changed, this, &UserRegister::onState);
    checkCountry();
    if (AnalyticsService* sink = analytics(this))
        sink->logScreenView(QStringLiteral("register"));
}

void UserRegister::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->registration());
    m_name->setLabel(l->fio());
    m_phone->setLabel(l->phone_number());
    m_email->setLabel(l->auth_email());
    m_max->setLabel(QStringLiteral("Зарегистрироваться через MAX"));
    m_otherWaysButton->setText(
        m_otherWays ? QStringLiteral("Скрыть другие способы") : QStringLiteral("Другие способы регистрации"));
    m_password->setLabel(l->auth_password());
    m_confirmation->setLabel(l->auth_confirm_password());
    m_register->setLabel(l->auth_register());
    m_agreement->setText(l->auth_register_agreement());
    m_terms->setText(QStringLiteral("<a href=\"agreement\" style=\"color:%1; text-decoration:none;\">%2</a>")
                         .arg(currentTheme(this).link.name(), l->auth_terms_of_service().toHtmlEscaped()));
}

QCoro::Task<> UserRegister::checkCountry()
{
    QPointer<UserRegister> self(this);
    const QPointer<QWidget> widget(this); // named: no temporary inside the co_await (g++ 12)
    const bool russia = co_await isUserInRussia(widget);
    if (!self)
        co_return;
    m_russia = russia;
    m_countryKnown = true;
    if (!russia)
        m_phone->setText(QString());
    // A hidden password field does not take the focus.
    AccountField::chain({m_name, russia ? m_phone : m_email, m_password, m_confirmation});
    layoutForm();
    m_stack->setCurrentIndex(1);
}

void UserRegister::setOtherWaysShown(bool shown)
{
    m_otherWays = shown;
    retranslate();
    layoutForm();
    refreshButtons();
}

void UserRegister::layoutForm()
{
    m_phone->setVisible(m_russia);
    m_email->setVisible(!m_russia);
    m_maxBlock->setVisible(m_russia);
    m_passwordCard->setVisible(!m_russia || m_otherWays);
}

void UserRegister::refreshButtons()
{
    m_max->setLoading(m_busy && !m_otherWays);
    m_max->setAction(m_busy ? std::function<void()>() : [this] { registerWithMax(); });
    m_register->setLoading(m_busy && m_otherWays);
    m_register->setAction(m_busy ? std::function<void()>() : [this] { registerUser(); });
}

QString UserRegister::identifier() const
{
    return m_russia ? m_phone->text() : m_email->text();
}

bool UserRegister::validate()
{
    const auto l = l10n();
    bool valid = m_name->setError(
        m_name->text().trimmed().isEmpty() ? std::optional<QString>(l->validation_full_name_empty()) : std::nullopt);
    if (m_russia)
        valid
            &= m_phone->setError(ruleMessage(*l, AccountRules::phoneError(m_phone->text(), "validation_phone_empty")));
    else
        valid &= m_email->setError(ruleMessage(*l, AccountRules::emailError(m_email->text())));
    if (!m_russia || m_otherWays) {
        valid &= m_password->setError(ruleMessage(*l, AccountRules::passwordError(m_password->text(), 6)));
        valid &= m_confirmation->setError(
            ruleMessage(*l, AccountRules::confirmationError(m_password->text(), m_confirmation->text())));
    }
    return valid;
}

void UserRegister::registerUser()
{
    start();
    if (m_busy || !validate())
        return;
    if (!m_bloc) {
        showError(this, QStringLiteral("UserBloc is not available"));
        return;
    }
    m_busy = true;
    refreshButtons();
    m_submitted = identifier();
    m_bloc->add(UserRegisterEvent {m_submitted, m_name->text(), m_password->text(), m_confirmation->text()});
}

void UserRegister::registerWithMax()
{
    start();
    if (m_busy || !validate())
        return;
    if (!m_bloc) {
        showError(this, QStringLiteral("UserBloc is not available"));
        return;
    }
    m_busy = true;
    refreshButtons();
    if (AnalyticsService* sink = analytics(this))
        sink->logCustomEvent(QStringLiteral("max_auth_started"),
            AnalyticsParams {{QStringLiteral("intent"), QStringLiteral("register")}});
    m_bloc->add(UserStartMaxRegisterEvent {m_phone->text(), m_name->text()});
}

void UserRegister::onState()
{
    const UserState state = m_bloc->state();
    if (auto accepted = std::get_if<UserRegisterStateState>(&state)) {
        m_busy = false;
        refreshButtons();
        if (AnalyticsService* sink = analytics(this))
            sink->reportEvent(QStringLiteral("user_registration"));
        if (Navigator* navigator = this->navigator())
            navigator->push(new UserConfirm(m_submitted.isEmpty() ? identifier() : m_submitted, accepted->sms));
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
