/*
 * Clicks the links of the about and support pages and compares what reached the fake launcher,
 * then checks the side margin of the exchange page. The addresses come from environment variables,
 * which each link test sets through scoped objects before it builds the window and the page. The
 * launcher keeps one list of links it was asked about and one of links it opened, both in click
 * order.
 */
#include "settings_fakes.h"

#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/about/about_screen.h"
#include "ui/screens/about/exchange_screen.h"
#include "ui/screens/about/support_screen.h"
#include "ui/widgets/max_gradient_button.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sets the build setting's variable for the test's length.
struct LinkSetting {
    // The pointer is kept without copying the text, so it must stay valid until the destructor
    // runs; the string literals used here do.
    const char* name;
    LinkSetting(const char* variable, const char* value)
        : name(variable)
    {
        qputenv(variable, value);
    }
    // Removes the variable rather than putting an earlier value back, so the next test starts with
    // it unset.
    ~LinkSetting() { qunsetenv(name); }
};

} // namespace

TEST(AboutScreen, LinksOpenThroughTheLauncherOnlyWhenItCan)
{
    LinkSetting channel("TARVIK_CHANNEL_URL", "https://t.me/channel");
    LinkSetting bot("TARVIK_KNOWLEDGE_BASE_URL", "https://t.me/bot");
    LinkSetting chat("TARVIK_COMMUNITY_CHAT_URL", "https://chat.whatsapp.com/x");
    SettingsWindow w;
    auto* about = new AboutScreen();
    w.window->navigator()->push(about);
    w.window->show();

    const QList<QPushButton*> cards = about->cardButtons();
    ASSERT_EQ(cards.size(), 4);
    // Six clicks leave five entries: the first card adds none, and the channel is opened three
    // times in a row.
    for (QPushButton* button :
        {cards[0], cards[1], cards[2], cards[3], about->telegramButton(), about->whatsappButton()})
        QTest::mouseClick(button, Qt::LeftButton);
    const QString c = QStringLiteral("https://t.me/channel");
    EXPECT_EQ(w.launcher->opened,
        (QStringList {QStringLiteral("https://t.me/bot"), c, c, c, QStringLiteral("https://chat.whatsapp.com/x")}))
        << "the article opens nothing; cards 3 and 4 and Telegram open the channel";

    // Unset links are not even asked about; neither they nor one the launcher cannot
    // open pass without a word.
    const auto snackBars = [&] { return w.window->findChildren<QLabel*>(QStringLiteral("snackBar")); };
    EXPECT_TRUE(snackBars().isEmpty());
    w.launcher->opened.clear();
    w.launcher->asked.clear();
    // This test sets no address for the YouTube row, so the click ends in a message before the
    // launcher is asked.
    QTest::mouseClick(about->youtubeRow(), Qt::LeftButton);
    EXPECT_TRUE(w.launcher->asked.isEmpty());
    ASSERT_FALSE(snackBars().isEmpty());
    EXPECT_EQ(snackBars().last()->text(), about->l10n()->cannot_open_link());
    // The other refusal: the Telegram link is set, but the launcher says it cannot open it. It is
    // therefore asked about and not opened.
    w.launcher->openable = false;
    // The message of the YouTube click may still be on the page, so a growing count, not the text,
    // proves that a new one appeared.
    const qsizetype shown = snackBars().size();
    QTest::mouseClick(about->telegramButton(), Qt::LeftButton);
    EXPECT_EQ(w.launcher->asked, QStringList {c});
    EXPECT_TRUE(w.launcher->opened.isEmpty());
    EXPECT_GT(snackBars().size(), shown);
}

TEST(SupportScreen, CardsAndMaxOpenTheirLinks)
{
    LinkSetting max("TARVIK_MAX_SUPPORT_URL", "https://max.ru/support");
    LinkSetting whatsapp("TARVIK_WHATSAPP_SUPPORT_URL", "https://wa.me/100");
    LinkSetting bot("TARVIK_KNOWLEDGE_BASE_URL", "https://t.me/bot");
    SettingsWindow w;
    auto* support = new SupportScreen();
    w.window->navigator()->push(support);
    w.window->show();
    // The clicks follow neither the order nor the number of the variables above; the launcher's
    // list must follow the clicks.
    QTest::mouseClick(support->maxButton(), Qt::LeftButton);
    QTest::mouseClick(support->whatsappCard(), Qt::LeftButton);
    QTest::mouseClick(support->knowledgeBaseCard(), Qt::LeftButton);
    EXPECT_EQ(w.launcher->opened,
        (QStringList {QStringLiteral("https://max.ru/support"), QStringLiteral("https://wa.me/100"),
            QStringLiteral("https://t.me/bot")}));
    EXPECT_EQ(support->maxButton()->label(), QStringLiteral("MAX"));
}

TEST(ExchangeScreen, MarginWidensAbove700)
{
    // 700 and 701 sit on both sides of the step. Only the first entry names std::pair: the list's
    // element type is deduced from it and the other entries convert to it.
    for (const auto& [width, margin] : {std::pair {320, 20}, {700, 20}, {701, 32}, {1200, 32}})
        EXPECT_EQ(ExchangeScreen::outerMargin(width), margin) << width;
}
