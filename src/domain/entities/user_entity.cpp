/*
 * Copies the signed-in account into a UserModel.
 */
#include "domain/entities/user_entity.h"

#include "data/models/user_model.h"

UserModel UserEntity::deMap() const
{
    // Matched by position, so the order matters.
    return UserModel{id, name, email, phone, api_token, type, created_at, auth_type};
}
