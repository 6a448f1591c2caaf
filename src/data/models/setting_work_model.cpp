/*
 * Converts catalogue works, their group links and their material norms to and from JSON. Reading
 * turns each JSON object into a list of column values and lets the entity's definition build the
 * record, so the type rules live in one place. Nested works and lists are then read recursively,
 * and a failure gathers its path on the way out. Writing asks the definition for the values and
 * emits them in the order of a fixed key list, followed by the nested parts.
 */
#include "data/models/setting_work_model.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// A JSON value as a row value, so that the table's definition reads it by its
// own rules. Kinds no column takes become a list, which every reader refuses.
QVariant toRowValue(const Json& value)
{
    // Null gives an invalid variant, the same as a missing key in readFields.
    if (value.is_null())
        return {};
    // An unsigned number above the 64-bit range goes on as a real, which the
    // integer reader refuses as out of range.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return QVariant::fromValue<double>(value.get<double>());
    // Also true for unsigned numbers, so the range check has to come first; otherwise
    // 9223372036854775808 would wrap to a negative qint64.
    if (value.is_number_integer())
        return QVariant::fromValue<qint64>(value.get<qint64>());
    // Only floating-point numbers are left at this point.
    if (value.is_number())
        return QVariant::fromValue<double>(value.get<double>());
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Booleans, arrays and objects end here, so a JSON true is not taken as 1.
    return QVariantList();
}

// The way back from a row value to JSON, with an invalid variant written as null.
Json toJsonValue(const QVariant& value)
{
    if (!value.isValid())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    // Only qint64 and double variants stay numbers; one holding a plain int would come out as
    // text, "5" rather than 5.
    default:
        return value.toString().toStdString();
    }
}

// Builds a row in the definition's column order, with an invalid value for each missing key, and
// leaves the conversion to the definition. The record argument only names the type in the error
// for input that is not an object.
template <typename T>
T readFields(const RecordDefinition<T>& definition, const Json& json, const char* record)
{
    if (!json.is_object())
        throw RecordReadError(std::string(record) + ": expected a map");
    typename RecordDefinition<T>::RowValues values;
    for (const QString& column : definition.columnNames()) {
        const auto it = json.find(column.toStdString());
        values.emplace_back(column, it == json.end() ? QVariant() : toRowValue(*it));
    }
    return definition.fromRow(values);
}

// The record's values under the given keys, in that order.
template <typename T>
void writeFields(
    Json& json, const RecordDefinition<T>& definition, const T& record, std::initializer_list<const char*> keys)
{
    // Taken once, then searched for each key; the key list, not the definition, decides the output
    // order, since ordered_json keeps insertion order.
    const auto values = definition.toValues(record);
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        // A key that matches no column is skipped without an error, so the names must agree
        // exactly with the definition's.
        for (const auto& [column, value] : values)
            if (column == name) {
                json[key] = toJsonValue(value);
                break;
            }
    }
}

// Reads a nested value; a failure names its place under the outer key ("materials[2].unit").
template <typename Read>
auto under(const std::string& place, Read read)
{
    try {
        return read();
    } catch (const RecordReadError& e) {
        // Each level puts its own place in front: an inner key "title" becomes "groupObj.title" in
        // readNested and then "groups[0].groupObj.title" in readList. The message and value pass
        // through unchanged.
        throw RecordReadError(e.what(), e.key().empty() ? place : place + "." + e.key(), e.value());
    }
}

template <typename Model>
QList<Model> readList(const Json& json, const char* key, const char* record)
{
    QList<Model> list;
    const auto it = json.find(key);
    // A missing key and null both give an empty list; any other non-array value throws.
    if (it == json.end() || it->is_null())
        return list;
    if (!it->is_array())
        throw RecordReadError(std::string(record) + "." + key + ": expected a list", key);
    for (const Json& element : *it) {
        // The list grows only after an element is read, so its size is the index of the current
        // one.
        const std::string place = std::string(key) + "[" + std::to_string(list.size()) + "]";
        list.push_back(under(place, [&] { return Model::fromJson(element); }));
    }
    return list;
}

// Returns a null pointer for a missing key or null. Model::fromJson may come back here for deeper
// objects, so the recursion follows the nesting of the input.
template <typename Model>
std::shared_ptr<Model> readNested(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return std::make_shared<Model>(under(key, [&] { return Model::fromJson(*it); }));
}

// Follows the pointers without tracking visited works, so the linked records must not form a
// cycle.
template <typename Model>
Json writeNested(const std::shared_ptr<Model>& model)
{
    return model ? model->toJson() : Json(nullptr);
}

// Leaves out "isEdited" and "version", which SettingWorkModelDB::toJson lists as well: 17 keys
// here against 19 there.
constexpr std::initializer_list<const char*> kWorkKeys
    = {"id", "isGroup", "title", "step", "type", "applicability", "applicability_uuid", "measurement", "price",
        "priceExec", "isTop", "sill", "isDefault", "materialCount", "worksCount", "uuid", "dateUpdate"};

} // namespace

SettingWorkModel SettingWorkModel::fromJson(const Json& json)
{
    SettingWorkModel model;
    // Assigns only the inherited fields; the two lists are filled separately below.
    static_cast<SettingWorkFields&>(model) = readFields(SettingWorkFields::definition(), json, "SettingWorkModel");
    // Must follow the assignment above, which would otherwise overwrite these zeros with whatever
    // the definition read.
    model.version = 0;
    model.isEdited = 0;
    // The lists are filled directly, without addGroup or addMaterial, so worksCount and
    // materialCount keep the values read from the JSON even if they differ from the list sizes.
    model.groups = readList<SettingWorkGroupModel>(json, "groups", "SettingWorkModel");
    model.materials = readList<SettingWorkMaterialModel>(json, "materials", "SettingWorkModel");
    return model;
}

Json SettingWorkModel::toJson(bool) const
{
    Json json = Json::object();
    writeFields<SettingWorkFields>(json, SettingWorkFields::definition(), *this, kWorkKeys);
    // Set before the loop so that an empty list is written as [] and the key is still present.
    json["groups"] = Json::array();
    for (const SettingWorkGroupModel& group : groups)
        json["groups"].push_back(group.toJson());
    json["materials"] = Json::array();
    for (const SettingWorkMaterialModel& material : materials)
        json["materials"].push_back(material.toJson());
    return json;
}

void SettingWorkModel::addGroup(SettingWorkGroupModel group)
{
    groups.push_back(std::move(group));
    // Replaces any earlier count: a work read with worksCount 5 and no links has 1 after the first
    // call.
    worksCount = groups.size();
}

void SettingWorkModel::addMaterial(SettingWorkMaterialModel material)
{
    materials.push_back(std::move(material));
    materialCount = materials.size();
}

// The flag is ignored, as in SettingWorkModel::toJson.
Json SettingWorkModelDB::toJson(bool) const
{
    Json json = Json::object();
    writeFields<SettingWorkFields>(json, SettingWorkFields::definition(), *this,
        {"id", "isGroup", "title", "step", "type", "applicability", "applicability_uuid", "measurement", "price",
            "priceExec", "isTop", "sill", "isDefault", "isEdited", "version", "materialCount", "worksCount", "uuid",
            "dateUpdate"});
    return json;
}

SettingWorkGroupModel SettingWorkGroupModel::fromJson(const Json& json)
{
    SettingWorkGroupModel model;
    static_cast<SettingWorkGroupFields&>(model)
        = readFields(SettingWorkGroupFields::definition(), json, "SettingWorkGroupModel");
    model.groupObj = readNested<SettingWorkModel>(json, "groupObj");
    model.settingWorkObj = readNested<SettingWorkModel>(json, "settingWorkObj");
    return model;
}

Json SettingWorkGroupModel::toJson() const
{
    Json json = Json::object();
    writeFields<SettingWorkGroupFields>(
        json, SettingWorkGroupFields::definition(), *this, {"id", "groupId", "settingWork", "uuid", "dateUpdate"});
    // Written as null when no work is attached, which readNested turns back into a null pointer.
    json["groupObj"] = writeNested(groupObj);
    json["settingWorkObj"] = writeNested(settingWorkObj);
    return json;
}

SettingWorkMaterialModel SettingWorkMaterialModel::fromJson(const Json& json)
{
    SettingWorkMaterialModel model;
    static_cast<SettingWorkMaterialFields&>(model)
        = readFields(SettingWorkMaterialFields::definition(), json, "SettingWorkMaterialModel");
    // Read by hand because the material is a plain set of fields held in an optional, without a
    // fromJson for readNested to call; the path prefix is added the same way.
    if (const auto it = json.find("settingMaterialObject"); it != json.end() && !it->is_null())
        model.settingMaterialObject = under("settingMaterialObject",
            [&] { return readFields(SettingMaterialFields::definition(), *it, "SettingMaterialModel"); });
    model.settingWorkObject = readNested<SettingWorkModel>(json, "settingWorkObject");
    return model;
}

Json SettingWorkMaterialModel::toJson() const
{
    Json json = Json::object();
    writeFields<SettingWorkMaterialFields>(json, SettingWorkMaterialFields::definition(), *this,
        {"id", "settingWork", "settingMaterial", "consumption", "unit", "uuid", "dateUpdate"});
    if (settingMaterialObject) {
        Json material = Json::object();
        writeFields<SettingMaterialFields>(material, SettingMaterialFields::definition(), *settingMaterialObject,
            {"id", "rubricId", "title", "code", "uri", "stock", "unit", "brand", "breadcrumbs", "measurement", "count",
                "price", "uuid", "dateUpdate"});
        // Both branches set the key, so its position in the output does not depend on whether a
        // material is known.
        json["settingMaterialObject"] = material;
    } else {
        json["settingMaterialObject"] = nullptr;
    }
    json["settingWorkObject"] = writeNested(settingWorkObject);
    return json;
}
