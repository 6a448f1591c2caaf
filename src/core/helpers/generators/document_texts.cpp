/*
 * Turns project, work and company records into the short texts, and the one picture, that
 * documents print. The functions share no state and may be called in any order. Absent text fields
 * are mostly read as empty text, so a single emptiness test covers both a missing and a blank
 * value before the next fallback is tried. Two cases throw instead of falling back, an unknown
 * work unit and a logo file that exists but cannot be decoded, and so stop the document being
 * made.
 */
#include "core/helpers/generators/document_texts.h"

#include "core/helpers/generators/contract/contract_helpers.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/project_address_helper.h"
#include "l10n/app_localizations.h"

#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

namespace DocumentTexts {

QString contractNumber(const ProjectEntity& project)
{
    const QString number = project.contractNum.value_or(QString());
    if (!number.isEmpty())
        return number;
    return project.id ? QString::number(*project.id) : QString();
}

QString contractDate(const ProjectEntity& project, const QString& fallback)
{
    const QString date = project.contractDate.value_or(QString());
    if (date.isEmpty() || date == QLatin1String("0"))
        return fallback;
    return date;
}

QString createdDate(const ProjectEntity& project)
{
    if (!project.dateCreate)
        return {};
    // The day is the one in the local time zone, so the same instant can print as different dates
    // on machines in different zones.
    return project.dateCreate->toQDateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

QString workName(const QHash<QString, QString>& sections, const QString& sectionUuid, const QString& title)
{
    const auto it = sections.constFind(sectionUuid);
    if (it == sections.constEnd())
        return title;
    return it.value() + QStringLiteral(". ") + title;
}

QString workName(const QHash<QString, QString>& sections, const WorkEntity& work)
{
    // A work without a section is looked up under the empty uuid and shows its bare title as long
    // as the catalogue has no such key.
    return workName(sections, work.applicability_uuid.value_or(QString()), work.title.value_or(QString()));
}

QString workUnit(const QStringList& units, std::optional<qint64> measurement, const QString& workTitle)
{
    // This test has to come before the int cast and at(), which needs a valid index. With a list
    // of seven units, 0 to 6 pass, while 7, a negative index or no index throws.
    if (!measurement || *measurement < 0 || *measurement >= units.size())
        throw std::runtime_error(
            QStringLiteral("The work \"%1\" has an unknown unit (%2)")
                .arg(workTitle, measurement ? QString::number(*measurement) : QStringLiteral("none"))
                .toStdString());
    return units.at(int(*measurement));
}

QString taxRate(double percent)
{
    return NumberHelper::formatterDecimal().format(percent);
}

QString projectLine(const ProjectEntity& project, const QString& languageCode)
{
    QString line = project.title.value_or(QString());
    const QString address
        = ProjectAddressHelper::format(project.street.value_or(QString()), project.house.value_or(QString()),
            project.housing.value_or(QString()), project.flat.value_or(QString()), languageCode);
    if (!address.isEmpty())
        line += QStringLiteral(" | ") + address;
    return line;
}

QString clientSignatureName(const ProjectEntity& project, const QString& blank)
{
    const QString person = project.clientResponsiblePerson.value_or(QString());
    // The responsible person counts for the contract type "legal" only; for any other type the
    // client's own name is used even when a person is filled in.
    if (project.contractType.value_or(QString()) == QLatin1String("legal") && !person.isEmpty())
        return ContractHelpers::shortenName(person);
    const QString client = project.clientName.value_or(QString());
    if (!client.isEmpty())
        return ContractHelpers::shortenName(client);
    return blank;
}

QString contractorSignatureName(const SettingsEntity& settings, const QString& blank)
{
    const QString person = settings.responsiblePerson.value_or(QString());
    if (!person.isEmpty())
        return ContractHelpers::shortenName(person);
    const QString title = settings.title.value_or(QString());
    if (!title.isEmpty())
        return ContractHelpers::shortenName(title);
    return blank;
}

std::optional<QImage> companyLogo(const SettingsEntity& settings, const QString& documentsFolder)
{
    if (settings.getLogoShortName().isEmpty())
        return std::nullopt;
    const QString path = settings.getLogoPath(documentsFolder);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    QImageReader reader(path);
    QImage picture = reader.read();
    // The message takes its reason from the same reader that has just failed, so read() must run
    // before errorString().
    if (picture.isNull())
        throw std::runtime_error(
            QStringLiteral("The company logo %1 cannot be read: %2").arg(path, reader.errorString()).toStdString());
    return picture;
}

QString registrationLabel(const AppLocalizations& l10n, const SettingsEntity& settings)
{
    return ContractHelpers::isOOO(settings.title) ? l10n.ogrn() : l10n.ogrnip();
}

} // namespace DocumentTexts
