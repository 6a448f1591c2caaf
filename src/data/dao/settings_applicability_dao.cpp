/*
 * Stores the rows of SettingApplicability, addressed by uuid, and answers questions that reach
 * into SettingWork, Work, Project and Room. The methods are plain functions that return the
 * provider's task, so their parameters end with the call; the lambdas therefore capture by value
 * what the job needs. Rows become entities through fromMap and entities become rows through toMap,
 * which keeps defaults and column order in one place. Where several statements must hold together
 * they share a transaction, except in write(), which relies on the one its caller opened.
 */
#include "data/dao/settings_applicability_dao.h"

#include "data/dao/record_statements.h"
#include "data/sqlite/database_provider.h"

namespace {

const QString kTable = QStringLiteral("SettingApplicability");

const RecordDefinition<SettingApplicabilityEntity>& definition()
{
    return SettingApplicabilityEntity::definition();
}

const QString& selectSql()
{
    // Built on the first call and then shared, so the longer queries below can append their own
    // tails to it.
    static const QString sql = RecordStatements::select(definition());
    return sql;
}

QList<SettingApplicabilityEntity> readSections(const SqlRows& rows)
{
    QList<SettingApplicabilityEntity> sections;
    sections.reserve(static_cast<qsizetype>(rows.size()));
    for (const SqlRow& row : rows)
        sections.push_back(SettingsApplicabilityDao::fromMap(row));
    return sections;
}

QVariant text(const std::optional<QString>& v)
{
    // An absent value becomes an invalid QVariant, which is bound as NULL and so stays distinct
    // from an empty string.
    return v ? QVariant(*v) : QVariant();
}

qint64 firstCount(const SqlRows& rows)
{
    // The value is looked up by column name, so a query passed here must alias its result as
    // "count". No rows gives 0.
    return rows.empty() ? 0 : rows.front().value(QStringLiteral("count")).toLongLong();
}

} // namespace

DatabaseProvider& SettingsApplicabilityDao::provider() const
{
    return m_provider;
}

SqlRow SettingsApplicabilityDao::toMap(const SettingApplicabilityEntity& section)
{
    return RecordStatements::toRow(definition(), section);
}

SettingApplicabilityEntity SettingsApplicabilityDao::fromMap(const SqlRow& row)
{
    return definition().withDefaults(definition().fromRow(row));
}

QCoro::Task<QList<SettingApplicabilityEntity>> SettingsApplicabilityDao::getList()
{
    // SQLite sorts NULL before numbers, so sections without a sort come first; sections with equal
    // sort have no fixed order among themselves.
    static const QString sql = selectSql() + QStringLiteral(" ORDER BY sort ASC");
    return provider().run([](Connection& c) { return readSections(c.query(sql)); });
}

QCoro::Task<std::optional<SettingApplicabilityEntity>> SettingsApplicabilityDao::getByUUID(QString uuid)
{
    static const QString sql = selectSql() + QStringLiteral(" WHERE uuid = ? LIMIT 1");
    return provider().run([uuid](Connection& c) -> std::optional<SettingApplicabilityEntity> {
        const SqlRows rows = c.query(sql, {uuid});
        if (rows.empty())
            return std::nullopt;
        return fromMap(rows.front());
    });
}

QCoro::Task<QList<SettingApplicabilityEntity>> SettingsApplicabilityDao::getSearch(QString searchText)
{
    // The subquery keeps a section single: with a join, a section with three matching works would
    // come back three times.
    static const QString sql = selectSql()
        + QStringLiteral(" WHERE uuid IN (SELECT applicability_uuid FROM SettingWork WHERE title LIKE ?)");
    // An empty search text gives "%%", which matches every title that is not NULL; sections
    // without a titled work are still left out.
    const QString pattern = QLatin1Char('%') + searchText + QLatin1Char('%');
    return provider().run([pattern](Connection& c) { return readSections(c.query(sql, {pattern})); });
}

QCoro::Task<qint64> SettingsApplicabilityDao::create(SettingApplicabilityEntity section)
{
    return provider().run([row = toMap(section)](Connection& connection) {
        const SqlRow& values = row;
        return connection.transaction([&values](Connection& c) {
            const qint64 id = c.insert(kTable, values);
            // The new row is found by the row id just returned, so this works for a section
            // without a uuid too. A NULL version counts as 0 and becomes 1. Sharing the
            // transaction with the insert means that no row is left behind uncounted.
            c.execute(QStringLiteral("UPDATE SettingApplicability SET version = COALESCE(version, 0) + 1 "
                                     "WHERE rowid = ?"),
                {QVariant::fromValue<qint64>(id)});
            return id;
        });
    });
}

void SettingsApplicabilityDao::write(Connection& c, const SettingApplicabilityEntity& section)
{
    // Built once from the definition's columns, giving "title" = ?,"uuid" = ? and so on. The
    // placeholders follow columnNames(), so the values bound below must come in that same order,
    // with the uuid for the WHERE added last.
    static const QString sql = [] {
        QStringList sets;
        for (const QString& column : definition().columnNames())
            sets << QLatin1Char('"') + column + QStringLiteral("\" = ?");
        return QStringLiteral("UPDATE SettingApplicability SET %1 WHERE uuid = ?").arg(sets.join(QLatin1Char(',')));
    }();
    // Has to run before the columns are overwritten, because it compares the stored values with
    // the new ones; afterwards they would be equal and the version would never rise. IS NOT also
    // compares NULL: a stored sort of NULL against 5 counts as a change, NULL against NULL does
    // not. A change of "count" or "dateUpdate" alone leaves the version as it is.
    static const QString saved
        = QStringLiteral("UPDATE SettingApplicability SET version = COALESCE(version, 0) + 1 "
                         "WHERE uuid = ? AND (title IS NOT ? OR sort IS NOT ? OR calc IS NOT ?)");
    const QVariant uuid = text(section.uuid);
    c.execute(saved,
        {uuid, text(section.title), section.sort ? QVariant::fromValue<qint64>(*section.sort) : QVariant(),
            text(section.calc)});
    // All columns are written, so a field that is absent in the section replaces the stored value
    // and does not preserve it.
    QVariantList args = RecordStatements::values(toMap(section));
    args << uuid;
    c.execute(sql, args);
}

QCoro::Task<> SettingsApplicabilityDao::update(SettingApplicabilityEntity section)
{
    return provider().run([section](Connection& connection) {
        const SettingApplicabilityEntity& written = section;
        // One transaction for both statements of write(): the version cannot rise without the
        // fields being saved, nor the other way round.
        connection.transaction([&written](Connection& c) { write(c, written); });
    });
}

QCoro::Task<> SettingsApplicabilityDao::deleteByUUID(QString uuid)
{
    return provider().run([uuid](Connection& c) {
        c.execute(QStringLiteral("DELETE FROM SettingApplicability WHERE uuid = ?"), {uuid});
    });
}

QCoro::Task<> SettingsApplicabilityDao::updateCount(SettingApplicabilityEntity section)
{
    return provider().run([uuid = text(section.uuid)](Connection& c) {
        // Counted afresh from SettingWork and not adjusted by one, so a stored count that has
        // drifted is corrected.
        const qint64 count = firstCount(
            c.query(QStringLiteral("SELECT COUNT(*) as count FROM SettingWork WHERE applicability_uuid = ?"), {uuid}));
        c.execute(QStringLiteral("UPDATE SettingApplicability SET \"count\" = ? WHERE uuid = ?"),
            {QVariant::fromValue<qint64>(count), uuid});
    });
}

QCoro::Task<> SettingsApplicabilityDao::updateCounts()
{
    return provider().run([](Connection& c) {
        c.transaction(
            [](Connection& t) {
                // The subquery is evaluated for each section, and a section without works gets 0,
                // not NULL. The immediate lock takes SQLite's write lock at the start, so no other
                // connection can change the works between counting and storing.
                t.execute(
                    QStringLiteral("UPDATE SettingApplicability SET \"count\" = (SELECT COUNT(*) FROM SettingWork "
                                   "WHERE SettingWork.applicability_uuid = SettingApplicability.uuid) "
                                   "WHERE uuid IS NOT NULL"));
            },
            Connection::Lock::Immediate);
    });
}

QCoro::Task<qint64> SettingsApplicabilityDao::countProjectWorksByApplicability(QString uuid)
{
    return provider().run([uuid](Connection& c) {
        return firstCount(
            c.query(QStringLiteral("SELECT COUNT(*) as count FROM Work WHERE applicability_uuid = ?"), {uuid}));
    });
}

QCoro::Task<qint64> SettingsApplicabilityDao::countSettingWorksByApplicability(QString uuid)
{
    return provider().run([uuid](Connection& c) {
        return firstCount(
            c.query(QStringLiteral("SELECT COUNT(*) as count FROM SettingWork WHERE applicability_uuid = ?"), {uuid}));
    });
}

QCoro::Task<QList<ApplicabilityBlockingProject>> SettingsApplicabilityDao::getProjectsWithWorksForApplicability(
    QString uuid)
{
    // The joins yield one row per work, so a project with five works of the section would appear
    // five times without DISTINCT. The inner joins also leave out works whose room or project does
    // not exist.
    static const QString sql = QStringLiteral("SELECT DISTINCT p.id AS pid, p.title AS ptitle FROM Project p "
                                              "INNER JOIN Room r ON r.project = p.id "
                                              "INNER JOIN Work w ON w.room = r.id "
                                              "WHERE w.applicability_uuid = ? "
                                              "ORDER BY p.title COLLATE NOCASE");
    return provider().run([uuid](Connection& c) {
        QList<ApplicabilityBlockingProject> projects;
        for (const SqlRow& row : c.query(sql, {uuid})) {
            const std::optional<qint64> pid
                = RecordValues::readInt(row.value(QStringLiteral("pid")), kTable, QStringLiteral("pid"), true);
            // A project without an id cannot be reported, so the whole read fails here before the
            // empty optional is dereferenced.
            if (!pid)
                throw RecordReadError(
                    QStringLiteral("%1.pid: expected an integer, got nothing").arg(kTable).toStdString());
            projects.push_back(
                {*pid, RecordValues::readText(row.value(QStringLiteral("ptitle")), kTable, QStringLiteral("ptitle"))});
        }
        return projects;
    });
}

QCoro::Task<> SettingsApplicabilityDao::deleteProjectDataForApplicabilityUuid(QString uuid)
{
    return provider().run([uuid](Connection& connection) {
        connection.transaction(
            [&uuid](Connection& c) {
                // The rework lines are found through the uuids of the works, so they must go
                // first; once the works are deleted the subquery would find nothing and the lines
                // would stay behind.
                c.execute(QStringLiteral("DELETE FROM ReworkWork WHERE workUUID IN "
                                         "(SELECT uuid FROM Work WHERE applicability_uuid = ?)"),
                    {uuid});
                c.execute(QStringLiteral("DELETE FROM Work WHERE applicability_uuid = ?"), {uuid});
                // Removes the headings in the projects; the section's own row in
                // SettingApplicability is not touched here.
                c.execute(QStringLiteral("DELETE FROM WorkApplicability WHERE applicability_uuid = ?"), {uuid});
            },
            Connection::Lock::Immediate);
    });
}
