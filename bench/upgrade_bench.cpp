// Bringing a version-1 file with 200 projects of 20 rooms each to the current schema.
#include "bench_compare.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/database_upgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times raising a filled version-1 database to version 71 through DatabaseProvider. fillOldFile
// builds the old file once, from the base tables of DatabaseUpgrade and plain SQL. The benchmark
// then upgrades a new copy of that file in each pass, so every pass starts from the same rows.
// Filling and copying stay out of the measured time.
void fillOldFile(Connection& c)
{
    // A single transaction lets SQLite commit once instead of after each of the 44,540 inserts.
    c.transaction([](Connection& t) {
        DatabaseUpgrade::createBaseTables(t);
        for (int i = 0; i < 100; ++i)
            t.execute(QStringLiteral("INSERT INTO SettingWork (title, type, applicability, measurement, price) "
                                     "VALUES (?, 0, ?, 1, 350.0)"),
                {QStringLiteral("Работа %1").arg(i), i % 9});
        for (int i = 0; i < 40; ++i)
            t.execute(QStringLiteral("INSERT INTO SettingMaterial (title, measurement, unit, price, uri) "
                                     "VALUES (?, ?, '', 120.0, '')"),
                {QStringLiteral("Материал %1").arg(i), i % 11});
        for (int p = 1; p <= 200; ++p) {
            t.execute(QStringLiteral("INSERT INTO Project (id, title, dateCreate) VALUES (?, ?, '2020-05-01')"),
                {p, QStringLiteral("Объект %1").arg(p)});
            t.execute(QStringLiteral("INSERT INTO Report (project, dateCreate) VALUES (?, '1609459200000')"), {p});
            for (int r = 0; r < 20; ++r) {
                t.execute(QStringLiteral("INSERT INTO Room (project, title, length, width, height) "
                                         "VALUES (?, 'Комната', 4.0, 3.0, 2.7)"),
                    {p});
                // Has to be read before the next insert, because the first Work row would replace
                // the value. The child rows below all hang on this id.
                const qint64 room = t.lastInsertId();
                // The title formula picks catalogue rows with the same applicability: w = 2 gives
                // "Работа 20", and the SettingWork row 20 was stored with 20 % 9 = 2.
                for (int w = 0; w < 5; ++w)
                    t.execute(QStringLiteral("INSERT INTO Work (room, title, type, applicability, measurement, "
                                             "count, price) VALUES (?, ?, 0, ?, 1, 12.0, 350.0)"),
                        {room, QStringLiteral("Работа %1").arg(w * 9 + (w % 9)), w % 9});
                for (int m = 0; m < 3; ++m)
                    t.execute(QStringLiteral("INSERT INTO Material (room, project, title, measurement, count, price) "
                                             "VALUES (?, ?, ?, 1, 4.0, 120.0)"),
                        {room, p, QStringLiteral("Материал %1").arg(m)});
                t.execute(
                    QStringLiteral("INSERT INTO Hole (room, type, width, height) VALUES (?, 0, 0.9, 2.1)"), {room});
                t.execute(QStringLiteral("INSERT INTO WorkApplicability (room, applicability, title, count, sum) "
                                         "VALUES (?, 0, 'Потолок', 1, 0.0)"),
                    {room});
            }
        }
        t.setUserVersion(1);
    });
}

void BM_UpgradeVersion1File(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("v1.db"));
    fillOldFile(*Connection::open(original));
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite an existing file. Without the removal, the second pass
        // would open the copy that the first one had already upgraded.
        QFile::remove(copy);
        QFile::copy(original, copy);
        // This handle lives until the end of the pass, after the timer has resumed, so releasing
        // it counts in the figure.
        auto c = Connection::open(copy);
        state.ResumeTiming();
        DatabaseProvider::openWithVersion(*c, 71, &DatabaseProvider::defaultUpgrade);
    }
}
// The fixed count replaces the library's own choice of iterations, which keeps the number of file
// copies at five.
BENCHMARK(BM_UpgradeVersion1File)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
