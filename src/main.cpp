// Start-up of the program, in order: the files an earlier version kept in the
// documents folder moved into the program's own folder (once), the database, the
// toolkit, the container,
// haptics, analytics and the update check, the stored preferences, and then the
// interface rooted at MyApp, shown while the database opens; the background sync
// once the database has passed its check (the web view is prepared when a screen
// first needs it).
#include "core/services/app_config.h"
#include "core/services/app_startup.h"
#include "core/services/clock.h"
#include "core/services/database_check.h"
#include "core/services/interface_language.h"
#include "core/services/pocket_sphinx_recognizer.h"
#include "core/services/process_memory.h"
#include "core/services/single_instance.h"
#include "core/services/update_checker.h"
#include "core/services/wake_lock.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/former_folder.h"
#include "data/stores/preference_store.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/own_folder.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "ui/my_app.h"
#include "ui/services/first_frame_report.h"
#include "ui/services/qt_image_picker.h"
#include "ui/services/qt_open_file_dialog.h"
#include "ui/services/qt_save_dialog.h"
#include "ui/services/qt_share_sheet.h"
#include "ui/services/qt_url_launcher.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/message_box.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#ifdef TARVIK_READ_FONT_CONFIGURATION
#include <fontconfig/fontconfig.h>
#endif

#include <ctime>
#ifdef Q_OS_LINUX
#include <unistd.h>
#endif
#include <future>
#include <memory>
#include <thread>

namespace {

const QString kTag = QStringLiteral("Main");

// Everything the program keeps, destroyed in reverse order: the interface first,
// the container last.
struct Program {
    std::unique_ptr<SingleInstance> instance;
    std::shared_ptr<DatabaseProvider> database;
    std::shared_ptr<QtSaveDialog> saveDialog;
    std::shared_ptr<QtImagePicker> imagePicker;
    std::shared_ptr<QtOpenFileDialog> openFileDialog;
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<UpdateChecker> updateChecker;
    std::unique_ptr<ThemeNotifier> themeNotifier;
    std::unique_ptr<MyApp> app;
    // The program's end has begun (its event loop returned) / the start-up has ended.
    bool ending = false;
    bool startedUp = false;
};

// Marks the start-up ended however its coroutine ends.
struct StartUpEnd {
    bool& ended;
    ~StartUpEnd() { ended = true; }
};

QCoro::Task<> startUp(Program* program)
{
    const StartUpEnd end {program->startedUp};
    // The files an earlier version kept among the user's documents come into the
    // program's own folder first. A database that could not be moved stays where it
    // was, and the program does not go on without it (nor on a new, empty one).
    const QString ownFolder = OwnFolder::path();
    const QString former = OwnFolder::documentsPath();
    auto moving = QtConcurrent::run([former, ownFolder] { return FormerFolder::moveIn(former, ownFolder); });
    const FormerFolder::Result moved = co_await std::move(moving);
    if (program->ending)
        co_return; // the program ends before it opened anything
    if (moved.databaseLeft) {
        const auto l10n = loadSystemAppLocalizations();
        MessageBox::information(nullptr, l10n->database_open_failed_title(),
            l10n->own_files_move_failed(QDir::toNativeSeparators(former), QDir::toNativeSeparators(ownFolder)),
            l10n->ok());
        QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
        co_return;
    }
    // Database engine: opened beside the steps below; nothing goes on without it.
    program->database = std::make_shared<DatabaseProvider>();
    auto opening = openMainDatabase(*program->database);

    try {
        // Container, haptics, analytics, updates, preferences and the stored values.
        program->saveDialog = std::make_shared<QtSaveDialog>();
        program->container = std::make_unique<AppContainer>(systemServices(program->database, program->saveDialog));
        AppContainer& container = *program->container;
        program->imagePicker = std::make_shared<QtImagePicker>();
        container.locator().registerInstance<ImagePicker>(program->imagePicker);
        container.locator().registerInstance<UrlLauncher>(std::make_shared<QtUrlLauncher>());
        program->openFileDialog = std::make_shared<QtOpenFileDialog>();
        container.locator().registerInstance<OpenFileDialog>(program->openFileDialog);
        container.locator().registerInstance<ShareSheet>(std::make_shared<QtShareSheet>());
        container.locator().registerInstance<WakeLock>(WakeLock::system());
        // Speech input: the models of the configured folder, sound from the default
        // capture device; made on the first use of a microphone.
        container.locator().registerLazySingleton<SpeechRecognizer>(
            [](ServiceLocator&) { return std::make_shared<PocketSphinxRecognizer>(AppConfig::speechModelDir()); });
        program->updateChecker = std::make_unique<UpdateChecker>(AppConfig::version());
        AppStartup::Options options;
        options.updateChecker = program->updateChecker.get();
        options.updateFeedUrl = AppConfig::updateFeedUrl();
        options.updateIntervalSeconds = 3600;
        options.analyticsKey = AppConfig::analyticsKey();
        AppStartup::Services services;
        services.storage = container.get<PreferenceStorage>();
        services.haptics = &container.haptics();
        services.analytics = &container.analytics();
        services.language = &container.language();
        StartupResult startup = co_await AppStartup::run(services, options);
        if (program->ending)
            co_return; // the program ends before it had a window

        // The interface: made and shown while the database opens and is checked; the
        // screens' own reads wait for the open. Nothing that writes in the background
        // (the sync) starts before the check has passed.
        Clock& clock = container.clock();
        program->themeNotifier = std::make_unique<ThemeNotifier>(
            container.get<PreferenceStorage>(), [&clock] { return clock.currentHour(); });
        program->app = std::make_unique<MyApp>(
            container, std::move(startup), *program->themeNotifier, program->updateChecker.get());
        program->app->showWindow();
        const QPointer<MainWindow> window = program->app->window();
        // A later start of the program on the same database shows this window instead.
        QObject::connect(program->instance.get(), &SingleInstance::activationRequested, window.data(), [window] {
            window->show();
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            window->raise();
            window->activateWindow();
        });
        program->saveDialog->setWindow(window);
        program->imagePicker->setWindow(window);
        program->openFileDialog->setWindow(window);
        // For the start-up bench: one line once the first window's first frame is drawn.
        if (qEnvironmentVariableIsSet("TARVIK_REPORT_FIRST_WINDOW"))
            FirstFrameReport::watch(window);

        const std::optional<DatabaseProblem> problem = co_await std::move(opening);
        if (!window)
            co_return; // closed while the database opened: the program is ending
        if (problem) {
            // The user learns which file and why; the program does not go on without it.
            const auto l10n = container.language().localizations();
            window->hide();
            MessageBox::information(
                nullptr, l10n->database_open_failed_title(), databaseProblemText(*problem, *l10n), l10n->ok());
            QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
            co_return;
        }
        if (container.database().restoredFromBackup()) {
            // An interrupted import had left the user's data aside; they are back.
            const auto l10n = container.language().localizations();
            MessageBox::information(window, l10n->database_restored_title(),
                l10n->database_restored(QDir::toNativeSeparators(container.database().targetPath())), l10n->ok());
        }
        if (!moved.left.isEmpty()) {
            // Said once: the move is not tried again.
            const auto l10n = container.language().localizations();
            MessageBox::information(window, l10n->own_files_left_title(),
                l10n->own_files_left(QDir::toNativeSeparators(former), QDir::toNativeSeparators(ownFolder),
                    moved.left.join(QStringLiteral(", "))),
                l10n->ok());
        }
        program->app->startBackgroundSync();
        // A damaged settings file was put aside when the store opened: said once, over
        // the first window.
        if (const QString copy = container.get<PreferenceStore>()->damagedFileCopy(); !copy.isEmpty()) {
            QTimer::singleShot(0, window.data(), [&container, copy, window] {
                const auto l10n = container.language().localizations();
                MessageBox::information(window, l10n->settings_damaged_title(),
                    l10n->settings_damaged(QDir::toNativeSeparators(copy)), l10n->ok());
            });
        }
    } catch (const std::exception& e) {
        devLog(kTag, QStringLiteral("start-up failed: ") + QString::fromUtf8(e.what()));
        MessageBox::information(nullptr, QStringLiteral("TARVIK"), QString::fromUtf8(e.what()), QStringLiteral("OK"));
        // Queued: a step may fail before the event loop runs, when exit() would do nothing.
        QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
    }
}

// The system's font list is read when the first text is measured: some 15 ms of
// parsing the font configuration on the interface thread. Read on a thread of its own
// while the toolkit starts, the database opens and the first screen is built (the
// font database may be used from any thread), it is ready when the first screen needs
// it. The configuration itself is read at once; the list needs the application object
// and waits for it. Joined before the application goes.
class FontListReading {
public:
    FontListReading()
        : m_thread([ready = m_applicationMade.get_future()]() mutable {
#ifdef TARVIK_READ_FONT_CONFIGURATION
            FcInit();
#endif
            if (ready.get())
                QFontDatabase::families();
        })
    {
    }
    ~FontListReading()
    {
        if (!m_told)
            m_applicationMade.set_value(false);
        finish();
    }
    FontListReading(const FontListReading&) = delete;
    FontListReading& operator=(const FontListReading&) = delete;

    void applicationMade()
    {
        m_told = true;
        m_applicationMade.set_value(true);
    }
    // Waits for the reading: before the application object goes, which the font list
    // needs (a program ended in its first milliseconds would otherwise read it after).
    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::promise<bool> m_applicationMade;
    bool m_told = false;
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts: lists read again and again reuse the memory they freed.
    keepFreedMemory();
#ifdef Q_OS_LINUX
    // Without TZ glibc re-reads /etc/localtime on every local-time conversion, which
    // makes reading stored dates (a list of projects, a room's lines) many times slower.
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
    // Chromium refuses to start its sandbox for the root user; the embedded web
    // view (push-message videos) would take the whole program down with it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    FontListReading fontList;
    QApplication application(argc, argv);
    fontList.applicationMade();
    const auto fontsRead = qScopeGuard([&fontList] { fontList.finish(); });
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationVersion(AppConfig::version());

    Program program;
    // The program's own folder, its owner's alone, before its lock is made in it.
    OwnFolder::makePrivate(DatabaseProvider::defaultPaths().documentsDir);
    // One copy per database: a later start hands over to the running copy and leaves
    // before it opens anything.
    program.instance = std::make_unique<SingleInstance>(DatabaseProvider::defaultPaths().documentsDir);
    switch (program.instance->claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::NoAnswer: {
        const auto l10n = loadSystemAppLocalizations();
        MessageBox::information(nullptr, l10n->database_open_failed_title(),
            l10n->database_locked_no_answer(QDir::toNativeSeparators(program.instance->lockPath())), l10n->ok());
        return 1;
    }
    }
    startUp(&program);

    // For smoke runs: quit on its own after the given number of milliseconds.
    if (qEnvironmentVariableIsSet("TARVIK_QUIT_AFTER_MS"))
        QTimer::singleShot(qEnvironmentVariableIntValue("TARVIK_QUIT_AFTER_MS"), &application, &QApplication::quit);
    const int code = application.exec();
    program.ending = true;
    program.app.reset();
    program.themeNotifier.reset();
    // The state holders closed with the root are deleted through deferred deletes,
    // which no event loop runs any more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window closed while the database still opened (or was upgraded): the open
    // runs to its end first, so that the database's own thread is stopped with the
    // program instead of running on into its end.
    while (!program.startedUp)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return code;
}
