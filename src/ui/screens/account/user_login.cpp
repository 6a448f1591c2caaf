/*
 * Runs a sign-in form whose body is chosen by country. countryChecked() builds one of two bodies
 * on its first call and keeps it, so the widgets of the other body stay null, and m_body, m_max
 * and m_emailInfo double as tests for what exists. A submit passes start(), a busy check and
 * beginRequest() before its event is added to the bloc, with the field rules checked on the
 * password path. The answer arrives in onState(), which opens the projects page or hands the state
 * to followStartOrError().
 */
#include "ui/screens/account/user_login.h"

#include "core/helpers/account_rules.h"
#include "core/services/analytics_service.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/max_gradient_button.h"
#include "ui/widgets/my_button.h"

#include <QEasingCurve>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace AccountScreens;

UserLogin::UserLogin(QWidget* parent)
    : AccountForm(parent)
{
    // The form waits for the country under the loader: only the body for it is made.
    removeBackButton(bar());
}

UserLogin::~UserLogin() = default;

// The messenger card in the middle, the password form under it.
void UserLogin::buildRussianBody()
{
    // The top margin is 0 because m_topGap supplies the space above the card. placeCard() can then
    // move the card by changing that one height.
    const ScrollColumn scroll = addBody(QMargins(12, 0, 12, 12), 0);
    m_body = scroll.area;
    m_topGap = new QWidget(scroll.content);
    m_topGap->setFixedHeight(10);
    scroll.column->addWidget(m_topGap);
    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
    m_max = new MaxGradientButton(scroll.content);
    m_max->setRadius(8);
    inner->addWidget(m_max);
    m_passwordToggle = textButton(scroll.content);
    // The flag is read at the time of the click, so the same button opens and closes the form.
    connect(m_passwordToggle, &QPushButton::clicked, this, [this] { setPasswordFormShown(!m_passwordForm); });
    inner->addWidget(m_passwordToggle);
    m_registerRu = textButton(scroll.content);
    connect(m_registerRu, &QPushButton::clicked, this, [this] { openRoute(Routes::userRegister); });
    inner->addWidget(m_registerRu);
    scroll.column->addSpacing(8);
    QVBoxLayout* form = nullptr;
    m_passwordCard = FormKit::card(scroll.content, &form, 16);
    form->addWidget(makePhoneField(m_passwordCard));
    m_passwordRu = new AccountField(AccountField::Kind::Password, m_passwordCard);
    form->addWidget(m_passwordRu);
    AccountField::shareEye({m_passwordRu});
    AccountField::chain({phoneField(), m_passwordRu});
    connect(m_passwordRu->edit(), &QLineEdit::returnPressed, this, &UserLogin::login);
    form->addSpacing(16);
    m_loginRu = new MyButton(m_passwordCard);
    form->addWidget(m_loginRu);
    m_forgotRu = textButton(m_passwordCard);
    form->addWidget(m_forgotRu);
    connect(m_forgotRu, &QPushButton::clicked, this, [this] { openRoute(Routes::userPassword); });
    m_passwordCard->setVisible(m_passwordForm);
    scroll.column->addWidget(m_passwordCard);
    scroll.column->addStretch();
    m_gapAnimation = new QVariantAnimation(this);
    m_gapAnimation->setDuration(400);
    m_gapAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    // Start and end values are whole numbers, so each step gives a height in pixels, and the
    // layout moves everything below the gap along with it.
    connect(m_gapAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { m_topGap->setFixedHeight(value.toInt()); });
}

// E-mail and password.
void UserLogin::buildInternationalBody()
{
    const ScrollColumn scroll = addBody(QMargins(12, 12, 12, 12), 0);
    m_body = scroll.area;
    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
    m_emailInfo = new QLabel(scroll.content);
    m_emailInfo->setWordWrap(true);
    const Theme theme = currentTheme(this);
    m_emailInfo->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 10px;")
            .arg(theme.infoBackground.name(), theme.infoText.name(), theme.infoBorder.name()));
    inner->addWidget(m_emailInfo);
    inner->addWidget(makeEmailField(scroll.content));
    m_passwordIntl = new AccountField(AccountField::Kind::Password, scroll.content);
    inner->addWidget(m_passwordIntl);
    AccountField::shareEye({m_passwordIntl});
    AccountField::chain({emailField(), m_passwordIntl});
    connect(m_passwordIntl->edit(), &QLineEdit::returnPressed, this, &UserLogin::login);
    inner->addSpacing(16);
    m_loginIntl = new MyButton(scroll.content);
    inner->addWidget(m_loginIntl);
    auto* row = new QHBoxLayout;
    m_forgotIntl = textButton(scroll.content);
    m_registerIntl = textButton(scroll.content);
    // Equal stretch shares the width of the row between the two links.
    for (QPushButton* cell : {m_forgotIntl, m_registerIntl}) {
        cell->setFixedHeight(70);
        row->addWidget(cell, 1);
    }
    connect(m_forgotIntl, &QPushButton::clicked, this, [this] { openRoute(Routes::userPassword); });
    connect(m_registerIntl, &QPushButton::clicked, this, [this] { openRoute(Routes::userRegister); });
    scroll.column->addLayout(row);
    scroll.column->addStretch();
}

void UserLogin::started()
{
    if (bloc())
        bloc()->add(UserInitEvent {});
    if (AnalyticsService* analytics = AccountScreens::analytics(this))
        analytics->logScreenView(QStringLiteral("login"));
}

void UserLogin::retranslate()
{
    const auto l = l10n();
    bar()->setTitle(l->auth());
    // Before the country is known neither body exists, and afterwards just one does, so each block
    // is guarded by a widget of its own body.
    if (m_max) {
        // The messenger texts are Russian only, as the messenger is.
        m_max->setLabel(QStringLiteral("Войти через MAX"));
        m_passwordToggle->setText(
            m_passwordForm ? QStringLiteral("Скрыть вход по паролю") : QStringLiteral("Войти по паролю"));
        m_registerRu->setText(l->auth_register());
        phoneField()->setLabel(l->phone_number());
        m_passwordRu->setLabel(l->auth_password());
        m_loginRu->setLabel(l->auth());
        m_forgotRu->setText(l->auth_forgot_password());
    }
    if (m_emailInfo) {
        m_emailInfo->setText(QStringLiteral("✉  ") + l->email_login_international());
        emailField()->setLabel(l->auth_email());
        m_passwordIntl->setLabel(l->auth_password());
        m_loginIntl->setLabel(l->auth());
        m_forgotIntl->setText(l->auth_forgot_password());
        m_registerIntl->setText(l->auth_register());
    }
}

AccountField* UserLogin::passwordField() const
{
    return isRussia() ? m_passwordRu : m_passwordIntl;
}

MyButton* UserLogin::loginButton() const
{
    return isRussia() ? m_loginRu : m_loginIntl;
}

void UserLogin::countryChecked()
{
    // The body is made once. A second build would add another set of widgets and overwrite the
    // pointers to the first.
    if (!m_body) {
        if (isRussia())
            buildRussianBody();
        else
            buildInternationalBody();
        // The widgets just made have no captions or actions yet, and earlier calls of these two
        // methods skipped them as null.
        retranslate();
        refreshButtons();
    }
    stack()->setCurrentWidget(m_body);
    // Sets the resting height at once, without a slide. The international body has no m_topGap, so
    // there the call returns without doing anything.
    placeCard(false);
    // The Russian phone field sits in a card that is hidden until the password form is opened, so
    // the focus is set for the e-mail field alone.
    if (!isRussia())
        emailField()->edit()->setFocus();
}

void UserLogin::setPasswordFormShown(bool shown)
{
    m_passwordForm = shown;
    if (!m_passwordCard)
        return; // the card takes the flag when it is made
    m_passwordCard->setVisible(shown);
    // Errors of a form that is no longer shown are cleared, so that they do not reappear when it
    // is opened again.
    if (!shown) {
        phoneField()->setError(std::nullopt);
        m_passwordRu->setError(std::nullopt);
    }
    // The toggle's caption, the messenger button's loading mark and the target gap all depend on
    // m_passwordForm, so they are brought up to date after the flag has changed.
    retranslate();
    refreshButtons();
    placeCard(true);
}

bool UserLogin::gapSettled() const
{
    // A body without the animation counts as settled, as does the time before a body is made.
    return !m_gapAnimation || m_gapAnimation->state() != QAbstractAnimation::Running;
}

void UserLogin::placeCard(bool animate)
{
    if (!m_topGap)
        return;
    // With the form hidden the card moves towards the middle: a stack 800 high gives 800 / 2 - 200
    // = 200, while one 400 high gives 0, which is raised to 10. With the form open the gap is 10
    // at any height, to leave room for the second card.
    const int target = m_passwordForm ? 10 : std::max(10, stack()->height() / 2 - 200);
    // A slide still running would go on overwriting the height set below, so it is stopped first.
    m_gapAnimation->stop();
    if (!animate) {
        m_topGap->setFixedHeight(target);
        return;
    }
    // Starting from the present height lets a toggle in the middle of a slide turn back without a
    // jump.
    m_gapAnimation->setStartValue(m_topGap->height());
    m_gapAnimation->setEndValue(target);
    m_gapAnimation->start();
}

void UserLogin::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // placeCard(false) stops the animation, so a resize during a slide leaves the gap alone
    // instead of cutting the slide short.
    if (gapSettled())
        placeCard(false);
}

void UserLogin::refreshButtons()
{
    if (m_max) {
        // With the password form open the login button shows the progress, so the messenger button
        // does not.
        m_max->setLoading(isBusy() && !m_passwordForm);
        // The action is replaced by an empty function while a request runs, so this method has to
        // run again after each change of the busy flag.
        m_max->setAction(isBusy() ? std::function<void()>() : [this] { startMax(); });
    }
    // loginButton() returns null until a body exists, so a refresh before the country is known
    // changes nothing here. The action itself checks isBusy() at the time of the press.
    if (MyButton* button = loginButton()) {
        button->setLoading(isBusy());
        button->setAction([this] {
            if (!isBusy())
                login();
        });
    }
}

void UserLogin::login()
{
    start();
    // Before the country is known the loader stands where the form will be.
    if (isBusy() || !m_body)
        return;
    const auto l = l10n();
    bool valid = true;
    AccountField* identifier = isRussia() ? phoneField() : emailField();
    if (!isRussia()) {
        // The &= operator evaluates its right side even when valid is already false, so one press
        // marks the errors of both fields.
        valid &= identifier->setError(ruleMessage(*l, AccountRules::emailError(identifier->text())));
        valid &= m_passwordIntl->setError(ruleMessage(*l, AccountRules::passwordError(m_passwordIntl->text(), 0)));
    } else if (m_passwordForm) {
        // The rules apply only while the password form is shown.
        valid
            &= identifier->setError(ruleMessage(*l, AccountRules::phoneError(identifier->text(), "phone_empty_error")));
        valid &= m_passwordRu->setError(ruleMessage(*l, AccountRules::passwordError(m_passwordRu->text(), 0)));
    }
    // The && skips beginRequest() when a rule has failed, so a refused form does not start a
    // request.
    if (valid && beginRequest())
        bloc()->add(UserLoginEvent {identifier->text(), passwordField()->text()});
}

void UserLogin::startMax()
{
    start();
    // m_max exists in the Russian body alone, so this also returns for other countries and before
    // the country is known.
    if (isBusy() || !m_max)
        return;
    if (AnalyticsService* analytics = AccountScreens::analytics(this))
        analytics->logCustomEvent(
            QStringLiteral("max_auth_started"), AnalyticsParams {{QStringLiteral("intent"), QStringLiteral("login")}});
    if (beginRequest())
        bloc()->add(UserStartMaxLoginEvent {});
}

void UserLogin::openRoute(const char* route)
{
    // The login page is replaced, not covered. The pages opened from here therefore have no login
    // page beneath them and open a new one to go back.
    if (Navigator* navigator = this->navigator())
        navigator->pushReplacementNamed(QString::fromLatin1(route));
}

void UserLogin::onState()
{
    // A local copy, so the pointer from get_if() stays valid even if a call below makes the bloc
    // change its state.
    const UserState state = bloc()->state();
    if (auto success = std::get_if<UserLoginStateState>(&state)) {
        // A login state without a user, or with an id of 0 or less, does not count as a sign-in:
        // no event is reported and no page is opened.
        if (!success->user || success->user->id <= 0)
            return;
        setBusy(false);
        if (AnalyticsService* analytics = AccountScreens::analytics(this))
            analytics->reportEvent(QStringLiteral("user_login"));
        if (Navigator* navigator = this->navigator())
            navigator->pushReplacementNamed(QString::fromLatin1(Routes::projects));
        return;
    }
    followStartOrError(state);
}
