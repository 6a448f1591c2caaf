/*
 * Asks for the user's name and sends it to the user bloc. save() checks the field, turns loading
 * on and adds the update event; the answer comes back through onState(), which either replaces all
 * pages with the projects page or ends loading and shows the error. The bloc is fetched by
 * start(), which needs an AppScope around the page, so save() calls it first in case the queued
 * call has not run yet.
 */
#include "ui/screens/account/complete_profile_screen.h"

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

CompleteProfileScreen::CompleteProfileScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    // MaxAuthWaitingScreen removes all other pages when it pushes this one, so there is nothing to
    // go back to.
    removeBackButton(m_bar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(12, 16, 12, 12), 12);
    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 16));
    m_welcome = new QLabel(scroll.content);
    m_welcome->setWordWrap(true);
    QFont large = m_welcome->font();
    large.setPixelSize(22);
    large.setBold(true);
    m_welcome->setFont(large);
    inner->addWidget(m_welcome);
    m_hint = new QLabel(scroll.content);
    m_hint->setWordWrap(true);
    inner->addWidget(m_hint);
    m_name = new AccountField(AccountField::Kind::Text, scroll.content);
    inner->addWidget(m_name);
    inner->addSpacing(16);
    m_save = new MyButton(scroll.content);
    inner->addWidget(m_save);
    scroll.column->addStretch();
    layout->addWidget(scroll.area);
    connect(m_name->edit(), &QLineEdit::returnPressed, this, &CompleteProfileScreen::save);
    setLoading(false);
    QMetaObject::invokeMethod(this, &CompleteProfileScreen::start, Qt::QueuedConnection);
}

CompleteProfileScreen::~CompleteProfileScreen() = default;

void CompleteProfileScreen::start()
{
    // Runs once, inside the window: queued after construction, or earlier when an
    // action comes first.
    if (m_started || !AppScope::of(this))
        return;
    // Set only once a scope is found, so a call that came too early leaves the next one free to
    // try again.
    m_started = true;
    m_bloc = userBloc(this);
    if (m_bloc)
        connect(m_bloc.get(), &UserBloc::changed, this, &CompleteProfileScreen::onState);
    m_name->edit()->setFocus();
}

void CompleteProfileScreen::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->profile_complete_title());
    m_welcome->setText(l->profile_complete_welcome());
    m_hint->setText(l->profile_complete_hint());
    m_name->setLabel(l->fio());
    m_save->setLabel(l->profile_complete_continue());
}

void CompleteProfileScreen::setLoading(bool loading)
{
    m_loading = loading;
    m_save->setLoading(loading);
    // The empty action disarms the button; the Return key still reaches save(), where m_loading
    // stops it.
    m_save->setAction(loading ? std::function<void()>() : [this] { save(); });
}

void CompleteProfileScreen::save()
{
    start();
    if (m_loading)
        return;
    const QString name = m_name->text().trimmed();
    // Passing nullopt clears the error of an earlier try. The name is already trimmed, so spaces
    // alone count as empty and " Ann " is sent as "Ann".
    if (!m_name->setError(name.isEmpty() ? std::optional<QString>(l10n()->validation_full_name_empty()) : std::nullopt))
        return;
    if (!m_bloc) {
        showError(this, QStringLiteral("UserBloc is not available"));
        return;
    }
    // Loading goes on before the event is added, so an answer delivered during add() can turn it
    // off again.
    setLoading(true);
    m_bloc->add(UserUpdateProfileEvent {name});
}

void CompleteProfileScreen::onState()
{
    const UserState state = m_bloc->state();
    if (std::holds_alternative<UserProfileUpdatedState>(state)) {
        if (Navigator* navigator = this->navigator())
            navigator->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::projects), Navigator::removeAll());
    } else if (auto error = std::get_if<UserErrorState>(&state); error && isOnTop(this)) {
        // Reached only while this page is on top, so an error that arrives under another page
        // shows no message here.
        setLoading(false);
        showMessage(this, errorText(*l10n(), *error));
    }
}
