// Push messages as the shell and the list read them, and the database file's export and import.
#include "bench_fixtures.h"
#include "bloc/user/user_bloc.h"
#include "core/services/open_file_dialog.h"
#include "data/internet_storage_impl/tarvik_repository_impl.h"
#include "data/repository/push_repository.h"
#include "l10n/app_localizations.h"

#include <QFile>

namespace {

// 5,000 messages, one a minute, the newest unread and the rest read.
void insertMessages(Connection& t)
{
    for (int i = 0; i < 5000; ++i) {
        PushEntity push;
        push.uuid = QStringLiteral("push-%1").arg(i);
        push.title = QStringLiteral("Новости %1").arg(i);
        push.data = QStringLiteral("{\"short\":\"Текст сообщения %1\",\"click\":\"https://example.org/%1\"}").arg(i);
        push.dateCreate = DateTimeValue::fromMillis(1700000000000LL + i * 60000LL, true);
        push.isRead = i < 4999;
        t.insert(PushRow::definition().table(), SqlRow(push.toMap()));
    }
}

void BM_PushPageOf10From5000(benchmark::State& state)
{
    BenchDatabase db(insertMessages);
    PushRepository repository(*db.provider);
    const int offset = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const QList<PushEntity> page = TestAwait::await(repository.getPushList(10, offset));
        benchmark::DoNotOptimize(page);
    }
    TestAwait::await(db.provider->close());
}
BENCHMARK(BM_PushPageOf10From5000)->Arg(0)->Arg(4990)->Apply(inMillisecondsOverFiveRuns);

// The shell's check on resume: older unread ones marked read, then the newest unread.
void BM_PushResumeCheck(benchmark::State& state)
{
    BenchDatabase db(insertMessages);
    PushRepository repository(*db.provider);
    for (auto _ : state) {
        TestAwait::await(repository.markOlderThanLatestAsRead());
        const std::optional<PushEntity> latest = TestAwait::await(repository.getLatestUnreadPush());
        benchmark::DoNotOptimize(latest);
    }
    TestAwait::await(db.provider->close());
}
BENCHMARK(BM_PushResumeCheck)->Apply(inMillisecondsOverFiveRuns);

// 200 projects of 20 rooms with 10 works each.
void insertProjects(Connection& t)
{
    for (int p = 1; p <= 200; ++p) {
        t.execute(QStringLiteral("INSERT INTO Project (id, title, uuid) VALUES (?, ?, ?)"),
            {p, QStringLiteral("Квартира %1").arg(p), QStringLiteral("project-%1").arg(p)});
        for (int r = 1; r <= 20; ++r) {
            const int room = (p - 1) * 20 + r;
            t.execute(QStringLiteral("INSERT INTO Room (id, project, title, uuid) VALUES (?, ?, ?, ?)"),
                {room, p, QStringLiteral("Комната %1").arg(r), QStringLiteral("room-%1").arg(room)});
            for (int w = 1; w <= 10; ++w)
                t.execute(QStringLiteral("INSERT INTO Work (room, title, uuid, price, count) VALUES (?, ?, ?, ?, ?)"),
                    {room, QStringLiteral("Штукатурка стен %1").arg(w), QStringLiteral("work-%1-%2").arg(room).arg(w),
                        450.0, 12.5});
        }
    }
}

// The 200 projects copied by SQLite's backup, as the export does.
void BM_ExportCopyOf200Projects(benchmark::State& state)
{
    BenchDatabase db(insertProjects);
    const QString target = db.dir.path() + QStringLiteral("/export-copy.db");
    for (auto _ : state) {
        TestAwait::await(db.provider->run([target](Connection& c) { c.backupTo(target); }));
        benchmark::DoNotOptimize(QFile(target).size());
    }
    TestAwait::await(db.provider->close());
}
BENCHMARK(BM_ExportCopyOf200Projects)->Apply(inMillisecondsOverFiveRuns);

// An open dialog that always answers `path`.
struct FixedOpenDialog : OpenFileDialog {
    QString path;
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString, QStringList) override
    {
        std::optional<QString> chosen = path;
        co_return chosen;
    }
};

// The account holder's import of the exported 200 projects over the open database:
// the checked staging copy, the close, the swap and the reopen.
void BM_ImportOf200Projects(benchmark::State& state)
{
    BenchDatabase exported(insertProjects);
    const QString file = exported.dir.path() + QStringLiteral("/tarvik-export.db");
    TestAwait::await(exported.provider->run([file](Connection& c) { c.backupTo(file); }));
    TestAwait::await(exported.provider->close());

    BenchDatabase db([](Connection&) {});
    PreferenceStore store(db.dir.filePath(QStringLiteral("prefs.json")));
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl preferences(store, credentials);
    TarvikRepositoryImpl client(
        QStringLiteral("http://127.0.0.1:9"), preferences, store, credentials, [] { return DeviceFacts {}; });
    std::shared_ptr<UserBloc> holder = makeStateHolder<UserBloc>(client, preferences, store);
    UserBloc& bloc = *holder;
    auto dialog = std::make_shared<FixedOpenDialog>();
    dialog->path = file;
    bloc.setFileServices({nullptr, nullptr, dialog, db.provider.get()});
    const UserImportDBEvent event {loadAppLocalizations(QStringLiteral("en"))};
    for (auto _ : state) {
        bloc.add(event);
        settle(bloc);
        if (!std::holds_alternative<DatabaseImportState>(bloc.state()))
            state.SkipWithError("the import failed");
        // The file set aside by this import goes, so that each round starts alike.
        state.PauseTiming();
        for (const QString& aside : QDir(db.dir.path()).entryList({QStringLiteral("*.before-import*")}))
            QFile::remove(db.dir.filePath(aside));
        state.ResumeTiming();
    }
    db.close(holder);
}
BENCHMARK(BM_ImportOf200Projects)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
