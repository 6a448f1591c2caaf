/*
 * Fills a database with linked rows and writes the pictures they name. Ids and uuids are computed
 * from a row's place, so a child row or a catalogue reference is built without reading its target
 * back. The insert functions run on the connection they are given and open no transaction, so
 * grouping the rows is up to the caller.
 */
#pragma once

// The records the sync benchmarks work on: projects of rooms with works, materials and
// openings, a small catalogue, and the two pictures the records name.
#include "bench_fixtures.h"

#include "ground/photo_file.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>

namespace SyncBench {

// The kind keeps tables apart when their numbers coincide: uuidOf(2, 103) gives
// 00000002-0000-4000-8000-000000000103.
inline QString uuidOf(int kind, int n)
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(kind, 8, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

// Project `p` with `rooms` rooms, each with 20 works, 10 materials and 2 openings.
inline void insertProject(Connection& t, int p, int rooms)
{
    t.execute(QStringLiteral("INSERT INTO Project(id, uuid, title, version, isEdited, workSum, materialSum, "
                             "projectSquare, projectSum, status, photo) VALUES(?, ?, ?, 1, 1, 0, 0, 0, 0, 0, 'p.png')"),
        {p, uuidOf(1, p), QStringLiteral("Project %1").arg(p)});
    for (int r = 0; r < rooms; ++r) {
        // Room 3 of project 1 is 103, and its work 5 is numbered 10305. More than 100 rooms would
        // run into the next project's ids: room 100 of project 1 would be 200, as is room 0 of
        // project 2.
        const int room = p * 100 + r;
        t.execute(QStringLiteral("INSERT INTO Room(id, project, projectUUID, uuid, title, photo, materialCount, "
                                 "materialSum) VALUES(?, ?, ?, ?, ?, 'r.png', 10, 100)"),
            {room, p, uuidOf(1, p), uuidOf(2, room), QStringLiteral("Room %1").arg(r)});
        // w + 1 runs from 1 to 20, the ids insertCatalogue gives its works.
        for (int w = 0; w < 20; ++w)
            t.execute(QStringLiteral("INSERT INTO Work(room, uuid, title, settingWork, count, price, roomUUID, "
                                     "projectUUID) VALUES(?, ?, 'Work', ?, 2.5, 100.0, ?, ?)"),
                {room, uuidOf(3, room * 100 + w), w + 1, uuidOf(2, room), uuidOf(1, p)});
        // Ten rows, to agree with the materialCount stored in the room above.
        for (int m = 0; m < 10; ++m)
            t.execute(QStringLiteral("INSERT INTO Material(room, project, uuid, title, settingMaterial, count, price) "
                                     "VALUES(?, ?, ?, 'Material', ?, 3.0, 50.0)"),
                {room, p, uuidOf(4, room * 100 + m), m + 1});
        for (int h = 0; h < 2; ++h)
            t.execute(QStringLiteral("INSERT INTO Hole(room, uuid, type, width, height) VALUES(?, ?, 0, 1.2, 1.5)"),
                {room, uuidOf(5, room * 100 + h)});
    }
}

inline void insertCatalogue(Connection& t)
{
    for (int w = 1; w <= 20; ++w)
        t.execute(
            QStringLiteral("INSERT INTO SettingWork(id, uuid, title, version, isEdited) VALUES(?, ?, 'Work', 1, 0)"),
            {w, uuidOf(6, w)});
    for (int m = 1; m <= 10; ++m)
        t.execute(
            QStringLiteral("INSERT INTO SettingMaterial(id, uuid, title) VALUES(?, ?, 'Material')"), {m, uuidOf(7, m)});
}

inline void writePictures()
{
    // Test mode stays on for the whole process after this call.
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = PhotoFile::documentsFolder();
    // QImage::save does not create missing folders.
    QDir().mkpath(folder);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(QDir(folder).filePath(QStringLiteral("p.png")));
    image.save(QDir(folder).filePath(QStringLiteral("r.png")));
}

} // namespace SyncBench
