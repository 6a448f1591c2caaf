/*
 * Turns a list of uuids into UPDATE statements that clear isEdited, and runs them. Building and
 * running are separate steps: statements() touches no database, and run() executes what it is
 * given in order and adds up the changed rows.
 */
#include "data/dao/synced_marks.h"

#include "data/sqlite/connection.h"

namespace SyncedMarks {

std::vector<Statement> statements(const QString& table, const QStringList& uuids, const DateTimeValue& uploadStart)
{
    std::vector<Statement> result;
    const QString start = dateTimeToText(uploadStart);
    // The last chunk takes what is left: 1200 uuids give chunks of 500, 500 and 200.
    for (qsizetype offset = 0; offset < uuids.size(); offset += kChunkSize) {
        const QStringList chunk = uuids.mid(offset, kChunkSize);
        QStringList marks;
        // The values follow the placeholders: 0 for isEdited, then the uuids, then the start time.
        QVariantList args {QVariant::fromValue<qint64>(0)};
        for (const QString& uuid : chunk) {
            marks << QStringLiteral("?");
            args << uuid;
        }
        args << start;
        // A row with no dateUpdate is cleared as well; without the NULL test the comparison would
        // skip it.
        const QString where = QStringLiteral("uuid IN (") + marks.join(QStringLiteral(", "))
            + QStringLiteral(") AND (dateUpdate IS NULL OR dateUpdate <= ?)");
        result.push_back(
            {QStringLiteral("UPDATE ") + table + QStringLiteral(" SET isEdited = ? WHERE ") + where, std::move(args)});
    }
    return result;
}

qint64 run(Connection& connection, const std::vector<Statement>& statements)
{
    qint64 total = 0;
    for (const Statement& s : statements)
        total += connection.execute(s.sql, s.args);
    return total;
}

} // namespace SyncedMarks
