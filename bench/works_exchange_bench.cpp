// The works catalogue file exchange over 2,000 works (100 of them groups of 5) with
// 10,000 norms on 200 materials in 10 sections: JSON and workbook export, each timed
// from the event to the share sheet, and import in mode "replace", timed from the
// event to the sections that end it.
#include "bench_compare.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "core/services/open_file_dialog.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "data/dao/record_statements.h"
#include "data/dao/settings_applicability_dao.h"
#include "data/models/setting_work_model.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times export and import of the works catalogue through SettingWorkBloc, with the user's part
// played by Seams. Seams answers the save and open dialogs with preset paths and reports when a
// file reaches the share sheet. Catalogue fills a database, hands the seams to the bloc and offers
// two ways to wait: run ends on a state of a given kind, exportTo on the share call. The import
// benchmarks first export a file and then read that same file in each pass.
struct Seams : SaveDialog, OpenFileDialog, ShareSheet {
    QString savePath;
    QString openPath;
    std::function<void()> shared;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString) override
    {
        // The optional always holds a value, even for an empty path, so this dialog never answers
        // as cancelled. There is nothing to wait for, and the task finishes at once.
        const std::optional<QString> path = savePath;
        co_return path;
    }
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString, QStringList) override
    {
        const std::optional<QString> path = openPath;
        co_return path;
    }
    QCoro::Task<void> shareFiles(QStringList, QString, QString, QRect) override
    {
        // The callback is set only while exportTo waits; at other times it is empty, and calling
        // it would throw.
        if (shared)
            shared();
        co_return;
    }
};

// The order of the fields matters. They are destroyed from the last to the first: the bloc goes
// before the provider it was built on, and the temporary folder goes last.
struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseProvider> provider;
    std::shared_ptr<Seams> seams = std::make_shared<Seams>();
    std::shared_ptr<SettingWorkBloc> bloc;

    Catalogue()
    {
        auto connection = Connection::open(dir.path() + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*connection);
        connection->setUserVersion(Schema::kVersion);
        connection->transaction([&](Connection& c) {
            for (int s = 0; s < 10; ++s) {
                SettingApplicabilityEntity section(
                    QStringLiteral("Раздел %1").arg(s), std::nullopt, s, QStringLiteral("section-%1").arg(s));
                c.insert(QStringLiteral("SettingApplicability"), SettingsApplicabilityDao::toMap(section));
            }
            const auto& materials = SettingMaterialFields::definition();
            // The materials go into an empty table, so their ids run from 1 to 200. The norms
            // below count on that range instead of keeping the returned ids.
            for (int m = 0; m < 200; ++m) {
                SettingMaterialEntity material;
                material.title = QStringLiteral("Материал %1").arg(m);
                material.unit = QStringLiteral("кг");
                material.price = 10.5 + m;
                material.save();
                c.insert(materials.table(), RecordStatements::toRow(materials, SettingMaterialFields(material)));
            }
            const auto& works = SettingWorkFields::definition();
            const auto& norms = SettingWorkMaterialFields::definition();
            const auto& members = SettingWorkGroupFields::definition();
            // Counts the works that are not groups, which decides how many norms each one gets.
            int regular = 0;
            for (int i = 1; i <= 2000; ++i) {
                SettingWorkEntity work;
                work.title = QStringLiteral("Работа %1").arg(i);
                work.type = i % 7 == 0 ? 1 : 0;
                work.isGroup = i % 20 == 0 ? 1 : 0;
                work.measurement = i % 7;
                work.applicability = 0;
                work.applicability_uuid = QStringLiteral("section-%1").arg(i % 10);
                work.price = 100.25;
                work.priceExec = 80.0;
                work.save();
                const qint64 id
                    = c.insert(works.table(), RecordStatements::toRow(works, SettingWorkFields(work.deMapDB())));
                if (*work.isGroup) {
                    // Five plain works of the same section.
                    for (int k = 1; k <= 5; ++k) {
                        SettingWorkGroupFields member {.groupId = id, .settingWork = id - 10 * k, .uuid = QString()};
                        c.insert(members.table(), RecordStatements::toRow(members, member));
                    }
                    // Groups get no norms of their own and do not advance the regular counter.
                    continue;
                }
                // Brings the norms to exactly 10,000: of the 1,900 works that are not groups, the
                // first 500 get 6 (3,000) and the other 1,400 get 5 (7,000).
                const int count = regular++ < 500 ? 6 : 5;
                for (int k = 0; k < count; ++k) {
                    // The remainder plus 1 stays within the material ids 1 to 200, and the
                    // consecutive k give a work different materials. Work 1 uses 8 to 13, work 2
                    // uses 15 to 20.
                    SettingWorkMaterialEntity norm(SettingWorkMaterialFields {
                        .settingWork = id, .settingMaterial = 1 + (i * 7 + k) % 200, .consumption = 1.5, .unit = 1.0});
                    norm.save();
                    c.insert(norms.table(), RecordStatements::toRow(norms, SettingWorkMaterialFields(norm)));
                }
            }
        });
        provider = std::make_unique<DatabaseProvider>(DatabasePaths {dir.path(), QString(), QString()});
        // One object serves as all three seams, so a benchmark steers the bloc's dialogs just by
        // setting fields of seams.
        bloc = makeStateHolder<SettingWorkBloc>(*provider, WorksExchangeSeams {seams, seams, seams});
        // Waits for the first list of sections here, so that this loading is finished before any
        // benchmark starts its timing. It needs the bloc to be assigned already.
        run<SettingWorkApplicabilitiesInitState>(SettingWorkApplicabilitiesInitEvent {});
    }

    // Sends the event and runs the loop until a state of kind S arrives.
    template <typename S>
    void run(SettingWorkEvent event)
    {
        // Only a change signal that finds the bloc in state S ends the wait, so an S left from the
        // previous pass does not count by itself. The signal is connected before the event is
        // sent, so no change is missed.
        QEventLoop loop;
        const auto connection = QObject::connect(bloc.get(), &StateHolder::changed, &loop, [&] {
            if (std::holds_alternative<S>(bloc->state()))
                loop.quit();
        });
        bloc->add(std::move(event));
        loop.exec();
        QObject::disconnect(connection);
    }
    // Sends the export and runs the loop until the file reaches the share sheet.
    void exportTo(SettingWorkEvent event, const QString& path)
    {
        // Both the path and the callback must be in place before the event is added, as the bloc
        // asks for them while it handles the export.
        seams->savePath = path;
        QEventLoop loop;
        seams->shared = [&] { loop.quit(); };
        bloc->add(std::move(event));
        loop.exec();
        // The callback refers to the local loop, so it must not outlive this call.
        seams->shared = nullptr;
    }
};

// Each pass exports to the same path, so from the second pass on the target file already exists.
void BM_JsonExport(benchmark::State& state)
{
    Catalogue catalogue;
    const QString path = catalogue.dir.filePath(QStringLiteral("works.json"));
    for (auto _ : state)
        catalogue.exportTo(SettingWorkExportWorksEvent {}, path);
}
BENCHMARK(BM_JsonExport)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_JsonImportReplace(benchmark::State& state)
{
    Catalogue catalogue;
    const QString path = catalogue.dir.filePath(QStringLiteral("works.json"));
    // Produces the input file before the timing starts. The import reads what this catalogue
    // itself exported, so the file's contents match the bloc's format and stay the same for all
    // passes.
    catalogue.exportTo(SettingWorkExportWorksEvent {}, path);
    catalogue.seams->openPath = path;
    // Each pass replaces the catalogue left by the one before, starting with the one the
    // constructor wrote.
    for (auto _ : state)
        catalogue.run<SettingWorkApplicabilitiesInitState>(SettingWorkImportWorksEvent {QStringLiteral("replace")});
}
BENCHMARK(BM_JsonImportReplace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_XlsxExport(benchmark::State& state)
{
    Catalogue catalogue;
    const QString path = catalogue.dir.filePath(QStringLiteral("works.xlsx"));
    for (auto _ : state)
        catalogue.exportTo(SettingWorkExportExcelWorksEvent {}, path);
}
BENCHMARK(BM_XlsxExport)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Follows the same course as the JSON import, but both the preparing export and the timed import
// use the workbook events, so the file and its reader belong together.
void BM_XlsxImportReplace(benchmark::State& state)
{
    Catalogue catalogue;
    const QString path = catalogue.dir.filePath(QStringLiteral("works.xlsx"));
    catalogue.exportTo(SettingWorkExportExcelWorksEvent {}, path);
    catalogue.seams->openPath = path;
    for (auto _ : state)
        catalogue.run<SettingWorkApplicabilitiesInitState>(
            SettingWorkImportExcelWorksEvent {QStringLiteral("replace")});
}
BENCHMARK(BM_XlsxImportReplace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

// The application object must exist before the benchmarks run, because their waits are built on
// QEventLoop.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The imports write their lines to the developer log; the figure is the import.
    QLoggingCategory::setFilterRules(QStringLiteral("tarvik.debug=false"));
    return BenchCompare::run(argc, argv);
}
