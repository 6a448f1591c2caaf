/*
 * Builds a JSON estimate from a project's rooms, works and materials. Items are grouped under
 * their room, works before materials, and whatever no room took goes into two closing sections.
 * Texts, quantities and prices pass through shared cleaning and rounding helpers, and a group with
 * too many items is split into numbered sections. The room pass has to finish before the closing
 * pass, which relies on the flags it sets. An estimate without items or with too many sections
 * ends in an exception.
 */
#include "core/helpers/lumora_pro/estimate_payload.h"

#include "constants/constants_localized.h"
#include "domain/entities/work_price.h"
#include "domain/internet_storage/lumora_pro_repository.h"
#include "l10n/app_localizations.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using Json = nlohmann::ordered_json;

namespace LumoraProPayload {

namespace {

// White space as the partner's rules count it: the Unicode separators, the control
// white space and the no-break and zero-width no-break spaces.
bool isWhite(QChar c)
{
    const char16_t u = c.unicode();
    // isSpace() accepts U+0085 and rejects U+FEFF, the opposite of what is wanted here, so both
    // are decided by hand.
    if (u == 0x0085)
        return false;
    return u == 0xFEFF || c.isSpace();
}

} // namespace

// Reduces each run of white space to one plain space and trims both ends, so "  a \t b " gives "a
// b". A space is only remembered when met and written just before the next visible character,
// which is why trailing blanks never reach the result. Absent text gives an empty one.
QString cleanText(const std::optional<QString>& text)
{
    if (!text)
        return QString();
    QString out;
    out.reserve(text->size());
    bool pendingSpace = false;
    for (const QChar c : *text) {
        if (isWhite(c)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !out.isEmpty())
            out += QLatin1Char(' ');
        pendingSpace = false;
        out += c;
    }
    return out;
}

// No value tells the item builders to leave the work or material out.
std::optional<double> quantity(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value) || *value <= 0.0)
        return std::nullopt;
    // Rounded as its text with four decimals reads back.
    char text[64];
    // Both calls follow the same C locale, so the decimal separator written is the one read back.
    std::snprintf(text, sizeof text, "%.4f", *value);
    const double rounded = std::strtod(text, nullptr);
    // A small positive amount can vanish in the rounding: 0.00004 becomes 0.0000 and is dropped,
    // while 0.00006 is kept as 0.0001.
    if (!(rounded > 0.0))
        return std::nullopt;
    return rounded;
}

// Converts an amount to whole hundredths, halves rounded away from zero: 0.125 gives 13. Negative,
// zero and non-finite amounts give 0.
qint64 kopecks(double amount)
{
    if (!std::isfinite(amount) || amount <= 0.0)
        return 0;
    const double k = std::round(amount * 100.0);
    if (!(k > 0.0))
        return 0;
    // Capped while still a double, because casting one beyond the qint64 range is undefined.
    if (k > static_cast<double>(kMaxKopecks))
        return kMaxKopecks;
    return static_cast<qint64>(k);
}

} // namespace LumoraProPayload

namespace {

using namespace LumoraProPayload;

// Cleans before cutting, so surplus blanks don't use up the limit. Lengths count UTF-16 units, not
// bytes.
QString clip(const std::optional<QString>& text, int length)
{
    QString cleaned = cleanText(text);
    if (cleaned.size() > length)
        cleaned.truncate(length);
    return cleaned;
}

QString clipped(QString text, int length)
{
    if (text.size() > length)
        text.truncate(length);
    return text;
}

// The index is a position in the names list. An absent or out-of-range index, or a blank name,
// leads to the fallback unit.
QString unitFromList(const QStringList& names, const std::optional<qint64>& index, const QString& fallback)
{
    if (index && *index >= 0 && *index < names.size()) {
        const QString name = cleanText(names.at(static_cast<int>(*index)));
        if (!name.isEmpty())
            return clipped(name, kUnitLength);
    }
    return clipped(fallback, kUnitLength);
}

std::string payloadUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The unit price is in kopecks, and the ordered JSON type keeps the keys in the order they are set
// here.
Json item(const QString& name, const QString& unit, double quantity, qint64 unitPrice)
{
    Json out = Json::object();
    out["name"] = payloadUtf8(name);
    out["unit"] = payloadUtf8(unit);
    out["quantity"] = quantity;
    out["unit_price"] = unitPrice;
    return out;
}

// Holds references to the texts and the project, so it must not outlive them. It is filled by
// position, so the order of the fields matters to buildLumoraProEstimate. Finished sections gather
// in the last field.
struct Builder {
    const AppLocalizations& texts;
    const ProjectEntity& project;
    QStringList workUnits;
    QStringList materialUnits;
    QString piece;
    Json sections = Json::array();

    std::optional<Json> workItem(const WorkEntity& work) const
    {
        const std::optional<double> count = quantity(work.count);
        if (!count)
            return std::nullopt;
        const QString title = cleanText(work.title);
        const QString name = clipped(title.isEmpty() ? texts.lumora_pro_work_fallback() : title, kNameLength);
        const QString unit = unitFromList(workUnits, work.measurement, piece);
        // The client's unit price, as the estimate shows it.
        return item(name, unit, *count, kopecks(getWorkPrice(work, project, false)));
    }

    // Only the quantity decides whether a material is kept; one without a price is listed at 0.
    // Its own unit text wins over the unit picked by index.
    std::optional<Json> materialItem(const MaterialEntity& material) const
    {
        const std::optional<double> count = quantity(material.count);
        if (!count)
            return std::nullopt;
        const QString title = cleanText(material.title);
        const QString name = clipped(title.isEmpty() ? texts.lumora_pro_material_fallback() : title, kNameLength);
        const QString ownUnit = clip(material.unit, kUnitLength);
        const QString unit = !ownUnit.isEmpty() ? ownUnit : unitFromList(materialUnits, material.measurement, piece);
        const double percent = static_cast<double>(project.percentMaterial.value_or(0));
        // The percent is taken off the price: 200.00 at 10 percent gives 180.00, written as 18000.
        return item(name, unit, *count, kopecks(material.price.value_or(0.0) * (1.0 - percent / 100.0)));
    }

    // Adds the items as one section, or as several when they exceed kMaxItems; an empty group adds
    // nothing. The items are moved out, so the caller must not read them afterwards.
    void addSection(const QString& title, std::vector<Json>& items)
    {
        if (items.empty())
            return;
        const std::size_t total = items.size();
        // Division rounded up: with a limit of 100, 250 items give (250 + 99) / 100 = 3 parts, the
        // last holding 50.
        const std::size_t parts = (total + kMaxItems - 1) / kMaxItems;
        for (std::size_t k = 0; k < parts; ++k) {
            QString partTitle;
            if (parts == 1) {
                partTitle = clipped(title, kTitleLength);
            } else {
                const QString suffix = QStringLiteral(" (%1)").arg(k + 1);
                // The title is shortened by the suffix length first, so the part number survives
                // the limit.
                partTitle = clipped(title, kTitleLength - static_cast<int>(suffix.size())) + suffix;
            }
            Json section = Json::object();
            section["title"] = payloadUtf8(partTitle);
            Json list = Json::array();
            const std::size_t end = std::min(total, (k + 1) * kMaxItems);
            for (std::size_t i = k * kMaxItems; i < end; ++i)
                list.push_back(std::move(items[i]));
            section["items"] = std::move(list);
            sections.push_back(std::move(section));
        }
    }
};

} // namespace

nlohmann::ordered_json buildLumoraProEstimate(const AppLocalizations& texts, const QList<MaterialEntity>& materials,
    const ProjectEntity& project, const QList<RoomEntity>& rooms, const QList<WorkEntity>& works)
{
    Builder builder {
        texts, project, getMeasurementWork(texts), getMeasurementMaterialByL10n(texts), texts.measurement_piece()};
    // One flag per list position, set only once an item was really made in a room.
    std::vector<bool> workUsed(static_cast<std::size_t>(works.size()), false);
    std::vector<bool> materialUsed(static_cast<std::size_t>(materials.size()), false);

    int number = 0;
    for (const RoomEntity& room : rooms) {
        // Rooms without items are counted too, so a fallback title carries the room's place in the
        // list.
        ++number;
        std::vector<Json> items;
        for (qsizetype i = 0; i < works.size(); ++i) {
            if (works.at(i).room != room.id)
                continue;
            if (std::optional<Json> made = builder.workItem(works.at(i))) {
                items.push_back(std::move(*made));
                workUsed[static_cast<std::size_t>(i)] = true;
            }
        }
        for (qsizetype i = 0; i < materials.size(); ++i) {
            if (materials.at(i).room != room.id)
                continue;
            if (std::optional<Json> made = builder.materialItem(materials.at(i))) {
                items.push_back(std::move(*made));
                materialUsed[static_cast<std::size_t>(i)] = true;
            }
        }
        const QString title = cleanText(room.title);
        builder.addSection(
            title.isEmpty() ? texts.lumora_pro_room_fallback() + QLatin1Char(' ') + QString::number(number) : title,
            items);
    }

    // Collects works whose room is absent or not in the list. Those already turned down for their
    // quantity come by again and fail the same test.
    std::vector<Json> rest;
    for (qsizetype i = 0; i < works.size(); ++i)
        if (!workUsed[static_cast<std::size_t>(i)])
            if (std::optional<Json> made = builder.workItem(works.at(i)))
                rest.push_back(std::move(*made));
    builder.addSection(texts.lumora_pro_works_section(), rest);
    // The vector still holds moved-from works, which would otherwise end up among the materials.
    rest.clear();
    for (qsizetype i = 0; i < materials.size(); ++i)
        if (!materialUsed[static_cast<std::size_t>(i)])
            if (std::optional<Json> made = builder.materialItem(materials.at(i)))
                rest.push_back(std::move(*made));
    builder.addSection(texts.lumora_pro_materials_section(), rest);

    // Empty groups add no section, so an empty array means that no work or material had a usable
    // quantity.
    if (builder.sections.empty())
        throw LumoraProEmptyEstimateException();
    // Checked after splitting, so each part of a large room counts towards the limit.
    if (builder.sections.size() > static_cast<std::size_t>(kMaxSections))
        throw LumoraProTooLargeException();
    Json document = Json::object();
    document["format_version"] = 1;
    document["sections"] = std::move(builder.sections);
    return document;
}
