#pragma once

#include "domain/entities/sync_push_entity.h"

#include <QList>
#include <QString>

#include <QCoroTask>

class PushRepository;

// Stores the new messages of one download in table "Push".
class SyncPush {
public:
    SyncPush(PushListEntity list, PushRepository& repository);

    // The messages one after another, in download order: one without a uuid is
    // skipped, and so is one whose date cannot be read (logged; the rest go on). A
    // message is new when its insert stored a row; a message without a date gets the
    // current time. Returns the uuids of the new messages in download order; raises
    // what the table raises (messages stored before stay stored).
    QCoro::Task<QList<QString>> sync();

private:
    PushListEntity m_list;
    PushRepository& m_repository;
};
