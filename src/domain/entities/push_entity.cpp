/*
 * Converts a push message between its table row and its in-memory form, and picks links and
 * display text out of its body. The shared row definition handles six columns, while the read mark
 * travels beside it: toMap appends it and fromMap finds it in the raw values. The body stays the
 * stored text and is parsed again on each lookup, so the accessors share no cached state.
 */
#include "domain/entities/push_entity.h"

#include <nlohmann/json.hpp>

template class RecordDefinition<PushRow>;

const RecordDefinition<PushRow>& PushRow::definition()
{
    using F = PushRow;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. "isRead" names no field, so the definition neither reads nor writes it.
    static const RecordDefinition<F> definition(QStringLiteral("Push"),
        {
            {"uuid", "TEXT PRIMARY KEY", &F::uuid, {}, false, ColumnRule::Required},
            {"title", "TEXT", &F::title},
            {"type", "TEXT", &F::type},
            {"data", "TEXT", &F::data},
            {"promo", "TEXT", &F::promo},
            {"dateCreate", "DATE", &F::dateCreate, {}, false, ColumnRule::TextOnlyDate},
            {"isRead", "INTEGER DEFAULT 0"},
        });
    return definition;
}

PushEntity::RowValues PushEntity::toMap() const
{
    const PushRow row {uuid, title, type, data, promo, dateCreate};
    RowValues values = PushRow::definition().toValues(row);
    values.emplace_back(kIsRead, QVariant::fromValue<qint64>(isRead ? 1 : 0));
    return values;
}

PushEntity PushEntity::fromMap(const RowValues& values)
{
    const PushRow row = PushRow::definition().fromRow(values);
    // The order matters: PushEntity has data before type, PushRow the reverse, and both are
    // optional texts, so a swap would still compile. uuid holds a value here because fromRow
    // throws when a Required column is NULL.
    PushEntity entity {*row.uuid, row.title, row.data, row.type, row.promo, row.dateCreate, false};
    for (const auto& [name, value] : values) {
        if (name != kIsRead)
            continue;
        // Only a stored 1 is read: a NULL, another number or a text is unread.
        const bool number = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
            || value.typeId() == QMetaType::Double;
        entity.isRead = number && value.toDouble() == 1.0;
    }
    return entity;
}

PushEntity PushEntity::copyWith() const
{
    PushEntity read = *this;
    read.isRead = true;
    return read;
}

namespace {
// The body as a JSON object, or nothing when it is absent, not JSON or not an object.
std::optional<nlohmann::json> bodyObject(const std::optional<QString>& data)
{
    if (!data)
        return std::nullopt;
    // With exceptions turned off, unparsable text yields a discarded value. A body of 42 parses
    // but is no object, so it too counts as plain text.
    nlohmann::json body = nlohmann::json::parse(data->toStdString(), nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return std::nullopt;
    return body;
}

// A value's text form: a text as it is, a number or a boolean as JSON writes it.
QString textForm(const nlohmann::json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}
} // namespace

std::optional<QString> PushEntity::dataString(const char* key) const
{
    const std::optional<nlohmann::json> body = bodyObject(data);
    if (!body)
        return std::nullopt;
    const auto found = body->find(key);
    if (found == body->end() || found->is_null())
        return std::nullopt;
    const QString text = textForm(*found).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> PushEntity::link() const
{
    return dataString("click");
}

std::optional<QString> PushEntity::video() const
{
    return dataString("video");
}

std::optional<QString> PushEntity::displayData() const
{
    if (!data)
        return std::nullopt;
    const std::optional<nlohmann::json> body = bodyObject(data);
    if (!body)
        return data;
    // Unlike dataString, this neither trims nor drops an empty text: {"short": ""} shows an empty
    // string, while {"click": "x"} shows nothing.
    const auto found = body->find("short");
    if (found == body->end() || found->is_null())
        return std::nullopt;
    return textForm(*found);
}
