#pragma once

#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_work_repository.h"
#include "domain/entities/ai/ai_mode.h"
#include "domain/entities/ai/ai_tool_call.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class AppLocalizations;

// The context of a conversation's first request: the user's language, currency and
// units, the catalogue's applicabilities and, in the works mode, the whole works
// catalogue as text. Read from the local database on each call; keeps nothing.
class AiContextBuilder {
public:
    // A catalogue text above this many UTF-8 bytes is cut to the works of the
    // applicability the sheet was opened on (when it was).
    static constexpr qsizetype kWorksAttachmentLimit = 280000;

    AiContextBuilder(SettingApplicabilityRepository applicabilities, SettingWorkRepository works);

    // Members in order: "locale", "currency", "unit", "applicabilities",
    // "measurements"; in the works mode also "works_attachment" and, opened on an
    // applicability, "current_applicability_uuid".
    QCoro::Task<AiJson> build(
        AiMode mode, std::shared_ptr<const AppLocalizations> localizations, std::optional<QString> applicabilityUuid);
    // The works catalogue as "id;title;unit;price;price_exec;applicability;type;is_group"
    // lines, sorted by applicability title and then title; with an applicability
    // only its works.
    QCoro::Task<QString> worksCsv(
        std::shared_ptr<const AppLocalizations> localizations, std::optional<QString> applicabilityUuid = std::nullopt);

    // The catalogue text of the given records (no database): what worksCsv writes.
    static QString worksText(const QList<SettingWorkEntity>& works,
        const QList<SettingApplicabilityEntity>& applicabilities, const QStringList& unitNames,
        const std::optional<QString>& applicabilityUuid);
    // A title as one field: runs of ";", carriage returns and line feeds become one
    // blank, and the ends are trimmed.
    static QString cleanField(const QString& text);
    // A price as the text writes it: a whole value without decimals, any other with two.
    static QString priceText(double price);

private:
    SettingApplicabilityRepository m_applicabilities;
    SettingWorkRepository m_works;
};
