// The act holder over a real database: lists, removals, opening, taking works out,
// status changes and the export through the save dialog and the share sheet.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "document_holder_fixture.h"

#include "bloc/report/report_bloc.h"
#include "core/documents/document_share_texts.h"
#include "core/services/clock.h"
#include "data/repository/report_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/work_repository.h"

#include <QDir>

using DocFixtures::pdfText;
using DocFixtures::Sheet;

namespace {

// Runs the act holder against a real database with one project, three rooms, three client acts,
// three executor acts and three works. SetUp inserts the rows first and then builds the holder
// with a fake-able dialog and share sheet, so tests send events and read the states collected in
// reply. Rooms, acts and works are kept with their row ids, which lets tests address them by
// index. What the holder announces is compared with what stored() and workLinks() read back from
// the database, so a change has to reach both places.
class ReportBlocTest : public DocumentHolderTest<ReportBloc, ReportEvent, ReportState> {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below use its provider, and hold() its
        // dialog, share and directory.
        DocumentHolderTest::SetUp();
        fixTheClock();

        // The percentages are all different from zero so that each one shows in the sums: 10 off
        // the price, a further 20 off for the executor, 5 added.
        ProjectFields p = clientFlat(QStringLiteral("2"), QStringLiteral("10"));
        p.percent = 10;
        p.percentExec = 20;
        p.boostCoefficient = 5;
        addProject(p);

        for (const QString& title : {QStringLiteral("Кухня"), QStringLiteral("Зал"), QStringLiteral("Ванная")}) {
            RoomFields r;
            r.project = project.id;
            r.title = title;
            RoomEntity room(r);
            // The insert returns the row id; it is kept on the entity because works are linked to
            // rooms by it.
            room.id = TestAwait::await(RoomRepository(*provider).insertRoom(room));
            rooms << room;
        }
        // Acts are inserted before works, since addWork reads the ids and uuids of the first act
        // of each kind. Both kinds number from 1, so a number alone does not identify an act.
        for (int n = 1; n <= 3; ++n) {
            clientActs << addAct(n, 0);
            execActs << addAct(n, 1);
        }
        // Both works are in client act 1 and executor act 1; the bath's work in neither.
        works << addWork(*rooms[0].id, QStringLiteral("Штукатурка"), 2, 1000, std::nullopt);
        // This work has an executor price of its own, 700, while the plastering has none and falls
        // back to the percentages.
        works << addWork(*rooms[1].id, QStringLiteral("Покраска"), 1.5, 500, 700.0);
        // Left unlinked and not kept in works: it is only there to show that its room stays out of
        // an opened act and that its row is the third in workLinks().
        addWork(*rooms[2].id, QStringLiteral("Плитка"), 4, 900, std::nullopt, false);

        hold({dialog, share, preferences, dir.path(), std::make_shared<SystemClock>()});
    }

    ReportEntity addAct(qint64 number, qint64 isExec)
    {
        ReportFields f;
        f.projectUUID = project.uuid;
        f.number = number;
        f.isExec = isExec;
        // The kind is part of the uuid because numbers repeat between kinds: client act 1 is
        // act-0-1, executor act 1 is act-1-1.
        f.uuid = QStringLiteral("act-%1-%2").arg(isExec).arg(number);
        f.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
        ReportEntity act(f);
        act.id = TestAwait::await(ReportRepository(*provider).insertReport(act));
        return act;
    }
    // A linked work gets both the id and the uuid of the first client act and the first executor
    // act, so clientActs and execActs must already be filled. The returned entity carries its row
    // id.
    WorkEntity addWork(qint64 room, const QString& title, double count, double price, std::optional<double> priceExec,
        bool linked = true)
    {
        WorkFields w;
        w.room = room;
        w.title = title;
        w.applicability = 1;
        w.measurement = 1;
        w.count = count;
        w.price = price;
        w.priceExec = priceExec;
        if (linked) {
            w.report = clientActs[0].id;
            w.reportUUID = clientActs[0].uuid;
            w.reportExec = execActs[0].id;
            w.reportUUIDExec = execActs[0].uuid;
        }
        WorkEntity work(w);
        work.id = TestAwait::await(WorkRepository(*provider).insertWork(work));
        return work;
    }

    // Reads the act afresh from the database, past the holder's own copy. The id must exist, as
    // the result is dereferenced at once.
    ReportEntity stored(qint64 id) const { return *TestAwait::await(ReportRepository(*provider).getReportById(id)); }
    // Ordered by id, so rows 0, 1 and 2 are the plastering, the painting and the tiling in the
    // order SetUp inserted them.
    SqlRows workLinks() const
    {
        return TestDatabase::query(
            *provider, QStringLiteral("SELECT report, reportUUID, reportExec, reportUUIDExec FROM Work ORDER BY id"));
    }
    static ReportSendEvent sendEvent(const QString& type)
    {
        ReportSendEvent e;
        e.type = type;
        e.shareOrigin = QRect(0, 0, 800, 300);
        return e;
    }

    QList<RoomEntity> rooms;
    QList<ReportEntity> clientActs;
    QList<ReportEntity> execActs;
    QList<WorkEntity> works;
};

} // namespace

TEST_F(ReportBlocTest, ListsOneKindInOrderAndAnnouncesTheProject)
{
    send(ReportInitEvent {*project.id, true});
    ASSERT_EQ(states.size(), 3);
    EXPECT_TRUE(std::holds_alternative<ReportInit>(states[0]));
    EXPECT_EQ(numbers(std::get<ReportListState>(states[1]).reports), (QList<qint64> {1, 2, 3}));
    // Both kinds hold numbers 1 to 3, so the numbers alone would not show that the executor list
    // was asked for.
    for (const ReportEntity& act : std::get<ReportListState>(states[1]).reports)
        EXPECT_EQ(act.isExec, 1);
    EXPECT_EQ(std::get<report::GetProjectState>(states[2]).project.uuid, project.uuid);

    states.clear();
    // No project has this id, so the holder answers with an error state.
    send(ReportInitEvent {*project.id + 100, false});
    ASSERT_NE(last<ReportErrorState>(), nullptr);
}

TEST_F(ReportBlocTest, AStaleListNeverWinsOverANewerOne)
{
    // The second project has no acts, so an empty list can only be its own; the first project's
    // would hold three.
    ProjectFields other;
    other.uuid = QStringLiteral("project-2");
    ProjectEntity second(other);
    second.id = TestAwait::await(ProjectRepository(*provider).insertProject(second));
    // Both events are added without waiting in between, so the second arrives before the first
    // load has been seen to finish. Using send() here would let the first list through.
    bloc->add(ReportInitEvent {*project.id, false});
    bloc->add(ReportInitEvent {*second.id, false});
    ASSERT_TRUE(TestAwait::idleWithin(20000, bloc));
    int lists = 0;
    for (const ReportState& state : states)
        lists += std::holds_alternative<ReportListState>(state) ? 1 : 0;
    EXPECT_EQ(lists, 1);
    ASSERT_NE(last<ReportListState>(), nullptr);
    EXPECT_TRUE(last<ReportListState>()->reports.isEmpty());
    EXPECT_EQ(last<report::GetProjectState>()->project.uuid, second.uuid);
    EXPECT_TRUE(bloc->reports()->isEmpty());
}

TEST_F(ReportBlocTest, DeletingRenumbersClientActsOnlyAndUnlinksWorks)
{
    struct Case {
        bool isExec;
        QList<qint64> numbers;
    };
    // Act 2 of three is removed. Client act 3 moves up to number 2, giving 1 and 2; executor act 3
    // keeps its number, giving 1 and 3.
    for (const Case& c : {Case {false, {1, 2}}, Case {true, {1, 3}}}) {
        send(ReportInitEvent {*project.id, c.isExec});
        states.clear();
        const QList<ReportEntity>& acts = c.isExec ? execActs : clientActs;
        if (c.isExec)
            send(ReportExecRemoveEvent {*acts[1].id});
        else
            send(ReportRemoveEvent {*acts[1].id});
        ASSERT_EQ(states.size(), 1);
        EXPECT_EQ(numbers(std::get<ReportListState>(states[0]).reports), c.numbers) << c.isExec;
        // The new number must be in the database as well, not only in the list shown.
        EXPECT_EQ(stored(*acts[2].id).number, c.numbers[1]);
        // An id not in the list changes nothing and shows the list again.
        states.clear();
        send(ReportRemoveEvent {99999});
        ASSERT_EQ(states.size(), 1);
        EXPECT_EQ(std::get<ReportListState>(states[0]).reports.size(), 2);
    }
    // The first acts go: their works stay with 0 and "" for links.
    send(ReportInitEvent {*project.id, false});
    send(ReportRemoveEvent {*clientActs[0].id});
    send(ReportInitEvent {*project.id, true});
    send(ReportExecRemoveEvent {*execActs[0].id});
    const SqlRows links = workLinks();
    ASSERT_EQ(links.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(links[i].value(QStringLiteral("report")).toLongLong(), 0) << i;
        // An invalid variant also converts to 0 and to an empty text, so validity is checked
        // separately to tell a stored empty text from no value.
        EXPECT_TRUE(links[i].value(QStringLiteral("reportUUID")).isValid()) << i;
        EXPECT_EQ(links[i].value(QStringLiteral("reportUUID")).toString(), QString()) << i;
        EXPECT_EQ(links[i].value(QStringLiteral("reportExec")).toLongLong(), 0) << i;
        EXPECT_EQ(links[i].value(QStringLiteral("reportUUIDExec")).toString(), QString()) << i;
    }
}

TEST_F(ReportBlocTest, OpeningStoresTheSumByTheActKind)
{
    struct Case {
        bool isExec;
        std::optional<double> priceExec;
        double sum;
    };
    // Client: 1000*.9*1.05*2 + 500*.9*1.05*1.5; executor: 1000*.9*.8*1.05*2 + 700*1.5,
    // or the percentages when the executor price is 0 or absent.
    for (const Case& c : {Case {false, 700.0, 2598.75}, Case {true, 700.0, 2562}, Case {true, 0.0, 1512 + 567},
             Case {true, std::nullopt, 1512 + 567}}) {
        // The copy keeps the row id, so the update rewrites the painting's executor price in place
        // before the act is opened.
        WorkEntity w = works[1];
        w.priceExec = c.priceExec;
        TestAwait::await(WorkRepository(*provider).updateWork(w));
        const ReportEntity& act = c.isExec ? execActs[0] : clientActs[0];
        states.clear();
        send(ReportDetailInitEvent {*act.id, c.isExec});
        ASSERT_EQ(states.size(), 1);
        const auto& detail = std::get<ReportDetailListState>(states[0]);
        // The fallback of -1 makes a missing sum fail the comparison, since no expected sum is
        // negative.
        EXPECT_NEAR(detail.report.workSum.value_or(-1), c.sum, 1e-9) << c.isExec;
        // Opening also writes the sum to the act's row, so it is read back from there too.
        EXPECT_NEAR(stored(*act.id).workSum.value_or(-1), c.sum, 1e-9);
        // The bath holds no work of the act.
        ASSERT_EQ(detail.rooms.size(), 2);
        EXPECT_EQ(detail.works.size(), 2);
    }
    states.clear();
    send(ReportDetailInitEvent {424242, false});
    EXPECT_NE(last<ReportErrorState>(), nullptr);
}

TEST_F(ReportBlocTest, TakingWorksOutUpdatesTheActAndTheList)
{
    // The list is loaded and the act opened first, so that one removal has to refresh both: the
    // list state comes first, the detail state second.
    send(ReportInitEvent {*project.id, false});
    send(ReportDetailInitEvent {*clientActs[0].id, false});
    states.clear();
    send(ReportDetailRemoveWorkEvent {*works[0].id});
    ASSERT_EQ(states.size(), 2);
    const auto& list = std::get<ReportListState>(states[0]).reports;
    EXPECT_EQ(list.size(), 3);
    for (const ReportEntity& act : list)
        EXPECT_EQ(act.isExec, 0);
    const auto& detail = std::get<ReportDetailListState>(states[1]);
    EXPECT_EQ(detail.report.workCount, 1);
    // Only the painting is left: 500 * 0.9 * 1.05 * 1.5 = 708.75. Its room is then the only one
    // shown.
    EXPECT_NEAR(detail.report.workSum.value_or(-1), 708.75, 1e-9);
    ASSERT_EQ(detail.rooms.size(), 1);
    EXPECT_EQ(detail.rooms[0].title, QStringLiteral("Зал"));
    const SqlRows links = workLinks();
    EXPECT_EQ(links[0].value(QStringLiteral("report")).toLongLong(), 0);
    EXPECT_TRUE(links[0].value(QStringLiteral("reportUUID")).isValid());
    EXPECT_EQ(links[0].value(QStringLiteral("reportUUID")).toString(), QString());
    EXPECT_EQ(links[0].value(QStringLiteral("reportExec")).toLongLong(), *execActs[0].id); // the executor act keeps it

    send(ReportDetailRemoveWorkEvent {*works[1].id});
    const auto* empty = last<ReportDetailListState>();
    EXPECT_EQ(empty->report.workCount, 0);
    // An emptied act has a sum of zero, not an absent one.
    EXPECT_EQ(empty->report.workSum, 0.0);
    EXPECT_TRUE(empty->rooms.isEmpty());
    EXPECT_TRUE(empty->steps.isEmpty());
    // A work no longer in the act: no change, no state.
    states.clear();
    send(ReportDetailRemoveWorkEvent {*works[1].id});
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(ReportBlocTest, AStatusChangeMovesDateUpdateAndReachesTheOpenAct)
{
    send(ReportUpdateStatusEvent {*clientActs[0].id, 3});
    EXPECT_TRUE(states.isEmpty()); // no list held yet
    send(ReportInitEvent {*project.id, false});
    send(ReportDetailInitEvent {*clientActs[0].id, false});
    states.clear();
    // The same status is sent a second time and is still announced, now to both the list and the
    // open act.
    send(ReportUpdateStatusEvent {*clientActs[0].id, 3});
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(std::get<ReportListState>(states[0]).reports[0].status, 3);
    EXPECT_EQ(std::get<ReportDetailListState>(states[1]).report.status, 3);
    const ReportEntity act = stored(*clientActs[0].id);
    EXPECT_EQ(act.status, 3);
    ASSERT_TRUE(act.dateUpdate);
    // SetUp dates the acts 2 January 2026, so this day cannot be the creation date carried over.
    EXPECT_EQ(act.dateUpdate->toQDateTime().date(), QDate(2026, 5, 6));
    // Another act: the list only.
    states.clear();
    send(ReportUpdateStatusEvent {*clientActs[2].id, 5});
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(stored(*clientActs[2].id).status, 5);
    EXPECT_EQ(stored(*clientActs[0].id).status, 3);
}

TEST(ReportFileNames, AddressPart)
{
    struct Case {
        const char* street;
        const char* house;
        const char* housing;
        const char* flat;
        const char* expected;
    };
    // Without a housing its label goes but the space before the flat stays, hence two spaces.
    // Without a street the whole address is dropped, even if house and flat are given. A street
    // alone leaves three trailing spaces.
    for (const Case& c : {Case {"Ленина", "5", "2", "10", "Акт-3 ул. Ленина д.5, к.2, кв.10"},
             Case {"Ленина", "5", "", "10", "Акт-3 ул. Ленина д.5,  кв.10"}, Case {"", "5", "2", "10", "Акт-3"},
             Case {"Ленина", "", "", "", "Акт-3 ул. Ленина   "}}) {
        const ProjectEntity p = projectAt(QString::fromUtf8(c.street), QString::fromUtf8(c.house),
            QString::fromUtf8(c.housing), QString::fromUtf8(c.flat));
        EXPECT_EQ(QStringLiteral("Акт-3") + DocumentShareTexts::labelledAddressPart(p), QString::fromUtf8(c.expected));
    }
}

TEST_F(ReportBlocTest, ACancelledOrImpossibleExportWritesAndSharesNothing)
{
    send(sendEvent(QStringLiteral("pdf")));
    ASSERT_EQ(states.size(), 1);
    EXPECT_FALSE(std::get<ReportExportFailedState>(states[0]).cancelled);
    EXPECT_TRUE(dialog->names.isEmpty()); // no open act: no dialog

    send(ReportDetailInitEvent {*clientActs[2].id, false});
    states.clear();
    // No answer is queued in the dialog, which counts as the user cancelling; the suggested name
    // is still recorded.
    send(sendEvent(QStringLiteral("excel")));
    ASSERT_EQ(states.size(), 1);
    const auto& failed = std::get<ReportExportFailedState>(states[0]);
    EXPECT_TRUE(failed.cancelled);
    EXPECT_EQ(failed.type, QStringLiteral("excel"));
    EXPECT_EQ(failed.message, QStringLiteral("Операция отменена пользователем"));
    EXPECT_EQ(dialog->titles.last(), QStringLiteral("Выберите место для сохранения файла:"));
    EXPECT_EQ(dialog->names.last(), QStringLiteral("Акт-3 ул. Ленина д.5, к.2, кв.10.xlsx"));
    EXPECT_TRUE(share->calls.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.xlsx")}).isEmpty());
    states.clear();
    // A type other than the two known ones is ignored without even a failure state.
    send(sendEvent(QStringLiteral("word")));
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(ReportBlocTest, ExportsPdfAndXlsxAndSharesThem)
{
    send(ReportDetailInitEvent {*clientActs[0].id, false});
    for (const QString& type : {QStringLiteral("pdf"), QStringLiteral("excel")}) {
        states.clear();
        // The chosen name already has a foreign ending. The type's own ending is appended, not
        // swapped in: act.pdf.old becomes act.pdf.old.pdf or act.pdf.old.xlsx.
        dialog->queued.push_back(dir.filePath(QStringLiteral("act.pdf.old")));
        send(sendEvent(type));
        const auto* sent = last<ReportSentState>();
        ASSERT_NE(sent, nullptr) << type.toStdString();
        const QString expected = dir.filePath(QStringLiteral("act.pdf.old")
            + (type == QLatin1String("pdf") ? QStringLiteral(".pdf") : QStringLiteral(".xlsx")));
        EXPECT_EQ(sent->file, expected);
        QFile file(expected);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (type == QLatin1String("pdf")) {
            const QString text = pdfText(bytes);
            // Rows are numbered across rooms; room sums are unrounded, the total is whole.
            for (const QString& part : {QStringLiteral("Кухня 1 Стены. Штукатурка"),
                     QStringLiteral("Зал 2 Стены. Покраска"), QStringLiteral("Итого: 1 890,00"),
                     QStringLiteral("Итого: 708,75"), QStringLiteral("со скидкой 10%: 2 599,00")})
                EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        } else {
            const Sheet sheet = Sheet::read(bytes);
            QStringList values = sheet.value.values();
            // Only the values are searched, not their cells: the painting's 708.75 stays unrounded
            // while the total is the whole 2599.
            EXPECT_TRUE(values.contains(QStringLiteral("708.75"))) << values.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(values.contains(QStringLiteral("2599"))) << values.join(QLatin1Char('|')).toStdString();
        }
        ASSERT_FALSE(share->calls.empty());
        // Exactly the one file just written is shared, under the name with the ending added.
        EXPECT_EQ(share->calls.back().paths, QStringList {expected});
        EXPECT_EQ(share->calls.back().subject, QStringLiteral("Квартира, Ленина 5 2, 10"));
        EXPECT_TRUE(share->calls.back().text.startsWith(QStringLiteral("Клиент: Иван Петров\nТелефон: ")));
    }
    // The held works keep the act's order.
    EXPECT_EQ(bloc->works().first().title, QStringLiteral("Штукатурка"));
}
