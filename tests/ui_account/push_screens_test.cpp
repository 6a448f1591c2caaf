// The push list and the detail screen over the window's database; shots of both in
// the light and the dark theme, in Russian and English, when TARVIK_SHOT_DIR is set.
#include "scoped_window.h"
#include "storage_fixtures.h"
#include "test_shots.h"

#include "bloc/push/push_bloc.h"
#include "core/services/interface_language.h"
#include "data/repository/push_repository.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/screens/push/push_detail_screen.h"
#include "ui/screens/push/push_list_screen.h"
#include "ui/services/web_view_module.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/push_notification_dialog.h"
#include "ui/widgets/push_video_view.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// PinnedClock comes first among the bases, so it is built before the window and destroyed after
// it, and the clock stays pinned for the window's whole life.
struct PushWindow : PinnedClock, ScopedWindow {
    std::shared_ptr<PushRepository> pushes;

    // The default size is that of a narrow, phone-like window. Tests that need more rows in view
    // pass a taller one.
    explicit PushWindow(QSize size = QSize(420, 720))
        : ScopedWindow(Sync | Launcher, size)
    {
        pushes = container->get<PushRepository>();
    }
    // Closing here, in the most derived part that has a destructor body, happens while `pushes` is
    // still held and both bases are whole.
    ~PushWindow() override { close(); }

    // `count` messages, "m0" the newest; every third one read.
    void store(int count)
    {
        // The kind and the read mark both follow i % 3. Rows 1, 4 and 7 are warnings, row 2 is
        // news and the others are info; rows 2, 5 and 8 are read. Row 0 is therefore unread, which
        // the tap test relies on.
        for (int i = 0; i < count; ++i) {
            PushEntity push;
            push.uuid = QStringLiteral("m%1").arg(i);
            push.title = QStringLiteral("Скидка на плитку %1").arg(i);
            push.data = QStringLiteral(
                R"({"short":"До конца недели −15 % на керамогранит","click":"https://example.org/a"})");
            // Row 2 is of a kind the list does not know: it shows the bell.
            push.type = i % 3 == 1 ? QStringLiteral("warning")
                : i == 2           ? QStringLiteral("news")
                                   : QStringLiteral("info");
            // Each row is one hour older than the one before, which makes m0 the newest: row 3
            // lies 10800000 ms back. The cast keeps the product in 64 bits, as an int would
            // overflow from i = 597.
            push.dateCreate = DateTimeValue::fromMillis(1709990000000 - qint64(i) * 3600000, true);
            push.isRead = i % 3 == 2;
            TestAwait::await(pushes->insertPush(push));
        }
    }
    // Waits for exactly `rows` titles, so a list that goes past the number fails as well as one
    // that falls short. The result is false after five seconds, and callers assert on it.
    bool settled(PushListScreen* list, qsizetype rows)
    {
        return QTest::qWaitFor([&] { return list->rowTitles().size() == rows; }, 5000);
    }
};

// A message with both a short and a long text and a web link. Its kind is in upper case, unlike
// the rows of store(), so the detail screen also meets that spelling.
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
    // The height is what this test turns on: with room left under the first page, the twelfth row
    // has to arrive without any scrolling.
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
    // The read mark reaches the database some time after the tap, so it is polled. A page of one
    // row from offset 0 is the newest message, m0, which store() wrote as unread; the mark can
    // come only from opening it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestAwait::await(w.pushes->getPushList(1, 0)).first().isRead; }, 5000));
}

TEST(PushScreensTest, TheRefreshButtonAsksTheEngineAndReloadsWhenItEnds)
{
    PushWindow w;
    auto* list = w.open(new PushListScreen());
    // The click waits for the first load to end, so that the reload checked below cannot be
    // mistaken for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<PushLoadedState>(list->bloc()->state()); }, 5000));
    list->syncButton()->click();
    EXPECT_EQ(w.sync->requests, QStringList {QStringLiteral("SyncPushEvent")});
    EXPECT_TRUE(list->syncButton()->isHidden());
    // The rows are written while the download counts as running, and nothing tells the list about
    // them. Seeing all three proves that the change of state on the next line made it read the
    // database again.
    w.store(3);
    w.sync->setState(QStringLiteral("SyncPushCompleteState"));
    ASSERT_TRUE(w.settled(list, 3));
    EXPECT_FALSE(list->syncButton()->isHidden());
}

// A download that read no list says so: in place of "no notifications" when nothing
// is stored, and in a bar over the stored messages, which stay.
TEST(PushScreensTest, AFailedDownloadSaysSoAndKeepsTheStoredMessages)
{
    PushWindow w;
    auto* list = w.open(new PushListScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<PushLoadedState>(list->bloc()->state()); }, 5000));
    const auto loc = currentAppLocalizations(list);
    // Runs one failed download from click to end. The state has the same name as after a good one,
    // so the list must tell the failure from the rest of the status. The button's return shows
    // that the list has dealt with it.
    auto failDownload = [&] {
        list->syncButton()->click();
        SyncStatus failed {QStringLiteral("SyncPushCompleteState"), QStringLiteral("HTTP 404"), {}, true};
        w.sync->setStatus(failed);
        return QTest::qWaitFor([&] { return !list->syncButton()->isHidden(); }, 5000);
    };
    ASSERT_TRUE(failDownload());
    // isVisible() is false when any parent is hidden, so a label kept in a pane that is not on
    // show does not count. The text has to match in full.
    auto shown = [](const QWidget* root, const QString& text) {
        for (const QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(list, loc->notification_download_failed()); }, 5000));

    // These rows too are written without the list being told, so finding both of them after
    // another failure shows that a failed download still reloads from the database.
    w.store(2);
    ASSERT_TRUE(failDownload());
    ASSERT_TRUE(w.settled(list, 2));
    // The search starts at the window this time, because the bar need not be a child of the list.
    EXPECT_TRUE(shown(w.window.get(), loc->notification_download_failed()));
}

TEST(PushScreensTest, TheDetailLinkOpensOnlyWebAddresses)
{
    PushWindow w;
    auto* detail = w.open(new PushDetailScreen(detailed()));
    ASSERT_NE(detail->linkButton(), nullptr);
    detail->linkButton()->click();
    // The launcher records addresses in place of opening a browser. An exact list also rules out a
    // second opening from one click.
    EXPECT_EQ(w.launcher->opened, QStringList {QStringLiteral("https://example.org/news")});

    PushEntity local = detailed();
    local.data = QStringLiteral(R"({"click":"file:///etc/passwd"})");
    auto* other = w.open(new PushDetailScreen(local));
    // openLink() is called directly, so the rule on addresses is tested whether or not the screen
    // offers a button for this one.
    other->openLink();
    EXPECT_FALSE(w.waitForSnack().isEmpty());
    // The one entry is still the web address from the first screen; the file address added none,
    // and the user got a message in the bar.
    EXPECT_EQ(w.launcher->opened.size(), 1);
}

TEST(PushScreensTest, Screenshot)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([](const TestShots::Look& look) {
        // Each look gets a window of its own, so no stored rows or settings carry over from the
        // look before.
        PushWindow w;
        // Theme and language are set before the first screen opens, so that every screen is built
        // in its final look.
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->language().setLanguage(look.languageCode());
        auto shoot = [&](const QString& name) {
            // Handling one layout request can post another to the parent, so a single pass could
            // leave the picture half laid out.
            for (int pass = 0; pass < 6; ++pass)
                QApplication::processEvents();
            EXPECT_TRUE(TestShots::save(w.window.get(), name + look.suffix()));
        };
        auto* empty = w.open(new PushListScreen());
        // An ASSERT inside this lambda returns from the lambda only, so it ends the shots of this
        // look and not the test function itself.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return std::holds_alternative<PushLoadedState>(empty->bloc()->state()); }, 5000));
        shoot(QStringLiteral("push_list_empty"));
        // A download that read no list, over no stored message.
        empty->syncButton()->click();
        w.sync->setStatus(SyncStatus {QStringLiteral("SyncPushCompleteState"), QStringLiteral("HTTP 404"), {}, true});
        (void)QTest::qWaitFor([&] { return !empty->syncButton()->isHidden(); }, 5000);
        shoot(QStringLiteral("push_list_download_failed"));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("push_list_download_failed"), look.suffix());
        // The rows are stored only now because the first shots need an empty database. Six rows
        // cover each kind: m0, m3 and m5 are info, m1 and m4 warnings and m2 news, with m2 and m5
        // read.
        w.store(6);
        // A new list screen reads the rows on opening; the one already open was not told of them.
        auto* list = w.open(new PushListScreen());
        ASSERT_TRUE(w.settled(list, 6));
        shoot(QStringLiteral("push_list"));
        w.open(new PushDetailScreen(detailed()));
        shoot(QStringLiteral("push_detail"));
        // With no kind and a body that is not JSON, the screen has to show the text as it stands.
        PushEntity raw = detailed();
        raw.type.reset();
        raw.data = QStringLiteral("Просто текст без разметки");
        w.open(new PushDetailScreen(raw));
        shoot(QStringLiteral("push_detail_raw"));
        // A video the view may not play inside: its play mark opens it outside.
        PushEntity video = detailed();
        video.data
            = QStringLiteral(R"({"desc":"Как выровнять стены за один день","video":"https://example.org/clip"})");
        w.open(new PushDetailScreen(video));
        shoot(QStringLiteral("push_detail_video"));
    });
}

namespace {

// A stand-in for the web-view module: a plain widget per view, whose page load the
// test ends.
struct FakeWebViewModule : WebViewModule {
    // Grows by one for each view asked for, so its size tells whether a link got as far as the
    // module.
    QStringList urls;
    QStringList pages;
    // Holds the callback of the latest view only and is empty until a view is created, which lets
    // a test wait for that moment.
    std::function<void(bool)> loaded;
    void prepare(const QString&) override { }
    // The callback is stored and not called, so the page stays in loading until the test calls
    // loaded(true) or loaded(false). The widget belongs to `parent`, which deletes it.
    QWidget* createView(const QUrl& url, const QString& html, std::function<void(bool)> done, QWidget* parent) override
    {
        urls << url.toString();
        pages << html;
        loaded = std::move(done);
        return new QWidget(parent);
    }
};

// Fixed hosts for the resolve tests, so that their tables do not depend on the application's own
// configuration. The view test reads AppConfig instead, since the view is not handed any services.
VideoServices services()
{
    VideoServices s;
    s.youtubeShortHost = QStringLiteral("youtu.be");
    s.youtubeHost = QStringLiteral("youtube.com");
    s.youtubeMobileHost = QStringLiteral("m.youtube.com");
    s.youtubeEmbedUrl = QStringLiteral("https://www.youtube-nocookie.com");
    s.rutubeUrl = QStringLiteral("https://rutube.ru");
    s.vkUrl = QStringLiteral("https://vk.com");
    s.okUrl = QStringLiteral("https://ok.ru");
    return s;
}

// Passing std::nullopt as `data` gives a message with no body. The read mark is left at its
// default, and the tests check that such a message starts out unread.
PushEntity popped(const QString& uuid, std::optional<QString> data)
{
    PushEntity push;
    push.uuid = uuid;
    push.title = QStringLiteral("Скидка на плитку");
    push.type = QStringLiteral("info");
    push.data = std::move(data);
    push.dateCreate = DateTimeValue::fromMillis(1709990000000, true);
    return push;
}

struct DialogWindow : PushWindow {
    // The message is stored first, since the read mark is later looked up on its stored row, and a
    // list page is opened to lie under the dialog. Returns null if no dialog becomes visible
    // within five seconds, so callers assert on it.
    PushNotificationDialog* show(const PushEntity& push)
    {
        TestAwait::await(pushes->insertPush(push));
        open(new PushListScreen());
        // The popup object is a temporary that ends with this statement. The dialog must live on
        // without it and is therefore looked up among the window's children.
        PushNotificationPopup().show(navigator(), push);
        PushNotificationDialog* dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dialog = window->findChild<PushNotificationDialog*>();
                return dialog && dialog->isVisible();
            },
            5000);
        return dialog;
    }
    // Looks through the 100 newest rows. A uuid that is not among them gives false, the same as an
    // unread message.
    bool isRead(const QString& uuid)
    {
        for (const PushEntity& push : TestAwait::await(pushes->getPushList(100, 0)))
            if (push.uuid == uuid)
                return push.isRead;
        return false;
    }
    // Waits until the dialog object is gone from the window; one that is merely hidden still
    // counts as open. A later show() can then find only the new dialog.
    bool waitClosed()
    {
        return QTest::qWaitFor([&] { return !window->findChild<PushNotificationDialog*>(); }, 5000);
    }
};

} // namespace

TEST(PushVideoSourceTest, LinksResolveToTheServicesEmbedAddresses)
{
    // Each row pairs a link with its expected address. The id may come from the path (shorts/xyz
    // gives xyz) or from the v parameter (watch?v=mob1 gives mob1), and other parameters are
    // dropped. A watch link without v stays as it is. The video-123_456 form is recognised even on
    // example.org and gives oid=-123, minus sign kept, and id=456. Spaces around a link are
    // trimmed, also when nothing else changes.
    const std::pair<const char*, const char*> cases[] = {
        {"https://youtu.be/abc123", "https://www.youtube-nocookie.com/embed/abc123?playsinline=1"},
        {"https://www.youtube.com/shorts/xyz?feature=share",
            "https://www.youtube-nocookie.com/embed/xyz?playsinline=1"},
        {"https://m.youtube.com/watch?v=mob1", "https://www.youtube-nocookie.com/embed/mob1?playsinline=1"},
        {"https://www.youtube.com/embed?v=q1", "https://www.youtube-nocookie.com/embed/q1?playsinline=1"},
        {" https://youtube-nocookie.com/live/L1 ", "https://www.youtube-nocookie.com/embed/L1?playsinline=1"},
        {"https://www.youtube.com/watch?list=x", "https://www.youtube.com/watch?list=x"},
        {"https://rutube.ru/video/r42/", "https://rutube.ru/play/embed/r42"},
        {"https://rutube.ru/x/embed/r7", "https://rutube.ru/play/embed/r7"},
        {"https://example.org/clip/video-123_456", "https://vk.com/video_ext.php?oid=-123&id=456&hd=2"},
        {"https://ok.ru/video/99", "https://ok.ru/videoembed/99"},
        {"https://ok.ru/videoembed/77", "https://ok.ru/videoembed/77"},
        {"  example.org/v.mp4 ", "example.org/v.mp4"},
        {"https://example.org/page", "https://example.org/page"},
    };
    for (const auto& [link, url] : cases)
        EXPECT_EQ(PushVideoSource::resolve(QString::fromUtf8(link), services()).url, QString::fromUtf8(url)) << link;
}

TEST(PushVideoSourceTest, ADirectFileGetsOurPageWithItsAddressEscaped)
{
    // The extension counts in upper case too and is found although a query follows it, so it is
    // judged on the path and not on the end of the link.
    const PushVideoSource source
        = PushVideoSource::resolve(QStringLiteral("https://cdn.example.org/a/Clip.MP4?x=1&y='2'"), services());
    // The address itself stays unescaped; only its copy inside the page is escaped.
    EXPECT_EQ(source.url, QStringLiteral("https://cdn.example.org/a/Clip.MP4?x=1&y='2'"));
    EXPECT_TRUE(source.html.contains(QStringLiteral(
        R"(<video controls playsinline src="https://cdn.example.org/a/Clip.MP4?x=1&amp;y=&#39;2&#39;">)")))
        << source.html.toStdString();
    EXPECT_TRUE(source.html.contains(QStringLiteral("html,body{margin:0;background:#000;height:100%;}")));
    // The ampersand has to be replaced before the other characters: done last, it would turn the
    // &quot; made from a quote into &amp;quot;. Text that is already escaped is escaped once more,
    // so &amp; becomes &amp;amp;.
    EXPECT_EQ(PushVideoSource::htmlAttr(QStringLiteral(R"(a&b"c'd<e>&amp;)")),
        QStringLiteral("a&amp;b&quot;c&#39;d&lt;e&gt;&amp;amp;"));
}

TEST(PushVideoSourceTest, OnlyEmbedAddressesAndWebVideoFilesArePlayedInside)
{
    // Two rows end in .mp4 and are still refused, because their scheme is file or javascript. The
    // rutube channel is on a known host but does not resolve to an embed address, so it is refused
    // as well.
    const std::pair<const char*, bool> cases[] = {
        {"https://youtu.be/abc", true},
        {"https://example.org/v.webm", true},
        {"file:///home/user/v.mp4", false},
        {"https://example.org/page", false},
        {"javascript:alert(1)//video.mp4", false},
        {"https://rutube.ru/channel/1", false},
    };
    for (const auto& [text, playable] : cases) {
        const QString link = QString::fromUtf8(text);
        EXPECT_EQ(PushVideoSource::isPlayable(PushVideoSource::resolve(link, services()), link, services()), playable)
            << text;
    }
    // The height is 9/16 of the width, held between 160 and 420. A width of 2000 would give 1125
    // and is cut to 420, 200 would give 112 and is raised to 160, and 320 gives exactly 180.
    EXPECT_EQ(PushVideoView::heightFor(2000), 420);
    EXPECT_EQ(PushVideoView::heightFor(200), 160);
    EXPECT_EQ(PushVideoView::heightFor(320), 180);
}

TEST(PushVideoViewTest, AFailedPageOrAMissingModuleShowsThePlayMarkThatOpensTheLinkOutside)
{
    PushWindow w;
    w.open(new PushListScreen());
    FakeWebViewModule module;
    // The window is the parent and owns the view, so the test does not delete it.
    auto* view = new PushVideoView(QStringLiteral("https://youtu.be/abc"), w.window.get(), &module);
    view->show();
    // The callback is set inside createView(), so once it is there the module has been asked for a
    // view and `urls` is filled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return module.loaded != nullptr; }, 5000));
    EXPECT_EQ(module.urls, QStringList {AppConfig::videoServices().youtubeEmbedUrl + "/embed/abc?playsinline=1"});
    EXPECT_NE(view->player(), nullptr);
    EXPECT_FALSE(view->failed());
    // The test plays the part of the page and reports a failed load. Until this call the view has
    // a player and has not failed.
    module.loaded(false);
    EXPECT_TRUE(view->failed());
    ASSERT_NE(view->fallback(), nullptr);
    QTest::mouseClick(view->fallback(), Qt::LeftButton);
    // The play mark opens the link as it came in the message, not the embed address that was given
    // to the module.
    EXPECT_EQ(w.launcher->opened, QStringList {QStringLiteral("https://youtu.be/abc")});

    // A link the view may not load never reaches the module.
    auto* other = new PushVideoView(QStringLiteral("https://example.org/page"), w.window.get(), &module);
    other->show();
    // No wait is needed: the link is turned down as the view is shown, and the one entry in `urls`
    // is from the first view.
    EXPECT_TRUE(other->failed());
    EXPECT_EQ(module.urls.size(), 1);
}

TEST(PushDialogTest, AMessageWithoutTitleOrBodyShowsTheBellAndTheTwoButtons)
{
    DialogWindow w;
    // Only the uuid is set, so title, kind, body and date are all left at their defaults.
    PushEntity bare;
    bare.uuid = QStringLiteral("b1");
    PushNotificationDialog* dialog = w.show(bare);
    ASSERT_NE(dialog, nullptr);
    const auto loc = currentAppLocalizations(w.window.get());
    // Without a title of its own the message gets the general word for a notification, in the
    // current language.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("pushDialogTitle"))->text(), loc->notification());
    EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("pushDialogBell")), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("pushDialogIcon")), nullptr);
    // The accessors give null for parts that the message does not call for: these widgets are not
    // created, rather than created and hidden.
    EXPECT_EQ(dialog->textLabel(), nullptr);
    EXPECT_EQ(dialog->linkButton(), nullptr);
    EXPECT_EQ(dialog->videoView(), nullptr);
    EXPECT_NE(dialog->closeButton(), nullptr);
    EXPECT_NE(dialog->detailsButton(), nullptr);
    EXPECT_LE(dialog->width(), 400);
}

TEST(PushDialogTest, EveryWayOfClosingMarksTheMessageRead)
{
    const std::pair<const char*, std::function<void(PushNotificationDialog*)>> ways[] = {
        {"header mark", [](PushNotificationDialog* d) { d->headerCloseButton()->click(); }},
        {"close button", [](PushNotificationDialog* d) { d->closeButton()->click(); }},
        {"escape", [](PushNotificationDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto& [what, close] : ways) {
        // A new window for each way gives each its own message list, so the check for no unread
        // message at the end concerns this one message only.
        DialogWindow w;
        const QString uuid = QString::fromUtf8(what);
        PushNotificationDialog* dialog = w.show(popped(uuid, QStringLiteral(R"({"short":"Hi"})")));
        ASSERT_NE(dialog, nullptr) << what;
        // Showing the dialog must not mark the message by itself; otherwise the check after
        // closing would prove nothing.
        EXPECT_FALSE(w.isRead(uuid)) << what;
        close(dialog);
        EXPECT_TRUE(w.waitClosed()) << what;
        EXPECT_TRUE(w.isRead(uuid)) << what;
        EXPECT_FALSE(TestAwait::await(w.pushes->getLatestUnreadPush())) << what;
    }
}

TEST(PushDialogTest, DetailsOpenOverThePageAndTheLinkOpensOutside)
{
    DialogWindow w;
    PushNotificationDialog* dialog
        = w.show(popped(QStringLiteral("d1"), QStringLiteral(R"({"short":"Hi","click":"https://example.org/a"})")));
    ASSERT_NE(dialog, nullptr);
    // The page under the dialog is remembered so that, after the pop, the very same page object
    // has to be back on top and not a new copy of it.
    auto* before = w.navigator()->currentPage();
    dialog->detailsButton()->click();
    auto* detail = w.waitForTop<PushDetailScreen>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->push().uuid, QStringLiteral("d1"));
    EXPECT_TRUE(w.waitClosed());
    EXPECT_TRUE(w.isRead(QStringLiteral("d1")));
    w.navigator()->pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.navigator()->currentPage() == before; }, 5000));

    dialog = w.show(popped(QStringLiteral("l1"), QStringLiteral(R"({"short":"Hi","click":"https://example.org/b"})")));
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->linkButton(), nullptr);
    dialog->linkButton()->click();
    EXPECT_TRUE(w.waitClosed());
    EXPECT_TRUE(w.isRead(QStringLiteral("l1")));
    // The list holds this one address although the first message had a link too, so opening the
    // details launched nothing.
    EXPECT_EQ(w.launcher->opened, QStringList {QStringLiteral("https://example.org/b")});
}

TEST(PushDialogTest, ALongTextIsCutAfterThreeLines)
{
    DialogWindow w;
    // Twelve repeats make 564 characters, far more than three lines of a dialog this narrow. The
    // words hold no quotes or backslashes, so they can be put into the JSON as they are.
    const QString words = QStringLiteral("Плитка керамогранит со скидкой до конца недели ").repeated(12);
    PushNotificationDialog* dialog
        = w.show(popped(QStringLiteral("t1"), QStringLiteral(R"({"short":"%1"})").arg(words)));
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->textLabel(), nullptr);
    // The label's text carries its own line breaks, so the cut can be counted in the text itself,
    // without measuring the widget.
    const QStringList lines = dialog->textLabel()->text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…"))) << lines.last().toStdString();
}

TEST(PushDialogTest, Screenshot)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([](const TestShots::Look& look) {
        const std::pair<const char*, PushEntity> shots[] = {
            {"push_dialog",
                popped(QStringLiteral("s1"),
                    QStringLiteral(R"({"short":"До конца недели −15 % на керамогранит и клей. Успейте заказать )"
                                   R"(материалы по старой цене в вашем магазине.","click":"https://example.org/a"})"))},
            {"push_dialog_bare", [] {
                 PushEntity bare;
                 bare.uuid = QStringLiteral("s2");
                 return bare;
             }()}};
        for (const auto& [name, push] : shots) {
            // Each shot has a window of its own, as show() takes the first dialog it finds and
            // would otherwise pick up the one from the shot before.
            DialogWindow w;
            w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
            w.scope->language().setLanguage(look.languageCode());
            PushNotificationDialog* dialog = w.show(push);
            ASSERT_NE(dialog, nullptr);
            for (int pass = 0; pass < 6; ++pass)
                QApplication::processEvents();
            // Only the dialog is saved here, without the page that lies under it.
            EXPECT_TRUE(TestShots::save(dialog, QString::fromLatin1(name) + look.suffix()));
        }
    });
}
