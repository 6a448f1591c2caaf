#pragma once

#include "domain/entities/city_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/settings_entity.h"
#include "domain/entities/user_entity.h"
#include "domain/entities/work_entity.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class AppLocalizations;

// What the estimate and act writers read besides the project data, read on the UI
// thread before generation so the writers touch no store.
struct DocumentInputs {
    SettingsEntity settings;
    std::optional<UserEntity> user; // estimates
    std::optional<CityEntity> city; // acts
    QString languageCode = QStringLiteral("ru"); // the document language
    QDate today;
    QStringList fontFamilies; // PDF writers: the registered document fonts
    QString documentsFolder; // where the company logo lies
};

// Texts every estimate and act writer shows the same way.
namespace DocumentTexts {

// The contract number: contractNum, or the project id when it is empty.
QString contractNumber(const ProjectEntity& project);
// The contract date, or the fallback when it is empty or "0" (no date chosen).
QString contractDate(const ProjectEntity& project, const QString& fallback);
// dateCreate as dd.MM.yyyy, or the empty text.
QString createdDate(const ProjectEntity& project);

// "<section>. <title>"; a work whose section is not in the catalogue shows its title
// alone.
QString workName(const QHash<QString, QString>& sections, const WorkEntity& work);
QString workName(const QHash<QString, QString>& sections, const QString& sectionUuid, const QString& title);
// The unit name at a work unit index; throws std::runtime_error naming the work when
// the index is not one of the seven.
QString workUnit(const QStringList& units, std::optional<qint64> measurement, const QString& workTitle);

// The tax rate in the number locale's decimal format: 20 -> "20", 12.5 -> "12,5"
// in Russian.
QString taxRate(double percent);

// The project title, then " | " and the one-line address when it has one.
QString projectLine(const ProjectEntity& project, const QString& languageCode);

// Signature names: the legal client's responsible person, else the client, else the
// blank; the company's responsible person, else its name, else the blank.
QString clientSignatureName(const ProjectEntity& project, const QString& blank);
QString contractorSignatureName(const SettingsEntity& settings, const QString& blank);
// The label of the company's registration number, as the contracts give it: a
// company's (ООО, "общество") "ОГРН", an entrepreneur's "ОГРНИП", in the document
// language.
QString registrationLabel(const AppLocalizations& l10n, const SettingsEntity& settings);
inline const QString kSignatureBlank = QStringLiteral("____________________");
inline const QString kSignatureLine = QStringLiteral("____________/");

// The logo of the company details: nothing when no name is set or its file is
// missing; throws std::runtime_error when the file is there but no readable picture.
std::optional<QImage> companyLogo(const SettingsEntity& settings, const QString& documentsFolder);

} // namespace DocumentTexts
