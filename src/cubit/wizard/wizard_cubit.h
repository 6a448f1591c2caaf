#pragma once

#include "cubit/wizard/wizard_state.h"
#include "data/dao/wizard_project_dao.h"
#include "data/repository/applicability_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_work_material_repository.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_room_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "state_holder/cubit.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class DatabaseProvider;
class PreferenceStorage;

// The first-project wizard: keeps what the pages enter, derives the room's measures
// and the quantity of each picked work, and writes the whole project at the end.
// Screens call its methods directly; a state equal to the current one is not
// announced.
class WizardCubit : public Cubit<WizardState> {
    Q_OBJECT
public:
    WizardCubit(DatabaseProvider& provider, std::shared_ptr<PreferenceStorage> preferences);

    // Reads the catalogue sections and starts over on the first page.
    QCoro::Task<> initialize();
    void next();
    void back();
    void setRoomTitle(std::optional<QString> title);
    // Typing a size always drops a drawn outline.
    void setMeasures(double length, double width, double height);
    void setComplex(const ComplexEntity& complex);
    void clearComplex();
    void addWindow(double width, double height, double depth, bool sill);
    void addDoor(double width, double height, double depth);
    void removeHoleAt(int index);
    // Nothing when the section already holds this work.
    void addWorkPick(const QString& applicabilityUuid, const SettingWorkEntity& work);
    // Removes the section's picks of this work (matched as wizardWorkKey does).
    void removeWorkPick(const QString& applicabilityUuid, const SettingWorkEntity& work);

    // The room as the state describes it, not stored: sizes, gross measures and the
    // sums of its openings.
    static RoomEntity roomGeometry(const WizardState& state);
    // The work's quantity in the state's room; 1 when the section's rule names none.
    static double computeCountFor(
        const WizardState& state, const SettingApplicabilityEntity& applicability, const SettingWorkEntity& work);
    double computeCountFor(const SettingApplicabilityEntity& applicability, const SettingWorkEntity& work) const
    {
        return computeCountFor(state(), applicability, work);
    }
    static WizardSummary buildSummary(const WizardState& state);
    WizardSummary buildSummary() const { return buildSummary(state()); }

    // Writes the project, its room and everything in it in one transaction; the new
    // project's id, or none when it failed (the state then carries the error).
    // While a commit runs, another returns the state's id at once and writes nothing.
    QCoro::Task<std::optional<qint64>> commit();

    // The catalogue lookups of the wizard's pages: room-name presets by the start of
    // their title, and catalogue works by section, type, group flag and text.
    QCoro::Task<QList<SettingRoomEntity>> searchRoomPresets(QString text);
    QCoro::Task<QList<SettingWorkEntity>> searchWorks(std::optional<QString> applicabilityUuid, qint64 type,
        std::optional<QString> text, std::optional<qint64> isGroup = std::nullopt);

    // Kept apart so that tests can see what a commit would write.
    QCoro::Task<WizardProjectRecords> buildRecords(WizardState state);

protected:
    bool equalStates(const WizardState& current, const WizardState& next) const override { return current == next; }

private:
    QCoro::Task<std::optional<qint64>> runCommit();

    DatabaseProvider& m_provider;
    SettingApplicabilityRepository m_sections;
    SettingWorkMaterialRepository m_norms;
    SettingMaterialRepository m_materials;
    ApplicabilityRepository m_headings;
    WizardProjectDao m_writer;
    std::shared_ptr<PreferenceStorage> m_preferences;
};
