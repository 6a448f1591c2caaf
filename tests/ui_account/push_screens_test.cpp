// The push list and the detail screen over the window's database; shots of both in
// the light and the dark theme, in Russian and English, when TARVIK_SHOT_DIR is set.
#include "scoped_window.h"
#include "storage_fixtures.h"
#include "test_shots.h"

#include "bloc/push/push_bloc.h"
#include "data/repository/push_repository.h"
#include "injection/app_container.h"
#include "l10n/interface_language.h"
#include "ui/screens/push/push_detail_screen.h"
#include "ui/screens/push/push_list_screen.h"
#include "ui/themes/theme_notifier.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct PushWindow : PinnedClock, ScopedWindow {
    std::shared_ptr<PushRepository> pushes;

    explicit PushWindow(QSize size = QSize(420, 720))
        : ScopedWindow(Sync | Launcher, size)
    {
        pushes = container->get<PushRepository>();
    }
    ~PushWindow() override { close(); }

    // `count` messages, "m0" the newest; every third one read.
    void store(int count)
    {
        for (int i = 0; i < count; ++i) {
            PushEntity push;
            push.uuid = QStringLiteral("m%1").arg(i);
            push.title = QStringLiteral("Скидка на плитку %1").arg(i);
            push.data = QStringLiteral(
                R"({"short":"До конца недели −15 % на керамогранит","click":"https://example.org/a"})");
            push.type = i % 3 == 1 ? QStringLiteral("warning") : QStringLiteral("info");
            push.dateCreate = DateTimeValue::fromMillis(1709990000000 - qint64(i) * 3600000, true);
            push.isRead = i % 3 == 2;
            TestAwait::await(pushes->insertPush(push));
        }
    }
    bool settled(PushListScreen* list, qsizetype rows)
    {
        return QTest::qWaitFor([&] { return list->rowTitles().size() == rows; }, 5000);
    }
};

PushEntity detailed()
{
    PushEntity push;
    push.uuid = QStringLiteral("d1");
    push.title = QStringLiteral("Новая версия приложения");
    push.type = QStringLiteral("WARNING");
    push.data = QStringLiteral(
        R"({"short":"Обновите","desc":"В новой версии — быстрая выгрузка смет в Excel.","click":"https://example.org/news"})");
    push.dateCreate = DateTimeValue::fromMillis(1709990000000, true);
    return push;
}

} // namespace

TEST(PushScreensTest, ListPagesOnAtOnceAndATapMarksReadAndOpensTheMessage)
{
    PushWindow w(QSize(420, 1800));
    w.store(12);
    auto* list = w.open(new PushListScreen());
    // The first page does not fill the window, so the next one is asked for at once.
    ASSERT_TRUE(w.settled(list, 12));
    EXPECT_EQ(list->rowTitles().first(), QStringLiteral("Скидка на плитку 0"));

    list->openMessage(0);
    auto* detail = w.waitForTop<PushDetailScreen>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->push().uuid, QStringLiteral("m0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestAwait::await(w.pushes->getPushList(1, 0)).first().isRead; }, 5000));
}

TEST(PushScreensTest, TheRefreshButtonAsksTheEngineAndReloadsWhenItEnds)
{
    PushWindow w;
    auto* list = w.open(new PushListScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<PushLoadedState>(list->bloc()->state()); }, 5000));
    list->syncButton()->click();
    EXPECT_EQ(w.sync->requests, QStringList {QStringLiteral("SyncPushEvent")});
    EXPECT_TRUE(list->syncButton()->isHidden());
    w.store(3);
    w.sync->setState(QStringLiteral("SyncPushCompleteState"));
    ASSERT_TRUE(w.settled(list, 3));
    EXPECT_FALSE(list->syncButton()->isHidden());
}

TEST(PushScreensTest, TheDetailLinkOpensOnlyWebAddresses)
{
    PushWindow w;
    auto* detail = w.open(new PushDetailScreen(detailed()));
    ASSERT_NE(detail->linkButton(), nullptr);
    detail->linkButton()->click();
    EXPECT_EQ(w.launcher->opened, QStringList {QStringLiteral("https://example.org/news")});

    PushEntity local = detailed();
    local.data = QStringLiteral(R"({"click":"file:///etc/passwd"})");
    auto* other = w.open(new PushDetailScreen(local));
    other->openLink();
    EXPECT_FALSE(w.waitForSnack().isEmpty());
    EXPECT_EQ(w.launcher->opened.size(), 1);
}

TEST(PushScreensTest, Screenshot)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([](const TestShots::Look& look) {
        PushWindow w;
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->language().setLanguage(look.languageCode());
        auto shoot = [&](const QString& name) {
            for (int pass = 0; pass < 6; ++pass)
                QApplication::processEvents();
            EXPECT_TRUE(TestShots::save(w.window.get(), name + look.suffix()));
        };
        auto* empty = w.open(new PushListScreen());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return std::holds_alternative<PushLoadedState>(empty->bloc()->state()); }, 5000));
        shoot(QStringLiteral("push_list_empty"));
        w.store(6);
        auto* list = w.open(new PushListScreen());
        ASSERT_TRUE(w.settled(list, 6));
        shoot(QStringLiteral("push_list"));
        w.open(new PushDetailScreen(detailed()));
        shoot(QStringLiteral("push_detail"));
        PushEntity raw = detailed();
        raw.type.reset();
        raw.data = QStringLiteral("Просто текст без разметки");
        w.open(new PushDetailScreen(raw));
        shoot(QStringLiteral("push_detail_raw"));
    });
}
