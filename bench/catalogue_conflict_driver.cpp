// Two devices of one account price one catalogue record (a work, a material) while
// apart, against the tarvik-server program as users run it (127.0.0.1, a data folder
// of its own), and prints what each device and the server hold at the end: for the
// works and the materials, each order (A sends first, B sends first) and each count
// (A saves once and B twice, A twice and B once). The device that saves offline
// comes back after the other has sent its saves (a work's form asks for its upload
// after each save) and run its catalogue step twice.
// Each device runs the program's own sync engine in this process, on a database
// and preference file of its own; only full syncs move the data.
//
//     catalogue_conflict_driver
//
// Prints one block per scenario: the record and its copies on A, on B and on the
// server ("title price vN"), and how every full sync ended.
#include "program_device.h"
#include "server_program.h"

#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "bloc/sync/bloc/project_sync.h"
#include "core/services/interface_texts.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "l10n/app_localizations.h"
#include "routes/sync_store.h"

#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace {

const QString kRecord = QStringLiteral("conflict-record");

// One device with the full syncs it ran and how each ended.
struct Device : ProgramDevice {
    using ProgramDevice::ProgramDevice;
    QStringList runs;

    // A full sync whose catalogue steps run (every third run).
    void catalogueSync()
    {
        enter();
        bloc->setSyncCounter((bloc->syncCounter() / 3 + 1) * 3 - 1);
        bloc->add(SyncAllEvent {});
        settle(*bloc);
        runs << ended();
    }
};

// One catalogue kind: its table, its server kind, its record made on A and a save
// of a price as its form makes it.
struct Kind {
    const char* name;
    QString table;
    QString serverKind;
    QString insert;
    std::function<void(Device&, double)> save;
};

void saveWork(Device& d, double price)
{
    d.enter();
    std::optional<SettingWorkEntity> work = TestAwait::await(SettingWorkRepository(*d.provider).getByUUID(kRecord));
    auto editor = makeStateHolder<SettingWorkBloc>(*d.provider);
    editor->add(SettingWorkEditInitEvent {*work});
    settle(*editor);
    work->price = price;
    editor->add(SettingWorkSaveEvent {*work});
    settle(*editor);
}

void saveMaterial(Device& d, double price)
{
    d.enter();
    std::optional<SettingMaterialEntity> material
        = TestAwait::await(SettingMaterialRepository(*d.provider).getByUUID(kRecord));
    material->price = price;
    auto editor = makeStateHolder<SettingMaterialEditBloc>(*d.provider);
    editor->add(SettingMaterialEditSaveEvent {*material});
    settle(*editor);
}

const Kind kKinds[] = {
    {"works", QStringLiteral("SettingWork"), QStringLiteral("works"),
        QStringLiteral("INSERT INTO SettingWork(uuid, title, type, applicability, isGroup, isTop, price, version, "
                       "isEdited) VALUES(?, 'Шпаклёвка', 0, 1, 0, 0, 100, 1, 1)"),
        saveWork},
    {"materials", QStringLiteral("SettingMaterial"), QStringLiteral("materials"),
        QStringLiteral("INSERT INTO SettingMaterial(uuid, title, unit, measurement, price, version, isEdited) "
                       "VALUES(?, 'Шпаклёвка', 'кг', 0, 100, 1, 1)"),
        saveMaterial},
};

QString factsLine(const QString& title, double price, qint64 version)
{
    return QStringLiteral("%1 %2 v%3").arg(title).arg(price).arg(version);
}

// The record and its copies on a device.
QStringList onDevice(Device& d, const Kind& kind, const QString& copyTitle)
{
    QStringList lines;
    for (const SqlRow& row :
        d.query(QStringLiteral("SELECT title, price, version, isEdited FROM %1 WHERE uuid = ? OR title = ? ORDER BY id")
                    .arg(kind.table),
            {kRecord, copyTitle}))
        lines << factsLine(row.value(QStringLiteral("title")).toString(), row.value(QStringLiteral("price")).toDouble(),
                     row.value(QStringLiteral("version")).toLongLong())
                + (row.value(QStringLiteral("isEdited")).toLongLong() > 0 ? QStringLiteral(" (unsent)") : QString());
    return lines;
}

// The record and its copies on the server, read from its file.
QStringList onServer(ServerProgram& server, const Kind& kind, const QString& copyTitle)
{
    auto c = Connection::open(server.data.filePath(QStringLiteral("server.sqlite")));
    QStringList lines;
    for (const SqlRow& row : c->query(QStringLiteral("SELECT body FROM sync_records WHERE user_id = ? AND kind = ? "
                                                     "ORDER BY seq"),
             {server.userId, kind.serverKind})) {
        const OutsideJson::Json record = OutsideJson::parse(row.value(QStringLiteral("body")).toByteArray());
        const QString title = QString::fromStdString(record.value("title", std::string()));
        const QString uuid = QString::fromStdString(record.value("uuid", std::string()));
        if (uuid == kRecord || title == copyTitle)
            lines << factsLine(title, record.value("price", 0.0), record.value("version", qint64(0)));
    }
    return lines;
}

void scenario(const QString& root, const Kind& kind, bool aFirst, int aSaves, int bSaves)
{
    ServerProgram server;
    if (server.url.isEmpty()) {
        std::fprintf(stderr, "the server program did not start: %s\n", TARVIK_SERVER_PROGRAM);
        std::exit(2);
    }
    const QString folder = root + QStringLiteral("/%1-%2-%3-%4").arg(kind.name).arg(aFirst).arg(aSaves).arg(bSaves);
    Device a(folder, QStringLiteral("A"), server.url, server.token);
    Device b(folder, QStringLiteral("B"), server.url, server.token);
    a.exec(kind.insert, {kRecord});
    a.catalogueSync();
    b.catalogueSync();

    Device& first = aFirst ? a : b;
    Device& second = aFirst ? b : a;
    const double firstPrice = aFirst ? 150 : 202;
    const double secondPrice = aFirst ? 202 : 150;
    const int firstSaves = aFirst ? aSaves : bSaves;
    const int secondSaves = aFirst ? bSaves : aSaves;
    second.probe.fails = true;
    for (int i = secondSaves; i >= 1; --i)
        kind.save(second, secondPrice - (i - 1));
    second.catalogueSync(); // offline
    // The works form asks for the work's upload after each save.
    for (int i = firstSaves; i >= 1; --i) {
        kind.save(first, firstPrice - (i - 1));
        if (kind.table == QLatin1String("SettingWork"))
            first.send(SyncSettingWorkEvent {kRecord});
    }
    first.catalogueSync();
    first.catalogueSync();
    second.probe.fails = false;
    second.catalogueSync();
    first.catalogueSync();

    const QString copyTitle = interfaceTexts()->sync_local_copy_title(
        QStringLiteral("Шпаклёвка"), syncDeviceName(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    std::printf("%s, %s first, A saves %d (150), B saves %d (202):\n", kind.name, aFirst ? "A" : "B", aSaves, bSaves);
    std::printf("  A:      %s\n", qUtf8Printable(onDevice(a, kind, copyTitle).join(QStringLiteral("; "))));
    std::printf("  B:      %s\n", qUtf8Printable(onDevice(b, kind, copyTitle).join(QStringLiteral("; "))));
    std::printf("  server: %s\n", qUtf8Printable(onServer(server, kind, copyTitle).join(QStringLiteral("; "))));
    std::printf("  runs A: %s\n", qUtf8Printable(a.runs.join(QStringLiteral(", "))));
    std::printf("  runs B: %s\n", qUtf8Printable(b.runs.join(QStringLiteral(", "))));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir root;
    for (const Kind& kind : kKinds)
        for (const bool aFirst : {true, false})
            for (const auto& [aSaves, bSaves] : {std::pair {1, 2}, std::pair {2, 1}})
                scenario(root.path(), kind, aFirst, aSaves, bSaves);
    return 0;
}
