/*
 * Runs the common life cycle of the account forms. The constructor shows a loader and queues
 * start(), which connects the bloc, calls started() and asks for the country; the answer leads to
 * countryChecked(), where the subclass brings up its form. Requests pass through beginRequest(),
 * which raises the busy flag, and followStartOrError() lowers it again on a pending sign-in or an
 * error.
 */
#include "ui/screens/account/account_form.h"

#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/screens/account/max_auth_waiting_screen.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace AccountScreens;

AccountForm::AccountForm(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
    , m_stack(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack);
    // The first widget of a QStackedWidget is its current one, so the loader shows until a
    // subclass switches to a body.
    m_stack->addWidget(new LoaderWidget({}, m_stack));
    // The root scope is reachable once the navigator holds the page.
    QMetaObject::invokeMethod(this, &AccountForm::start, Qt::QueuedConnection);
}

AccountForm::~AccountForm() = default;

ScrollColumn AccountForm::addBody(const QMargins& margins, int spacing)
{
    const ScrollColumn scroll = makeScrollColumn(m_stack, margins, spacing);
    m_stack->addWidget(scroll.area);
    return scroll;
}

AccountField* AccountForm::makePhoneField(QWidget* parent)
{
    m_phone = new AccountField(AccountField::Kind::Phone, parent);
    m_phone->setText(QStringLiteral("+7"));
    return m_phone;
}

AccountField* AccountForm::makeEmailField(QWidget* parent)
{
    m_email = new AccountField(AccountField::Kind::Text, parent);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    return m_email;
}

void AccountForm::start()
{
    // Without a scope m_started stays false, so a later call can try again.
    if (m_started || !AppScope::of(this))
        return;
    m_started = true;
    m_bloc = userBloc(this);
    if (m_bloc)
        connect(m_bloc.get(), &UserBloc::changed, this, &AccountForm::onState);
    started();
    checkCountry();
}

QCoro::Task<> AccountForm::checkCountry()
{
    // The page may be destroyed during the wait; self is null then, and no member may be touched.
    QPointer<AccountForm> self(this);
    const QPointer<QWidget> widget(this); // named: no temporary inside the co_await (g++ 12)
    const bool russia = co_await isUserInRussia(widget);
    if (!self)
        co_return;
    m_russia = russia;
    m_countryKnown = true;
    if (!russia && m_phone)
        m_phone->setText(QString());
    countryChecked();
}

bool AccountForm::hasHolder()
{
    start();
    if (!m_bloc)
        showError(this, QStringLiteral("UserBloc is not available"));
    return m_bloc != nullptr;
}

bool AccountForm::beginRequest()
{
    start();
    // The busy test comes first, so a second tap during a request is dropped silently instead of
    // showing the holder error.
    if (m_busy || !hasHolder())
        return false;
    setBusy(true);
    return true;
}

void AccountForm::setBusy(bool busy)
{
    m_busy = busy;
    refreshButtons();
}

void AccountForm::followStartOrError(const UserState& state)
{
    // A covered page ignores the state and keeps its busy flag as it was.
    if (!isOnTop(this))
        return;
    // Only a start of this page's own: a late poll answer of a waiting page the user
    // has left must not bring it back.
    if (auto pending = std::get_if<UserMaxAuthPendingState>(&state); pending && m_busy) {
        // Lowered before the push, so a further pending state fails the m_busy test above and
        // opens no second waiting page.
        setBusy(false);
        navigator()->push(navigator()->makePage<MaxAuthWaitingScreen>(pending->session));
    } else if (auto error = std::get_if<UserErrorState>(&state)) {
        setBusy(false);
        showMessage(this, errorText(*l10n(), *error));
    }
}
