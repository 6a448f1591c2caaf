/*
 * Writes the works catalogue as one JSON document and reads such a document back into work models.
 * Writing has two routes with the same layout: a text writer that appends straight to one buffer,
 * and a slower one that builds a JSON tree. Reading checks the encoding, parses, finds the works
 * list, passes a section list to the planner, and then converts the items in order. The sections
 * must go first, because the map from numeric section ids to uuids is taken from the planner's
 * sections and fills in works that lack a uuid. The stops raised here are WorksImportError with
 * text from the planner's catalogue, while the technical detail goes to its log.
 */
#include "core/exchange/works_json_file.h"

#include "core/exchange/works_import_planner.h"
#include "ground/date_time_value.h"
#include "ground/json_keys.h"
#include "ground/outside_json.h"
#include "ground/record_read_error.h"
#include "l10n/app_localizations.h"

#include <nlohmann/json.hpp>

#include <QStringDecoder>

#include <charconv>
#include <cstdio>
#include <unordered_map>

namespace {

using Json = nlohmann::ordered_json;

// Arrays and objects get the names "List" and "Map"; other values keep nlohmann's own names, such
// as "string" or "null".
const char* typeName(const Json& value)
{
    if (value.is_array())
        return "List";
    if (value.is_object())
        return "Map";
    return value.type_name();
}

// Absent and empty stay distinct: no value becomes null, an empty text becomes "".
Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// Both write routes build their sections here, so that part cannot differ between them. An
// ordered_json keeps insertion order, which makes the order of these assignments the key order in
// the file.
Json sectionObject(const SettingApplicabilityEntity& section)
{
    Json object = Json::object();
    object["title"] = optionalText(section.title);
    object["uuid"] = optionalText(section.uuid);
    object["sort"] = section.sort ? Json(*section.sort) : Json(nullptr);
    object["calc"] = optionalText(section.calc);
    object["dateUpdate"] = optionalText(dateTimeToJson(section.dateUpdate));
    return object;
}

// An absent key, a null, an empty string and the literal text "null" all count as missing. A value
// of another kind, such as a number, counts as present and is left for the record's reader to
// judge.
bool isMissingUuid(const Json& item)
{
    const auto it = item.find("applicability_uuid");
    if (it == item.end() || it->is_null())
        return true;
    return it->is_string() && (it->get<std::string>().empty() || it->get<std::string>() == "null");
}

// The document is written as text, straight from the records: the norms and
// members nest whole work objects, so a DOM of it would be several times the size of
// the catalogue. The object of one work is the same text wherever it is nested and
// is serialised once. Values are written as the records' JSON writers write them
// (absent as null, reals in nlohmann's shortest form).
class WorksJsonWriter {
public:
    // Good for one document per writer: the buffer is moved out at the end, and the nested texts
    // stay keyed by the addresses of this call's records.
    std::string write(const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkModel>& works)
    {
        const DateTimeBatch dates; // thousands of dates on a few days
        // Only a size guess to avoid repeated growth: 1000 works reserve about 4 MB, and the
        // string still grows if they need more.
        m_out.reserve(static_cast<std::size_t>(works.size()) * 4096);
        m_out += "{\"works\":[";
        for (qsizetype i = 0; i < works.size(); ++i) {
            if (i > 0)
                m_out += ',';
            writeWork(works[i]);
        }
        m_out += "],\"applicabilities\":";
        Json list = Json::array();
        for (const SettingApplicabilityEntity& section : sections)
            list.push_back(sectionObject(section));
        m_out += list.dump();
        m_out += '}';
        return std::move(m_out);
    }

private:
    // Puts a comma before each key but an object's first. One flag serves all nesting levels:
    // every object opened here writes at least one key, so the flag is false again when control
    // returns to the parent. An object closed without keys would make the parent's next key lose
    // its comma. The name is not escaped, so it must be plain text.
    void key(const char* name)
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out += name;
        m_out += "\":";
    }
    void open()
    {
        m_out += '{';
        m_first = true;
    }
    void value(const char* name, const std::optional<qint64>& v)
    {
        key(name);
        if (v) {
            // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the
            // conversion cannot run out of room and its error code is not needed. No terminator is
            // written, hence the append by range.
            char buffer[24];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, *v).ptr;
            m_out.append(buffer, end);
        } else {
            m_out += "null";
        }
    }
    void value(const char* name, const std::optional<double>& v)
    {
        key(name);
        // Going through nlohmann keeps reals identical to the tree route: 2.0 stays "2.0", and a
        // NaN or infinity becomes null.
        m_out += v ? Json(*v).dump() : std::string("null");
    }
    void value(const char* name, const std::optional<QString>& v)
    {
        key(name);
        if (!v) {
            m_out += "null";
            return;
        }
        const QByteArray utf8 = v->toUtf8();
        m_out += '"';
        // Escaping byte by byte works on UTF-8 because every byte of a multi-byte character is
        // 0x80 or above, so none can be mistaken for a quote, a backslash or a control character.
        for (const char c : utf8) {
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                    m_out += escaped;
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }
    void value(const char* name, const std::optional<DateTimeValue>& v) { value(name, dateTimeToJson(v)); }

    // The work's values; the caller closes the object or adds to it.
    void workFields(const SettingWorkFields& w)
    {
        open();
        value("id", w.id);
        value("isGroup", w.isGroup);
        value("title", w.title);
        value("step", w.step);
        value("type", w.type);
        value("applicability", w.applicability);
        value("applicability_uuid", w.applicability_uuid);
        value("measurement", w.measurement);
        value("price", w.price);
        value("priceExec", w.priceExec);
        value("isTop", w.isTop);
        value("sill", w.sill);
        value("isDefault", w.isDefault);
        value("materialCount", w.materialCount);
        value("worksCount", w.worksCount);
        value("uuid", w.uuid);
        value("dateUpdate", w.dateUpdate);
    }
    // The lists are written empty whatever the work holds. This ends the nesting at one level, so
    // works that refer to each other cannot recurse.
    void nestedWork(const SettingWorkFields& w)
    {
        workFields(w);
        m_out += ",\"groups\":[],\"materials\":[]}";
    }
    // The cache is keyed by the object's address, not its content. Thirty norms pointing at one
    // shared work serialise it once and copy the text 29 times; two equal works in separate
    // objects are each serialised.
    void sharedWork(const std::shared_ptr<SettingWorkModel>& work)
    {
        if (!work) {
            m_out += "null";
            return;
        }
        auto found = m_nested.find(work.get());
        if (found == m_nested.end()) {
            // An offset, not a pointer, since appending may reallocate the buffer. The text from
            // here to the end is exactly this one object, braces included.
            const std::size_t from = m_out.size();
            nestedWork(*work);
            m_nested.emplace(work.get(), m_out.substr(from));
            return;
        }
        m_out += found->second;
    }
    void material(const SettingMaterialFields& m)
    {
        open();
        value("id", m.id);
        value("rubricId", m.rubricId);
        value("title", m.title);
        value("code", m.code);
        value("uri", m.uri);
        value("stock", m.stock);
        value("unit", m.unit);
        value("brand", m.brand);
        value("breadcrumbs", m.breadcrumbs);
        value("measurement", m.measurement);
        value("count", m.count);
        value("price", m.price);
        value("uuid", m.uuid);
        value("dateUpdate", m.dateUpdate);
        m_out += '}';
    }

    // A top-level work is never taken from the nested cache, because the cached text has empty
    // lists. The literal commas before the list and object keys are right because fields have
    // already been written in the same object.
    void writeWork(const SettingWorkModel& work)
    {
        workFields(work);
        m_out += ",\"groups\":[";
        for (qsizetype i = 0; i < work.groups.size(); ++i) {
            if (i > 0)
                m_out += ',';
            const SettingWorkGroupModel& member = work.groups[i];
            open();
            value("id", member.id);
            value("groupId", member.groupId);
            value("settingWork", member.settingWork);
            value("uuid", member.uuid);
            value("dateUpdate", member.dateUpdate);
            m_out += ",\"groupObj\":";
            sharedWork(member.groupObj);
            m_out += ",\"settingWorkObj\":";
            if (member.settingWorkObj)
                nestedWork(*member.settingWorkObj);
            else
                m_out += "null";
            m_out += '}';
        }
        m_out += "],\"materials\":[";
        for (qsizetype i = 0; i < work.materials.size(); ++i) {
            if (i > 0)
                m_out += ',';
            const SettingWorkMaterialModel& norm = work.materials[i];
            open();
            value("id", norm.id);
            value("settingWork", norm.settingWork);
            value("settingMaterial", norm.settingMaterial);
            value("consumption", norm.consumption);
            value("unit", norm.unit);
            value("uuid", norm.uuid);
            value("dateUpdate", norm.dateUpdate);
            m_out += ",\"settingMaterialObject\":";
            if (norm.settingMaterialObject)
                material(*norm.settingMaterialObject);
            else
                m_out += "null";
            m_out += ",\"settingWorkObject\":";
            sharedWork(norm.settingWorkObject);
            m_out += '}';
        }
        m_out += "]}";
    }

    std::string m_out;
    bool m_first = true;
    // The keys do not own the works, so the records must stay alive and unchanged until the
    // document is finished.
    std::unordered_map<const SettingWorkModel*, std::string> m_nested;
};

// A number cut to an integer; none when it lies outside the 64-bit range.
std::optional<qint64> numberInRange(const Json& value)
{
    // An unusable number only means that no section can be looked up, so the failure ends here
    // instead of stopping the import.
    try {
        return JsonKeys::intValue(&value, "applicability", "work");
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

// The message of an import stopped by an item of the works list: which work (its
// title and place in the list) and which key.
QString unreadableWork(
    const Json& element, qsizetype position, const std::exception& failure, const AppLocalizations& l)
{
    // Goes from the least known to the most: a non-object has only its place in the list, a
    // foreign exception gives its own text, and a record error names the key and, if it has one,
    // the value.
    if (!element.is_object())
        return l.works_exchange_item_not_work(QString::number(position));
    QString work = l.works_exchange_work_number(QString::number(position));
    // The type check comes first because get<std::string>() throws on a non-string, and this code
    // already runs while another failure is being handled.
    if (const auto title = element.find("title"); title != element.end() && title->is_string())
        work += QStringLiteral(" «%1»").arg(QString::fromStdString(title->get<std::string>()));
    const auto* read = dynamic_cast<const RecordReadError*>(&failure);
    if (!read || read->key().empty())
        return l.works_exchange_work_unreadable(work, QString::fromUtf8(failure.what()));
    const QString key = QString::fromStdString(read->key());
    if (read->value().empty())
        return l.works_exchange_key_unreadable(work, key);
    return l.works_exchange_key_value_unreadable(work, key, QString::fromStdString(read->value()));
}

} // namespace

QByteArray WorksJsonFile::write(const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkModel>& works)
{
    const std::string text = WorksJsonWriter().write(sections, works);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The same document through the records' own JSON writers (tests compare the two).
QByteArray WorksJsonFile::writeWithRecordWriters(
    const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkModel>& works)
{
    Json root = Json::object();
    // This list must be filled before the next key is added to the root: an ordered_json object
    // stores its entries in a vector, so a new key may move them and leave this reference
    // dangling.
    Json& list = root["works"] = Json::array();
    for (const SettingWorkModel& work : works)
        list.push_back(work.toJson());
    Json& sectionList = root["applicabilities"] = Json::array();
    for (const SettingApplicabilityEntity& section : sections)
        sectionList.push_back(sectionObject(section));
    const std::string text = root.dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QList<SettingWorkModel> WorksJsonFile::read(const QByteArray& bytes, WorksImportPlanner& planner)
{
    const DateTimeBatch dates; // thousands of dates on a few days
    // Stateless treats the bytes as the complete input, so a character cut off at the end of the
    // file counts as an error instead of waiting for more data.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: the conversion to QString runs it, so hasError() means something
    // only after this line. The text serves this check and the logged size; parsing uses the
    // original bytes.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw WorksImportError(planner.texts().works_exchange_not_utf8().toStdString());
    planner.log(QStringLiteral("Raw file chars=%1").arg(text.size()));

    Json root;
    try {
        root = OutsideJson::parse(bytes);
    } catch (const OutsideJson::Error& e) {
        planner.log(QStringLiteral("Stop: not JSON: ") + QString::fromUtf8(e.what()));
        throw WorksImportError(planner.texts().works_exchange_not_json().toStdString());
    }
    planner.log(QStringLiteral("Decoded type=%1, isList=%2, isMap=%3")
                    .arg(QString::fromLatin1(typeName(root)),
                        root.is_array() ? QStringLiteral("true") : QStringLiteral("false"),
                        root.is_object() ? QStringLiteral("true") : QStringLiteral("false")));

    // Points into the parsed root, which therefore has to stay unchanged until the loop below is
    // done.
    const Json* items = nullptr;
    if (root.is_array()) {
        items = &root;
    } else if (root.is_object()) {
        const auto works = root.find("works");
        // Checked before the sections are handed over, so a file without a works list leaves the
        // planner's sections untouched. An empty list passes here.
        if (works == root.end() || !works->is_array()) {
            planner.log(QStringLiteral("Stop: object json has no works list"));
            throw WorksImportError(planner.texts().works_exchange_no_works_list().toStdString());
        }
        items = &*works;
        const auto sections = root.find("applicabilities");
        // A missing section list, or one that is not an array, is no error: the planner then keeps
        // the sections it has.
        if (sections != root.end() && sections->is_array()) {
            planner.busy(planner.texts().works_exchange_busy_loading_sections());
            planner.overwriteSections(*sections);
        }
    } else {
        planner.log(QStringLiteral("Stop: unsupported root json type ") + QString::fromLatin1(typeName(root)));
        throw WorksImportError(planner.texts().works_exchange_not_works_file().toStdString());
    }

    const QHash<qint64, QString> numeric = planner.numericSectionMap();
    planner.log(QStringLiteral("Applicability map prepared: source=%1, mappedKeys=%2")
                    .arg(planner.sections().size())
                    .arg(numeric.size()));

    planner.busy(planner.texts().works_exchange_busy_matching());
    QList<SettingWorkModel> works;
    int restored = 0;
    int unresolved = 0;
    qsizetype position = 0;
    for (const Json& element : *items) {
        ++position;
        // Non-objects are thrown into the same handler as conversion failures, so both end in one
        // message with the item's place, counted from 1.
        try {
            if (!element.is_object())
                throw RecordReadError(std::string("Expected Map<String, dynamic>, got ") + typeName(element));
            const Json* item = &element;
            // Declared outside the branch because item may point to it until the conversion below
            // has run.
            Json patched;
            if (isMissingUuid(element)) {
                std::optional<qint64> id;
                if (const auto it = element.find("applicability"); it != element.end()) {
                    // Takes a number or a numeric text: 12, 12.0 and " 12 " all give id 12, while
                    // "12.5" and "abc" give none.
                    if (it->is_number())
                        id = numberInRange(*it);
                    else if (it->is_string()) {
                        bool ok = false;
                        const qint64 value = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
                        if (ok)
                            id = value;
                    }
                }
                // An unknown id yields an empty string, the same as no id. If the map holds 7 ->
                // "abc", a work with applicability 7 and no uuid is read as if the file had said
                // "abc".
                const QString uuid = id ? numeric.value(*id) : QString();
                if (!uuid.isEmpty()) {
                    // The copy keeps the parsed document intact, and only works whose section was
                    // found pay for it.
                    patched = element;
                    patched["applicability_uuid"] = uuid.toStdString();
                    item = &patched;
                    ++restored;
                } else {
                    // Only counted for the log: the work is still converted, without a restored
                    // section uuid.
                    ++unresolved;
                }
            }
            SettingWorkModel work = SettingWorkModel::fromJson(*item);
            // Fills in only an absent value; one given by the file is kept.
            if (!work.isDefault)
                work.isDefault = 0;
            works.push_back(std::move(work));
        } catch (const std::exception& e) {
            // One unreadable work stops the whole import: importing the rest would
            // quietly lose it (and, in "replace", the stored work it stands for).
            planner.log(QStringLiteral("Ошибка парсинга работы при импорте: ") + QString::fromUtf8(e.what()));
            throw WorksImportError(unreadableWork(element, position, e, planner.texts()).toStdString());
        }
    }
    // The error count can be a constant because the first unreadable item has already left through
    // the exception, so both numbers are equal here.
    planner.log(
        QStringLiteral("Parsed works: jsonItems=%1, valid=%2, parseErrors=0").arg(items->size()).arg(works.size()));
    planner.log(
        QStringLiteral("Restored applicability_uuid: restored=%1, unresolved=%2").arg(restored).arg(unresolved));
    if (!works.isEmpty()) {
        const SettingWorkModel& first = works.front();
        planner.log(QStringLiteral("First parsed work: title=\"%1\", applicability_uuid=%2, type=%3, isGroup=%4")
                        .arg(first.title.value_or(QString()), first.applicability_uuid.value_or(QStringLiteral("null")))
                        .arg(first.type ? QString::number(*first.type) : QStringLiteral("null"))
                        .arg(first.isGroup ? QString::number(*first.isGroup) : QStringLiteral("null")));
    }
    return works;
}
