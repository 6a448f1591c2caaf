#pragma once

#include "bloc/room_edit/room_edit_event.h"
#include "bloc/room_edit/room_edit_state.h"
#include "data/dao/room_editor_dao.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_room_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "state_holder/bloc.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class DatabaseProvider;

// The state holder of the room editor: one room of a project with its openings,
// outlines, section headings, works and materials while the user edits it. Its
// events are handled one at a time, in the order sent.
class RoomEditBloc : public Bloc<RoomEditEvent, RoomEditState> {
public:
    explicit RoomEditBloc(DatabaseProvider& provider, QObject* parent = nullptr);
    ~RoomEditBloc() override;

    // The catalogue lookups of the editor's type-ahead fields (see the services in
    // data/services): room-name presets by the start of their title, catalogue
    // materials by text, catalogue works by section, type, group flag and text.
    QCoro::Task<QList<SettingRoomEntity>> searchRoomPresets(QString text);
    QCoro::Task<QList<SettingMaterialEntity>> searchMaterials(QString text);
    QCoro::Task<QList<SettingWorkEntity>> searchWorks(std::optional<QString> applicabilityUuid, qint64 type,
        std::optional<QString> text, std::optional<qint64> isGroup = std::nullopt);

    // Held data; the lists are the objects the states carry.
    const RoomPtr& room() const { return m_room; }
    const std::shared_ptr<ProjectEntity>& project() const { return m_project; }
    const HeldList<HoleEntity>& holes() const { return m_holes; }
    // The outlines list, read by the wizard and the data tab.
    const HeldList<ComplexEntity>& complexes() const { return m_complexes; }
    const HeldList<ApplicabilityEntity>& applicabilities() const { return m_applicabilities; }
    const QList<SettingApplicabilityEntity>& settingApplicabilities() const { return m_settingApplicabilities; }
    const HeldList<WorkEntity>& works() const { return m_works; }
    const HeldList<MaterialEntity>& materials() const { return m_materials; }
    const QList<HoleEntity>& deletedHoles() const { return m_deletedHoles; }
    const QList<HoleEntity>& insertedHoles() const { return m_insertedHoles; }
    // Whether the user changed anything since the room was loaded or last saved (a
    // measure, the title, an opening, an outline, a work or material line, a
    // recalculation): leaving without a change needs no question.
    bool hasUnsavedEdits() const { return m_hasEdits; }
    const QList<ComplexEntity>& deletedComplexes() const { return m_deletedComplexes; }
    const QList<MaterialEntity>& removedMaterials() const { return m_removedMaterials; }

    // Quantity engine.
    void updateHoleMeasures();
    // Sums the outlines into the room's gross measures and height; emits nothing.
    void updateComplexMeasures();
    QCoro::Task<double> getCountByWork(WorkEntity work);
    double getCount(const SettingApplicabilityEntity& applicability, const SettingWorkEntity& work) const;
    QCoro::Task<> calculate();
    void updateApplicabilities();

    // Storage.
    QCoro::Task<RoomPtr> saveRoom();
    QCoro::Task<> saveSettingRoom(RoomPtr room);
    QCoro::Task<RoomPtr> getRoom(ProjectEntity project, std::optional<qint64> roomId);

    // The catalogue entries feeding the given catalogue works, in one job.
    QCoro::Task<RoomCatalogueSlice> readCatalogue(QList<qint64> settingWorkIds);
    // The catalogue material a material line was taken from; none when it has none
    // or it is gone.
    QCoro::Task<std::optional<SettingMaterialEntity>> catalogueMaterialOf(MaterialEntity line);

protected:
    QCoro::Task<> onEvent(RoomEditEvent event) override;
    bool equalStates(const RoomEditState& current, const RoomEditState& next) const override
    {
        return sameStateKind(current, next);
    }

private:
    friend class Bloc<RoomEditEvent, RoomEditState>;

    QCoro::Task<> on(RoomEditInitEvent e);
    QCoro::Task<> on(RoomEditDraftInitEvent e);
    QCoro::Task<> on(RoomInitEvent e);
    QCoro::Task<> on(RoomHolesRefreshEvent e);
    QCoro::Task<> on(RoomEditComplexInitEvent e);
    QCoro::Task<> on(RoomEditComplexSaveEvent e);
    QCoro::Task<> on(RoomComplexDeleteEvent e);
    QCoro::Task<> on(ComplexDoNotSaveExitEvent e);
    QCoro::Task<> on(RoomEditTitleEvent e);
    QCoro::Task<> on(RoomHolesDeleteEvent e);
    QCoro::Task<> on(RoomHolesCopyEvent e);
    QCoro::Task<> on(RoomHolesEditSaveEvent e);
    QCoro::Task<> on(RoomEditSimpleMeasuresChangedEvent e);
    QCoro::Task<> on(RoomEditThicknessMeasuresChangedEvent e);
    QCoro::Task<> on(RoomEditCalculateEvent e);
    QCoro::Task<> on(RoomEditWorksInitEvent e);
    QCoro::Task<> on(RoomEditMaterialsInitEvent e);
    QCoro::Task<> on(RoomEditWorkAddEvent e);
    QCoro::Task<> on(RoomEditWorkGroupAddEvent e);
    QCoro::Task<> on(RoomEditWorkAddNewEvent e);
    QCoro::Task<> on(RoomEditWorkEditEvent e);
    QCoro::Task<> on(RoomEditWorkDelete e);
    QCoro::Task<> on(RoomEditMaterialAddEvent e);
    QCoro::Task<> on(RoomEditMaterialAddNewEvent e);
    QCoro::Task<> on(RoomEditMaterialEditEvent e);
    QCoro::Task<> on(RoomEditMaterialDeleteEvent e);
    QCoro::Task<> on(RoomEditMaterialDeleteAllEvent e);
    QCoro::Task<> on(SaveRoomPhotoEvent e);
    QCoro::Task<> on(RoomEditSaveEvent e);
    QCoro::Task<> on(RoomDoNotSaveEvent e);

    QCoro::Task<> saveProjectAsEdited();
    void resetLists();
    void emitRoomLists(); // helpers below emit single states
    RoomEntity& heldRoom() const;
    double countByWork(const WorkEntity& work, const RoomCatalogueSlice& catalogue) const;
    // Adds a norm's amount to the first line of its material, or brings back a line
    // that a recalculation removed, or appends a new line.
    void addNormAmount(const SettingMaterialEntity& material, double amount);
    // The amount of a norm for a work quantity; none for a norm that cannot give one.
    static std::optional<double> normAmount(const SettingWorkMaterialEntity& norm, double quantity);
    QCoro::Task<> addWorkNorms(SettingWorkEntity work, double quantity);
    // After a recalculation in which some work lines' catalogue works were not found:
    // each line held before keeps the part of its previous amount (`before`, by
    // position) that the found norms at the previous quantities (`explained`, by
    // catalogue material) do not account for; `fed` tells, by position, the lines the
    // found norms rebuilt (the others kept their count). Logs the unlinked work lines.
    void keepUnexplainedAmounts(const QList<double>& before, const QList<bool>& fed, QHash<qint64, double> explained,
        const QStringList& unlinked);
    int workIndex(const QString& applicabilityUuid, qint64 type, int index) const;
    void removeMaterialAt(int index, bool byRecalculation);
    QStringList materialUnits() const;

    // The twelve repositories it works over.
    struct Repositories;
    std::unique_ptr<Repositories> m_repositories;
    DatabaseProvider& m_provider;
    RoomEditorDao m_editorDao;

    RoomPtr m_room;
    std::shared_ptr<ProjectEntity> m_project;
    bool m_hasEdits = false;
    // The size whose typed text is no number, as the rectangle inputs last told.
    std::optional<RoomSizeRule::Size> m_unreadableSize;
    HeldList<HoleEntity> m_holes;
    HeldList<ComplexEntity> m_complexes;
    HeldList<ApplicabilityEntity> m_applicabilities;
    QList<SettingApplicabilityEntity> m_settingApplicabilities;
    HeldList<WorkEntity> m_works;
    HeldList<MaterialEntity> m_materials;
    QList<HoleEntity> m_deletedHoles;
    QList<HoleEntity> m_insertedHoles;
    QList<ComplexEntity> m_deletedComplexes;
    QList<MaterialEntity> m_removedMaterials;
    // Beside m_removedMaterials: true where a recalculation, not the user, removed the line.
    std::vector<bool> m_removedByRecalculation;
};
