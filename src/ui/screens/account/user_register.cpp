/*
 * Collects a name, a phone or e-mail and, where needed, a password, and registers by password or
 * through the messenger. All widgets are made in the constructor; the country and m_otherWays then
 * decide in layoutForm() which are visible, and validate() checks by the same conditions. Both
 * submits go through start(), a busy check, validate() and beginRequest() before they add their
 * event to the bloc. An accepted registration comes back in onState(), which pushes UserConfirm
 * with the identifier and the SMS data, while other states go to followStartOrError().
 */
#include "ui/screens/account/user_register.h"

#include "core/helpers/account_rules.h"
#include "core/services/analytics_service.h"
#include "core/services/app_config.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/screens/account/user_confirm.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/external_link.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/max_gradient_button.h"
#include "ui/widgets/my_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace AccountScreens;

UserRegister::UserRegister(QWidget* parent)
    : AccountForm(parent)
{
    // The login opens this page by replacement, so there is no login page beneath to pop to, and a
    // new one takes this page's place.
    setBackAction(bar(), [this] {
        if (Navigator* navigator = this->navigator())
            navigator->pushReplacementNamed(QString::fromLatin1(Routes::userLogin));
    });
    const ScrollColumn scroll = addBody(QMargins(12, 12, 12, 12), 8);
    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
    m_name = new AccountField(AccountField::Kind::Text, scroll.content);
    inner->addWidget(m_name);
    inner->addWidget(makePhoneField(scroll.content));
    inner->addWidget(makeEmailField(scroll.content));
    // buildMaxBlock() sets m_maxBlock and buildPasswordCard() sets m_passwordCard, so each call
    // must come before the addWidget() that uses the pointer.
    buildMaxBlock(scroll.content);
    inner->addWidget(m_maxBlock);
    buildPasswordCard(scroll.content);
    scroll.column->addWidget(m_passwordCard);
    scroll.column->addWidget(makeAgreementRow(scroll.content));
    scroll.column->addStretch();
    AccountField::shareEye({m_password, m_confirmation});
    // Needs m_max and m_register, which it uses without a null check, so it runs after both have
    // been built.
    refreshButtons();
}

UserRegister::~UserRegister() = default;

// The messenger button and the way to the other ways of registering (Russia only).
void UserRegister::buildMaxBlock(QWidget* parent)
{
    m_maxBlock = new QWidget(parent);
    auto* maxLayout = new QVBoxLayout(m_maxBlock);
    maxLayout->setContentsMargins(0, 40, 0, 0);
    maxLayout->setSpacing(16);
    m_max = new MaxGradientButton(m_maxBlock);
    m_max->setRadius(8);
    maxLayout->addWidget(m_max);
    m_otherWaysButton = textButton(m_maxBlock);
    connect(m_otherWaysButton, &QPushButton::clicked, this, [this] { setOtherWaysShown(!m_otherWays); });
    maxLayout->addWidget(m_otherWaysButton, 0, Qt::AlignHCenter);
}

// The password, its confirmation and the registration button.
void UserRegister::buildPasswordCard(QWidget* parent)
{
    QVBoxLayout* second = nullptr;
    m_passwordCard = FormKit::card(parent, &second, 16);
    m_password = new AccountField(AccountField::Kind::Password, m_passwordCard);
    m_confirmation = new AccountField(AccountField::Kind::Password, m_passwordCard);
    m_register = new MyButton(m_passwordCard);
    second->addWidget(m_password);
    second->addWidget(m_confirmation);
    second->addSpacing(40);
    second->addWidget(m_register);
}

// "By registering you accept the terms of service", the terms a link.
QWidget* UserRegister::makeAgreementRow(QWidget* parent)
{
    auto* agreementRow = new QWidget(parent);
    agreementRow->setFixedHeight(70);
    auto* agreementLayout = new QHBoxLayout(agreementRow);
    agreementLayout->setSpacing(0);
    agreementLayout->addStretch();
    m_agreement = new QLabel(agreementRow);
    m_terms = new QLabel(agreementRow);
    m_terms->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).link.name()));
    m_terms->setCursor(Qt::PointingHandCursor);
    m_terms->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label reports a click on its link instead of opening it, and the slot ignores the href.
    // The word "agreement" set in retranslate() is just a placeholder, and the real address comes
    // from AppConfig.
    connect(m_terms, &QLabel::linkActivated, this,
        [this](const QString&) { openExternalLink(this, AppConfig::agreementUrl()); });
    agreementLayout->addWidget(m_agreement);
    agreementLayout->addWidget(m_terms);
    agreementLayout->addStretch();
    return agreementRow;
}

void UserRegister::started()
{
    if (AnalyticsService* sink = analytics(this))
        sink->logScreenView(QStringLiteral("register"));
}

void UserRegister::retranslate()
{
    const auto l = l10n();
    bar()->setTitle(l->registration());
    m_name->setLabel(l->fio());
    phoneField()->setLabel(l->phone_number());
    emailField()->setLabel(l->auth_email());
    m_max->setLabel(QStringLiteral("Зарегистрироваться через MAX"));
    m_otherWaysButton->setText(
        m_otherWays ? QStringLiteral("Скрыть другие способы") : QStringLiteral("Другие способы регистрации"));
    m_password->setLabel(l->auth_password());
    m_confirmation->setLabel(l->auth_confirm_password());
    m_register->setLabel(l->auth_register());
    m_agreement->setText(l->auth_register_agreement());
    // The translated text is placed inside rich text, so it is escaped; a "<" or "&" in it would
    // otherwise be read as markup.
    m_terms->setText(QStringLiteral("<a href=\"agreement\" style=\"color:%1; text-decoration:none;\">%2</a>")
                         .arg(currentTheme(this).link.name(), l->auth_terms_of_service().toHtmlEscaped()));
}

void UserRegister::countryChecked()
{
    // A hidden password field does not take the focus.
    AccountField::chain({m_name, isRussia() ? phoneField() : emailField(), m_password, m_confirmation});
    // The form is laid out for the country before the stack switches to it, so fields of the other
    // country do not flash up.
    layoutForm();
    stack()->setCurrentIndex(1);
}

void UserRegister::setOtherWaysShown(bool shown)
{
    // The toggle's caption, the visible cards and the loading marks all read this flag, so it is
    // set first and the three are refreshed after it.
    m_otherWays = shown;
    retranslate();
    layoutForm();
    refreshButtons();
}

void UserRegister::layoutForm()
{
    // Both identifier fields exist in every country and one is hidden. identifier() and validate()
    // choose by the same test, so they read the visible one.
    phoneField()->setVisible(isRussia());
    emailField()->setVisible(!isRussia());
    m_maxBlock->setVisible(isRussia());
    // Outside Russia the password is the one way to register, so the card shows whatever
    // m_otherWays says.
    m_passwordCard->setVisible(!isRussia() || m_otherWays);
}

void UserRegister::refreshButtons()
{
    m_max->setLoading(isBusy() && !m_otherWays);
    // Both buttons get an empty function while a request runs and their submit back when it ends,
    // so this method must run after each change of the busy flag.
    m_max->setAction(isBusy() ? std::function<void()>() : [this] { registerWithMax(); });
    m_register->setLoading(isBusy() && m_otherWays);
    m_register->setAction(isBusy() ? std::function<void()>() : [this] { registerUser(); });
}

QString UserRegister::identifier() const
{
    return isRussia() ? phoneField()->text() : emailField()->text();
}

bool UserRegister::validate()
{
    const auto l = l10n();
    // A name of three spaces is trimmed to an empty string and refused like a blank one.
    bool valid = m_name->setError(
        m_name->text().trimmed().isEmpty() ? std::optional<QString>(l->validation_full_name_empty()) : std::nullopt);
    // Each check runs even when an earlier one has failed, because &= evaluates its right side, so
    // one press marks all the wrong fields.
    if (isRussia())
        valid &= phoneField()->setError(
            ruleMessage(*l, AccountRules::phoneError(phoneField()->text(), "validation_phone_empty")));
    else
        valid &= emailField()->setError(ruleMessage(*l, AccountRules::emailError(emailField()->text())));
    // The same condition shows the card in layoutForm(). Without it, errors in hidden password
    // fields would stop a messenger registration and nobody could see why.
    if (!isRussia() || m_otherWays) {
        valid &= m_password->setError(ruleMessage(*l, AccountRules::passwordError(m_password->text(), 6)));
        valid &= m_confirmation->setError(
            ruleMessage(*l, AccountRules::confirmationError(m_password->text(), m_confirmation->text())));
    }
    return valid;
}

void UserRegister::registerUser()
{
    start();
    // The order matters: || stops at the first refusal, so beginRequest() is reached only by a
    // form that is not busy and has passed its rules.
    if (isBusy() || !validate() || !beginRequest())
        return;
    // Kept before the event is added, because the field may have been edited by the time the
    // answer arrives and the confirmation page needs the value that was sent.
    m_submitted = identifier();
    bloc()->add(UserRegisterEvent {m_submitted, m_name->text(), m_password->text(), m_confirmation->text()});
}

void UserRegister::registerWithMax()
{
    start();
    if (isBusy() || !validate() || !beginRequest())
        return;
    // Logged after beginRequest() has agreed, so a press refused by the rules is not counted as a
    // started registration.
    if (AnalyticsService* sink = analytics(this))
        sink->logCustomEvent(QStringLiteral("max_auth_started"),
            AnalyticsParams {{QStringLiteral("intent"), QStringLiteral("register")}});
    bloc()->add(UserStartMaxRegisterEvent {phoneField()->text(), m_name->text()});
}

void UserRegister::onState()
{
    const UserState state = bloc()->state();
    if (auto accepted = std::get_if<UserRegisterStateState>(&state)) {
        // This page stays in the stack under the confirmation, so its buttons must be freed for a
        // visitor who comes back.
        setBusy(false);
        if (AnalyticsService* sink = analytics(this))
            sink->reportEvent(QStringLiteral("user_registration"));
        // registerWithMax() does not set m_submitted, so when it is empty the identifier is taken
        // from the visible field.
        if (Navigator* navigator = this->navigator())
            navigator->push(
                navigator->makePage<UserConfirm>(m_submitted.isEmpty() ? identifier() : m_submitted, accepted->sms));
        return;
    }
    followStartOrError(state);
}
