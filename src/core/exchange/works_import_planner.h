#pragma once

#include "data/dao/works_exchange_dao.h"

#include <nlohmann/json_fwd.hpp>

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class AppLocalizations;

// How an import treats the catalogue: "replace" clears the works first, "insert"
// adds only works that match no stored work, "merge" also takes the file's prices
// into the works it matches.
enum class WorksImportMode { Replace, Insert, Merge };
std::optional<WorksImportMode> worksImportModeFromText(const QString& text);

// An import that stops: the text tells the user why; nothing was written.
class WorksImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Plans one import in memory over a snapshot of the catalogue: the file's
// sections, the materials its norms need, and the works to create or update. The
// busy callback receives each step's text in order, the log callback the
// diagnostic lines. The busy texts and the errors are in the catalogue's language
// (the interface language when none is given).
class WorksImportPlanner {
public:
    using Report = std::function<void(const QString&)>;

    WorksImportPlanner(WorksCatalogueSnapshot snapshot, WorksImportMode mode, Report busy, Report log,
        std::shared_ptr<const AppLocalizations> texts = nullptr);

    WorksImportMode mode() const { return m_mode; }
    void busy(const QString& text) const { m_busy(text); }
    void log(const QString& line) const { m_log(line); }
    // The catalogue the busy texts and the errors are taken from.
    const AppLocalizations& texts() const { return *m_texts; }
    const WorksCatalogueSnapshot& snapshot() const { return m_snapshot; }

    // The file's section list: each valid section is created or updated (in every
    // mode); "replace" also marks the stored sections the file lacks for deletion,
    // unless a room work uses them. Sections named twice keep the first. A title,
    // uuid or calc that is not text throws WorksImportError naming the section.
    void overwriteSections(const nlohmann::ordered_json& list);
    // What that overwrite planned: carried past the write, which decides which marked
    // sections really go, so that the summary line tells what was written.
    struct SectionsOverwritten {
        int imported = 0;
        int kept = 0; // kept because room works use them
        qsizetype planned = 0; // sections standing before the write removed any
    };
    // Nothing when the file had no section list.
    std::optional<SectionsOverwritten> sectionsOverwritten() const;
    // The summary line of the overwrite, once the write has happened.
    static QString sectionsWrittenLine(const SectionsOverwritten& sections, const WorksImportOutcome& outcome);
    // The sections as they will stand after the import, by sort.
    const QList<SettingApplicabilityEntity>& sections() const { return m_sections; }
    // Numeric section id of older files -> section uuid, over sections().
    QHash<qint64, QString> numericSectionMap() const;

    // A norm's material: the stored or planned one with its uuid, else the first with
    // an equal title ignoring case (an empty title never matches), else a new one
    // made from the object. The index of the material in the pool.
    int materialForNorm(const SettingMaterialFields& object);
    // A line of a workbook's materials: the first material with an equal title; in
    // "merge" and "replace" it takes the line's price and unit text. Else a new one.
    int materialForLine(const QString& title, const QString& unitText, std::optional<qint64> measurement, double price);
    const SettingMaterialFields& material(int index) const { return m_pool[index].fields; }

    // The writes for the parsed works (file order). Throws WorksImportError for
    // "replace" when no work was read, since that would only empty the catalogue.
    WorksImportPlan plan(QList<SettingWorkModel> parsed);

private:
    struct PoolMaterial {
        SettingMaterialFields fields;
        int created = -1; // index among the created materials
        bool updated = false;
    };
    struct Candidate {
        ImportRef ref;
        QString title;
        qint64 type = 0;
        QString section;
        bool isGroup = false;
        bool isTop = false;
    };

    int addToPool(SettingMaterialFields fields, bool created);
    void addCandidate(const SettingWorkFields& work, ImportRef ref);
    std::optional<ImportRef> findMember(const SettingWorkFields& member) const;
    PlannedWork plannedWork(const SettingWorkModel& parsed);

    WorksCatalogueSnapshot m_snapshot;
    WorksImportMode m_mode;
    Report m_busy;
    Report m_log;
    std::shared_ptr<const AppLocalizations> m_texts;
    WorksImportPlan m_plan;
    QList<SettingApplicabilityEntity> m_sections;
    std::optional<SectionsOverwritten> m_sectionsOverwritten;

    QList<PoolMaterial> m_pool;
    QHash<QString, int> m_materialByUuid;
    QHash<QString, int> m_materialByTitle;
    QHash<QString, int> m_materialByFoldedTitle;
    int m_createdMaterials = 0;

    QHash<QString, QList<Candidate>> m_candidates; // by title
    QHash<QString, qint64> m_keptIds; // "replace": stored work id by uuid
};
