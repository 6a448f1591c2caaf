// Two devices of one account edit one record apart and sync at about the same time,
// against the tarvik-server program as users run it (127.0.0.1, a data folder of its
// own): A edits a project's house (a catalogue work's price: 150), B its phone (the
// price: 20x). Three orders: B's full sync held at a proxy between its download and its
// upload until A's upload (the one A's save asks for) has landed; A's upload started as
// B's full sync asks for the server's records (the two race); B saved twice while apart,
// then as the first order. After
// the overlap each device syncs twice more. A trial loses an edit when A, B or the
// server holds that edit in no record at the end.
// Each device runs the program's own sync engine in this process, on a database and
// preference file of its own (the tests' device rig).
//
//     overlap_driver [trials per row, default 10]
//
// Prints one line per kind and order: the trials, how many lost an edit (and whose),
// how many kept the later edit in a copy, and how many runs ended complete.
#include "holding_proxy.h"
#include "server_program.h"
#include "sync_device_rig.h"
#include "test_environment.h"

#include "bloc/setting_work/setting_work_bloc.h"
#include "bloc/sync/bloc/project_sync.h"
#include "core/services/interface_texts.h"
#include "data/repository/project_repository.h"
#include "data/repository/setting_work_repository.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const QString kRecord = QStringLiteral("5d0c2a3e-7b1f-4c9a-9e2d-00000000b001");

enum class Order { held, together, savedMoreOften };

struct Kind {
    const char* name;
    QString table;
    QString serverKind;
    QString upload;
    QString download; // the request by which B's run takes in the server's records first
    int every; // the full sync runs the kind's step when its counter is a multiple of this
    std::function<void(SyncDevice&)> create;
    std::function<void(SyncDevice&, char side, int save)> edit;
    // The condition on a stored row (or on the server's record) that finds the side's edit.
    std::function<QString(char side, int saves)> where;
    std::function<bool(const OutsideJson::Json&, char side, int saves)> onServer;
    std::function<SyncEvent(SyncDevice&)> saveUpload;
};

QString phone(int saves)
{
    return QStringLiteral("+7 900 000-00-0%1").arg(saves);
}

Kind projectKind()
{
    Kind kind {"project", QStringLiteral("Project"), QStringLiteral("projects"), QStringLiteral("POST sync/project"),
        QStringLiteral("GET sync/projects/get"), 1, {}, {}, {}, {}, {}};
    kind.create = [](SyncDevice& d) {
        d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                              "projectSquare, projectSum, status, dateCreate, dateUpdate) VALUES(?, 'Дача', 1, 1, "
                              "0, 0, 0, 0, 0, '2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
            {kRecord});
    };
    kind.edit = [](SyncDevice& d, char side, int save) {
        d.enter();
        ProjectRepository projects(*d.provider);
        std::optional<ProjectEntity> project = TestAwait::await(projects.getByUUID(kRecord));
        if (side == 'A')
            project->house = QStringLiteral("12");
        else
            project->clientPhone = phone(save);
        project->save();
        TestAwait::await(projects.updateProject(*project));
    };
    kind.where = [](char side, int saves) {
        return side == 'A' ? QStringLiteral("house = '12'") : QStringLiteral("clientPhone = '%1'").arg(phone(saves));
    };
    kind.onServer = [](const OutsideJson::Json& record, char side, int saves) {
        return side == 'A' ? record.value("house", std::string()) == "12"
                           : record.value("clientPhone", std::string()) == phone(saves).toStdString();
    };
    kind.saveUpload = [](SyncDevice& d) -> SyncEvent {
        SyncProjectEvent event;
        event.projectId = d.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kRecord}).toInt();
        return event;
    };
    return kind;
}

Kind workKind()
{
    Kind kind {"work", QStringLiteral("SettingWork"), QStringLiteral("works"), QStringLiteral("POST sync/work"),
        QStringLiteral("GET sync/works/get"), 3, {}, {}, {}, {}, {}};
    kind.create = [](SyncDevice& d) {
        d.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, applicability, isGroup, isTop, price, "
                              "version, isEdited) VALUES(?, 'Шпаклёвка', 0, 1, 0, 0, 100, 1, 1)"),
            {kRecord});
    };
    kind.edit = [](SyncDevice& d, char side, int save) {
        d.enter();
        std::optional<SettingWorkEntity> work = TestAwait::await(SettingWorkRepository(*d.provider).getByUUID(kRecord));
        auto editor = makeStateHolder<SettingWorkBloc>(*d.provider);
        editor->add(SettingWorkEditInitEvent {*work});
        (void)TestAwait::idle(editor);
        work->price = side == 'A' ? 150.0 : 200.0 + save;
        editor->add(SettingWorkSaveEvent {*work});
        (void)TestAwait::idle(editor);
    };
    kind.where = [](char side, int saves) { return QStringLiteral("price = %1").arg(side == 'A' ? 150 : 200 + saves); };
    kind.onServer = [](const OutsideJson::Json& record, char side, int saves) {
        return record.value("price", 0.0) == (side == 'A' ? 150.0 : 200.0 + saves);
    };
    kind.saveUpload = [](SyncDevice&) -> SyncEvent { return SyncSettingWorkEvent {kRecord}; };
    return kind;
}

struct Tally {
    int trials = 0;
    int lost = 0;
    int lostA = 0;
    int lostB = 0;
    int copies = 0;
    int runs = 0;
    int complete = 0;
};

struct Trial {
    ServerProgram server;
    HoldingProxy proxy {server.url};
    SyncDevice a {server.url, server.token, QStringLiteral("A")};
    SyncDevice b {proxy.url(), server.token, QStringLiteral("B")};
    Tally& tally;
    const Kind& kind;

    Trial(Tally& t, const Kind& k)
        : tally(t)
        , kind(k)
    {
    }

    void count(SyncDevice& d)
    {
        ++tally.runs;
        if (syncCompleteOf(d.bloc->state()))
            ++tally.complete;
    }
    void startSync(SyncDevice& d)
    {
        d.bloc->setSyncCounter((d.bloc->syncCounter() / kind.every + 1) * kind.every - 1);
        d.enter();
        d.bloc->add(SyncAllEvent {});
    }
    void sync(SyncDevice& d)
    {
        startSync(d);
        (void)TestAwait::idleWithin(60000, d.bloc);
        count(d);
    }
    // The side's edit on the device: in any of its records.
    bool holds(SyncDevice& d, char side, int saves)
    {
        return d.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(kind.table, kind.where(side, saves)))
                   .toInt()
            > 0;
    }
    bool serverHolds(char side, int saves)
    {
        for (const OutsideJson::Json& record : server.records(kind.serverKind))
            if (kind.onServer(record, side, saves))
                return true;
        return false;
    }

    void run(Order order)
    {
        kind.create(a);
        sync(a);
        sync(b);
        sync(a);
        const int bSaves = order == Order::savedMoreOften ? 2 : 1;
        if (order == Order::savedMoreOften)
            b.probe.fails = true;
        for (int save = 1; save <= bSaves; ++save)
            kind.edit(b, 'B', save);
        if (order == Order::savedMoreOften) {
            b.enter();
            (void)b.fullSync(); // offline: nothing moves
            b.probe.fails = false;
        }
        kind.edit(a, 'A', 1);
        if (order == Order::together) {
            // A's save sends its edit as B's full sync takes in the server's records.
            const int asked = proxy.count(kind.download);
            startSync(b);
            (void)TestAwait::until([&] { return proxy.count(kind.download) > asked; }, 20000);
            a.enter();
            a.bloc->add(kind.saveUpload(a));
            (void)TestAwait::idleWithin(60000, a.bloc, b.bloc);
        } else {
            proxy.hold(kind.upload);
            startSync(b);
            (void)proxy.waitHeld();
            a.enter();
            a.bloc->add(kind.saveUpload(a));
            (void)TestAwait::idleWithin(60000, a.bloc);
            b.enter();
            proxy.release();
            (void)TestAwait::idleWithin(60000, b.bloc);
        }
        count(a);
        count(b);
        for (int round = 0; round < 2; ++round) {
            sync(b);
            sync(a);
        }

        const bool keptA = holds(a, 'A', 1) && holds(b, 'A', 1) && serverHolds('A', 1);
        const bool keptB = holds(a, 'B', bSaves) && holds(b, 'B', bSaves) && serverHolds('B', bSaves);
        ++tally.trials;
        tally.lost += keptA && keptB ? 0 : 1;
        tally.lostA += keptA ? 0 : 1;
        tally.lostB += keptB ? 0 : 1;
        const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        for (const char* title : {"Дача", "Шпаклёвка"}) {
            const QString copy
                = interfaceTexts()->sync_local_copy_title(QString::fromUtf8(title), syncDeviceName(), date);
            if (b.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE title = ?").arg(kind.table), {copy}).toInt() > 0
                || a.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE title = ?").arg(kind.table), {copy}).toInt()
                    > 0)
                ++tally.copies;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnvironment::prepareProcess();
    QApplication app(argc, argv);
    TestEnvironment::prepareFolders();
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    for (const Kind& kind : {projectKind(), workKind()})
        for (const auto& [order, name] : {std::pair {Order::held, "B's upload held until A's landed"},
                 std::pair {Order::together, "A's upload started as B's full sync took in the server's"},
                 std::pair {Order::savedMoreOften, "B saved twice apart, its upload held"}}) {
            Tally tally;
            for (int i = 0; i < trials; ++i) {
                Trial trial(tally, kind);
                if (!trial.server.started()) {
                    std::fprintf(stderr, "the server program did not start: %s\n", TARVIK_SERVER_PROGRAM);
                    return 2;
                }
                trial.run(order);
            }
            std::printf("%s, %s: %d trials, %d lost an edit (A's %d, B's %d), %d kept one in a copy, runs complete "
                        "%d/%d\n",
                kind.name, name, tally.trials, tally.lost, tally.lostA, tally.lostB, tally.copies, tally.complete,
                tally.runs);
            std::fflush(stdout);
        }
    return 0;
}
