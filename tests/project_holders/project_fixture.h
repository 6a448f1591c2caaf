/*
 * Builds a complete project tree in a test database and reads it back as text or as counts.
 * seedProject works in order of dependency: the project comes first because its id goes into the
 * other rows, then the documents whose ids the works and materials carry, then the rooms with
 * their contents, and last the rows that name the first room or its work. Callers keep the
 * returned ids and uuids to look for rows even after those have been deleted. The functions are
 * inline because several test sources include them.
 */
#pragma once

// A project with one room of every kind of row, plus its invoice, act, rework
// agreement, income and expense, stored through the repositories; and the means to
// check what names it afterwards.

#include "await_task.h"
#include "storage_fixtures.h"

#include "bloc/project/project_bloc.h"
#include "data/repository/applicability_repository.h"
#include "data/repository/complex_repository.h"
#include "data/repository/hole_repository.h"
#include "data/repository/material_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/work_repository.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ProjectFixture {

using TestAwait::await;

// The keys of one seeded room. workUUID belongs to its single work line and is kept because rework
// lines name a work by uuid.
struct SeededRoom {
    qint64 id = 0;
    QString uuid;
    QString workUUID;
};

// Rooms are listed in the order they were inserted; the first is the one that also has the expense
// and the rework line.
struct SeededProject {
    qint64 id = 0;
    QString uuid;
    QList<SeededRoom> rooms;
};

// Looks up the id of a row inserted by plain SQL. A table name cannot be bound as a parameter, so
// it is put into the text, while the uuid is bound.
inline qint64 idOf(DatabaseProvider& provider, const QString& table, const QString& uuid)
{
    const SqlRows rows
        = TestDatabase::query(provider, QStringLiteral("SELECT id FROM \"%1\" WHERE uuid = ?").arg(table), {uuid});
    // A missing row gives 0, which is also the value of an unset document link, so a wrong uuid
    // would show up as an unlinked line and not as an error.
    return rows.empty() ? 0 : rows.front().value(QStringLiteral("id")).toLongLong();
}

// A stored project (marked once) with `roomCount` rooms, each with an opening, an
// outline, a heading, a work line on the client and executor acts and a material line
// on the invoice; the project's invoice, acts, rework agreement over the first work,
// an income and an expense of the first room.
inline SeededProject seedProject(DatabaseProvider& provider, const QString& title, int roomCount = 1)
{
    SeededProject seeded;
    ProjectEntity project = ProjectBloc::blankProject();
    project.title = title;
    project.street = QStringLiteral("Lenina");
    project.clientName = QStringLiteral("Ivanov");
    project.percent = 10;
    project.contractNum = QStringLiteral("12");
    project.status = 2;
    project.photo = QStringLiteral("project.jpg");
    // The sum is deliberately wrong for these rows but not below 1.0, so opening the project
    // leaves it alone and only a requested recalculation replaces it.
    project.projectSum = 5.0;
    // Marking comes before the insert, so the row is stored at version 2 and not at the blank
    // project's 1.
    project.save();
    ProjectRepository projects(provider);
    seeded.id = await(projects.insertProject(project));
    seeded.uuid = project.uuid;

    // The id is padded to twelve decimal digits, so project 1 gets a uuid ending in 000000000001.
    // The first character differs for each kind of row, which keeps uuids apart between kinds and
    // between projects.
    const QString accountUUID = QStringLiteral("a0000000-0000-4000-8000-%1").arg(seeded.id, 12, 10, QLatin1Char('0'));
    const QString reportUUID = QStringLiteral("b0000000-0000-4000-8000-%1").arg(seeded.id, 12, 10, QLatin1Char('0'));
    const QString reportExecUUID
        = QStringLiteral("c0000000-0000-4000-8000-%1").arg(seeded.id, 12, 10, QLatin1Char('0'));
    const QString reworkUUID = QStringLiteral("d0000000-0000-4000-8000-%1").arg(seeded.id, 12, 10, QLatin1Char('0'));
    const QVariant id = QVariant::fromValue(seeded.id);
    TestDatabase::exec(provider,
        QStringLiteral("INSERT INTO Account (project, projectUUID, uuid, number) VALUES (?, ?, ?, 1)"),
        {id, seeded.uuid, accountUUID});
    // One statement stores both acts: number 1 with isExec 0 for the client and number 2 with
    // isExec 1 for the executor.
    TestDatabase::exec(provider,
        QStringLiteral(
            "INSERT INTO Report (project, projectUUID, uuid, number, isExec) VALUES (?, ?, ?, 1, 0), (?, ?, ?, 2, 1)"),
        {id, seeded.uuid, reportUUID, id, seeded.uuid, reportExecUUID});
    TestDatabase::exec(provider, QStringLiteral("INSERT INTO Rework (projectUUID, uuid, number) VALUES (?, ?, 1)"),
        {seeded.uuid, reworkUUID});
    TestDatabase::exec(provider, QStringLiteral("INSERT INTO Income (projectUUID, uuid, sum) VALUES (?, ?, 100)"),
        {seeded.uuid, QStringLiteral("e0000000-0000-4000-8000-%1").arg(seeded.id, 12, 10, QLatin1Char('0'))});
    // Works and materials name a document by id and by uuid, and the inserts above return no id,
    // so the ids are read back here.
    const qint64 accountId = idOf(provider, QStringLiteral("Account"), accountUUID);
    const qint64 reportId = idOf(provider, QStringLiteral("Report"), reportUUID);
    const qint64 reportExecId = idOf(provider, QStringLiteral("Report"), reportExecUUID);

    RoomRepository rooms(provider);
    HoleRepository holes(provider);
    ComplexRepository complexes(provider);
    ApplicabilityRepository headings(provider);
    WorkRepository works(provider);
    MaterialRepository materials(provider);
    // With a count of 0 the project still gets its documents and income, but no rooms and nothing
    // that depends on one.
    for (int i = 0; i < roomCount; ++i) {
        RoomEntity room;
        room.project = seeded.id;
        room.projectUUID = seeded.uuid;
        room.title = QStringLiteral("Room %1").arg(i + 1);
        room.squareFloor = 12.5;
        room.workSum = 200.0;
        room.photo = QStringLiteral("room.jpg");
        room.save();
        SeededRoom seededRoom;
        // The room is inserted before its contents, since each of the rows below needs its id.
        seededRoom.id = await(rooms.insertRoom(room));
        // The uuid is dereferenced only after save(), as nothing here assigns one.
        seededRoom.uuid = *room.uuid;

        HoleEntity hole;
        hole.room = seededRoom.id;
        hole.type = 1;
        hole.width = 0.9;
        hole.save();
        await(holes.insertHole(hole));
        ComplexEntity outline;
        outline.room = seededRoom.id;
        outline.data = QStringLiteral("[]");
        outline.squareFloor = 12.5;
        outline.save();
        await(complexes.insertComplex(outline));
        ApplicabilityEntity heading;
        heading.room = seededRoom.id;
        heading.roomUUID = seededRoom.uuid;
        heading.title = QStringLiteral("Walls");
        heading.applicability = 1;
        heading.save();
        await(headings.insertApplicability(heading));
        WorkEntity work;
        work.room = seededRoom.id;
        work.roomUUID = seededRoom.uuid;
        work.projectUUID = seeded.uuid;
        work.title = QStringLiteral("Plaster");
        work.applicability = 1;
        // Count times price is 200, the same as the workSum set on the room.
        work.count = 2.0;
        work.price = 100.0;
        work.priceExec = 80.0;
        work.report = reportId;
        work.reportUUID = reportUUID;
        work.reportExec = reportExecId;
        work.reportUUIDExec = reportExecUUID;
        work.save();
        await(works.insertWork(work));
        seededRoom.workUUID = *work.uuid;
        MaterialEntity material;
        material.room = seededRoom.id;
        material.project = seeded.id;
        material.title = QStringLiteral("Glue");
        // The fractional count makes rounding visible in the totals: one room needs 2 whole units,
        // while two rooms together need exactly 3.
        material.count = 1.5;
        material.price = 300.0;
        material.account = accountId;
        material.accountUUID = accountUUID;
        material.save();
        await(materials.insertMaterial(material));
        seeded.rooms.push_back(seededRoom);
    }
    // Both rows refer to the first room, so they are left out when there is none.
    if (!seeded.rooms.isEmpty()) {
        TestDatabase::exec(provider, QStringLiteral("INSERT INTO ReworkWork (reworkUUID, workUUID) VALUES (?, ?)"),
            {reworkUUID, seeded.rooms.front().workUUID});
        TestDatabase::exec(provider,
            QStringLiteral("INSERT INTO Expense (projectUUID, roomUUID, uuid, sum) VALUES (?, ?, ?, 50)"),
            {seeded.uuid, seeded.rooms.front().uuid,
                QStringLiteral("f0000000-0000-4000-8000-%1").arg(seeded.id, 12, 10, QLatin1Char('0'))});
    }
    return seeded;
}

// Every row of the tables a project tree spans, as text, for before/after comparisons.
inline QStringList dump(DatabaseProvider& provider)
{
    // One entry is made per row, starting with the table name, so equal rows of different tables
    // stay distinct.
    QStringList out;
    for (const char* table : {"Project", "Room", "Hole", "Complex", "WorkApplicability", "Work", "Material", "Account",
             "Report", "Rework", "ReworkWork", "Income", "Expense"}) {
        // Sorting by id makes two dumps of unchanged tables equal as lists. Each table named above
        // therefore needs an id column.
        for (const SqlRow& row : TestDatabase::query(
                 provider, QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(QLatin1String(table)))) {
            QStringList cells;
            // Values are compared as text, so a null and an empty string look the same.
            for (const auto& [column, value] : row.values())
                cells << column + QLatin1Char('=') + value.toString();
            out << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char(','));
        }
    }
    return out;
}

inline qint64 count(DatabaseProvider& provider, const QString& sql, const QVariantList& args)
{
    // Takes the first column of the first row without a check, so the query must return a row, as
    // SELECT COUNT(*) does even when nothing matches.
    return TestDatabase::query(provider, sql, args).front().values().front().second.toLongLong();
}

} // namespace ProjectFixture
