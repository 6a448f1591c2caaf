#pragma once

#include "data/mappers/mapper.h"
#include "data/models/user_model.h"
#include "domain/entities/user_entity.h"

// Stored user to the entity: absent id and type become 0, absent texts the empty
// text, an absent creation time the local time of the mapping, an absent auth type
// "api". No record gives no user.
class UserMapper : public Mapper<UserModel, UserEntity> {
public:
    std::optional<UserEntity> map(const std::optional<UserModel>& record) const override;
};
