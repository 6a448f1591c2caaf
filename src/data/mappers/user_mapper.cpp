/*
 * Copies a stored user into an entity field by field, filling each gap in the record as it goes.
 */
#include "data/mappers/user_mapper.h"

std::optional<UserEntity> UserMapper::map(const std::optional<UserModel>& record) const
{
    if (!record)
        return std::nullopt;
    UserEntity user;
    user.id = record->id.value_or(0);
    user.name = record->name.value_or(QString());
    user.email = record->email.value_or(QString());
    user.phone = record->phone.value_or(QString());
    user.api_token = record->api_token.value_or(QString());
    user.type = record->type.value_or(0);
    // The conditional reads the clock just when the stored time is absent; value_or would call
    // now() on every mapping.
    user.created_at = record->created_at ? *record->created_at : DateTimeValue::now();
    user.auth_type = record->auth_type.value_or(QStringLiteral("api"));
    return user;
}
