#pragma once

// What the benchmarks of a state holder on a real database file share: the file
// made with the current schema and filled in one transaction, records written
// straight as rows, the measured loop of one event, the export's dialog and share
// sheet, and the program's main.

#include "await_task.h"
#include "bench_compare.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "data/dao/record_statements.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "domain/entities/room_entity.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

template <typename E>
void insertRecord(Connection& t, const E& entity)
{
    using F = typename E::Fields;
    t.insert(F::definition().table(), RecordStatements::toRow(F::definition(), static_cast<const F&>(entity)));
}

// Nine sections, section-0 … section-8, sorted last to first.
inline void insertSections(Connection& t)
{
    for (int s = 0; s < 9; ++s)
        t.execute(
            QStringLiteral("INSERT INTO SettingApplicability (title, uuid, sort, dateUpdate) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("Section %1").arg(s), QStringLiteral("section-%1").arg(s), 9 - s,
                QStringLiteral("2024-03-05T14:07:09.120")});
}

// Rooms 1 … count of project 1, room-1 … room-count.
inline void insertRooms(Connection& t, int count)
{
    for (int r = 1; r <= count; ++r)
        insertRecord(t,
            RoomEntity({.id = r,
                .project = 1,
                .title = QStringLiteral("Room %1").arg(r),
                .uuid = QStringLiteral("room-%1").arg(r)}));
}

// A database file in a temporary folder, made with the current schema and filled by
// `fill` in one transaction before the provider opens it.
struct BenchDatabase {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseProvider> provider;

    template <typename Fill>
    explicit BenchDatabase(Fill fill)
    {
        auto c = Connection::open(dir.path() + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*c);
        c->setUserVersion(Schema::kVersion);
        c->transaction(fill);
        c.reset();
        provider = std::make_unique<DatabaseProvider>(DatabasePaths {dir.path(), QString(), QString()});
    }

    // Lets the holder go, then closes the database.
    template <typename Holder>
    void close(std::shared_ptr<Holder>& holder)
    {
        holder.reset();
        QCoreApplication::processEvents();
        TestAwait::await(provider->close());
    }
};

// Runs the holder's handlers until none is left.
template <typename Holder>
void settle(Holder& holder)
{
    while (holder.runningHandlers() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The measured loop: each iteration sends the event and waits for its handlers.
template <typename Holder, typename Event>
void timeEvent(benchmark::State& state, Holder& holder, const Event& event)
{
    for (auto _ : state) {
        holder.add(event);
        settle(holder);
    }
}

// A save dialog that always answers `path`.
struct FixedDialog : SaveDialog {
    QString path;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString) override
    {
        std::optional<QString> chosen = path;
        co_return chosen;
    }
};

struct NoShare : ShareSheet {
    QCoro::Task<void> shareFiles(QStringList, QString, QString, QRect) override { co_return; }
};

// What a document export goes through: the dialog answering `fileName` in the
// database's folder, a share sheet that shares nothing, and preferences stored there.
struct ExportSeams {
    ExportSeams(const BenchDatabase& db, const QString& fileName)
        : store(db.dir.filePath(QStringLiteral("prefs.json")))
        , preferences(std::make_shared<PreferenceStorageImpl>(store, credentials))
    {
        dialog->path = db.dir.filePath(fileName);
    }

    PreferenceStore store;
    InMemoryCredentialStore credentials;
    std::shared_ptr<PreferenceStorageImpl> preferences;
    std::shared_ptr<FixedDialog> dialog = std::make_shared<FixedDialog>();
    std::shared_ptr<NoShare> share = std::make_shared<NoShare>();
};

// How these benchmarks report: in milliseconds of real time, five runs summed up.
inline void inMillisecondsOverFiveRuns(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

// The program: the benchmarks inside an application without a screen.
inline int runBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}

#define TARVIK_BENCHMARK_MAIN()                                                                                        \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return runBenchmarks(argc, argv);                                                                              \
    }
