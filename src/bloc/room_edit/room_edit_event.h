/*
 * Defines the messages that drive the room editor as plain value structs and closes them into one
 * std::variant, RoomEditEvent, whose active alternative tells a handler which action is meant. The
 * payload travels inside the event, so no event refers back to a widget's fields. Outlines, holes
 * and materials are addressed by position alone, while a room's works also need the section uuid
 * and the type. An event without fields is a bare request whose meaning lies in its type. A new
 * struct must also be listed in the variant, or it cannot be passed as a RoomEditEvent.
 */
#pragma once

#include "core/helpers/room_size_rule.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_work_entity.h"

#include <QString>

#include <optional>
#include <variant>

// What the room editor's screens send. Each carries its class name for the
// developer log.
struct RoomEditInitEvent {
    // Static, so it takes no room in the event and can be read from the type alone, for instance
    // in a generic visitor over the variant; such a visitor compiles only while each alternative
    // has this member.
    static constexpr const char* name = "RoomEditInitEvent";
    qint64 projectId = 0;
    // Empty means that no room is named, which is different from an id of 0.
    std::optional<qint64> roomId;
};
// Unlike RoomEditInitEvent this names neither project nor room: the starting sizes, and an outline
// if there is one, come in the event itself.
struct RoomEditDraftInitEvent {
    static constexpr const char* name = "RoomEditDraftInitEvent";
    double length = 0;
    double width = 0;
    double height = 0;
    std::optional<ComplexEntity> sketch;
};
struct RoomInitEvent {
    static constexpr const char* name = "RoomInitEvent";
};
struct RoomHolesRefreshEvent {
    static constexpr const char* name = "RoomHolesRefreshEvent";
};
struct RoomEditComplexInitEvent {
    static constexpr const char* name = "RoomEditComplexInitEvent";
    // Empty names no held outline, so it must not be replaced by 0, which is the first position.
    std::optional<int> index;
};
struct RoomEditComplexSaveEvent {
    static constexpr const char* name = "RoomEditComplexSaveEvent";
    // Here too an empty index and index 0 differ: the first comes with an outline that has no
    // position yet, the second with the one at the front.
    std::optional<int> index;
    ComplexEntity complex;
    bool isComplex = false;
};
struct RoomComplexDeleteEvent {
    static constexpr const char* name = "RoomComplexDeleteEvent";
    // A position, not an id: after entry 1 of three is removed, the former entry 2 answers to 1,
    // so an index taken before another deletion names a different entry.
    int index = 0;
};
struct ComplexDoNotSaveExitEvent {
    static constexpr const char* name = "ComplexDoNotSaveExitEvent";
};
struct RoomEditTitleEvent {
    static constexpr const char* name = "RoomEditTitleEvent";
    QString title;
};
struct RoomHolesDeleteEvent {
    static constexpr const char* name = "RoomHolesDeleteEvent";
    int index = 0;
};
struct RoomHolesCopyEvent {
    static constexpr const char* name = "RoomHolesCopyEvent";
    int index = 0;
};
struct RoomHolesEditSaveEvent {
    static constexpr const char* name = "RoomHolesEditSaveEvent";
    // Optional, unlike the index of the delete and copy events, because a hole being saved may not
    // be in the list yet.
    std::optional<int> index;
    HoleEntity hole;
};
// Carries the full set of figures, areas and perimeters included, with no mark for a value left
// unchanged. A sender that sets length 5 and width 4 but omits squareFloor sends a floor area of
// 0, not 20.
struct RoomEditSimpleMeasuresChangedEvent {
    static constexpr const char* name = "RoomEditSimpleMeasuresChangedEvent";
    double length = 0;
    double width = 0;
    double height = 0;
    double squareFloor = 0;
    double squareWall = 0;
    double squareCeiling = 0;
    double perimeterFloor = 0;
    double perimeterCeiling = 0;
    double perimeterWall = 0;
    // The first size whose typed text is no number (the room takes 0 for it).
    std::optional<RoomSizeRule::Size> unreadableSize;
};
struct RoomEditThicknessMeasuresChangedEvent {
    static constexpr const char* name = "RoomEditThicknessMeasuresChangedEvent";
    double wallThickness = 0;
    double ceilingThickness = 0;
    double floorThickness = 0;
};
struct RoomEditCalculateEvent {
    static constexpr const char* name = "RoomEditCalculateEvent";
};
struct RoomEditWorksInitEvent {
    static constexpr const char* name = "RoomEditWorksInitEvent";
};
struct RoomEditMaterialsInitEvent {
    static constexpr const char* name = "RoomEditMaterialsInitEvent";
};
struct RoomEditWorkAddEvent {
    static constexpr const char* name = "RoomEditWorkAddEvent";
    // May be empty, whereas the group event below always holds its catalogue entry.
    std::optional<SettingWorkEntity> settingWork;
    qint64 measurement = 0;
    double price = 0;
    double count = 0;
};
struct RoomEditWorkGroupAddEvent {
    static constexpr const char* name = "RoomEditWorkGroupAddEvent";
    SettingWorkEntity group;
    qint64 measurement = 0;
    double count = 0;
};
struct RoomEditWorkAddNewEvent {
    static constexpr const char* name = "RoomEditWorkAddNewEvent";
    QString title;
    QString applicabilityUuid;
    qint64 type = 0;
    qint64 measurement = 0;
    double price = 0;
    double count = 0;
};
// A work is found by section uuid, type and index together; the index alone does not identify it.
struct RoomEditWorkEditEvent {
    static constexpr const char* name = "RoomEditWorkEditEvent";
    QString applicabilityUuid;
    int index = 0;
    qint64 type = 0;
    double price = 0;
    double count = 0;
};
// The same three keys as in RoomEditWorkEditEvent, but with type ahead of index. A positional
// brace list copied from one to the other can swap two literal numbers and still compile.
struct RoomEditWorkDelete {
    static constexpr const char* name = "RoomEditWorkDelete";
    QString applicabilityUuid;
    qint64 type = 0;
    int index = 0;
};
struct RoomEditMaterialAddEvent {
    static constexpr const char* name = "RoomEditMaterialAddEvent";
    SettingMaterialEntity settingMaterial;
    qint64 measurement = 0;
    // The unit text travels beside the measurement index here; the add-new and edit events send
    // only the index.
    QString unit;
    double price = 0;
    double count = 0;
};
struct RoomEditMaterialAddNewEvent {
    static constexpr const char* name = "RoomEditMaterialAddNewEvent";
    QString title;
    qint64 measurement = 0;
    double price = 0;
    double count = 0;
};
struct RoomEditMaterialEditEvent {
    static constexpr const char* name = "RoomEditMaterialEditEvent";
    int index = 0;
    qint64 measurement = 0;
    double price = 0;
    double count = 0;
};
struct RoomEditMaterialDeleteEvent {
    static constexpr const char* name = "RoomEditMaterialDeleteEvent";
    int index = 0;
};
struct RoomEditMaterialDeleteAllEvent {
    static constexpr const char* name = "RoomEditMaterialDeleteAllEvent";
};
// Hands over a whole RoomEntity, not single fields, so the sender fills in the complete room.
struct SaveRoomPhotoEvent {
    static constexpr const char* name = "SaveRoomPhotoEvent";
    RoomEntity room;
};
struct RoomEditSaveEvent {
    static constexpr const char* name = "RoomEditSaveEvent";
};
struct RoomDoNotSaveEvent {
    static constexpr const char* name = "RoomDoNotSaveEvent";
};

using RoomEditEvent = std::variant<RoomEditInitEvent, RoomEditDraftInitEvent, RoomInitEvent, RoomHolesRefreshEvent,
    RoomEditComplexInitEvent, RoomEditComplexSaveEvent, RoomComplexDeleteEvent, ComplexDoNotSaveExitEvent,
    RoomEditTitleEvent, RoomHolesDeleteEvent, RoomHolesCopyEvent, RoomHolesEditSaveEvent,
    RoomEditSimpleMeasuresChangedEvent, RoomEditThicknessMeasuresChangedEvent, RoomEditCalculateEvent,
    RoomEditWorksInitEvent, RoomEditMaterialsInitEvent, RoomEditWorkAddEvent, RoomEditWorkGroupAddEvent,
    RoomEditWorkAddNewEvent, RoomEditWorkEditEvent, RoomEditWorkDelete, RoomEditMaterialAddEvent,
    RoomEditMaterialAddNewEvent, RoomEditMaterialEditEvent, RoomEditMaterialDeleteEvent, RoomEditMaterialDeleteAllEvent,
    SaveRoomPhotoEvent, RoomEditSaveEvent, RoomDoNotSaveEvent>;
