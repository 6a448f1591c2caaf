#pragma once

#include "domain/entities/record_definition.h"

#include <QString>

#include <optional>

struct SyncAccountEntity;

// The values of an invoice for materials, in the record's order. "dateCreate" is
// read only from text; a NULL "number" fails the read.
struct AccountFields {
    std::optional<qint64> id;
    std::optional<QString> projectUUID;
    std::optional<DateTimeValue> dateCreate;
    std::optional<qint64> materialCount;
    std::optional<double> materialSum;
    qint64 number = 0; // ordinal within the project, set by whoever creates the invoice
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const AccountFields&) const = default;
    // Table "Account"; "project" is a column no record reads.
    static const RecordDefinition<AccountFields>& definition();
};
extern template class RecordDefinition<AccountFields>;

// An invoice for materials; its material lines point to it (account/accountUUID).
// It has no `save`: its creator sets the uuid and both dates.
class AccountEntity : public AccountFields {
public:
    using Fields = AccountFields;
    explicit AccountEntity(AccountFields fields = {})
        : AccountFields(std::move(fields))
    {
    }

    AccountFields deMap(const AccountEntity& entity) const { return entity; }

    // A new invoice from the server's record (no id); throws DateFormatError on a bad date.
    static AccountEntity createFromSync(const SyncAccountEntity& sync);
    // Copies the server's values, keeping id and projectUUID; a bad date fails after
    // the values before it were copied.
    void updateFromSync(const SyncAccountEntity& sync);

    bool operator==(const AccountEntity& other) const
    {
        return static_cast<const AccountFields&>(*this) == static_cast<const AccountFields&>(other);
    }
};
