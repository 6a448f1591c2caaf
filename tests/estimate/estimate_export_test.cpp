// The estimate's document export through the holder: names, dialog, files, share.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "bloc/estimate/estimate_bloc.h"
#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "core/services/clock.h"
#include "core/services/save_dialog.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/work_repository.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "loop_check.h"
#include "seam_fakes.h"
#include "storage_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the document export from the event to the finished file, with the save dialog and the share
// sheet replaced by fakes. SetUp stores a project with one room and one work, signs a user in and
// loads the estimate, so a test only queues the dialog's answer, sends a generate event and reads
// the recorded states. Language, number format and font folder are settings of the whole process,
// which is why SetUp and TearDown both reset them.
class EstimateExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProcessSettings();
        setLanguageShortening(QStringLiteral("ru"));
        // Comes after the language switch, so the number format is refreshed with the new language
        // in place.
        NumberHelper::updateFormat();
        Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
        provider = TestDatabase::freshProvider();
        // The preferences live in the temporary folder, so nothing of the machine's own settings
        // is read or changed.
        store = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.json")));
        preferences = std::make_shared<PreferenceStorageImpl>(*store, credentials);
        UserEntity user;
        user.id = 1;
        user.name = QStringLiteral("Анна");
        // An export without a signed-in user ends in an error, so the user is stored before any
        // event is sent.
        TestAwait::await(preferences->setUser(user));

        ProjectFields p;
        p.title = QStringLiteral("Квартира");
        // The slash matters: it must be replaced in the file name but kept in the shared text.
        p.street = QStringLiteral("ул. Ленина 1/2");
        p.house = QStringLiteral("5");
        p.flat = QStringLiteral("7");
        p.clientName = QStringLiteral("Иван Петров");
        p.clientPhone = QStringLiteral("+7 900");
        p.clientEmail = QStringLiteral("ivan@example.org");
        p.percent = 0;
        p.percentExec = 0;
        p.boostCoefficient = 0;
        project = ProjectEntity(p);
        project.id = TestAwait::await(ProjectRepository(*provider).insertProject(project));
        RoomFields r;
        r.project = project.id;
        r.title = QStringLiteral("Кухня");
        RoomEntity room(r);
        room.id = TestAwait::await(RoomRepository(*provider).insertRoom(room));
        WorkFields w;
        w.room = room.id;
        w.title = QStringLiteral("Штукатурка");
        w.applicability = 1;
        w.measurement = 1;
        w.count = 2;
        w.price = 500;
        WorkEntity work(w);
        // The new id is dropped, as no test refers to this work.
        TestAwait::await(WorkRepository(*provider).insertWork(work));

        dialog = std::make_shared<FakeSaveDialog>();
        share = std::make_shared<FakeShareSheet>();
        // Filled by position, so the values must keep the order of the struct's members.
        EstimateBloc::ExportServices services {dialog, share, preferences, dir.path(), std::make_shared<SystemClock>()};
        bloc = makeStateHolder<EstimateBloc>(*provider, services);
        // Records whole states rather than names, because the tests read the file and message
        // inside them.
        QObject::connect(bloc.get(), &StateHolder::changed, [this] { states << bloc->state(); });
        send(EstimateInitEvent {*project.id});
        // Drops the states of the load, so a test counts only what its own exports announce.
        states.clear();
    }
    // Undoes the language and the number format, which would otherwise carry over to the next test
    // in the process.
    void TearDown() override
    {
        resetProcessSettings();
        NumberHelper::updateFormat();
    }

    void send(EstimateEvent event)
    {
        bloc->add(std::move(event));
        ASSERT_TRUE(TestAwait::idleWithin(20000, bloc));
    }
    // The rectangle is fixed, so a test can check that it reaches the share sheet unchanged.
    static EstimateGenerateEvent generate(const QString& format, bool isExec = false)
    {
        EstimateGenerateEvent e;
        e.format = format;
        e.isExec = isExec;
        e.shareOrigin = QRect(0, 0, 800, 300);
        return e;
    }
    // Empty when there is no state or the last one is no error. The empty list is checked first
    // because last() may not be called on it.
    QString errorText() const
    {
        const auto* error = states.isEmpty() ? nullptr : std::get_if<EstimateErrorState>(&states.last());
        return error ? error->message : QString();
    }

    // Declared first and so destroyed last: the folder is removed only after the store that keeps
    // its file there.
    QTemporaryDir dir;
    InMemoryCredentialStore credentials;
    std::unique_ptr<PreferenceStore> store;
    std::shared_ptr<PreferenceStorageImpl> preferences;
    std::unique_ptr<DatabaseProvider> provider;
    std::shared_ptr<FakeSaveDialog> dialog;
    std::shared_ptr<FakeShareSheet> share;
    std::shared_ptr<EstimateBloc> bloc;
    ProjectEntity project;
    QList<EstimateState> states;
};

} // namespace

TEST_F(EstimateExportTest, NamesCancelsAndUnknownFormats)
{
    // No path is queued in the fake dialog, so it answers as a cancelled one.
    send(generate(QStringLiteral("pdf")));
    send(generate(QStringLiteral("excel"), true));
    // An unknown format stops before the dialog: it adds neither a state nor a suggested name, so
    // both lists stay at two.
    send(generate(QStringLiteral("word")));
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(std::holds_alternative<EstimateGenerationCancelledState>(states[0]));
    EXPECT_TRUE(std::holds_alternative<EstimateGenerationCancelledState>(states[1]));
    // The slash of the street turns into a dash, since it would split the path. The executor's
    // document gets a suffix of its own.
    EXPECT_EQ(dialog->names.join(QLatin1Char('|')).toStdString(),
        "Смета ул. Ленина 1-2 д. 5 кв. 7.pdf|Смета ул. Ленина 1-2 д. 5 кв. 7 _исполнитель.xlsx");
    EXPECT_EQ(dialog->titles.first(), QStringLiteral("Выберите место для сохранения файла:"));
    EXPECT_TRUE(share->calls.empty());
}

TEST_F(EstimateExportTest, WritesSharesAndLeavesTheHeldEstimateAlone)
{
    // The fallback -1 keeps a sum that is not set apart from a real sum of 0.
    const double heldRoomSum = bloc->rooms()->first().workSum.value_or(-1);
    for (const QString& format : {QStringLiteral("pdf"), QStringLiteral("excel")}) {
        states.clear();
        // Has no extension, so the export must add it: "estimate-pdf" becomes "estimate-pdf.pdf"
        // and "estimate-excel" becomes "estimate-excel.xlsx".
        const QString target = dir.filePath(QStringLiteral("estimate-") + format);
        dialog->queued.push_back(target);
        send(generate(format));
        ASSERT_EQ(states.size(), 1) << errorText().toStdString();
        const auto* generated = std::get_if<EstimateGeneratedState>(&states[0]);
        ASSERT_TRUE(generated);
        const QString extension = format == QLatin1String("pdf") ? QStringLiteral(".pdf") : QStringLiteral(".xlsx");
        EXPECT_EQ(generated->file, target + extension);
        QFile file(generated->file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The first four bytes tell the format: a PDF header, or the signature of a ZIP archive,
        // which is what an xlsx file is.
        EXPECT_TRUE(file.read(4) == (format == QLatin1String("pdf") ? QByteArray("%PDF") : QByteArray("PK\x03\x04")));
    }
    ASSERT_EQ(share->calls.size(), 2u);
    // Built from the project's fields as they are, so the slash stays here.
    EXPECT_EQ(share->calls[0].subject, QStringLiteral("Квартира, ул. Ленина 1/2 5 , 7"));
    EXPECT_EQ(share->calls[0].text,
        QStringLiteral(
            "Клиент: Иван Петров\nТелефон: +7 900\nE-mail: ivan@example.org\nАдрес: ул. Ленина 1/2 д.5, кв. 7"));
    EXPECT_EQ(share->calls[0].origin, QRect(0, 0, 800, 300));
    // The writers' sums never reach the held rooms.
    EXPECT_EQ(bloc->rooms()->first().workSum.value_or(-1), heldRoomSum);
}

TEST_F(EstimateExportTest, FailuresEndInAnErrorState)
{
    // A share sheet that fails after the file is written: the file is reported
    // saved, and the failed hand-on is a notice of its own, not an error.
    share->failWith = QStringLiteral("no share target");
    dialog->queued.push_back(dir.filePath(QStringLiteral("a")));
    send(generate(QStringLiteral("pdf")));
    // The saved file is announced first and the failed share second.
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(std::holds_alternative<EstimateGeneratedState>(states[0]));
    const auto* unshared = std::get_if<EstimateShareFailedState>(&states[1]);
    ASSERT_TRUE(unshared);
    EXPECT_EQ(unshared->file, dir.filePath(QStringLiteral("a.pdf")));
    EXPECT_EQ(unshared->message, QStringLiteral("no share target"));
    EXPECT_TRUE(QFile::exists(unshared->file));

    // A folder that cannot be written.
    states.clear();
    // The folder "missing" is never created, so opening the file there fails.
    dialog->queued.push_back(dir.filePath(QStringLiteral("missing/b")));
    send(generate(QStringLiteral("excel")));
    ASSERT_EQ(states.size(), 1);
    // Only the start of the message is compared. The text is printed if it differs.
    EXPECT_TRUE(errorText().startsWith(QStringLiteral("Cannot write"))) << errorText().toStdString();

    // No signed-in user.
    states.clear();
    // Signs the user out after the load, so the export itself has to notice.
    TestAwait::await(preferences->setUser(std::nullopt));
    dialog->queued.push_back(dir.filePath(QStringLiteral("c")));
    send(generate(QStringLiteral("excel")));
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(errorText(), QStringLiteral("No signed-in user: sign in to export the estimate"));
    // The dialog had a path ready, yet no file may be left at it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("c.xlsx"))));
}
