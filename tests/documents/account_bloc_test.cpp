// The invoice holder over a real database: lists, deletion, opening, taking rows out
// and the export through the save dialog and the share sheet.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "document_holder_fixture.h"

#include "bloc/account/account_bloc.h"
#include "core/documents/document_share_texts.h"
#include "data/repository/account_repository.h"
#include "data/repository/material_repository.h"

using DocFixtures::pdfText;
using DocFixtures::Sheet;

namespace {

// A fresh project with two invoices for each test. The expected figures below all follow from the
// rows and the 10 % material discount set here, so a change to either moves the sums in several
// tests.
class AccountBlocTest : public DocumentHolderTest<AccountBloc, AccountEvent, AccountState> {
protected:
    void SetUp() override
    {
        DocumentHolderTest::SetUp();

        ProjectFields p = clientFlat(QStringLiteral("А"), QStringLiteral("12"));
        p.clientPhone = QStringLiteral("+7 900");
        p.clientEmail = QStringLiteral("ivan@example.org");
        p.percentMaterial = 10;
        addProject(p);

        // Invoices 1 and 3 (2 was deleted long ago); invoice 1 holds three rows:
        // two bags of filler joined into one row, primer and tape.
        for (const qint64 number : {1, 3})
            accounts << addAccount(number);
        // Prices 500 and 500.05 are close enough to join. The counts add up to 2.1, which is
        // charged as 3, giving 3 × 500 = 1500. The primer's 2.3 is also charged as 3, giving 300,
        // and with the tape's 50 the invoice comes to 1850 before the discount.
        addMaterial(accounts[0], QStringLiteral("Шпаклёвка"), 1.2, 500);
        addMaterial(accounts[0], QStringLiteral("Шпаклёвка"), 0.9, 500.05);
        addMaterial(accounts[0], QStringLiteral("Грунт"), 2.3, 100);
        addMaterial(accounts[0], QStringLiteral("Лента"), 1, 50);
        addMaterial(accounts[1], QStringLiteral("Клей"), 4, 300);

        // Comes last, when the project, both invoices and their materials are already in the
        // database.
        hold({dialog, share, preferences});
    }

    // Count and sum are stored as 0 although materials are linked afterwards, so right figures
    // seen later must have been worked out from the rows. The id given by the insert is put into
    // the returned entity, because addMaterial and the events refer to the invoice by it.
    AccountEntity addAccount(qint64 number)
    {
        AccountFields f;
        f.projectUUID = project.uuid;
        f.number = number;
        f.uuid = QStringLiteral("account-%1").arg(number);
        f.materialCount = 0;
        f.materialSum = 0;
        AccountEntity account(f);
        account.id = TestAwait::await(AccountRepository(*provider).insertAccount(account));
        return account;
    }
    // Links the material both by the invoice's id and by its uuid. Deletion has to clear the two
    // together, and linkedTo looks only at the uuid.
    void addMaterial(const AccountEntity& account, const QString& title, double count, double price)
    {
        MaterialFields m;
        m.project = project.id;
        m.room = 1;
        m.title = title;
        m.unit = QStringLiteral("ШТ");
        m.count = count;
        m.price = price;
        m.account = account.id;
        m.accountUUID = account.uuid;
        MaterialEntity material(m);
        TestAwait::await(MaterialRepository(*provider).insertMaterial(material));
    }

    // Dereferences the result unchecked, so the id must belong to an invoice that still exists.
    AccountEntity stored(qint64 id) const { return *TestAwait::await(AccountRepository(*provider).getAccountById(id)); }
    // Asks the table directly and not the holder, so it shows what was really written. It counts
    // materials, not joined rows: invoice 1 starts with 4 here but shows 3 rows.
    qint64 linkedTo(const QString& uuid) const
    {
        return TestDatabase::query(*provider, QStringLiteral("SELECT id FROM Material WHERE accountUUID = ?"), {uuid})
            .size();
    }
    // The rectangle is the origin that the export test expects to find again in the share call.
    static AccountSendEvent sendEvent(const QString& format)
    {
        return AccountSendEvent {QRect(0, 0, 800, 300), format};
    }

    QList<AccountEntity> accounts;
};

} // namespace

TEST_F(AccountBlocTest, ListsTheProjectsInvoicesAfterTheProject)
{
    send(AccountInitEvent {*project.id});
    ASSERT_EQ(states.size(), 3);
    EXPECT_TRUE(std::holds_alternative<AccountInit>(states[0]));
    EXPECT_EQ(std::get<account::GetProjectState>(states[1]).project.uuid, project.uuid);
    EXPECT_EQ(numbers(std::get<AccountListState>(states[2]).accounts), (QList<qint64> {1, 3}));

    // A project without invoices is no error: it gives the same three states, the last with an
    // empty list.
    ProjectFields other;
    other.uuid = QStringLiteral("project-2");
    ProjectEntity empty(other);
    empty.id = TestAwait::await(ProjectRepository(*provider).insertProject(empty));
    states.clear();
    send(AccountInitEvent {*empty.id});
    ASSERT_EQ(states.size(), 3);
    EXPECT_TRUE(std::get<AccountListState>(states[2]).accounts.isEmpty());

    states.clear();
    // No project has this id, so an error must come and no list, not even an empty one.
    send(AccountInitEvent {*project.id + 100});
    ASSERT_NE(last<AccountErrorState>(), nullptr);
    EXPECT_EQ(last<AccountListState>(), nullptr);
}

TEST_F(AccountBlocTest, DeleteUnlinksEveryMaterialAndKeepsTheOtherNumbers)
{
    send(AccountInitEvent {*project.id});
    ASSERT_EQ(linkedTo(QStringLiteral("account-1")), 4);
    states.clear();
    send(AccountRemoveEvent {*accounts[0].id});
    EXPECT_EQ(numbers(last<AccountListState>()->accounts), (QList<qint64> {3}));
    EXPECT_EQ(linkedTo(QStringLiteral("account-1")), 0);
    EXPECT_EQ(linkedTo(QStringLiteral("account-3")), 1);
    // The glue is the only material of invoice 3, so leaving out its title selects the four that
    // belonged to invoice 1.
    const SqlRows released = TestDatabase::query(*provider,
        QStringLiteral("SELECT account, accountUUID FROM Material WHERE title != ? ORDER BY id"),
        {QStringLiteral("Клей")});
    ASSERT_EQ(released.size(), 4); // the materials stay
    for (const auto& row : released) {
        // A NULL column also reads as 0 here, and as an empty string below, so either way of
        // clearing the link passes.
        EXPECT_EQ(row.value(QStringLiteral("account")).toLongLong(), 0);
        EXPECT_EQ(row.value(QStringLiteral("accountUUID")).toString(), QString());
    }
    // An id not in the list deletes nothing and shows the list unchanged.
    states.clear();
    send(AccountRemoveEvent {*accounts[0].id + 100});
    EXPECT_EQ(numbers(last<AccountListState>()->accounts), (QList<qint64> {3}));
}

TEST_F(AccountBlocTest, RemovingRowsDownToNoneKeepsCountAndSumEqualToTheRowsLeft)
{
    send(AccountInitEvent {*project.id});
    send(AccountDetailInitEvent {*accounts[0].id});
    const AccountDetailListState* opened = last<AccountDetailListState>();
    ASSERT_NE(opened, nullptr);
    // The two bags within 0.1 of each other's price are one row of 2.1, priced as 3.
    ASSERT_EQ(opened->materialGroups.size(), 3);
    EXPECT_EQ(opened->materialGroups[0].materials.size(), 2);
    EXPECT_DOUBLE_EQ(opened->materialGroups[0].sum, 1500);
    EXPECT_DOUBLE_EQ(opened->materialGroups[1].sum, 300);

    // What is left after each removal from the front: without the filler 300 + 50 = 350, without
    // the primer 50, and without the tape nothing.
    const struct {
        qint64 count;
        double sum;
    } after[] = {{2, 350}, {1, 50}, {0, 0}};
    for (const auto& expected : after) {
        states.clear();
        // Copied out of the list, so the event's group does not depend on a list that the removal
        // changes.
        const MaterialGroupEntity first = bloc->materialGroups().first();
        send(AccountDetailRemoveMaterialEvent {first});
        // The list is sent before the detail, and both must carry the new sum, so the two screens
        // agree after one removal.
        ASSERT_EQ(states.size(), 2);
        EXPECT_TRUE(std::holds_alternative<AccountListState>(states[0]));
        const auto& detail = std::get<AccountDetailListState>(states[1]);
        EXPECT_EQ(detail.materialGroups.size(), expected.count);
        EXPECT_EQ(detail.account.materialCount, expected.count);
        // The -1 makes a missing sum fail. With 0 as the fallback, the last pass could not tell an
        // empty invoice from one whose sum was never set.
        EXPECT_DOUBLE_EQ(detail.account.materialSum.value_or(-1), expected.sum);
        const AccountEntity saved = stored(*accounts[0].id);
        EXPECT_EQ(saved.materialCount, expected.count);
        EXPECT_DOUBLE_EQ(saved.materialSum.value_or(-1), expected.sum);
        const auto& listed = std::get<AccountListState>(states[0]).accounts;
        EXPECT_DOUBLE_EQ(listed[0].materialSum.value_or(-1), expected.sum);
    }
    // Taking rows out only unlinks the materials: all five, the glue included, are still in the
    // table.
    EXPECT_EQ(linkedTo(QStringLiteral("account-1")), 0);
    EXPECT_EQ(TestDatabase::query(*provider, QStringLiteral("SELECT id FROM Material")).size(), 5);
}

// The links and the invoice's figures are one write: when the second part fails,
// the first is undone and the invoice reads as before.
TEST_F(AccountBlocTest, AFailedRemovalLeavesTheInvoiceAsItWas)
{
    send(AccountInitEvent {*project.id});
    send(AccountDetailInitEvent {*accounts[0].id});
    ASSERT_EQ(bloc->materialGroups().size(), 3);
    const AccountEntity before = stored(*accounts[0].id);
    // The trigger refuses updates of Account only. Changing the links in Material still works, so
    // the failure comes at the invoice's figures, when there is something to undo.
    TestDatabase::exec(*provider,
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Account BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    states.clear();
    send(AccountDetailRemoveMaterialEvent {bloc->materialGroups().first()});
    ASSERT_NE(last<AccountErrorState>(), nullptr);
    EXPECT_TRUE(last<AccountErrorState>()->message.contains(QStringLiteral("disk full")));
    EXPECT_EQ(linkedTo(QStringLiteral("account-1")), 4);
    const AccountEntity after = stored(*accounts[0].id);
    EXPECT_EQ(after.materialCount, before.materialCount);
    EXPECT_EQ(after.materialSum, before.materialSum);
    // The holder's own copy must be unchanged too, or the screen would show a removal that the
    // database rolled back.
    EXPECT_EQ(bloc->materialGroups().size(), 3);
    EXPECT_EQ(bloc->account()->materialCount, before.materialCount);
}

TEST_F(AccountBlocTest, FileNamesKeepTheBlanksOfMissingParts)
{
    // House and housing each bring their own comma, and a missing part loses its comma but keeps
    // its blank. Without a housing there are two blanks before the flat ("5,  12"), and without a
    // house as well there are three. Without a street the whole address is dropped. A slash in the
    // street stays as it is.
    const struct {
        QString street, house, housing, flat;
        QString name;
    } cases[] = {
        {QStringLiteral("Ленина"), QStringLiteral("5"), {}, QStringLiteral("12"),
            QStringLiteral("Invoice-3 Ленина 5,  12")},
        {QStringLiteral("Ленина"), {}, {}, QStringLiteral("12"), QStringLiteral("Invoice-3 Ленина   12")},
        {QStringLiteral("Ленина"), QStringLiteral("5"), QStringLiteral("А"), QStringLiteral("12"),
            QStringLiteral("Invoice-3 Ленина 5, А, 12")},
        {{}, QStringLiteral("5"), {}, QStringLiteral("12"), QStringLiteral("Invoice-3")},
        {QStringLiteral("Мира/Лесная"), QStringLiteral("1"), {}, {}, QStringLiteral("Invoice-3 Мира/Лесная 1,  ")},
    };
    AccountEntity account;
    account.number = 3;
    for (const auto& c : cases) {
        EXPECT_EQ(AccountBloc::fileName(projectAt(c.street, c.house, c.housing, c.flat), account), c.name);
    }
}

TEST_F(AccountBlocTest, ExportWritesSharesOrEndsInAVisibleFailure)
{
    // Only the invoice is opened, with no project list loaded first, so the export has to manage
    // with what opening it provides.
    send(AccountDetailInitEvent {*accounts[0].id});
    // Cancelled: nothing written or shared.
    states.clear();
    send(sendEvent(QStringLiteral("pdf")));
    // Cancelling gives one state, of the failed kind but flagged as cancelled, which sets it apart
    // from a real write error.
    ASSERT_EQ(states.size(), 1);
    const auto& cancelled = std::get<AccountExportFailedState>(states[0]);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.message, QStringLiteral("Operation cancelled by user"));
    EXPECT_EQ(dialog->titles.last(), QStringLiteral("Выберите место для сохранения файла:"));
    EXPECT_EQ(dialog->names.last(), QStringLiteral("Invoice-1 Ленина 5, А, 12.pdf"));
    EXPECT_TRUE(share->calls.empty());

    // A PDF to a path that only holds ".pdf" inside gets the extension at its end.
    dialog->answer = dir.filePath(QStringLiteral("invoice.pdf.old"));
    states.clear();
    send(sendEvent(QStringLiteral("pdf")));
    const AccountSentState* sent = last<AccountSentState>();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->file, dir.filePath(QStringLiteral("invoice.pdf.old.pdf")));
    QFile written(sent->file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The PDF shows the discounted price, 500 × 0.9 = 450, beside the count rounded up to 3. The
    // workbook further down keeps 500 in its price column and takes the discount off the total.
    EXPECT_TRUE(pdfText(written.readAll()).contains(QStringLiteral("1 Шпаклёвка шт. 3,00 450,00")));
    // Exactly one call, so the cancelled attempt before it added none.
    ASSERT_EQ(share->calls.size(), 1u);
    EXPECT_EQ(share->calls[0].paths, QStringList {sent->file});
    EXPECT_EQ(share->calls[0].subject, QStringLiteral("Квартира, Ленина 5 А, 12"));
    EXPECT_EQ(share->calls[0].text,
        QStringLiteral("Клиент: Иван Петров\nТелефон: +7 900\nE-mail: ivan@example.org\nАдрес: Ленина д.5А, кв. 12"));
    EXPECT_EQ(share->calls[0].origin, QRect(0, 0, 800, 300));

    // The workbook, every press a new export.
    dialog->answer = dir.filePath(QStringLiteral("invoice"));
    // The same path is answered twice, so the second export has to replace the first file. With
    // the PDF's call, the two bring the share count to 3.
    for (int i = 0; i < 2; ++i)
        send(sendEvent(QStringLiteral("excel")));
    EXPECT_EQ(share->calls.size(), 3u);
    QFile book(dir.filePath(QStringLiteral("invoice.xlsx")));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const Sheet sheet = Sheet::read(book.readAll());
    EXPECT_EQ(sheet.value.value(QStringLiteral("BJ7")), QStringLiteral("500")); // undiscounted
    EXPECT_EQ(sheet.value.value(QStringLiteral("BP10")), QStringLiteral("1665")); // (1500+300+50) × 0.9

    // A failing write: a failed state, nothing shared.
    dialog->answer = dir.filePath(QStringLiteral("missing/folder/invoice"));
    // The folders in this path do not exist, so the file cannot be created.
    states.clear();
    send(sendEvent(QStringLiteral("excel")));
    ASSERT_NE(last<AccountExportFailedState>(), nullptr);
    EXPECT_FALSE(last<AccountExportFailedState>()->cancelled);
    EXPECT_EQ(share->calls.size(), 3u);

    // Any other format does nothing.
    states.clear();
    // The dialog still answers with the unwritable path, so an attempt to export would end in a
    // failed state. No state at all shows that the format was turned away earlier.
    send(sendEvent(QStringLiteral("doc")));
    EXPECT_TRUE(states.isEmpty());
}
