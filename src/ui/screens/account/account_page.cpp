/*
 * Shows the signed-in user and the account actions on a stack of three views: loader, account and
 * sign-in button. The constructor builds them all and queues start(), which connects to the bloc,
 * asks it for the stored user and plans the tour. State changes reach render() through onState(),
 * and render() picks the view from the bloc's user. Taps arrive by name in showSettings(), which
 * navigates or sends the bloc an event. The support reference and the tour flag come from
 * coroutines that check that the page still exists before touching it.
 */
#include "ui/screens/account/account_page.h"

#include "domain/repositories/preference_storage/preference_keys.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/tour_overlay.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace AccountScreens;

namespace {

// A card with a grey picture beside a text.
QLabel* infoCard(QWidget* parent, QVBoxLayout* column, const QString& picture)
{
    // Only the text label is returned, because render() rewrites its text; the card and the icon
    // stay with their parent.
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(parent, &inner, 12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* icon = new QLabel(card);
    icon->setPixmap(SvgPicture::pixmap(picture, QSize(28, 28), card->devicePixelRatioF()));
    icon->setFixedSize(28, 28);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(card);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    inner->addLayout(row);
    column->addWidget(card);
    return text;
}
} // namespace

QString AccountPage::formatPhone(const QString& phone)
{
    if (phone.isEmpty())
        return QStringLiteral("-");
    // The groups take 1, 3, 3, 2 and all remaining digits: 70001234567 becomes "+7 (000)
    // 123-45-67", and a twelfth digit would join the last group. A number without a long enough
    // run of digits is returned unchanged.
    static const QRegularExpression digits(QStringLiteral("(\\d)(\\d{3})(\\d{3})(\\d{2})(\\d+)"));
    QString shown = phone;
    shown.replace(digits, QStringLiteral("+\\1 (\\2) \\3-\\4-\\5"));
    return shown;
}

AccountPage::AccountPage(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
    , m_stack(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack);
    m_stack->addWidget(new LoaderWidget({}, m_stack));
    const ScrollColumn scroll = makeScrollColumn(m_stack, QMargins(4, 4, 4, 4), 6);
    QVBoxLayout* supportLayout = nullptr;
    auto* support = FormKit::card(scroll.content, &supportLayout, 12);
    m_support = support;
    m_supportTitle = FormKit::heading(support);
    m_supportText = new QLabel(support);
    m_supportText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    supportLayout->addWidget(m_supportTitle);
    supportLayout->addWidget(m_supportText);
    // Stays hidden until loadReference() has a reference to show.
    support->hide();
    scroll.column->addWidget(support);
    m_name = infoCard(scroll.content, scroll.column, QStringLiteral("assets/images/icons/grey/personal.svg"));
    m_phone = infoCard(scroll.content, scroll.column, QStringLiteral("assets/images/icons/grey/details.svg"));
    // These names are keys, not shown text: showSettings() and entry() compare against them, and
    // retranslate() sets the visible titles. Renaming one means changing it in all those places.
    const QList<std::pair<QString, QString>> entries {
        {QStringLiteral("password"), QStringLiteral("assets/images/icons/grey/settings.svg")},
        {QStringLiteral("export_db"), QStringLiteral("assets/images/icons/grey/union_grey.svg")},
        {QStringLiteral("import_db"), QStringLiteral("assets/images/icons/grey/union_grey.svg")},
        {QStringLiteral("logout"), QStringLiteral("assets/images/icons/grey/personal.svg")},
        {QStringLiteral("delete_account"), QStringLiteral("assets/images/icons/grey/delete_account.svg")},
    };
    for (const auto& [name, picture] : entries) {
        auto* entry = new EntryRow(picture, scroll.content);
        entry->setProperty("card", true);
        // A named copy, because C++17 does not let a lambda capture a structured binding. The
        // captured string also outlives the local list.
        const QString id = name;
        entry->setAction([this, id] { showSettings(id); });
        scroll.column->addWidget(entry);
        m_entries.append({name, entry});
    }
    scroll.column->addStretch();
    // The order of the addWidget() calls fixes the indexes that render(), showsAccount() and
    // showsSignIn() rely on: loader 0, this view 1, sign-in 2.
    m_stack->addWidget(scroll.area);
    // Nobody signed in: rather than a spinner that never ends, the way to sign in.
    auto* signedOut = new QWidget(m_stack);
    auto* signedOutLayout = new QVBoxLayout(signedOut);
    signedOutLayout->setContentsMargins(24, 24, 24, 24);
    signedOutLayout->addStretch();
    m_signIn = new MyButton(signedOut);
    m_signIn->setAction([this] {
        if (Navigator* navigator = this->navigator())
            navigator->pushNamed(QString::fromLatin1(Routes::userLogin));
    });
    signedOutLayout->addWidget(m_signIn);
    signedOutLayout->addStretch();
    m_stack->addWidget(signedOut);
    QMetaObject::invokeMethod(this, &AccountPage::start, Qt::QueuedConnection);
}

AccountPage::~AccountPage()
{
    // The overlay is created on the window, not on the page, so it would otherwise stay behind
    // when the page goes. The QPointer is null if the overlay has been deleted already.
    if (m_tour)
        m_tour->deleteLater();
}

EntryRow* AccountPage::entry(const QString& name) const
{
    for (const auto& [id, entry] : m_entries)
        if (id == name)
            return entry;
    return nullptr;
}

void AccountPage::start()
{
    // Runs once, inside the window: queued after construction, or earlier when an
    // action comes first.
    if (m_started || !AppScope::of(this))
        return;
    m_started = true;
    m_bloc = userBloc(this);
    if (m_bloc) {
        // Connected before the event is added, so the state it leads to is not missed.
        connect(m_bloc.get(), &UserBloc::changed, this, &AccountPage::onState);
        m_bloc->add(UserInitEvent {});
    }
    // Gives the page its first view without waiting for a state change; with no bloc that is the
    // loader.
    render();
    maybeShowTutorial();
}

void AccountPage::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->account());
    m_supportTitle->setText(l->support());
    // entry() returns nullptr for an unknown name and the result is used directly here, so each
    // name must be in the constructor's list.
    entry(QStringLiteral("password"))->setTitle(l->change_password());
    entry(QStringLiteral("export_db"))->setTitle(l->export_db());
    entry(QStringLiteral("import_db"))->setTitle(l->import_db());
    entry(QStringLiteral("logout"))->setTitle(l->exit());
    entry(QStringLiteral("delete_account"))->setTitle(l->delete_account());
    m_signIn->setLabel(l->auth());
    // The name and phone labels join a translated caption with user data, so they have to be put
    // together again in the new language.
    render();
}

bool AccountPage::showsAccount() const
{
    return m_stack->currentIndex() == 1;
}

bool AccountPage::showsSignIn() const
{
    return m_stack->currentIndex() == 2;
}

void AccountPage::render()
{
    const std::optional<UserEntity> user = m_bloc ? m_bloc->user() : std::nullopt;
    if (!user) {
        // The spinner only until the stored user has been read.
        const bool known = m_bloc && userDataOf(m_bloc->state()).has_value();
        // A state that has been read but holds no user leads to the sign-in view; with no bloc, or
        // nothing read yet, the loader stays.
        m_stack->setCurrentIndex(known ? 2 : 0);
        return;
    }
    m_stack->setCurrentIndex(1);
    const auto l = l10n();
    m_name->setText(l->user_name() + QStringLiteral(":\n") + user->name);
    m_phone->setText(l->phone_number() + QStringLiteral(":\n") + formatPhone(user->phone));
    // The reference is requested once per token, though render() runs at every state change. On a
    // new token the card is hidden at once, so the previous account's reference does not stand
    // beside the new user's name.
    if (user->api_token != m_referenceToken) {
        m_referenceToken = user->api_token;
        m_support->hide();
        if (!m_referenceToken.isEmpty())
            loadReference(m_referenceToken);
    }
}

// The token is taken by value on purpose: a reference to m_referenceToken would always equal the
// member in the check after the wait, and late answers would slip through.
QCoro::Task<> AccountPage::loadReference(QString token)
{
    // The local pointer keeps the bloc alive during the wait even if the page is destroyed.
    std::shared_ptr<UserBloc> bloc = m_bloc;
    if (!bloc)
        co_return;
    QPointer<AccountPage> self(this);
    std::optional<QString> reference = co_await bloc->supportReference(token);
    // Drops an answer that is no longer wanted: if token A is replaced by B before A's answer
    // arrives, that answer must not fill the card for B.
    if (!self || self->m_referenceToken != token)
        co_return;
    m_support->setVisible(reference.has_value());
    if (reference)
        m_supportText->setText(QStringLiteral("ID: ") + *reference);
}

void AccountPage::onState()
{
    // The content is refreshed even when another page covers this one; the messages below are only
    // for the page on top.
    render();
    if (!isOnTop(this))
        return;
    // A copy of its own, so the pointers from get_if stay valid while a message is shown, even if
    // the bloc moves on to another state.
    const UserState state = m_bloc->state();
    if (auto deleted = std::get_if<UserDeleteAccountState>(&state))
        showSuccess(this, deleted->errorText);
    else if (auto imported = std::get_if<DatabaseImportState>(&state))
        showSuccess(this, imported->message);
    else if (auto exported = std::get_if<DatabaseExportState>(&state))
        showSuccess(this, exported->message);
    else if (auto error = std::get_if<UserErrorState>(&state))
        showError(this, errorText(*l10n(), *error));
}

void AccountPage::showSettings(const QString& name)
{
    start();
    Navigator* navigator = this->navigator();
    if (!navigator)
        return;
    // Unknown names do nothing. Without a bloc "export_db" does nothing either, since its
    // condition fails and no later name matches. The screen can be null, hence the window's size
    // as the fallback.
    if (name == QLatin1String("password"))
        navigator->pushNamed(QString::fromLatin1(Routes::userPassword));
    else if (name == QLatin1String("export_db") && m_bloc)
        m_bloc->add(DatabaseExportEvent {screen() ? screen()->size() : window()->size()});
    else if (name == QLatin1String("import_db"))
        importDatabase();
    else if (name == QLatin1String("logout"))
        logout();
    else if (name == QLatin1String("delete_account"))
        showDeleteDialog();
}

void AccountPage::importDatabase()
{
    const auto l = l10n();
    // Any answer but Confirm ends here, before an event is sent.
    if (MessageBox::question(this, l->import_db(), l->ok(), l->cancel(), l->import_db_confirm_message())
        != MessageBox::Answer::Confirm)
        return;
    if (m_bloc)
        m_bloc->add(UserImportDBEvent {l});
}

void AccountPage::logout()
{
    const auto l = l10n();
    if (MessageBox::question(this, l->logout_question(), l->yes(), l->cancel(), l->logout_description())
        != MessageBox::Answer::Confirm)
        return;
    // The event is sent first, then the login page replaces the whole route stack. The method does
    // not look at the outcome, and it goes to the login even without a bloc.
    if (m_bloc)
        m_bloc->add(UserLogoutEvent {});
    navigator()->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::userLogin), Navigator::removeAll());
}

void AccountPage::showDeleteDialog()
{
    const auto l = l10n();
    if (MessageBox::question(this, l->account_delete_title(), l->yes(), l->cancel(), l->account_delete_message())
        != MessageBox::Answer::Confirm)
        return;
    // Same order as in logout(): the event, then the login page, without looking at how the
    // deletion ended.
    if (m_bloc)
        m_bloc->add(UserDeleteAccountEvent {});
    navigator()->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::userLogin), Navigator::removeAll());
}

void AccountPage::maybeShowTutorial()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    // The lambda captures nothing and takes what it needs as parameters, which are copied into the
    // coroutine frame. Captures would live in the lambda object, which is gone when this function
    // returns while the coroutine may still be waiting.
    auto check = [](QPointer<AccountPage> self, std::shared_ptr<PreferenceStorage> storage) -> QCoro::Task<> {
        const std::optional<bool> shown = co_await storage->getTutorialAccountShown();
        if (!self)
            co_return;
        // Set whether or not the tour follows, so tourChecked() tells only that the flag has been
        // read.
        self->m_tourChecked = true;
        // A flag that was never stored counts as not shown, so the tour is planned.
        if (shown.value_or(false))
            co_return;
        // The page is the timer's context object, so the call is dropped if the page is destroyed
        // during the delay. The visibility test skips the tour when the page has been hidden
        // meanwhile.
        QTimer::singleShot(AppScope::timingsOf(self).accountTourDelayMs, self, [self] {
            if (self && self->isVisible())
                self->showTutorial();
        });
    };
    // The returned task is not awaited: the coroutine starts at once and finishes on its own.
    check(QPointer<AccountPage>(this), scope->container().get<PreferenceStorage>());
}

void AccountPage::showTutorial()
{
    // The flag is not reset, so a page object starts its tour at most once, even after the overlay
    // is gone.
    if (m_tourStarted)
        return;
    m_tourStarted = true;
    // The two database entries share one step, placed at the export row.
    const QList<TourTarget> targets {
        {QStringLiteral("LogoutMenu"), entry(QStringLiteral("logout")), l10n()->logout_description()},
        {QStringLiteral("DeleteAccountMenu"), entry(QStringLiteral("delete_account")), l10n()->account_tour_delete()},
        {QStringLiteral("ImportExportDBMenu"), entry(QStringLiteral("export_db")), l10n()->account_tour_database()},
    };
    // Given the window rather than the page, which is why the page's destructor has to delete it.
    m_tour = new TourOverlay(targets, l10n()->cancel(), window());
    if (AppScope* scope = AppScope::of(this))
        m_tour->rememberIn(scope->container().get<PreferenceStorage>(), PreferenceKeys::tutorialAccountShown);
    m_tour->start();
}
