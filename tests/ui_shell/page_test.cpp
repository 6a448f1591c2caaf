// Pages set their texts once before they are shown and again on a language change.
#include "constants/constants.h"
#include "l10n/app_localizations.h"
#include "ui/main_window.h"
#include "ui/router/navigator.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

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

namespace {

// A page of the kit's frame: 30 cards in its column and a floating button.
class FramedPage : public Page {
public:
    FramedPage()
        : frame(makePageFrame(this, new AppBar(this), QMargins(16, 16, 16, 16), 8))
    {
        for (int i = 0; i < 30; ++i) {
            auto* card = new QLabel(QStringLiteral("Card %1").arg(i), frame.body.content);
            card->setMinimumHeight(60);
            frame.body.column->addWidget(card);
            cards << card;
        }
        frame.showLoading(false);
        setFloatingButton(new MyFloatButton(QStringLiteral("Add room")));
    }
    PageFrame frame;
    QList<QLabel*> cards;
};

} // namespace

// On a wide window the column keeps its readable width, centred, and the floating
// button stands over the column; scrolled to the end, the last card is clear of it.
TEST_F(LanguageTest, AWideWindowKeepsAReadableColumnAndTheFloatingButtonCoversNothing)
{
    for (const QSize size : {QSize(1280, 800), QSize(1100, 760), QSize(420, 720)}) {
        SCOPED_TRACE(size.width());
        MainWindow window;
        window.start(QStringLiteral("projects"));
        auto* page = new FramedPage;
        window.navigator()->push(page);
        window.resize(size);
        window.show();
        QApplication::processEvents();
        QWidget* column = page->frame.body.content;
        EXPECT_LE(column->width(), ScrollColumn::kReadableWidth);
        const QPoint columnLeft = column->mapTo(page, QPoint(0, 0));
        EXPECT_NEAR(columnLeft.x(), page->width() - column->width() - columnLeft.x(), 20) << "centred";
        QScrollBar* bar = page->frame.body.area->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        const QRect last(page->cards.last()->mapTo(page, QPoint(0, 0)), page->cards.last()->size());
        const QRect button = page->floatingButton()->geometry();
        EXPECT_LE(last.bottom(), button.top()) << "the last card is under the button";
        EXPECT_GE(button.left(), columnLeft.x());
        EXPECT_LE(button.right(), columnLeft.x() + column->width());
    }
}

// On a wide window a bottom sheet holds the readable column's width, centred, and a
// snack bar keeps to the window's bottom edge and width as the window is resized.
TEST_F(LanguageTest, SheetsAndSnackBarsFitAWideWindow)
{
    MainWindow window;
    window.start(QStringLiteral("projects"));
    window.resize(420, 720);
    window.show();
    QApplication::processEvents();
    BottomSheet* sheet = BottomSheet::show(window.navigator(), new QLabel(QStringLiteral("content")));
    ASSERT_NE(sheet, nullptr);
    QLabel* snack = SnackBar::show(window.navigator(), QStringLiteral("saved"), 60000);
    for (const QSize size : {QSize(1280, 800), QSize(420, 720)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QApplication::processEvents();
        const QRect panel = sheet->panel()->geometry();
        EXPECT_EQ(panel.width(), std::min(size.width(), ScrollColumn::kReadableWidth));
        EXPECT_NEAR(panel.left(), size.width() - panel.right() - 1, 1) << "centred";
        EXPECT_EQ(snack->geometry(), QRect(0, size.height() - snack->height(), size.width(), snack->height()));
    }
    sheet->dismiss();
}
