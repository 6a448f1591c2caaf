// Pages set their texts once before they are shown and again on a language change.
#include "constants/constants.h"
#include "l10n/app_localizations.h"
#include "ui/main_window.h"
#include "ui/router/navigator.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class CountingPage : public Page {
public:
    CountingPage()
        : bar(new AppBar(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(bar);
    }
    void retranslate() override
    {
        ++runs;
        bar->setTitle(l10n()->settings());
    }
    AppBar* bar;
    int runs = 0;
};

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProcessSettings();
        setLanguageShortening(QStringLiteral("en"));
    }
    void TearDown() override { resetProcessSettings(); }
};

} // namespace

TEST_F(LanguageTest, RetranslateRunsOnceWhenTheNavigatorTakesThePage)
{
    MainWindow window;
    window.start(QStringLiteral("projects"));
    auto* page = new CountingPage;
    EXPECT_EQ(page->runs, 0);
    window.navigator()->push(page);
    window.show();
    EXPECT_EQ(page->runs, 1);
    EXPECT_EQ(page->bar->title(), QStringLiteral("Settings"));
}

TEST_F(LanguageTest, RetranslateRunsBeforeAPageIsFirstShownAlone)
{
    CountingPage page;
    page.show();
    EXPECT_EQ(page.runs, 1);
}

TEST_F(LanguageTest, ALanguageChangeResetsTheTextsOfEveryPageAtOnce)
{
    MainWindow window;
    window.start(QStringLiteral("projects"));
    auto* below = new CountingPage;
    auto* top = new CountingPage;
    window.navigator()->push(below);
    window.navigator()->push(top);
    window.show();
    EXPECT_EQ(top->bar->backButton()->toolTip(), QStringLiteral("Back"));

    setLanguageShortening(QStringLiteral("ru"));
    announceLanguageChange();
    const auto ru = loadAppLocalizations(QStringLiteral("ru"));
    EXPECT_EQ(top->bar->title(), ru->settings());
    EXPECT_EQ(below->bar->title(), ru->settings());
    EXPECT_EQ(top->bar->backButton()->toolTip(), ru->back());
    EXPECT_EQ(top->runs, 2);
    EXPECT_NE(ru->settings(), QStringLiteral("Settings"));
}

TEST(MessageBoxTest, TestModeAnswersWithoutADialog)
{
    MessageBox::setTestMode(true);
    MessageBox::takeAskedTitles();
    EXPECT_EQ(MessageBox::question(nullptr, QStringLiteral("Delete?"), QStringLiteral("Yes"), QStringLiteral("Cancel")),
        MessageBox::Answer::Dismiss);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    EXPECT_EQ(MessageBox::question(nullptr, QStringLiteral("Logout?"), QStringLiteral("Yes"), QStringLiteral("Cancel")),
        MessageBox::Answer::Confirm);
    EXPECT_EQ(MessageBox::takeAskedTitles(), (QStringList {QStringLiteral("Delete?"), QStringLiteral("Logout?")}));
    MessageBox::setTestMode(false);
}
