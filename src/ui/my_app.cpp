/*
 * Builds the interface around one main window and keeps its look and notices up to date. The
 * constructor prepares the scope and the subscriptions, showWindow() makes the window and opens
 * the first route, and startBackgroundSync() hands the navigator and the scope's engine to the
 * background work. News of updates and kept copies arrives by signal and is laid over the window,
 * so it is dropped while there is none. startBackgroundSync() has to follow showWindow(), because
 * it copies the window pointer at that moment.
 */
#include "ui/my_app.h"

#include "core/services/app_lifecycle.h"
#include "core/services/monotonic_clock.h"
#include "core/services/sync_engine.h"
#include "core/services/update_checker.h"
#include "core/services/user_session.h"
#include "domain/repositories/push_store.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/background_sync.h"
#include "ui/main_window.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex/wall_shape_editor.h"
#include "ui/screens/projects/room/complex2/edit/sketch_editor_parts.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/cross_fade.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page.h"
#include "ui/widgets/push_notification_dialog.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QPixmap>
#include <QTimer>

MyApp::MyApp(AppContainer& container, StartupResult startup, ThemeNotifier& themeNotifier, UpdateChecker* updateChecker,
    QObject* parent)
    : QObject(parent)
    , m_startup(std::move(startup))
    , m_themeNotifier(&themeNotifier)
    , m_container(container)
    , m_pushPopup(std::make_unique<PushNotificationPopup>())
{
    registerOutlineEditors(container.locator());
    registerSketchEditorParts(container.locator());
    m_scope = new AppScope(container, themeNotifier, this);
    // Brings later changes only; the first look comes from showWindow(), which calls applyTheme()
    // itself.
    connect(m_themeNotifier, &ThemeNotifier::changed, this, &MyApp::applyTheme);
    m_updateChecker = updateChecker;
    if (updateChecker)
        connect(updateChecker, &UpdateChecker::updateAvailable, this, &MyApp::showUpdateNotice);
}

MyApp::~MyApp()
{
    // The timer stops before the holders it uses end.
    m_backgroundSync.reset();
    // The window is made without a parent, so it has to be deleted here, while the scope attached
    // to it still exists. If it is already gone the QPointer is null and the delete does nothing.
    delete m_window.data();
    // The scope's holders end before the container they came from.
    delete m_scope;
}

void MyApp::start()
{
    showWindow();
    startBackgroundSync();
}

void MyApp::showWindow()
{
    m_window = new MainWindow();
    m_scope->attachTo(m_window);
    // The window is not visible yet, so this sets the look without a fade.
    applyTheme();
    m_window->start(initialRoute());
    m_window->fitToScreen();
    m_window->show();
    // The first check runs during start-up, before there was a window to tell.
    if (m_updateChecker) {
        // The zero timer shows the notice from the event loop, after showWindow() has returned; a
        // dialog waiting for an answer here would hold up the rest of start(). The update is
        // copied because the optional ends with this block.
        if (const std::optional<UpdateInfo> update = m_updateChecker->lastAnnounced())
            QTimer::singleShot(0, this, [this, info = *update] { showUpdateNotice(info); });
    }
}

void MyApp::startBackgroundSync()
{
    AppContainer& container = m_container;
    // A copy that turns null with the window, so the navigator callback below answers null from
    // then on.
    QPointer<MainWindow> window = m_window;
    // The values follow the order of the fields in Seams. The two lambdas ask the container at
    // each call, while the engine passed directly is the one the connection below listens to.
    m_backgroundSync = std::make_unique<BackgroundSync>(
        BackgroundSync::Seams {*container.get<UserSession>(), m_scope->holder<SyncEngine>(),
            [&container] { return container.get<SyncEngine>(); }, [&container] { return container.get<PushStore>(); },
            *m_pushPopup, *container.get<AppLifecycle>(), *container.get<MonotonicClock>(),
            [window]() -> QWidget* { return window ? window->navigator() : nullptr; }, BackgroundSync::Periods {}});
    m_backgroundSync->initState();

    // Edits of this device kept as copies are told over whatever page is open, until
    // the user closes the notice; copies made while it is open join it.
    std::shared_ptr<SyncEngine> engine = m_scope->holder<SyncEngine>();
    // The slot holds the engine through a QPointer, so the connection does not keep it alive.
    connect(engine.get(), &SyncEngine::stateChanged, this, [this, source = QPointer<SyncEngine>(engine.get())] {
        if (!source || !m_window)
            return;
        const SyncStatus status = source->status();
        if (!status.keptCopies.isEmpty())
            showKeptCopies(status.keptCopies);
        if (!status.keptWorkCopies.isEmpty()) {
            const auto l10n = m_scope->localizations();
            SnackBar::showUntilClosed(m_window,
                l10n->sync_works_kept_as_copies(status.keptWorkCopies.join(QStringLiteral(", "))), l10n->close());
        }
        if (!status.keptMaterialCopies.isEmpty()) {
            const auto l10n = m_scope->localizations();
            SnackBar::showUntilClosed(m_window,
                l10n->sync_materials_kept_as_copies(status.keptMaterialCopies.join(QStringLiteral(", "))),
                l10n->close());
        }
        if (!status.keptStepCopies.isEmpty()) {
            const auto l10n = m_scope->localizations();
            SnackBar::showUntilClosed(m_window,
                l10n->sync_stages_kept_as_copies(status.keptStepCopies.join(QStringLiteral(", "))), l10n->close());
        }
        if (!status.keptSectionCopies.isEmpty()) {
            const auto l10n = m_scope->localizations();
            SnackBar::showUntilClosed(m_window,
                l10n->sync_sections_kept_as_copies(status.keptSectionCopies.join(QStringLiteral(", "))), l10n->close());
        }
    });
}

void MyApp::showKeptCopies(const QStringList& copies)
{
    // Once the earlier notice has been destroyed the pointer is null, and the list of titles
    // starts afresh.
    if (!m_keptCopiesNotice)
        m_keptCopiesTold.clear();
    // With A and B already told and B and C arriving, the list becomes A, B, C: no title is named
    // twice.
    for (const QString& title : copies)
        if (!m_keptCopiesTold.contains(title))
            m_keptCopiesTold << title;
    // An open notice is replaced by one with the joined list. This must come after the test above,
    // which would otherwise take the deleted notice for one the user had closed.
    delete m_keptCopiesNotice.data();
    const auto l10n = m_scope->localizations();
    m_keptCopiesNotice = SnackBar::showUntilClosed(
        m_window, l10n->sync_projects_kept_as_copies(m_keptCopiesTold.join(QStringLiteral(", "))), l10n->close());
}

void MyApp::setLocale(const QString& languageCode)
{
    m_scope->setLocale(languageCode);
}

void MyApp::applyTheme()
{
    if (!m_themeNotifier)
        return;
    const Theme& theme = m_themeNotifier->effectiveTheme();
    // Null when the program runs without QApplication; there is then no style sheet or palette for
    // widgets to set.
    auto* app = qobject_cast<QApplication*>(qApp);
    if (!app)
        return;
    const QString sheet = theme.styleSheet();
    const bool changes = app->styleSheet() != sheet;
    // A change under a shown window fades in from the picture it had.
    QPixmap before;
    // The picture has to be taken before the palette and the sheet are set, or it would already
    // show the new look. An equal sheet takes no picture, so it starts no fade.
    if (changes && m_window && m_window->isVisible())
        before = m_window->grab();
    app->setPalette(theme.palette());
    app->setStyleSheet(sheet);
    if (!before.isNull())
        CrossFade::start(m_window, before, kThemeFadeMs);
}

void MyApp::showUpdateNotice(const UpdateInfo& info)
{
    if (!m_window)
        return;
    // Every text in the interface language, the toolkit's buttons included.
    const auto l10n = m_scope->localizations();
    const QString title = l10n->version() + QLatin1Char(' ') + info.version;
    QString body = l10n->update_available(info.version, info.title);
    // Without a valid address there is nothing to open, so the notice has only an OK button.
    if (!info.downloadPage.isValid()) {
        MessageBox::information(m_window, title, body, l10n->ok());
        return;
    }
    body += QLatin1Char('\n') + info.downloadPage.toString();
    const auto answer = MessageBox::question(m_window, title, l10n->open_page(), l10n->close(), body);
    // Only the page is opened in the browser; nothing is downloaded or run here.
    if (answer == MessageBox::Answer::Confirm)
        QDesktopServices::openUrl(info.downloadPage);
}
