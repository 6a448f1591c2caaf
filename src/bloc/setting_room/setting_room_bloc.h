/*
 * Declares the events, states and holder for a list of rooms that is read, deleted from and saved
 * to through one repository. A screen sends an event; onEvent() passes it to the on() overload for
 * its type, which answers with the full list or an error message. rooms() gives the list of the
 * last successful load, the same one the last list state carried.
 */
#pragma once

#include "domain/entities/setting_room_entity.h"
#include "state_holder/bloc.h"

#include <QList>

#include <memory>

class DatabaseProvider;
class SettingRoomRepository;

struct SettingRoomListInitEvent { };
struct SettingRoomDeleteEvent {
    qint64 id = 0;
};
struct SettingRoomEditSaveEvent {
    SettingRoomEntity room;
};
using SettingRoomEvent = std::variant<SettingRoomListInitEvent, SettingRoomDeleteEvent, SettingRoomEditSaveEvent>;

struct SettingRoomInitial { };
struct SettingRoomListInitState {
    QList<SettingRoomEntity> rooms; // the table's order
};
// A load or write failed; nothing of it was stored.
struct SettingRoomErrorState {
    QString message;
};
using SettingRoomState = std::variant<SettingRoomInitial, SettingRoomListInitState, SettingRoomErrorState>;

// The room-name presets (kept on this device only): list, delete, store. Equal titles
// may repeat.
class SettingRoomBloc : public Bloc<SettingRoomEvent, SettingRoomState> {
    Q_OBJECT
public:
    explicit SettingRoomBloc(DatabaseProvider& provider, QObject* parent = nullptr);
    ~SettingRoomBloc() override;

    const QList<SettingRoomEntity>& rooms() const { return m_rooms; }

    QCoro::Task<> on(SettingRoomListInitEvent event);
    QCoro::Task<> on(SettingRoomDeleteEvent event);
    QCoro::Task<> on(SettingRoomEditSaveEvent event);

protected:
    QCoro::Task<> onEvent(SettingRoomEvent event) override { return dispatchEvent(this, std::move(event)); }
    // One mode for every kind, so a save and the reload after it finish before a later delete
    // starts.
    EventMode eventMode(const SettingRoomEvent&) const override { return EventMode::Sequential; }

private:
    QCoro::Task<> reload();

    std::unique_ptr<SettingRoomRepository> m_repository;
    QList<SettingRoomEntity> m_rooms;
};
