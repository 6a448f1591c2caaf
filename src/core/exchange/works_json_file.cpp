#include "core/exchange/works_json_file.h"

#include "core/exchange/works_import_planner.h"
#include "core/helpers/date_time_value.h"
#include "core/helpers/record_read_error.h"

#include <nlohmann/json.hpp>

#include <QStringDecoder>

namespace {

using Json = nlohmann::ordered_json;

const char* typeName(const Json& value)
{
    if (value.is_array())
        return "List";
    if (value.is_object())
        return "Map";
    return value.type_name();
}

Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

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

bool isMissingUuid(const Json& item)
{
    const auto it = item.find("applicability_uuid");
    if (it == item.end() || it->is_null())
        return true;
    return it->is_string() && (it->get<std::string>().empty() || it->get<std::string>() == "null");
}

} // namespace

QByteArray WorksJsonFile::write(const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkModel>& works)
{
    Json root = Json::object();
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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw WorksImportError("Файл не в кодировке UTF-8. Каталог не изменён.");
    planner.log(QStringLiteral("Raw file chars=%1").arg(text.size()));

    Json root;
    try {
        root = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::exception& e) {
        planner.log(QStringLiteral("Stop: not JSON: ") + QString::fromUtf8(e.what()));
        throw WorksImportError("Файл не является документом JSON. Каталог не изменён.");
    }
    planner.log(QStringLiteral("Decoded type=%1, isList=%2, isMap=%3")
                    .arg(QString::fromLatin1(typeName(root)),
                        root.is_array() ? QStringLiteral("true") : QStringLiteral("false"),
                        root.is_object() ? QStringLiteral("true") : QStringLiteral("false")));

    const Json* items = nullptr;
    if (root.is_array()) {
        items = &root;
    } else if (root.is_object()) {
        const auto works = root.find("works");
        if (works == root.end() || !works->is_array()) {
            planner.log(QStringLiteral("Stop: object json has no works list"));
            throw WorksImportError("В файле нет списка работ. Каталог не изменён.");
        }
        items = &*works;
        const auto sections = root.find("applicabilities");
        if (sections != root.end() && sections->is_array()) {
            planner.busy(QStringLiteral("Идёт загрузка применимостей"));
            planner.overwriteSections(*sections);
        }
    } else {
        planner.log(QStringLiteral("Stop: unsupported root json type ") + QString::fromLatin1(typeName(root)));
        throw WorksImportError("Файл не похож на выгрузку работ. Каталог не изменён.");
    }

    const QHash<qint64, QString> numeric = planner.numericSectionMap();
    planner.log(QStringLiteral("Applicability map prepared: source=%1, mappedKeys=%2")
                    .arg(planner.sections().size())
                    .arg(numeric.size()));

    planner.busy(QStringLiteral("Идёт опознавание работ"));
    QList<SettingWorkModel> works;
    int parseErrors = 0;
    int restored = 0;
    int unresolved = 0;
    for (const Json& element : *items) {
        try {
            if (!element.is_object())
                throw RecordReadError(std::string("Expected Map<String, dynamic>, got ") + typeName(element));
            const Json* item = &element;
            Json patched;
            if (isMissingUuid(element)) {
                std::optional<qint64> id;
                if (const auto it = element.find("applicability"); it != element.end()) {
                    if (it->is_number())
                        id = it->is_number_integer() ? it->get<qint64>() : static_cast<qint64>(it->get<double>());
                    else if (it->is_string()) {
                        bool ok = false;
                        const qint64 value = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
                        if (ok)
                            id = value;
                    }
                }
                const QString uuid = id ? numeric.value(*id) : QString();
                if (!uuid.isEmpty()) {
                    patched = element;
                    patched["applicability_uuid"] = uuid.toStdString();
                    item = &patched;
                    ++restored;
                } else {
                    ++unresolved;
                }
            }
            SettingWorkModel work = SettingWorkModel::fromJson(*item);
            if (!work.isDefault)
                work.isDefault = 0;
            works.push_back(std::move(work));
        } catch (const std::exception& e) {
            ++parseErrors;
            planner.log(QStringLiteral("Ошибка парсинга работы при импорте: ") + QString::fromUtf8(e.what()));
        }
    }
    planner.log(QStringLiteral("Parsed works: jsonItems=%1, valid=%2, parseErrors=%3")
                    .arg(items->size())
                    .arg(works.size())
                    .arg(parseErrors));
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
