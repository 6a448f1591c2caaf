/*
 * Gathers what the assistant has to know before its first answer and packs it into one JSON
 * object. Database reads happen in the two coroutines, while worksText is a pure function of the
 * lists it gets and can be called without a database. In estimate mode build stops after
 * applicabilities and units; otherwise it adds the works catalogue as semicolon-separated text.
 * Unit codes in the object are positions in getMeasurementWork, the same numbers a work stores.
 */
#include "core/ai/ai_context_builder.h"

#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "l10n/app_localizations.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

std::string contextUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

AiContextBuilder::AiContextBuilder(SettingApplicabilityRepository applicabilities, SettingWorkRepository works)
    : m_applicabilities(std::move(applicabilities))
    , m_works(std::move(works))
{
}

QString AiContextBuilder::cleanField(const QString& text)
{
    // These characters separate fields and lines, so leaving one in a title would shift the
    // columns after it. "Tile;\nfloor" has one run of two such characters and becomes "Tile
    // floor".
    static const QRegularExpression breaks(QStringLiteral("[;\\r\\n]+"));
    QString cleaned = text;
    cleaned.replace(breaks, QStringLiteral(" "));
    return cleaned.trimmed();
}

QString AiContextBuilder::priceText(double price)
{
    // The 'f' format avoids an exponent for large prices: 1500 gives "1500" and 12.5 gives
    // "12.50". NaN and infinity fail the finite test and go to the second form.
    if (std::isfinite(price) && price == std::trunc(price))
        return QString::number(price, 'f', 0);
    return QString::number(price, 'f', 2);
}

QString AiContextBuilder::worksText(const QList<SettingWorkEntity>& works,
    const QList<SettingApplicabilityEntity>& applicabilities, const QStringList& unitNames,
    const std::optional<QString>& applicabilityUuid)
{
    QHash<QString, QString> titles;
    for (const SettingApplicabilityEntity& applicability : applicabilities)
        if (applicability.uuid)
            titles.insert(*applicability.uuid, applicability.title.value_or(QString()));

    struct Line {
        QString section;
        QString title;
        // Points into the works list passed in, which has to stay unchanged while the lines are in
        // use.
        const SettingWorkEntity* work;
    };
    std::vector<Line> lines;
    lines.reserve(std::size_t(works.size()));
    for (const SettingWorkEntity& work : works) {
        // With a filter set, a work that has no applicability is left out as well, since an empty
        // optional differs from a filled one.
        if (applicabilityUuid && work.applicability_uuid != applicabilityUuid)
            continue;
        // An applicability that is unknown or absent gives an empty section title, and those works
        // sort to the front. The stable sort keeps the input order where section and title are
        // both equal.
        lines.push_back({work.applicability_uuid ? titles.value(*work.applicability_uuid) : QString(),
            work.title.value_or(QString()), &work});
    }
    // By character code, case-sensitive: QString's own order.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.section != b.section)
            return a.section < b.section;
        return a.title < b.title;
    });

    QString text = QStringLiteral("id;title;unit;price;price_exec;applicability;type;is_group\n");
    text.reserve(qsizetype(lines.size()) * 96 + text.size());
    for (const Line& line : lines) {
        const SettingWorkEntity& work = *line.work;
        const qint64 unit = work.measurement.value_or(0);
        text += QString::number(work.id.value_or(0));
        text += QLatin1Char(';');
        text += cleanField(line.title);
        text += QLatin1Char(';');
        // A unit code outside the list leaves the field empty but keeps its separators, so the
        // column count stays the same. A missing code reads as 0, the first unit.
        text += unit >= 0 && unit < unitNames.size() ? unitNames[qsizetype(unit)] : QString();
        text += QLatin1Char(';');
        text += priceText(work.price.value_or(0.0));
        text += QLatin1Char(';');
        text += priceText(work.priceExec.value_or(0.0));
        text += QLatin1Char(';');
        text += cleanField(line.section);
        text += QLatin1Char(';');
        text += QString::number(work.type.value_or(0));
        text += QLatin1Char(';');
        text += QString::number(work.isGroup.value_or(0));
        text += QLatin1Char('\n');
    }
    return text;
}

QCoro::Task<QString> AiContextBuilder::worksCsv(
    std::shared_ptr<const AppLocalizations> localizations, std::optional<QString> applicabilityUuid)
{
    // The catalogue of messages is held by a shared pointer taken by value, which keeps it alive
    // while the coroutine is suspended on these reads.
    const QList<SettingApplicabilityEntity> applicabilities = co_await m_applicabilities.getAllSettingApplicabilities();
    const QList<SettingWorkEntity> works = co_await m_works.getAllSettingWorks();
    co_return worksText(works, applicabilities, getMeasurementWork(*localizations), applicabilityUuid);
}

QCoro::Task<AiJson> AiContextBuilder::build(
    AiMode mode, std::shared_ptr<const AppLocalizations> localizations, std::optional<QString> applicabilityUuid)
{
    const QList<SettingApplicabilityEntity> applicabilities = co_await m_applicabilities.getAllSettingApplicabilities();
    const QStringList unitNames = getMeasurementWork(*localizations);

    AiJson context = AiJson::object();
    context["locale"] = contextUtf8(localizations->localeName());
    context["currency"] = contextUtf8(currencySymbol());
    context["unit"] = "m";
    AiJson sections = AiJson::array();
    for (const SettingApplicabilityEntity& applicability : applicabilities)
        sections.push_back(AiJson {{"uuid", applicability.uuid ? AiJson(contextUtf8(*applicability.uuid)) : AiJson()},
            {"title", applicability.title ? AiJson(contextUtf8(*applicability.title)) : AiJson()}});
    context["applicabilities"] = std::move(sections);
    AiJson measurements = AiJson::array();
    for (qsizetype i = 0; i < unitNames.size(); ++i)
        measurements.push_back(AiJson {{"code", i}, {"title", contextUtf8(unitNames[i])}});
    context["measurements"] = std::move(measurements);
    // Returns before the works are read, as this mode has no use for the attachment.
    if (mode == AiMode::estimate)
        co_return context;

    const QList<SettingWorkEntity> works = co_await m_works.getAllSettingWorks();
    QString attachment = worksText(works, applicabilities, unitNames, std::nullopt);
    // The size is measured in UTF-8 bytes, not characters: Cyrillic letters take two bytes, so
    // 150000 of them already exceed the limit. Without a current applicability there is nothing to
    // narrow by, and the full text is sent whatever its size.
    if (applicabilityUuid && attachment.toUtf8().size() > kWorksAttachmentLimit)
        attachment = worksText(works, applicabilities, unitNames, applicabilityUuid);
    context["works_attachment"] = contextUtf8(attachment);
    if (applicabilityUuid)
        context["current_applicability_uuid"] = contextUtf8(*applicabilityUuid);
    co_return context;
}
