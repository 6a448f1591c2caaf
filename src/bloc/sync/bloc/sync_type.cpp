#include "bloc/sync/bloc/sync_type.h"

QString syncTypeDisplayName(SyncType type)
{
    switch (type) {
    case SyncType::unknown:
        return QStringLiteral("Неизвестно");
    case SyncType::projects:
        return QStringLiteral("Проекты");
    case SyncType::works:
        return QStringLiteral("Работы");
    case SyncType::steps:
        return QStringLiteral("Этапы");
    case SyncType::applicabilities:
        return QStringLiteral("Применимости");
    case SyncType::materials:
        return QStringLiteral("Материалы");
    case SyncType::settings:
        return QStringLiteral("Настройки");
    case SyncType::push:
        return QStringLiteral("Пуши");
    case SyncType::all:
        return QStringLiteral("Полная синхронизация");
    }
    return QStringLiteral("Неизвестно");
}
