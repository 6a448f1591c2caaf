// The rework holder over a real database: lists, adding and removing with the
// numbering, opening with the sort and the stored amount, taking works out, and the
// export through the save dialog and the share sheet.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "document_holder_fixture.h"

#include "bloc/rework/rework_bloc.h"
#include "core/helpers/document_file_name.h"
#include "core/services/clock.h"
#include "data/repository/rework_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/work_repository.h"

using DocFixtures::pdfText;

namespace {

// Events are sent to a holder built over a seeded database, then two things are compared: the
// states it emitted, gathered in states, and the rows read back through separate repositories.
// SetUp stores one project, two rooms and two sections; the tests add reworks and works straight
// to the database, so the holder learns of them when it reads. Order matters: ReworkInitEvent has
// to come before adding, and ReworkDetailInitEvent before taking works out or exporting. In the
// export tests the answer set on dialog decides between cancel, failure and success, and share
// records what was handed over.
class ReworkBlocTest : public DocumentHolderTest<ReworkBloc, ReworkEvent, ReworkState> {
protected:
    void SetUp() override
    {
        DocumentHolderTest::SetUp();
        fixTheClock();

        ProjectFields p = clientFlat(QStringLiteral("2"), QStringLiteral("10"));
        // The percent and the coefficient are not zero, yet the amounts expected below are plain
        // count times price, such as 1 × 50 = 50. A change that applied either of them to a rework
        // would break those sums.
        p.percent = 10;
        p.boostCoefficient = 5;
        // Goes before the rooms, which take their project id from project.
        addProject(p);

        for (const QString& title : {QStringLiteral("Кухня"), QStringLiteral("Зал")}) {
            RoomFields r;
            r.project = project.id;
            r.title = title;
            RoomEntity room(r);
            // The insert returns the new id. It is written back because the tests pass
            // *rooms[0].id and *rooms[1].id to addWork.
            room.id = TestAwait::await(RoomRepository(*provider).insertRoom(room));
            rooms << room;
        }
        SettingApplicabilityRepository sections(*provider);
        // The last argument is the uuid that addWork stores in a work; the title is what the
        // opened page sorts by.
        TestAwait::await(sections.createSettingsApplicability(
            SettingApplicabilityEntity(QStringLiteral("Стены"), std::nullopt, 90, QStringLiteral("sec-walls"))));
        TestAwait::await(sections.createSettingsApplicability(
            SettingApplicabilityEntity(QStringLiteral("Пол"), std::nullopt, 91, QStringLiteral("sec-floor"))));

        // The tests keep using dialog and share after this, to set the answer and to read the
        // recorded calls.
        hold({dialog, share, preferences, std::make_shared<SystemClock>()});
    }

    // Stores a rework behind the holder's back, with no works and a zero amount. The uuid is made
    // from the number, so use a number once per test: two calls with 3 would both give rework-3.
    ReworkEntity addRework(qint64 number)
    {
        ReworkFields f;
        f.projectUUID = project.uuid;
        f.number = number;
        f.workCount = 0;
        f.workSum = 0.0;
        f.status = 0;
        f.uuid = QStringLiteral("rework-%1").arg(number);
        f.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
        ReworkEntity rework(f);
        rework.id = TestAwait::await(ReworkRepository(*provider).createRework(rework));
        return rework;
    }
    // Puts a work in its room first and then links it to the rework by uuid. The two ties are
    // separate, which is why a work can leave a rework and still stay in its room.
    WorkEntity addWork(const ReworkEntity& rework, qint64 room, const QString& section, const QString& title,
        double count, double price)
    {
        WorkFields w;
        w.room = room;
        w.title = title;
        // The counter keeps uuids apart within a test. Each test gets a new fixture object, so its
        // first work is work-1.
        w.uuid = QStringLiteral("work-%1").arg(++workCounter);
        // Any section but sec-walls gets 1 here, the unknown uuid "gone" included.
        w.applicability = section == QLatin1String("sec-walls") ? 2 : 1;
        w.applicability_uuid = section;
        w.measurement = 1;
        w.count = count;
        w.price = price;
        WorkEntity work(w);
        work.id = TestAwait::await(WorkRepository(*provider).insertWork(work));
        TestAwait::await(ReworkRepository(*provider).addWorkToRework(*rework.uuid, *work.uuid));
        return work;
    }

    // Reads the numbers from the database and not from the holder's list, so a test can tell a
    // stored change from one that was merely shown.
    QList<qint64> storedNumbers() const
    {
        return numbers(TestAwait::await(ReworkRepository(*provider).getListByProjectUUID(project.uuid)));
    }
    // The result is dereferenced unchecked, so the id has to belong to a stored rework.
    ReworkEntity stored(qint64 id) const { return *TestAwait::await(ReworkRepository(*provider).getReworkById(id)); }
    // A missing title becomes an empty text, so the result has one entry per work, in the same
    // order.
    static QStringList titles(const QList<WorkEntity>& works)
    {
        QStringList out;
        for (const WorkEntity& w : works)
            out << w.title.value_or(QString());
        return out;
    }

    // Index 0 is Кухня and index 1 is Зал, both with their stored ids.
    QList<RoomEntity> rooms;
    int workCounter = 0;
};

} // namespace

TEST_F(ReworkBlocTest, ListsAndAddsAfterTheLargestStoredNumber)
{
    send(ReworkAddEvent {}); // no list held: nothing
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(storedNumbers().isEmpty());

    send(ReworkInitEvent {*project.id});
    // An assert and not an expectation, because the lines below index into states. The order is
    // fixed: the initial state, the list, then the project.
    ASSERT_EQ(states.size(), 3);
    EXPECT_TRUE(std::holds_alternative<ReworkInit>(states[0]));
    EXPECT_TRUE(std::get<ReworkListState>(states[1]).reworks.isEmpty());
    EXPECT_EQ(std::get<rework::GetProjectState>(states[2]).project.uuid, project.uuid);

    send(ReworkAddEvent {});
    ASSERT_NE(last<ReworkListState>(), nullptr);
    ASSERT_EQ(last<ReworkListState>()->reworks.size(), 1);
    const ReworkEntity first = last<ReworkListState>()->reworks.first();
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.workCount, 0);
    EXPECT_EQ(first.workSum, 0.0);
    EXPECT_EQ(first.status, 0);
    // A UUID written without braces has 36 characters, 32 digits and 4 hyphens; with braces it
    // would have 38.
    EXPECT_EQ(first.uuid->size(), 36);

    // Numbers with a gap, and a rework stored after the list was read: the next one
    // still comes after the largest number.
    addRework(3);
    addRework(5);
    // The stored numbers are now 1, 3 and 5, so the new one is 5 + 1 = 6. Counting the rows would
    // give 4, and going by the list last shown would give 2.
    send(ReworkAddEvent {});
    EXPECT_EQ(storedNumbers(), (QList<qint64> {1, 3, 5, 6}));
    // The emitted list has 3 and 5 as well, so adding reads the list again and does not just
    // append to the old one.
    EXPECT_EQ(numbers(last<ReworkListState>()->reworks), (QList<qint64> {1, 3, 5, 6}));
}

TEST_F(ReworkBlocTest, RemovingRenumbersTheRest)
{
    // Unlike adding, removing with no list held still emits a state, an empty list.
    send(ReworkRemoveEvent {1}); // no list held
    ASSERT_NE(last<ReworkListState>(), nullptr);
    EXPECT_TRUE(last<ReworkListState>()->reworks.isEmpty());

    QList<ReworkEntity> reworks;
    for (int n = 1; n <= 4; ++n)
        reworks << addRework(n);
    WorkEntity kept
        = addWork(reworks[1], *rooms[0].id, QStringLiteral("sec-walls"), QStringLiteral("Штукатурка"), 1, 10);
    send(ReworkInitEvent {*project.id});

    states.clear();
    // An id that no rework has leaves the numbers alone, but the unchanged list is emitted once.
    send(ReworkRemoveEvent {*reworks[1].id + 1000});
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(numbers(std::get<ReworkListState>(states[0]).reworks), (QList<qint64> {1, 2, 3, 4}));

    // Takes number 2 out of 1, 2, 3, 4. The remaining 1, 3, 4 close the gap and become 1, 2, 3, in
    // the state and in the database alike.
    send(ReworkRemoveEvent {*reworks[1].id});
    EXPECT_EQ(numbers(last<ReworkListState>()->reworks), (QList<qint64> {1, 2, 3}));
    EXPECT_EQ(storedNumbers(), (QList<qint64> {1, 2, 3}));
    // Looked up by its old id: the rework that was number 4 keeps its row and gets number 3.
    EXPECT_EQ(stored(*reworks[3].id).number, 3);
    // The work itself stays in its room; only its link is gone.
    EXPECT_TRUE(TestAwait::await(WorkRepository(*provider).getListByReworkUUID(*reworks[1].uuid)).isEmpty());
    EXPECT_TRUE(TestAwait::await(WorkRepository(*provider).getById(*kept.id)).has_value());
}

TEST_F(ReworkBlocTest, OpeningSortsTheWorksAndStoresTheirAmount)
{
    const ReworkEntity r = addRework(1);
    // The works go in out of order. Sorted by section title and then by work title, Вывоз comes
    // first with no section title, Стяжка follows under Пол, and Шпаклевка and покраска come last
    // under Стены.
    addWork(r, *rooms[0].id, QStringLiteral("sec-walls"), QStringLiteral("покраска"), 2, 100);
    addWork(r, *rooms[1].id, QStringLiteral("sec-floor"), QStringLiteral("Стяжка"), 1, 1000.5);
    addWork(r, *rooms[0].id, QStringLiteral("sec-walls"), QStringLiteral("Шпаклевка"), 3, 50);
    addWork(r, *rooms[0].id, QStringLiteral("gone"), QStringLiteral("Вывоз"), 1, 7);
    ReworkEntity counted = stored(*r.id);
    // Nine does not match the four works added above, so a recount on opening would show up in the
    // last check.
    counted.workCount = 9;
    TestAwait::await(ReworkRepository(*provider).updateRework(counted));

    send(ReworkDetailInitEvent {*r.id});
    const auto* detail = last<ReworkDetailListState>();
    ASSERT_NE(detail, nullptr);
    // An unknown section sorts as the empty title; capitals come before small letters
    // (UTF-16 order, no locale collation).
    EXPECT_EQ(titles(detail->works),
        (QStringList {QStringLiteral("Вывоз"), QStringLiteral("Стяжка"), QStringLiteral("Шпаклевка"),
            QStringLiteral("покраска")}));
    EXPECT_EQ(detail->rooms.size(), 2);
    // The sum is 2 × 100 + 1 × 1000.5 + 3 × 50 + 1 × 7 = 1357.5. The work of the unknown section
    // counts too.
    EXPECT_DOUBLE_EQ(*detail->rework.workSum, 200 + 1000.5 + 150 + 7);
    EXPECT_DOUBLE_EQ(*stored(*r.id).workSum, 1357.5);
    EXPECT_EQ(stored(*r.id).workCount, 9); // not recounted on opening

    // An id with no rework ends in an error state.
    send(ReworkDetailInitEvent {*r.id + 1000});
    EXPECT_NE(last<ReworkErrorState>(), nullptr);
}

TEST_F(ReworkBlocTest, TakingAWorkOutUpdatesTheListAndThePage)
{
    const ReworkEntity r = addRework(1);
    const WorkEntity a = addWork(r, *rooms[0].id, QStringLiteral("sec-walls"), QStringLiteral("Штукатурка"), 2, 100);
    addWork(r, *rooms[1].id, QStringLiteral("sec-floor"), QStringLiteral("Стяжка"), 1, 50);
    // Both the list and the page are opened, because the removal below has to refresh both.
    send(ReworkInitEvent {*project.id});
    send(ReworkDetailInitEvent {*r.id});

    states.clear();
    send(ReworkDetailRemoveWorkEvent {*a.id + 1000}); // not held: nothing
    EXPECT_TRUE(states.isEmpty());

    send(ReworkDetailRemoveWorkEvent {*a.id});
    // One removal emits two states, the list first and the page second; the lines below rely on
    // that order.
    ASSERT_EQ(states.size(), 2);
    const auto& list = std::get<ReworkListState>(states[0]);
    EXPECT_EQ(list.reworks.first().workCount, 1);
    // The amount drops from 2 × 100 + 1 × 50 = 250 to 50, and the list already shows the new
    // figure.
    EXPECT_DOUBLE_EQ(*list.reworks.first().workSum, 50);
    const auto& detail = std::get<ReworkDetailListState>(states[1]);
    EXPECT_EQ(titles(detail.works), QStringList {QStringLiteral("Стяжка")});
    EXPECT_TRUE(TestAwait::await(WorkRepository(*provider).getById(*a.id)).has_value());
}

TEST_F(ReworkBlocTest, SendStoresTheDeadlineEvenWhenCancelled)
{
    const ReworkEntity r = addRework(2);
    addWork(r, *rooms[0].id, QStringLiteral("sec-walls"), QStringLiteral("Штукатурка"), 2, 100);

    ReworkSendEvent early;
    send(early); // nothing opened: fails without a dialog
    ASSERT_NE(last<ReworkExportFailedState>(), nullptr);
    EXPECT_FALSE(last<ReworkExportFailedState>()->cancelled);
    // No file name was ever asked for, so the failure comes before the dialog opens.
    EXPECT_TRUE(dialog->names.isEmpty());

    send(ReworkDetailInitEvent {*r.id});
    states.clear();
    ReworkSendEvent e;
    e.deadline = QStringLiteral("12");
    send(e); // the dialog answers nothing: cancelled
    // The deadline is stored although the save was cancelled, so a second attempt finds it.
    EXPECT_EQ(stored(*r.id).deadline, QStringLiteral("12"));
    ASSERT_NE(last<ReworkExportFailedState>(), nullptr);
    EXPECT_TRUE(last<ReworkExportFailedState>()->cancelled);
    // Tells a send apart from the page's own export, which sets fromPage.
    EXPECT_FALSE(last<ReworkExportFailedState>()->fromPage);
    EXPECT_EQ(last<ReworkSentState>(), nullptr);
    EXPECT_TRUE(share->calls.empty());
    EXPECT_EQ(dialog->titles.last(), QStringLiteral("Выберите где сохранить"));
    EXPECT_EQ(dialog->names.last(), QStringLiteral("Доработка-2 ул. Ленина д.5, к.2, кв.10.pdf"));

    // The page's export states the stored deadline; the chosen path is kept as it is.
    const QString path = dir.filePath(QStringLiteral("agreement"));
    dialog->answer = path;
    send(ReworkGeneratePdfEvent {QRect(0, 0, 800, 300), true, 20, false});
    ASSERT_NE(last<ReworkGeneratedPdfState>(), nullptr);
    EXPECT_EQ(last<ReworkGeneratedPdfState>()->file, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = pdfText(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("увеличивается на 12 (двенадцать) рабочих дней."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Итого общее:"))) << text.toStdString(); // no tax from the page
    // Asserted because back() on an empty list of calls is undefined.
    ASSERT_EQ(share->calls.size(), 1u);
    EXPECT_EQ(share->calls.back().paths, QStringList {path});
    EXPECT_EQ(share->calls.back().subject, QStringLiteral("Доработка №2 - Квартира, Ленина 5 2, 10"));
    // The labels for phone and e-mail stay in the text even with nothing to put after them.
    EXPECT_EQ(share->calls.back().text,
        QStringLiteral("Клиент: Иван Петров\nТелефон: \nE-mail: \nАдрес: Ленина д.52, кв. 10"));
    EXPECT_EQ(share->calls.back().origin, QRect(0, 0, 800, 300));

    // A send with an emptied deadline stores it empty; the agreement states 7 days.
    ReworkSendEvent emptied;
    // An empty deadline is a value and not a missing one: it replaces the stored 12 and does not
    // fall back to it.
    emptied.deadline = QString();
    emptied.includeTax = true;
    // The work costs 2 × 100 = 200 and the tax adds 40, which gives the 240,00 checked below.
    emptied.taxPercent = 20;
    // The dialog still answers with the same path, so this document overwrites the first one.
    send(emptied);
    EXPECT_EQ(stored(*r.id).deadline, QString());
    ASSERT_NE(last<ReworkSentState>(), nullptr);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const QString second = pdfText(again.readAll());
    EXPECT_TRUE(second.contains(QStringLiteral("7 (семь) рабочих дней"))) << second.toStdString();
    // In the number locale's format, as clause 3.1 writes it.
    EXPECT_TRUE(second.contains(QStringLiteral("Всего к оплате: 240,00"))) << second.toStdString();
}

TEST_F(ReworkBlocTest, APageExportCancelledEndsQuietlyAndAFailedOneSaysSo)
{
    const ReworkEntity r = addRework(1);
    send(ReworkDetailInitEvent {*r.id});
    states.clear();
    // The dialog has no answer yet, which counts as a cancel.
    send(ReworkGeneratePdfEvent {});
    ASSERT_NE(last<ReworkExportFailedState>(), nullptr);
    EXPECT_TRUE(last<ReworkExportFailedState>()->cancelled);
    EXPECT_TRUE(last<ReworkExportFailedState>()->fromPage);

    // The folder does not exist, so the file cannot be written. That is a failure and not a
    // cancel, and nothing is shared.
    dialog->answer = dir.filePath(QStringLiteral("missing-folder/agreement.pdf"));
    send(ReworkGeneratePdfEvent {});
    ASSERT_NE(last<ReworkExportFailedState>(), nullptr);
    EXPECT_FALSE(last<ReworkExportFailedState>()->cancelled);
    EXPECT_TRUE(share->calls.empty());
}

TEST(ReworkDocumentName, LabelledAddressPartWithItsBlanksKept)
{
    struct Case {
        QString street, house, housing, flat, expected;
    };
    // With no street the whole address is dropped, even if house and flat are given. Otherwise
    // street, house, housing and flat are joined by single blanks, and an empty part keeps its
    // blank: a street alone ends in three. Пролетарская and Шоссейная still get "ул.", so looking
    // like the start of a street kind is not enough.
    const QList<Case> cases = {
        {QString(), QStringLiteral("5"), QString(), QStringLiteral("1"), QStringLiteral("Доработка-3")},
        {QStringLiteral("Ленина"), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("10"),
            QStringLiteral("Доработка-3 ул. Ленина д.5, к.2, кв.10")},
        {QStringLiteral("Ленина"), QString(), QString(), QString(), QStringLiteral("Доработка-3 ул. Ленина   ")},
        {QStringLiteral("Мира"), QStringLiteral("7"), QString(), QStringLiteral("4"),
            QStringLiteral("Доработка-3 ул. Мира д.7,  кв.4")},
        // A street that names its own kind gets no second one.
        {QStringLiteral("ул. Ленина"), QStringLiteral("5"), QString(), QString(),
            QStringLiteral("Доработка-3 ул. Ленина д.5,  ")},
        {QStringLiteral("Ул.Ленина"), QString(), QString(), QString(), QStringLiteral("Доработка-3 Ул.Ленина   ")},
        {QStringLiteral("улица Мира"), QString(), QString(), QString(), QStringLiteral("Доработка-3 улица Мира   ")},
        {QStringLiteral("пр-т Мира"), QString(), QString(), QString(), QStringLiteral("Доработка-3 пр-т Мира   ")},
        {QStringLiteral("Ленинский проспект"), QString(), QString(), QString(),
            QStringLiteral("Доработка-3 Ленинский проспект   ")},
        {QStringLiteral("Пролетарская"), QString(), QString(), QString(),
            QStringLiteral("Доработка-3 ул. Пролетарская   ")},
        {QStringLiteral("Шоссейная"), QString(), QString(), QString(), QStringLiteral("Доработка-3 ул. Шоссейная   ")},
    };
    ReworkEntity r;
    r.number = 3;
    for (const Case& c : cases) {
        EXPECT_EQ(ReworkBloc::documentName(r, projectAt(c.street, c.house, c.housing, c.flat)), c.expected);
    }
    // House, housing and flat are left unset and behave like empty ones, hence the three blanks at
    // the end. The slash has to become a hyphen, since it would split a file path.
    ProjectEntity slashed;
    slashed.street = QStringLiteral("Мира/Ленина");
    EXPECT_EQ(DocumentFileName::sanitize(ReworkBloc::documentName(r, slashed)),
        QStringLiteral("Доработка-3 ул. Мира-Ленина   "));
}
