#include "data/dao/settings_applicability_dao.h"

#include "data/dao/record_statements.h"
#include "data/models/record_description.h"
#include "data/sqlite/database_provider.h"

namespace {

const QString kTable = QStringLiteral("SettingApplicability");
const QString kSelect =
    QStringLiteral("SELECT \"title\",\"uuid\",\"dateUpdate\",\"sort\",\"calc\",\"count\" FROM SettingApplicability");

QList<SettingApplicabilityEntity> readSections(const SqlRows& rows)
{
    QList<SettingApplicabilityEntity> sections;
    sections.reserve(static_cast<qsizetype>(rows.size()));
    for (const SqlRow& row : rows)
        sections.push_back(SettingsApplicabilityDao::fromMap(row));
    return sections;
}

QVariant text(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }

[[noreturn]] void wrongKind(const QString& column, const QVariant& v, const char* expected)
{
    throw RecordReadError(QStringLiteral("%1.%2: expected %3, got %4")
                              .arg(kTable, column, QLatin1String(expected), QLatin1String(v.typeName()))
                              .toStdString());
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

std::optional<QString> readText(const SqlRow& row, const QString& column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        wrongKind(column, v, "a text");
    return v.toString();
}

std::optional<qint64> readInteger(const SqlRow& row, const QString& column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int)
        wrongKind(column, v, "an integer");
    return v.toLongLong();
}

std::optional<DateTimeValue> readDate(const SqlRow& row, const QString& column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        wrongKind(column, v, "an ISO-8601 text");
    try {
        return parseDateTimeText(v.toString());
    } catch (const std::exception& e) {
        throw RecordReadError(QStringLiteral("%1.%2: %3").arg(kTable, column, QString::fromUtf8(e.what())).toStdString());
    }
}

qint64 firstCount(const SqlRows& rows)
{
    return rows.empty() ? 0 : rows.front().value(QStringLiteral("count")).toLongLong();
}

} // namespace

DatabaseProvider& SettingsApplicabilityDao::provider() const
{
    return m_provider;
}

SqlRow SettingsApplicabilityDao::toMap(const SettingApplicabilityEntity& s)
{
    return SqlRow{{QStringLiteral("title"), text(s.title)},
                  {QStringLiteral("uuid"), text(s.uuid)},
                  {QStringLiteral("dateUpdate"), s.dateUpdate ? QVariant(dateTimeToText(*s.dateUpdate)) : QVariant()},
                  {QStringLiteral("sort"), s.sort ? QVariant::fromValue<qint64>(*s.sort) : QVariant()},
                  {QStringLiteral("calc"), text(s.calc)},
                  {QStringLiteral("count"), s.count ? QVariant::fromValue<qint64>(*s.count) : QVariant()}};
}

SettingApplicabilityEntity SettingsApplicabilityDao::fromMap(const SqlRow& row)
{
    return SettingApplicabilityEntity(readText(row, QStringLiteral("title")), readDate(row, QStringLiteral("dateUpdate")),
                                      readInteger(row, QStringLiteral("sort")), readText(row, QStringLiteral("uuid")),
                                      readText(row, QStringLiteral("calc")), readInteger(row, QStringLiteral("count")));
}

QCoro::Task<QList<SettingApplicabilityEntity>> SettingsApplicabilityDao::getList()
{
    static const QString sql = kSelect + QStringLiteral(" ORDER BY sort ASC");
    return provider().run([](Connection& c) { return readSections(c.query(sql)); });
}

QCoro::Task<std::optional<SettingApplicabilityEntity>> SettingsApplicabilityDao::getByUUID(QString uuid)
{
    static const QString sql = kSelect + QStringLiteral(" WHERE uuid = ? LIMIT 1");
    return provider().run([uuid](Connection& c) -> std::optional<SettingApplicabilityEntity> {
        const SqlRows rows = c.query(sql, {uuid});
        if (rows.empty())
            return std::nullopt;
        return fromMap(rows.front());
    });
}

QCoro::Task<QList<SettingApplicabilityEntity>> SettingsApplicabilityDao::getSearch(QString searchText)
{
    static const QString sql =
        kSelect + QStringLiteral(" WHERE uuid IN (SELECT applicability_uuid FROM SettingWork WHERE title LIKE ?)");
    const QString pattern = QLatin1Char('%') + searchText + QLatin1Char('%');
    return provider().run([pattern](Connection& c) { return readSections(c.query(sql, {pattern})); });
}

QCoro::Task<qint64> SettingsApplicabilityDao::create(SettingApplicabilityEntity section)
{
    return provider().run([row = toMap(section)](Connection& c) { return c.insert(kTable, row); });
}

QCoro::Task<> SettingsApplicabilityDao::update(SettingApplicabilityEntity section)
{
    static const QString sql = QStringLiteral(
        "UPDATE SettingApplicability SET \"title\" = ?,\"uuid\" = ?,\"dateUpdate\" = ?,\"sort\" = ?,\"calc\" = ?,"
        "\"count\" = ? WHERE uuid = ?");
    QVariantList args = RecordStatements::values(toMap(section));
    args << text(section.uuid);
    return provider().run([args](Connection& c) { c.execute(sql, args); });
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
        const qint64 count = firstCount(
            c.query(QStringLiteral("SELECT COUNT(*) as count FROM SettingWork WHERE applicability_uuid = ?"), {uuid}));
        c.execute(QStringLiteral("UPDATE SettingApplicability SET \"count\" = ? WHERE uuid = ?"),
                  {QVariant::fromValue<qint64>(count), uuid});
    });
}

QCoro::Task<qint64> SettingsApplicabilityDao::countProjectWorksByApplicability(QString uuid)
{
    return provider().run([uuid](Connection& c) {
        return firstCount(c.query(QStringLiteral("SELECT COUNT(*) as count FROM Work WHERE applicability_uuid = ?"), {uuid}));
    });
}

QCoro::Task<qint64> SettingsApplicabilityDao::countSettingWorksByApplicability(QString uuid)
{
    return provider().run([uuid](Connection& c) {
        return firstCount(
            c.query(QStringLiteral("SELECT COUNT(*) as count FROM SettingWork WHERE applicability_uuid = ?"), {uuid}));
    });
}

QCoro::Task<QList<ApplicabilityBlockingProject>>
SettingsApplicabilityDao::getProjectsWithWorksForApplicability(QString uuid)
{
    static const QString sql = QStringLiteral(
        "SELECT DISTINCT p.id AS pid, p.title AS ptitle FROM Project p "
        "INNER JOIN Room r ON r.project = p.id "
        "INNER JOIN Work w ON w.room = r.id "
        "WHERE w.applicability_uuid = ? "
        "ORDER BY p.title COLLATE NOCASE");
    return provider().run([uuid](Connection& c) {
        QList<ApplicabilityBlockingProject> projects;
        for (const SqlRow& row : c.query(sql, {uuid})) {
            const QVariant pid = row.value(QStringLiteral("pid"));
            if (isNull(pid) || (pid.typeId() != QMetaType::LongLong && pid.typeId() != QMetaType::Int))
                wrongKind(QStringLiteral("pid"), pid, "an integer");
            projects.push_back({pid.toLongLong(), readText(row, QStringLiteral("ptitle"))});
        }
        return projects;
    });
}

QCoro::Task<> SettingsApplicabilityDao::deleteProjectDataForApplicabilityUuid(QString uuid)
{
    return provider().run([uuid](Connection& connection) {
        connection.transaction(
            [&uuid](Connection& c) {
                c.execute(QStringLiteral("DELETE FROM ReworkWork WHERE workUUID IN "
                                         "(SELECT uuid FROM Work WHERE applicability_uuid = ?)"),
                          {uuid});
                c.execute(QStringLiteral("DELETE FROM Work WHERE applicability_uuid = ?"), {uuid});
                c.execute(QStringLiteral("DELETE FROM WorkApplicability WHERE applicability_uuid = ?"), {uuid});
            },
            Connection::Lock::Immediate);
    });
}
