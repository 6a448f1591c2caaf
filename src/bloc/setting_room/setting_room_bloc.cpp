/*
 * Answers room events by calling the repository and emitting the outcome. A delete or save that
 * goes through ends in reload(), which reads the whole list again, keeps it in m_rooms and emits
 * it. A call that throws emits the error text instead and leaves m_rooms as it was.
 */
#include "bloc/setting_room/setting_room_bloc.h"

#include "data/repository/setting_room_repository.h"
#include "ground/dev_log.h"

SettingRoomBloc::SettingRoomBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(SettingRoomInitial {}, parent)
    , m_repository(std::make_unique<SettingRoomRepository>(provider))
{
    setOneAtATime(true);
}

// Defined here, where SettingRoomRepository is a complete type, since unique_ptr needs that to
// delete it.
SettingRoomBloc::~SettingRoomBloc() = default;

QCoro::Task<> SettingRoomBloc::reload()
{
    QList<SettingRoomEntity> rooms;
    try {
        rooms = co_await m_repository->getAllSettingRooms();
    } catch (const std::exception& e) {
        devLog(QStringLiteral("SettingRoomBloc"), QString::fromUtf8(e.what()));
        emitState(SettingRoomErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    m_rooms = rooms;
    emitState(SettingRoomListInitState {m_rooms});
}

QCoro::Task<> SettingRoomBloc::on(SettingRoomListInitEvent)
{
    co_await reload();
}

QCoro::Task<> SettingRoomBloc::on(SettingRoomDeleteEvent event)
{
    try {
        co_await m_repository->deleteSettingRoomById(event.id);
    } catch (const std::exception& e) {
        emitState(SettingRoomErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    // Outside the try because reload() catches its own failure, so one event emits one error at
    // most.
    co_await reload();
}

QCoro::Task<> SettingRoomBloc::on(SettingRoomEditSaveEvent event)
{
    SettingRoomEntity room = std::move(event.room);
    room.save();
    try {
        if (!room.id)
            co_await m_repository->insertSettingRoom(room);
        else
            co_await m_repository->updateSettingRoom(room);
    } catch (const std::exception& e) {
        emitState(SettingRoomErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    co_await reload();
}
