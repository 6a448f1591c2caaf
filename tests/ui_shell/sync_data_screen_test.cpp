// The sync data page: its one request, its message following the loading states,
// and how it closes on each state the engine reaches, or when the engine ended the
// request without one; and its shots in both themes, Russian and English.
#include "scoped_window.h"
#include "sync_device_rig.h"
#include "test_shots.h"

#include "bloc/sync/bloc/sync_bloc_engine.h"

#include "core/services/interface_language.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/sync_data/sync_data_screen.h"
#include "ui/widgets/page.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const SyncRequest kProjects {QStringLiteral("SyncProjectsEvent"), {{QStringLiteral("replace"), false}}};

// A window whose bottom page is a plain page, with the sync data page pushed over it.
struct SyncDataWindow : ScopedWindow {
    Page* bottom = new Page;
    SyncDataScreen* screen = nullptr;

    explicit SyncDataWindow(const SyncRequest& request = kProjects)
        : ScopedWindow(Sync)
    {
        open(bottom);
        screen = qobject_cast<SyncDataScreen*>(
            navigator()->pushNamed(QString::fromLatin1(Routes::syncData), QVariant::fromValue(request)));
        QApplication::processEvents();
    }
    bool closed() const { return navigator()->currentPage() == bottom; }
    // The text of a snack bar shown over the window, or empty.
    QString snack() const
    {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->objectName() == QLatin1String("snackBar"))
                return label->text();
        return {};
    }
};

SyncStatus status(const char* name, const QString& message = {}, const QString& kind = {}, bool complete = false)
{
    return SyncStatus {QString::fromLatin1(name), message, kind, complete};
}

} // namespace

TEST(SyncDataScreen, SendsItsRequestOnceAndFollowsTheLoadingMessages)
{
    SyncDataWindow w;
    ASSERT_NE(w.screen, nullptr);
    EXPECT_EQ(w.sync->described, QStringList {QStringLiteral("SyncProjectsEvent replace=false")});
    EXPECT_EQ(w.screen->messageLabel()->text(), w.screen->l10n()->sync_in_progress());

    // Shown again (a theme change, a return through the side menu): nothing more is sent.
    w.screen->hide();
    w.screen->show();
    w.theme->saveSettings(NightThemeEntity {true, false, 0, 23});
    QApplication::processEvents();
    EXPECT_EQ(w.sync->requests.size(), 1);

    w.sync->setStatus(status("SyncLoadingState", QStringLiteral("Выгрузка проектов на сервер..."), "projects"));
    EXPECT_EQ(w.screen->messageLabel()->text(), QStringLiteral("Выгрузка проектов на сервер..."));
    // Progress and other complete states change nothing.
    w.sync->setStatus(status("SyncProgressState", QStringLiteral("Подготовлено проектов: 1/2"), "projects"));
    w.sync->setStatus(status("SyncCompleteState", {}, QStringLiteral("works"), true));
    EXPECT_EQ(w.screen->messageLabel()->text(), QStringLiteral("Выгрузка проектов на сервер..."));
    EXPECT_FALSE(w.closed());
}

TEST(SyncDataScreen, ClosesOnTheStatesThatEndItsWork)
{
    struct Case {
        const char* name;
        SyncStatus state; // name empty: the engine ends the request with no state
        bool later; // closes 500 ms after the success text
        QString snack; // the red bar's text ("-": the catalogue's "not available")
    };
    const Case cases[] = {
        {"works sync ended", status("SyncSettingWorkCompleteState", {}, QStringLiteral("works"), true), true, {}},
        {"projects complete", status("SyncCompleteState", {}, QStringLiteral("projects"), true), true, {}},
        {"error", status("SyncErrorState", QStringLiteral("Отсутствует подключение к интернету"), "projects"), false,
            QStringLiteral("Отсутствует подключение к интернету")},
        {"refused by a gate", SyncStatus {}, false, QStringLiteral("-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncDataWindow w;
        ASSERT_NE(w.screen, nullptr);
        if (c.state.name.isEmpty())
            w.sync->finish(kProjects.name);
        else
            w.sync->setStatus(c.state);
        if (c.later) {
            EXPECT_EQ(w.screen->messageLabel()->text(), QStringLiteral("Синхронизация завершена успешно"));
            EXPECT_FALSE(w.closed());
            // The request's end after the success text changes nothing.
            w.sync->finish(kProjects.name);
            EXPECT_TRUE(w.snack().isEmpty());
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.closed(); }, 5000));
            continue;
        }
        EXPECT_TRUE(w.closed());
        const QString expected
            = c.snack == QLatin1String("-") ? currentAppLocalizations(w.window.get())->sync_not_available() : c.snack;
        EXPECT_EQ(w.snack(), expected);
    }
}

// The download of a merging projects sync announces what it merged while the upload
// still runs: the page waits for the end of the whole request, and an upload that
// fails after the download shows its error.
TEST(SyncDataScreen, AProjectsRequestEndsOnlyWithItsWholeRun)
{
    for (const bool uploadFails : {false, true}) {
        SCOPED_TRACE(uploadFails ? "upload fails" : "upload succeeds");
        SyncDataWindow w;
        ASSERT_NE(w.screen, nullptr);
        w.sync->setStatus(status("SyncLoadingState", QStringLiteral("Получение проектов с сервера..."), "unknown"));
        w.sync->setStatus(status("SyncProjectState", {}, QStringLiteral("projects"), true));
        w.sync->setStatus(status("SyncLoadingState", QStringLiteral("Выгрузка проектов на сервер..."), "unknown"));
        EXPECT_EQ(w.screen->messageLabel()->text(), QStringLiteral("Выгрузка проектов на сервер..."));
        EXPECT_FALSE(w.closed());
        if (uploadFails) {
            w.sync->setStatus(
                status("SyncErrorState", QStringLiteral("Операция не удалась после 4 попыток"), "projects"));
            EXPECT_TRUE(w.closed());
            EXPECT_EQ(w.snack(), QStringLiteral("Операция не удалась после 4 попыток"));
            continue;
        }
        w.sync->setStatus(status("SyncCompleteState", {}, QStringLiteral("projects"), true));
        EXPECT_EQ(w.screen->messageLabel()->text(), QStringLiteral("Синхронизация завершена успешно"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.closed(); }, 5000));
        EXPECT_TRUE(w.snack().isEmpty());
    }
}

// While its request waits for another run to end, the states the engine announces are
// that run's: neither its messages, its end nor its error touch the page; once its own
// request starts, its states do.
TEST(SyncDataScreen, WhileItsRequestWaitsTheStatesAreAnotherRuns)
{
    SyncDataWindow w;
    ASSERT_NE(w.screen, nullptr);
    // Another request's wait changes nothing.
    Q_EMIT w.sync->requestWaiting(QStringLiteral("SyncSettingWorksUploadEvent"));
    w.sync->setStatus(status("SyncLoadingState", QStringLiteral("Выгрузка работ..."), "unknown"));
    EXPECT_EQ(w.screen->messageLabel()->text(), QStringLiteral("Выгрузка работ..."));

    Q_EMIT w.sync->requestWaiting(kProjects.name);
    w.sync->setStatus(status("SyncLoadingState", QStringLiteral("Синхронизируем проекты..."), "all"));
    w.sync->setStatus(status("SyncCompleteState", {}, QStringLiteral("projects"), true));
    w.sync->setStatus(status("SyncErrorState", QStringLiteral("Отсутствует подключение к интернету"), "all"));
    QApplication::processEvents();
    EXPECT_FALSE(w.closed());
    EXPECT_TRUE(w.snack().isEmpty());
    EXPECT_EQ(w.screen->messageLabel()->text(), QStringLiteral("Выгрузка работ..."));

    Q_EMIT w.sync->requestStarted(kProjects.name);
    w.sync->setStatus(status("SyncLoadingState", QStringLiteral("Выгрузка проектов на сервер..."), "unknown"));
    EXPECT_EQ(w.screen->messageLabel()->text(), QStringLiteral("Выгрузка проектов на сервер..."));
    w.sync->setStatus(status("SyncCompleteState", {}, QStringLiteral("projects"), true));
    EXPECT_EQ(w.screen->messageLabel()->text(), QStringLiteral("Синхронизация завершена успешно"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.closed(); }, 5000));
}

// A new user's merging projects sync through the page, against the server: the
// project goes up and the page closes on its own, with no error.
TEST(SyncDataScreen, RunsAProjectsSyncAgainstTheServer)
{
    FakeServer server;
    DeviceRig device(server, server.addAccount(QStringLiteral("new@example.com")), QStringLiteral("A"));
    device.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                               "projectSquare, projectSum, status) VALUES('p-new', 'Первый объект', 1, 1, 0, 0, 0, 0, "
                               "0)"));
    ScopedWindow w(0);
    auto engine = std::make_shared<SyncBlocEngine>(device.bloc);
    w.locator().registerFactory<SyncEngine>([engine](ServiceLocator&) { return engine; });
    Page* bottom = w.open(new Page);
    auto* screen = qobject_cast<SyncDataScreen*>(
        w.navigator()->pushNamed(QString::fromLatin1(Routes::syncData), QVariant::fromValue(kProjects)));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.navigator()->currentPage() == bottom; }, 10000));
    const QString uploaded = server.requests.isEmpty() ? QString() : server.requests.last().path;
    EXPECT_TRUE(uploaded.endsWith(QLatin1String("sync/project"))) << uploaded.toStdString();
    EXPECT_EQ(device.value(QStringLiteral("SELECT isEdited FROM Project WHERE uuid = 'p-new'")), 0);
    for (QLabel* label : w.window->findChildren<QLabel*>())
        EXPECT_FALSE(label->objectName() == QLatin1String("snackBar") && label->isVisible())
            << label->text().toStdString();
    ASSERT_TRUE(TestAwait::idle(device.bloc));
    w.close();
}

TEST(SyncDataScreenshots, RenderPage)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        SyncDataWindow w;
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->language().setLanguage(look.languageCode());
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(w.window.get(), QStringLiteral("sync_data_start") + look.suffix()));
        w.sync->setStatus(status("SyncLoadingState", QStringLiteral("Синхронизируем проекты..."), "all"));
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(w.window.get(), QStringLiteral("sync_data_loading") + look.suffix()));
    });
}
