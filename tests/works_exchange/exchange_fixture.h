/*
 * Drives the works holder through exports and imports and lets a test compare what came out, both
 * as recorded states and as table rows. A test seeds rows with the add helpers, runs exportTo or
 * importFrom, then checks the returned states with busyTexts, ending and find and the tables with
 * catalogue or everything. The holder works asynchronously, so the two run helpers set the
 * dialog's answer first, send the event and then wait. The fixture shares the fakes with the
 * holder: answers go in through them and the recorded calls are read back from them.
 */
#pragma once

// The works catalogue holder on a real database with fake dialogs and share sheet,
// files in a temporary folder and a pinned clock.
#include "catalogue_database.h"
#include "interface_language_scope.h"
#include "loop_check.h"
#include "seam_fakes.h"

#include "bloc/setting_work/setting_work_bloc.h"
#include "core/services/save_dialog.h"

#include <QDir>

#include <QFile>
#include <deque>

// exportTo and importFrom test for Json and send the Excel event otherwise, so a third value would
// run as a workbook until both are extended.
enum class Format { Json, Excel };

// Keeps the order and any repeats, so a test can pin the whole progress sequence; a run with no
// busy state gives an empty list.
inline QStringList busyTexts(const std::vector<SettingWorkState>& states)
{
    QStringList texts;
    for (const SettingWorkState& state : states)
        if (const auto* busy = std::get_if<SettingWorkBusyAlert>(&state))
            texts << busy->text;
    return texts;
}

// The kinds of the states after the last busy state: how the import ended.
inline QStringList ending(const std::vector<SettingWorkState>& states)
{
    // Each busy state empties the list, so busy, close, busy, close, done, sections ends as close,
    // done, sections. State types outside the chain are skipped, and with no busy state the whole
    // span is listed.
    QStringList kinds;
    for (const SettingWorkState& state : states) {
        if (std::holds_alternative<SettingWorkBusyAlert>(state))
            kinds.clear();
        else if (std::holds_alternative<SettingWorkBusyAlertClose>(state))
            kinds << QStringLiteral("close");
        else if (std::holds_alternative<SettingWorkImportDoneState>(state))
            kinds << QStringLiteral("done");
        else if (std::holds_alternative<SettingWorkApplicabilitiesInitState>(state))
            kinds << QStringLiteral("sections");
        else if (std::holds_alternative<SettingWorkErrorState>(state))
            kinds << QStringLiteral("error");
    }
    return kinds;
}

// The member order matters when SetUp stops early: the recorder is declared after the holder it
// refers to, so it is destroyed first, as in TearDown.
class Exchange : public CatalogueDatabase {
protected:
    // The busy texts and the errors the tests read are the Russian ones.
    const InterfaceLanguageScope russian {QStringLiteral("ru")};
    void SetUp() override
    {
        // Must come first, because provider comes from the base and is dereferenced below to build
        // the holder.
        CatalogueDatabase::SetUp();
        // The expected file names hold the hour and minute of the pinned clock (9_7), which is
        // right in UTC but not in other zones.
        TestEnvironment::setTimeZone("UTC");
        folder = TestEnvironment::freshFolder();
        bloc = makeStateHolder<SettingWorkBloc>(*provider, WorksExchangeSeams {saveDialog, openDialog, shareSheet});
        // Takes a reference to the holder, so it can be made only once the holder exists.
        recorder = std::make_unique<StateRecorder<SettingWorkBloc>>(*bloc);
    }
    void TearDown() override
    {
        // Released before the holder it refers to.
        recorder.reset();
        // The holder is null if SetUp ended before making it. The wait lets running work settle,
        // and its result is dropped, so a timeout here does not fail the test.
        if (bloc)
            (void)TestAwait::idleWithin(5000, bloc);
        bloc.reset();
    }

    // An empty calc is stored as NULL, not as an empty text. The stored count is 0 whatever works
    // are added later, so another count in a state shows that the works were counted.
    void addSection(const QString& uuid, qint64 sort, const QString& title, const QString& calc = QString())
    {
        exec(QStringLiteral("INSERT INTO SettingApplicability (uuid, sort, title, calc, count, dateUpdate) "
                            "VALUES (?, ?, ?, ?, 0, '2024-01-01T00:00:00.000')"),
            {uuid, n(sort), title, calc.isEmpty() ? QVariant() : QVariant(calc)});
    }
    // Stores half the price as priceExec (100 gives 50), and version 3 with isEdited 0. That
    // baseline separates untouched rows, still 0 and v3, from rows an import wrote.
    qint64 addWork(const QString& uuid, const QString& title, const QString& section, qint64 type = 0,
        double price = 0.0, qint64 isGroup = 0)
    {
        exec(QStringLiteral("INSERT INTO SettingWork (uuid, title, applicability_uuid, applicability, type, isGroup, "
                            "price, priceExec, measurement, step, isTop, sill, version, isEdited) "
                            "VALUES (?, ?, ?, 0, ?, ?, ?, ?, 1, 0, 0, 0, 3, 0)"),
            {uuid, title, section, n(type), n(isGroup), price, price / 2});
        // Takes the highest id as the new row's, which holds while nothing else inserts works in
        // between.
        return value(QStringLiteral("SELECT max(id) FROM SettingWork")).toLongLong();
    }
    qint64 addMaterial(const QString& uuid, const QString& title, const QString& unit, double price)
    {
        exec(QStringLiteral(
                 "INSERT INTO SettingMaterial (uuid, title, unit, measurement, price) VALUES (?, ?, ?, 0, ?)"),
            {uuid, title, unit, price});
        return value(QStringLiteral("SELECT max(id) FROM SettingMaterial")).toLongLong();
    }
    // The amount needed is quantity x consumption / unit, so the primer's 0.2 with unit 2.0 uses
    // 0.1 per measure. A random uuid keeps the norms distinct.
    void addNorm(qint64 work, qint64 material, double consumption, double unit = 1.0)
    {
        exec(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial, consumption, unit, uuid) "
                            "VALUES (?, ?, ?, ?, lower(hex(randomblob(16))))"),
            {n(work), n(material), consumption, unit});
    }
    // Both arguments are ids of SettingWork rows, the group first; swapped ids would be stored
    // without complaint by this helper.
    void addMember(qint64 group, qint64 work)
    {
        exec(QStringLiteral("INSERT INTO SettingWorkGroup (groupId, settingWork, uuid) VALUES (?, ?, '')"),
            {n(group), n(work)});
    }

    // Two sections, two materials, three plain works (one with a fractional price)
    // with norms, and a group of two of them.
    void seedCatalogue()
    {
        addSection(QStringLiteral("s-walls"), 1, QStringLiteral("Стены"), QStringLiteral("{\"1\":\"wall_area\"}"));
        addSection(QStringLiteral("s-floor"), 2, QStringLiteral("Пол"));
        const qint64 glue = addMaterial(QStringLiteral("m-glue"), QStringLiteral("Клей"), QStringLiteral("кг"), 12.5);
        const qint64 primer
            = addMaterial(QStringLiteral("m-primer"), QStringLiteral("Грунт"), QStringLiteral("л"), 3.0);
        // Every character class the JSON writer escapes.
        exec(QStringLiteral("UPDATE SettingMaterial SET brand = ? WHERE id = ?"),
            {QStringLiteral("a\"b\\c\nd\t\x01é/"), n(primer)});
        // Tests rely on this insertion order: the plaster comes out as the first exported work and
        // the group as the fourth.
        const qint64 plaster
            = addWork(QStringLiteral("w-plaster"), QStringLiteral("Штукатурка"), QStringLiteral("s-walls"), 0, 100.0);
        const qint64 strip
            = addWork(QStringLiteral("w-strip"), QStringLiteral("Снятие плитки"), QStringLiteral("s-walls"), 1, 50.0);
        const qint64 screed
            = addWork(QStringLiteral("w-screed"), QStringLiteral("Стяжка"), QStringLiteral("s-floor"), 0, 300.25);
        const qint64 group
            = addWork(QStringLiteral("w-group"), QStringLiteral("Комплекс"), QStringLiteral("s-walls"), 0, 0.0, 1);
        // The glue norm is added before the primer norm, and both the snapshot and the exported
        // link columns show them in that order.
        addNorm(plaster, glue, 1.5);
        addNorm(plaster, primer, 0.2, 2.0);
        addNorm(screed, glue, 3.0);
        addMember(group, plaster);
        addMember(group, strip);
        // The raw inserts above leave the stored counts alone, so they are filled in here: plaster
        // 2 materials, screed 1, group 2 works, the rest 0. Without this the catalogue would
        // differ from a correctly counted import.
        exec(QStringLiteral(
            "UPDATE SettingWork SET "
            "materialCount = (SELECT COUNT(*) FROM SettingWorkMaterial n WHERE n.settingWork = SettingWork.id), "
            "worksCount = (SELECT COUNT(*) FROM SettingWorkGroup g WHERE g.groupId = SettingWork.id)"));
    }

    // One line per work, by uuid: its values, then its norms and members.
    QStringList catalogue()
    {
        // Ids are left out of the lines because an import may assign new ones. The seeded plaster
        // reads "w-plaster|Штукатурка|0|s-walls|1|100|50|0|2|0 norms[Клей 1.5/1.0,Грунт 0.2/2.0]
        // members[]".
        QStringList lines;
        for (const SqlRow& row : query(QStringLiteral(
                 "SELECT id, uuid, title, type, applicability_uuid, measurement, price, priceExec, isGroup, "
                 "materialCount, worksCount FROM SettingWork ORDER BY uuid"))) {
            const QVariant id = row.value(QStringLiteral("id"));
            // Ordered by norm id, so the order of norms is part of the comparison. The join leaves
            // out a norm whose material row is gone, which then shows as a mismatch with
            // materialCount.
            const QStringList norms = column(
                QStringLiteral(
                    "SELECT m.title || ' ' || n.consumption || '/' || n.unit FROM SettingWorkMaterial n "
                    "JOIN SettingMaterial m ON m.id = n.settingMaterial WHERE n.settingWork = ? ORDER BY n.id"),
                {id});
            // Ordered by uuid, so the order in which members were stored does not count.
            const QStringList members = column(
                QStringLiteral("SELECT w.uuid FROM SettingWorkGroup g JOIN SettingWork w ON w.id = g.settingWork "
                               "WHERE g.groupId = ? ORDER BY w.uuid"),
                {id});
            QStringList values;
            for (const char* key : {"uuid", "title", "type", "applicability_uuid", "measurement", "price", "priceExec",
                     "isGroup", "materialCount", "worksCount"})
                values << row.value(QString::fromLatin1(key)).toString();
            lines << values.join(QLatin1Char('|')) + QStringLiteral(" norms[") + norms.join(QLatin1Char(','))
                    + QStringLiteral("] members[") + members.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return lines;
    }
    // What an import must leave alone when it fails.
    QStringList everything()
    {
        // Joining with NULL gives NULL in SQL, hence the COALESCE on columns that may be empty. A
        // material's unit or brand and a section's calc are not in the snapshot, so a change there
        // would not show.
        QStringList all = catalogue();
        all << column(QStringLiteral(
            "SELECT uuid || '|' || title || '|' || COALESCE(price, '') FROM SettingMaterial ORDER BY id"));
        all << column(QStringLiteral("SELECT uuid || '|' || COALESCE(title, '') || '|' || COALESCE(sort, '') FROM "
                                     "SettingApplicability ORDER BY uuid"));
        return all;
    }
    // Leaves the Deletes table and the room tables alone; a test that checks delete notices has to
    // empty Deletes itself.
    void clearCatalogue()
    {
        for (const char* table :
            {"SettingWork", "SettingWorkGroup", "SettingWorkMaterial", "SettingMaterial", "SettingApplicability"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    // Exports through the fake dialog into the folder; the written path.
    QString exportTo(Format format, const QString& name)
    {
        const QString path = QDir(folder).filePath(name);
        saveDialog->answer = path;
        // Counted before the event, so a second export in the same test is not taken as finished
        // because of the first one's share call.
        const std::size_t calls = shareSheet->calls.size();
        if (format == Format::Json)
            bloc->add(SettingWorkExportWorksEvent {QRect(0, 0, 800, 300)});
        else
            bloc->add(SettingWorkExportExcelWorksEvent {QRect(0, 0, 800, 300)});
        (void)QTest::qWaitFor(
            [&] { return shareSheet->calls.size() > calls || recorder->has<SettingWorkErrorState>(); }, 10000);
        // Returned even if the export failed or the wait ran out; the caller learns of that when
        // it reads the file.
        return path;
    }

    // Imports the file; the states of the import, from its first busy state on.
    std::vector<SettingWorkState> importFrom(Format format, const QString& mode, const std::optional<QString>& path)
    {
        // An empty optional stands for a dialog the user cancelled.
        openDialog->answer = path;
        // Marks where this run starts, so states of earlier runs stay out of the result.
        const std::size_t from = recorder->states.size();
        if (format == Format::Json)
            bloc->add(SettingWorkImportWorksEvent {mode});
        else
            bloc->add(SettingWorkImportExcelWorksEvent {mode});
        (void)recorder->waitFor<SettingWorkApplicabilitiesInitState>(from, 20000);
        // A failed import sends its error after the sections state waited for above. Without this
        // turn of the event loop the error could be missing from the result.
        QCoreApplication::processEvents();
        return {recorder->states.begin() + static_cast<std::ptrdiff_t>(from), recorder->states.end()};
    }
    // Overwrites a file of the same name, which the case loops rely on. The file is closed when
    // the function returns, before an import opens it.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    // Gives the first state of the type, or null. The pointer leads into the given vector, so that
    // vector must outlive it; passing a temporary is fine only for a null check.
    template <typename S>
    static const S* find(const std::vector<SettingWorkState>& states)
    {
        for (const SettingWorkState& state : states)
            if (const S* found = std::get_if<S>(&state))
                return found;
        return nullptr;
    }

    PinnedClock clock {1741165622123456}; // 2025-03-05 09:07:02.123456 UTC
    QString folder;
    std::shared_ptr<FakeSaveDialog> saveDialog = std::make_shared<FakeSaveDialog>();
    std::shared_ptr<FakeOpenFileDialog> openDialog = std::make_shared<FakeOpenFileDialog>();
    std::shared_ptr<FakeShareSheet> shareSheet = std::make_shared<FakeShareSheet>();
    std::shared_ptr<SettingWorkBloc> bloc;
    std::unique_ptr<StateRecorder<SettingWorkBloc>> recorder;
};
