// The document list page of the kit: where a failure of the family's holder shows,
// and which action a card's tap and its menu entries run.
#include "ui/widgets/document_list_page.h"
#include "ui/widgets/page_frame.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A family of two-entry menus: each action notes what it ran.
class NoteList : public DocumentListPage {
public:
    NoteList()
        : DocumentListPage(7, QStringLiteral("noteList"), QMargins(12, 12, 12, 12), nullptr)
    {
    }
    void showNotes(int count) { showDocuments(count); }
    void fail(const QString& message) { showFailure(message, QStringLiteral("Notes"), QStringLiteral("Back")); }

    QStringList ran;

protected:
    QFrame* card(int index) override
    {
        const QString n = QString::number(index);
        QVBoxLayout* inner = nullptr;
        return documentCard(
            {QStringLiteral("noteCard"), QStringLiteral("open"), QColor(), n,
                [this, n] { ran << QStringLiteral("open ") + n; },
                {{QStringLiteral("Mark"), QStringLiteral("mark"), [this, n] { ran << QStringLiteral("mark ") + n; }},
                    {QStringLiteral("Delete"), QStringLiteral("delete"),
                        [this, n] { ran << QStringLiteral("delete ") + n; }}}},
            &inner);
    }
};

QStringList snackTexts(const QWidget* window)
{
    QStringList texts;
    for (const QLabel* bar : window->findChildren<QLabel*>(QStringLiteral("snackBar")))
        texts << bar->text();
    return texts;
}

TEST(DocumentListPage, AFailureReplacesTheLoaderUntilAListIsShownThenComesAsASnackBar)
{
    NoteList page;
    page.resize(400, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    page.fail(QStringLiteral("disk full"));
    auto* error = page.findChild<ErrorView*>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(page.findChild<QStackedWidget*>()->currentWidget(), error);
    EXPECT_TRUE(snackTexts(&page).isEmpty());

    page.showNotes(2);
    EXPECT_EQ(page.cards().size(), 2);
    EXPECT_NE(page.findChild<QStackedWidget*>()->currentWidget(), error);
    page.fail(QStringLiteral("no network"));
    EXPECT_EQ(snackTexts(&page), QStringList {QStringLiteral("no network")});
    EXPECT_NE(page.findChild<QStackedWidget*>()->currentWidget(), error);

    // A page that is not shown tells nothing.
    page.hide();
    page.fail(QStringLiteral("later"));
    EXPECT_EQ(snackTexts(&page), QStringList {QStringLiteral("no network")});
}

TEST(DocumentListPage, ATapAndAMenuEntryRunTheActionsOfTheirOwnCard)
{
    NoteList page;
    page.openCard(0); // nothing shown yet
    page.showNotes(3);
    page.openCard(1);
    page.chooseMenu(2, QStringLiteral("delete"));
    page.chooseMenu(0, QStringLiteral("mark"));
    page.chooseMenu(0, QStringLiteral("archive")); // no such entry
    page.chooseMenu(3, QStringLiteral("delete")); // no such card
    page.openCard(-1);
    EXPECT_EQ(page.ran, (QStringList {QStringLiteral("open 1"), QStringLiteral("delete 2"), QStringLiteral("mark 0")}));

    // A new list makes new cards with their own actions.
    page.ran.clear();
    page.showNotes(1);
    page.chooseMenu(1, QStringLiteral("delete"));
    page.chooseMenu(0, QStringLiteral("delete"));
    EXPECT_EQ(page.ran, QStringList {QStringLiteral("delete 0")});
}

} // namespace
