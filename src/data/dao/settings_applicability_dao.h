#pragma once

#include "domain/entities/applicability_blocking_project.h"
#include "domain/entities/setting_applicability_entity.h"

#include "data/sqlite/sql_row.h"

#include <QList>

#include <QCoroTask>

#include <optional>

class Connection;
class DatabaseProvider;

// The SQL of table "SettingApplicability" (catalogue sections, keyed by uuid) and
// the questions asked across tables before a section is deleted.
class SettingsApplicabilityDao {
public:
    explicit SettingsApplicabilityDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // Ordered by sort.
    QCoro::Task<QList<SettingApplicabilityEntity>> getList();
    QCoro::Task<std::optional<SettingApplicabilityEntity>> getByUUID(QString uuid);
    // The sections having at least one catalogue work whose title contains the text; each once.
    QCoro::Task<QList<SettingApplicabilityEntity>> getSearch(QString text);
    // The row id the engine assigned; a new section counts its first save.
    QCoro::Task<qint64> create(SettingApplicabilityEntity section);
    // Every column of the row with the section's uuid (none when it has no uuid), as
    // write() writes it.
    QCoro::Task<> update(SettingApplicabilityEntity section);
    QCoro::Task<> deleteByUUID(QString uuid);
    // Stores the number of catalogue works of the section into its "count".
    QCoro::Task<> updateCount(SettingApplicabilityEntity section);
    // The same for every section with a uuid, in one transaction (a section without
    // uuid keeps its count).
    QCoro::Task<> updateCounts();
    QCoro::Task<qint64> countProjectWorksByApplicability(QString uuid);
    QCoro::Task<qint64> countSettingWorksByApplicability(QString uuid);
    // Projects whose rooms hold works of the section, each once, by title (NOCASE).
    QCoro::Task<QList<ApplicabilityBlockingProject>> getProjectsWithWorksForApplicability(QString uuid);
    // In one immediate transaction: the rework lines of the section's room works,
    // those works, and the section's headings. All or nothing.
    QCoro::Task<> deleteProjectDataForApplicabilityUuid(QString uuid);

    // "title", "uuid", "dateUpdate", "sort", "calc", "count".
    static SqlRow toMap(const SettingApplicabilityEntity& section);
    // Writes every column of the row with the section's uuid, inside the caller's
    // transaction; when a field that travels changes (title, sort, calc) the section
    // counts one more save, its version (which no write of the fields touches): an
    // upload tells by it an edit made here from a copy level with the server's.
    static void write(Connection& c, const SettingApplicabilityEntity& section);
    // Throws RecordReadError when a text column is not text, "sort" or "count" not an
    // integer, or "dateUpdate" not an ISO-8601 text. A NULL dateUpdate reads as now.
    static SettingApplicabilityEntity fromMap(const SqlRow& row);

private:
    DatabaseProvider& provider() const;
    DatabaseProvider& m_provider;
};
