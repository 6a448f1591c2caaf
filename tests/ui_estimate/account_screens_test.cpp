// The invoice screens over the invoice holder and a real database: the list and its
// menu, the invoice page with its rows and totals, the send screen and the viewer;
// and shots of each in both themes and both languages.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "contractor_prompt_check.h"
#include "document_screens.h"

#include "bloc/account/account_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/services/interface_language.h"
#include "data/repository/account_repository.h"
#include "data/repository/material_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/accounts/account_parts.h"
#include "ui/screens/accounts/account_send.h"
#include "ui/screens/accounts/account_viewer.h"
#include "ui/screens/accounts/project_accounts_detail_screen.h"
#include "ui/screens/accounts/project_accounts_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/format_card.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/network_picture.h"

#include <QImage>
#include <QPdfDocument>

namespace {

// The holder is made in the constructor body because hold() needs the database provider and the
// fakes from the base classes to exist already. The braced list is positional: save dialog, share
// sheet, preference storage.
struct AccountsWindow : DocumentWindow<AccountBloc> {
    AccountsWindow() { hold({dialog, share, prefs.storage()}); }

    // Stores an invoice with no materials and returns its id; linkAll() fills it afterwards. The
    // uuid comes from both numbers (project 1, number 3 gives "invoice-1-3"), so use a pair once
    // per window. The list test reads the fixed date back as 03.02.2026.
    qint64 addAccount(qint64 projectId, qint64 number)
    {
        AccountEntity account;
        account.projectUUID = projectUuid(projectId);
        account.number = number;
        account.uuid = QStringLiteral("invoice-%1-%2").arg(projectId).arg(number);
        account.materialCount = 0;
        account.materialSum = 0;
        account.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 2, 3), QTime(10, 0)));
        return TestAwait::await(AccountRepository(*provider).insertAccount(account));
    }
    // Links every material of the project to the invoice and stores its count and sum.
    void linkAll(qint64 projectId, qint64 accountId)
    {
        AccountRepository accounts(*provider);
        AccountEntity account = *TestAwait::await(accounts.getAccountById(accountId));
        MaterialRepository materials(*provider);
        const QList<MaterialEntity> all = TestAwait::await(materials.getListByProjectId(projectId));
        // Each pass changes and saves a copy; `all` itself keeps the materials as they were read,
        // and the grouping below works on those.
        for (MaterialEntity m : all) {
            m.account = accountId;
            m.accountUUID = account.uuid;
            TestAwait::await(materials.updateMaterial(m));
        }
        // Count and sum are taken over grouped rows, not single materials. For the fixture that is
        // 2 rows and 150 + 300 = 450, before any discount: the percentage comes off only in the
        // shown total.
        const QList<MaterialGroupEntity> rows = groupMaterialsFunction(all);
        double sum = 0;
        for (const MaterialGroupEntity& row : rows)
            sum += row.sum;
        account.materialCount = rows.size();
        account.materialSum = sum;
        TestAwait::await(accounts.updateAccount(account));
    }
};

// A project with 10 % off materials and invoices 1 and 3: invoice 1 holds filler
// (2.4 × "ШТ" at 50) and primer (a unit outside the table, at unit index 3).
struct InvoiceFixture {
    qint64 project = 0;
    qint64 invoice = 0;
    // Invoice 3, which gets no materials; the list test deletes it and expects invoice 1 to stay.
    qint64 other = 0;

    // Materials go in before linkAll(), which links only what the database holds at that moment.
    // With 10 % the shown total is 405; with 0 it is the stored 450.
    InvoiceFixture(AccountsWindow& w, qint64 percentMaterial = 10)
    {
        project = w.projectWith(0, percentMaterial);
        const qint64 kitchen = w.addRoom(project, QStringLiteral("Кухня"), 12);
        // Pieces are counted whole: 2.4 becomes 3, so this row is worth 3 × 50 = 150. The
        // capital-letter unit is expected to come out as "шт." on the page.
        w.addMaterial(kitchen, QStringLiteral("Шпаклёвка"), 50, 2.4, QStringLiteral("ШТ"));
        w.addMaterial(kitchen, QStringLiteral("Грунтовка"), 300, 1, QStringLiteral("кан"));
        invoice = w.addAccount(project, 1);
        other = w.addAccount(project, 3);
        w.linkAll(project, invoice);
    }
    static MaterialGroupEntity rowOf(const QString& unit, qint64 measurement)
    {
        MaterialGroupEntity row;
        row.unit = unit;
        row.measurement = measurement;
        return row;
    }
};

class AccountScreensTest : public DocumentScreensTest<AccountsWindow> { };

} // namespace

TEST_F(AccountScreensTest, TheListShowsDiscountedTotalsInTheAccentAndDeletesAfterConfirming)
{
    InvoiceFixture f(w);
    auto* list = open<ProjectAccountsScreen>(Routes::accounts, QVariantMap {{QStringLiteral("projectId"), f.project}});
    ASSERT_EQ(list->cards().size(), 2);
    EXPECT_FALSE(w.estimate->sent<EstimateInitEvent>().isEmpty());
    auto label = [](QFrame* card, const char* name) { return card->findChild<QLabel*>(QLatin1String(name)); };
    // 150 + 300 less 10 %.
    EXPECT_TRUE(label(list->cards()[0], "total")->text().contains(QStringLiteral("405")))
        << label(list->cards()[0], "total")->text().toStdString();
    // colourOf() returns the label's whole style sheet, so the colour is searched for in it and
    // not compared.
    EXPECT_TRUE(colourOf(label(list->cards()[0], "total")).contains(currentTheme(list).primary.name()));
    EXPECT_EQ(label(list->cards()[0], "date")->text(), QStringLiteral("03.02.2026"));

    // The answer is queued before the menu choice, so that it is ready when the confirmation
    // opens.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    list->chooseMenu(1, QStringLiteral("delete"));
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    EXPECT_EQ(list->cards().size(), 2);
    // Opening the list has already sent an init event; without clearing it the final wait would
    // succeed at once and prove nothing about the deletion.
    w.estimate->events.clear();
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    list->chooseMenu(1, QStringLiteral("delete"));
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    QCoreApplication::processEvents();
    ASSERT_EQ(list->cards().size(), 1);
    EXPECT_EQ(label(list->cards()[0], "number")->text(), currentAppLocalizations(list)->account_materials_number(1));
    // The new list asks the estimate to reload once more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.estimate->sent<EstimateInitEvent>().isEmpty(); }, 5000));
}

TEST_F(AccountScreensTest, WithoutADiscountTheListAndPageShowTheStoredSumInTheBodyColour)
{
    InvoiceFixture f(w, 0);
    auto* list = open<ProjectAccountsScreen>(Routes::accounts, QVariantMap {{QStringLiteral("projectId"), f.project}});
    ASSERT_EQ(list->cards().size(), 2);
    auto* total = list->cards()[0]->findChild<QLabel*>(QStringLiteral("total"));
    EXPECT_TRUE(total->text().contains(QStringLiteral("450"))) << total->text().toStdString();
    EXPECT_TRUE(colourOf(total).contains(currentTheme(list).bodyText.name()));
    auto* page = open<ProjectAccountsDetailScreen>(
        Routes::accountsDetail, QVariantMap {{QStringLiteral("accountId"), f.invoice}});
    // Without a discount the label is just the caption and a colon; with one it ends in a colon
    // and a space, which the next test checks.
    EXPECT_EQ(page->totalLabel()->text(), currentAppLocalizations(page)->materials_total() + QLatin1Char(':'));
    EXPECT_TRUE(colourOf(page->totalValue()).contains(currentTheme(page).bodyText.name()));
}

TEST_F(AccountScreensTest, ThePageShowsRowsAndRemovingThemAllLeavesZeroTotals)
{
    InvoiceFixture f(w);
    auto* page = open<ProjectAccountsDetailScreen>(
        Routes::accountsDetail, QVariantMap {{QStringLiteral("accountId"), f.invoice}});
    ASSERT_EQ(page->tiles().size(), 2);
    auto text = [](QFrame* tile, const char* name) { return tile->findChild<QLabel*>(QLatin1String(name))->text(); };
    const QStringList units = getMeasurementMaterial(*currentAppLocalizations(page));
    EXPECT_TRUE(text(page->tiles()[0], "count").endsWith(QStringLiteral(" шт.")));
    // 2.4 pieces are rounded up to 3, and the price of 50 less 10 % is 45, which gives the 135
    // checked next.
    EXPECT_TRUE(text(page->tiles()[0], "count").startsWith(QStringLiteral("3")));
    EXPECT_TRUE(text(page->tiles()[0], "amount").contains(QStringLiteral("135"))); // 3 × 45
    // A unit outside the table shows the unit name at its index.
    EXPECT_TRUE(text(page->tiles()[1], "count").endsWith(QLatin1Char(' ') + units.value(3)));
    // An index outside the units shows the stored unit text.
    MaterialGroupEntity stray = f.rowOf(QStringLiteral("кан"), 99);
    EXPECT_EQ(AccountParts::rowUnit(stray, units), QStringLiteral("кан"));
    EXPECT_TRUE(page->totalLabel()->text().endsWith(QStringLiteral(": ")));
    EXPECT_TRUE(page->totalValue()->text().contains(QStringLiteral("405")));
    // No catalogue material: our placeholder, no request.
    auto* picture = page->tiles()[0]->findChild<NetworkPicture*>(QStringLiteral("materialPicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->status(), NetworkPicture::Status::Empty);

    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    page->removeRow(0);
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    EXPECT_EQ(page->tiles().size(), 2);
    // `left` is the number of rows expected after each pass, 1 and then 0. Index 0 is removed both
    // times because the remaining row moves up, and each removal needs its own queued answer.
    for (int left = 1; left >= 0; --left) {
        MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
        page->removeRow(0);
        ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
        QCoreApplication::processEvents();
        EXPECT_EQ(page->tiles().size(), left);
    }
    EXPECT_TRUE(page->totalValue()->text().startsWith(QStringLiteral("0")));
    // Read back through a new repository, so the stored invoice is checked and not just the page.
    // value_or(-1) makes a missing sum fail where a default of 0 would hide it.
    const AccountEntity stored = *TestAwait::await(AccountRepository(*w.provider).getAccountById(f.invoice));
    EXPECT_EQ(stored.materialCount, 0);
    EXPECT_DOUBLE_EQ(stored.materialSum.value_or(-1), 0);
}

// One send screen sends two spreadsheets in a row, then a PDF, then a PDF whose save dialog is
// cancelled. The share sheet's calls tell how many exports were finished: 2, then 3, and still 3.
TEST_F(AccountScreensTest, SendExportsASpreadsheetEveryPressAndAPdfThroughTheViewer)
{
    InvoiceFixture f(w);
    open<ProjectAccountsDetailScreen>(Routes::accountsDetail, QVariantMap {{QStringLiteral("accountId"), f.invoice}});
    // AccountSend is given no invoice, which is why the invoice page is opened before it.
    auto* send = new AccountSend;
    w.nav()->push(send);
    QCoreApplication::processEvents();
    EXPECT_TRUE(send->pdfCard()->isChecked());

    send->excelCard()->click();
    EXPECT_TRUE(send->excelCard()->isChecked());
    // The name has no extension; the export adds it, as the expected invoice.xlsx shows. The
    // answer stays set, so both presses get the same path.
    w.dialog->answer = w.folder.filePath(QStringLiteral("invoice"));
    // The second press changes no option and still has to ask for a name and export again.
    for (int i = 0; i < 2; ++i) {
        send->submit();
        ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    }
    EXPECT_EQ(w.dialog->names.size(), 2);
    ASSERT_EQ(w.share->calls.size(), 2u);
    EXPECT_EQ(w.share->calls[1].paths.first(), w.folder.filePath(QStringLiteral("invoice.xlsx")));
    EXPECT_EQ(w.nav()->currentPage(), send);

    // A PDF opens the viewer, which exports at once and shows the file.
    w.dialog->answer = w.folder.filePath(QStringLiteral("invoice-pdf"));
    send->pdfCard()->click();
    send->submit();
    // The viewer is already the current page when submit() returns, so nothing is awaited before
    // the cast.
    auto* viewer = qobject_cast<AccountViewer*>(w.nav()->currentPage());
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->mode() == DocumentViewerPage::Mode::Document; }, 10000));
    EXPECT_EQ(viewer->file(), w.folder.filePath(QStringLiteral("invoice-pdf.pdf")));
    EXPECT_EQ(w.share->calls.size(), 3u);

    // A cancelled dialog closes the viewer again.
    w.dialog->answer.reset();
    // Leaves the first viewer, so that submit() starts from the send screen again. As submit()
    // puts a new viewer on top at once, finding `send` current later means that viewer has closed.
    w.nav()->maybePop();
    send->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.nav()->currentPage() == send; }, 5000));
    EXPECT_EQ(w.share->calls.size(), 3u);
}

// A plain TEST, as each look builds a window and invoices of its own; the currency that the shared
// fixture would set in SetUp() is therefore set inside the loop.
TEST(AccountScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        setCurrencySymbol(QStringLiteral("₽"));
        AccountsWindow w;
        w.showIn(look, 900);
        InvoiceFixture f(w);
        auto shoot = [&](const QString& name) { w.shoot(name, look); };
        w.nav()->pushNamed(
            QString::fromLatin1(Routes::accounts), QVariantMap {{QStringLiteral("projectId"), f.project}});
        shoot(QStringLiteral("accounts_list"));
        w.nav()->pushNamed(
            QString::fromLatin1(Routes::accountsDetail), QVariantMap {{QStringLiteral("accountId"), f.invoice}});
        shoot(QStringLiteral("account_detail"));
        auto* send = new AccountSend;
        w.nav()->push(send);
        shoot(QStringLiteral("account_send"));
        // Has to be set before the viewer is pushed, since the viewer exports as soon as it opens.
        w.dialog->answer = w.folder.filePath(QStringLiteral("invoice"));
        auto* viewer = qobject_cast<AccountViewer*>(w.nav()->pushNamed(QString::fromLatin1(Routes::accountsViewer)));
        // A fatal assertion returns from the lambda only, so it ends the work on this look and not
        // the test body.
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->mode() == DocumentViewerPage::Mode::Document; }, 10000));
        shoot(QStringLiteral("account_viewer"));
        // The document itself (the viewer paints its pages later, on its own).
        const QImage page = viewer->document()->render(0, QSize(595, 842));
        // QImage::save() picks the format from the file extension, which look.suffix() has to
        // supply here.
        EXPECT_TRUE(page.save(TestShots::folder() + QStringLiteral("/account_pdf") + look.suffix()));
    });
}

// A spreadsheet is chosen so that sending leaves the send screen current; a PDF would open the
// viewer.
TEST_F(AccountScreensTest, SendingAsksAboutAMissingContractor)
{
    InvoiceFixture f(w);
    open<ProjectAccountsDetailScreen>(Routes::accountsDetail, QVariantMap {{QStringLiteral("accountId"), f.invoice}});
    auto* send = new AccountSend;
    w.nav()->push(send);
    QCoreApplication::processEvents();
    send->excelCard()->click();
    w.dialog->answer = w.folder.filePath(QStringLiteral("invoice"));
    expectAskedAboutTheContractor(
        w, send, [&] { send->submit(); }, [&] { return !w.dialog->names.isEmpty(); });
    // "Sent" was judged by the save dialog having been asked for a name, which comes before the
    // file is written, so the export may still be running here.
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
}
