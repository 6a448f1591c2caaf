/*
 * Stores catalogue sections in table "SettingApplicability" and turns a section into a heading for
 * a room. The entity is its own record, so the definition points straight at its members. Call
 * save() before getApplicabilityEntity() when the section may lack a uuid, or the heading will
 * refer to one the section never receives.
 */
#include "domain/entities/setting_applicability_entity.h"

#include "ground/uuid_generator.h"

template class RecordDefinition<SettingApplicabilityEntity>;

const RecordDefinition<SettingApplicabilityEntity>& SettingApplicabilityEntity::definition()
{
    using F = SettingApplicabilityEntity;
    static const RecordDefinition<F> definition(QStringLiteral("SettingApplicability"),
        {
            {"uuid", "TEXT", &F::uuid},
            {"title", "TEXT", &F::title},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"count", "INTEGER", &F::count},
            {"sort", "INTEGER", &F::sort},
            {"calc", "TEXT", &F::calc},
            // As the stages' (setting_step_entity.cpp).
            {"version", "INTEGER DEFAULT 0"},
        },
        {.constraints = {}, .strictKinds = true});
    return definition;
}

// The arguments run in another order than the fields: dateUpdate and sort come before uuid. Check
// positions when passing several values.
SettingApplicabilityEntity::SettingApplicabilityEntity(std::optional<QString> title_,
    std::optional<DateTimeValue> dateUpdate_, std::optional<qint64> sort_, std::optional<QString> uuid_,
    std::optional<QString> calc_, std::optional<qint64> count_)
    : title(std::move(title_))
    , uuid(std::move(uuid_))
    , dateUpdate(dateUpdate_ ? dateUpdate_ : std::optional<DateTimeValue>(DateTimeValue::now()))
    , sort(sort_)
    , calc(std::move(calc_))
    , count(count_)
{
}

void SettingApplicabilityEntity::save()
{
    // Unlike stampSave in the other entities, this keeps a present dateUpdate, so repeated saves
    // leave the time unchanged.
    UuidGenerator::ensure(uuid);
    if (!dateUpdate)
        dateUpdate = DateTimeValue::now();
}

ApplicabilityEntity SettingApplicabilityEntity::getApplicabilityEntity() const
{
    ApplicabilityEntity heading;
    heading.title = title.value_or(QString());
    // Only an absent uuid is replaced here; a present but empty one is passed on as it is, whereas
    // save() would fill it.
    heading.applicability_uuid = uuid ? *uuid : UuidGenerator::v4();
    heading.uuid = UuidGenerator::v4();
    heading.dateUpdate = dateUpdate ? *dateUpdate : DateTimeValue::now();
    heading.roomUUID = QString();
    heading.comment = QString();
    heading.applicability = 0;
    heading.count = 0;
    heading.sum = 0.0;
    return heading;
}

namespace {
const QString kNull = QStringLiteral("null");
QString show(const std::optional<QString>& v)
{
    return v ? *v : kNull;
}
QString show(const std::optional<qint64>& v)
{
    return v ? QString::number(*v) : kNull;
}
QString show(const std::optional<DateTimeValue>& v)
{
    return v ? dateTimeToText(*v) : kNull;
}
} // namespace

QString SettingApplicabilityEntity::toString() const
{
    // One arg call with all six values substitutes them together, so a title containing "%2" is
    // printed literally. Chained calls would replace it with the uuid.
    return QStringLiteral(
        "SettingApplicabilityEntity{title: %1, uuid: %2, dateUpdate: %3, sort: %4, calc: %5, count: %6}")
        .arg(show(title), show(uuid), show(dateUpdate), show(sort), show(calc), show(count));
}
