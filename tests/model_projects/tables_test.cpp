// The rules of the project-tree tables that the generic check over every table
// (tests/storage) does not cover.
#include "table_checks.h"

#include "data/dao/project_dao.h"
#include "data/dao/room_dao.h"

namespace {

TEST(ProjectTreeTables, ColumnCountsAndOrder)
{
    const QStringList project = ProjectModel::definition().columnNames();
    EXPECT_EQ(project.size(), 55);
    EXPECT_EQ(project.first(), QStringLiteral("id"));
    EXPECT_EQ(project.mid(30, 3), (QStringList {"version", "isEdited", "hasContract"}));
    const QStringList room = RoomModel::definition().columnNames();
    EXPECT_EQ(room.size(), 38);
    EXPECT_EQ(room.mid(35), (QStringList {"wallThickness", "ceilingThickness", "floorThickness"}));
}

TEST(ProjectTreeTables, DefaultsThatDifferFromZero)
{
    // A project's absent id stays absent and its version reads as 1; a room's id reads as 0.
    const ProjectEntity project = ProjectMapper().mapOne(std::nullopt);
    EXPECT_FALSE(project.id);
    EXPECT_EQ(project.version, 1);
    EXPECT_EQ(project.uuid, QString());
    EXPECT_FALSE(project.clientInn);
    EXPECT_FALSE(project.contractType);
    EXPECT_EQ(project.clientName, QString());
    const RoomEntity room = RoomMapper().mapOne(std::nullopt);
    EXPECT_EQ(room.id, 0);
    EXPECT_EQ(room.wallThickness, 0.0);
    EXPECT_EQ(room.doorCount, 0);
    EXPECT_EQ(room.uuid, QString());
}

TEST(ProjectTreeTables, ReadingFollowsColumnKinds)
{
    // A stored real read into an integer column truncates toward zero.
    const ProjectModel project
        = ProjectModel::definition().fromRow(SqlRow {{"status", 2.9}, {"workCount", -3.7}, {"workSum", qint64(5)}});
    EXPECT_EQ(project.status, 2);
    EXPECT_EQ(project.workCount, -3);
    EXPECT_EQ(project.workSum, 5.0);
    const RoomModel room = RoomModel::definition().fromRow(SqlRow {{"doorCount", 1.99}, {"workCount", 2.5}});
    EXPECT_EQ(room.doorCount, 1);
    EXPECT_EQ(room.workCount, 2.5); // a real column in rooms, unlike projects

    // A value of another kind fails the read with an error naming table and column.
    struct Case {
        QString column;
        QVariant value;
    };
    for (const Case& c :
        {Case {"version", QStringLiteral("x")}, Case {"title", 5}, Case {"workSum", QStringLiteral("1")},
            Case {"dateUpdate", 1.5}, Case {"dateCreate", QStringLiteral("yesterday")}}) {
        try {
            ProjectModel::definition().fromRow(SqlRow {{c.column, c.value}});
            ADD_FAILURE() << "accepted " << c.column.toStdString();
        } catch (const RecordReadError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Project.") + c.column)) << e.what();
        }
    }
    EXPECT_THROW(RoomModel::definition().fromRow(SqlRow {{"photo", QByteArray("\x01")}}), RecordReadError);
}

TEST(ProjectTreeTables, DeMapWritesRoomTotalsAsRealZeros)
{
    RoomEntity room;
    room.materialCount = 0;
    room.materialSum = 0;
    const SqlRow row = RecordStatements::toRow(RoomModel::definition(), room.deMap(room));
    EXPECT_EQ(row.value("materialCount").typeId(), QMetaType::Double);
    EXPECT_EQ(row.value("materialSum").typeId(), QMetaType::Double);
    EXPECT_FALSE(row.value("uuid").isValid()); // an absent uuid stays absent
}

} // namespace
