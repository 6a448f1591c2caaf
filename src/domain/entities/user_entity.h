#pragma once

#include "ground/date_time_value.h"

#include <QString>

struct UserModel;

// The signed-in account as the preference store keeps it.
struct UserEntity {
    qint64 id = 0;
    QString name;
    QString email;
    QString phone;
    QString api_token;
    qint64 type = 0;
    DateTimeValue created_at;
    QString auth_type = QStringLiteral("api");

    UserModel deMap() const;

    bool operator==(const UserEntity&) const = default;
};
