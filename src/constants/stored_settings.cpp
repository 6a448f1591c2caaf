/*
 * Converts settings between their stored text and the values the program works with. Lists are
 * wrapped in JSON twice and unwrapped in the reverse order; a length unit is a single JSON object
 * written in a fixed layout. Reading does not throw on malformed JSON: the parser is told to
 * return a discarded value, which becomes nullopt. At start-up both lists are decoded first and
 * then handed, possibly as nullopt, to the functions that set the process-wide values.
 */
#include "constants/stored_settings.h"

#include "domain/repositories/preference_storage/preference_keys.h"

#include "constants/constants.h"
#include "ground/dev_log.h"

#include <nlohmann/json.hpp>

#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

std::string settingUtf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// A JSON string literal of the text, quotes included; non-ASCII is kept raw.
QString jsonString(const QString& text)
{
    return fromUtf8(Json(settingUtf8(text)).dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QString encodeStoredList(const QStringList& list)
{
    // The first dump gives the array text, the second turns that text into a JSON string and so
    // escapes its quotes. The replace handler substitutes malformed UTF-8 where the library's
    // default would throw.
    Json array = Json::array();
    for (const QString& entry : list)
        array.push_back(settingUtf8(entry));
    const std::string once = array.dump(-1, ' ', false, Json::error_handler_t::replace);
    return fromUtf8(Json(once).dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<QStringList> decodeStoredList(const QString& stored, QString* error)
{
    if (error)
        error->clear();
    // This returns with the error left empty, which is how applyStoredPreferences tells a setting
    // that was not saved from one that is damaged and worth a log line.
    if (isBlank(stored))
        return std::nullopt;
    auto fail = [error](const QString& why) -> std::optional<QStringList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const Json outer = Json::parse(settingUtf8(stored), nullptr, false);
    if (outer.is_discarded())
        return fail(QStringLiteral("not JSON"));
    if (!outer.is_string())
        return fail(QStringLiteral("not a JSON string"));
    const Json inner = Json::parse(outer.get<std::string>(), nullptr, false);
    if (inner.is_discarded() || !inner.is_array())
        return fail(QStringLiteral("the string does not hold a JSON list"));
    // An empty JSON array is valid and gives an empty list, not nullopt. A single entry that is
    // not a text rejects the whole list, so no partial list gets out.
    QStringList list;
    for (const Json& entry : inner) {
        if (!entry.is_string())
            return fail(QStringLiteral("a list entry is not a text"));
        list << fromUtf8(entry.get<std::string>());
    }
    return list;
}

void applyStoredPreferences(const QString& storedCurrencyList, const QString& storedLanguageList)
{
    auto read = [](const QString& stored, const char* key) -> std::optional<QStringList> {
        QString error;
        std::optional<QStringList> list = decodeStoredList(stored, &error);
        if (!list && !error.isEmpty())
            devLog(QStringLiteral("Main"),
                QStringLiteral("Сохранённое значение \"%1\" не прочитано (%2), используются значения по умолчанию")
                    .arg(QLatin1String(key), error));
        return list;
    };
    const std::optional<QStringList> currency = read(storedCurrencyList, PreferenceKeys::currencyList.name);
    const std::optional<QStringList> language = read(storedLanguageList, PreferenceKeys::languageList.name);
    applyCurrencyPreferences(currency);
    applyLanguagePreferences(language);
}

QString unitText(const LengthUnit& unit)
{
    // Put together by hand because the stored layout has a blank after each colon and one before
    // the last, which the JSON library's dump would not reproduce.
    return QStringLiteral("{\"Unit\": ") + jsonString(unit.name) + QStringLiteral(", \"ShortName\": ")
        + jsonString(unit.shortName) + QStringLiteral(", \"Multiplier\" : ") + QString::number(unit.multiplier)
        + QStringLiteral("}");
}

LengthUnit defaultLengthUnit()
{
    return {QStringLiteral("Метры"), QStringLiteral("м."), 1};
}

std::optional<LengthUnit> parseUnitText(const QString& text)
{
    if (isBlank(text))
        return std::nullopt;
    const Json object = Json::parse(settingUtf8(text), nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    const auto name = object.find("Unit");
    const auto shortName = object.find("ShortName");
    const auto multiplier = object.find("Multiplier");
    if (name == object.end() || !name->is_string() || shortName == object.end() || !shortName->is_string()
        || multiplier == object.end() || !multiplier->is_number())
        return std::nullopt;
    const double factor = multiplier->get<double>();
    // Written as a negated comparison so that NaN fails too. The upper bound of 1e9 keeps the cast
    // to int in range, and the floor test refuses fractions: 100 and 100.0 pass, 0 and 2.5 do not.
    if (!(factor >= 1) || factor > 1e9 || std::floor(factor) != factor)
        return std::nullopt;
    return LengthUnit {
        fromUtf8(name->get<std::string>()), fromUtf8(shortName->get<std::string>()), static_cast<int>(factor)};
}
