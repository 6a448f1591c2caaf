/*
 * Decides how a party is named and which date a contract carries, from the project and company
 * records alone. The functions keep no state between calls. getPartiesSimpleIntro() joins the two
 * party labels, and partyLabel() builds each one from partyName() and, when isOOO() accepts the
 * name, a director clause. Missing values become underscore blanks for handwriting, so the
 * sentence stays complete.
 */
#include "core/helpers/generators/contract/contract_helpers.h"

#include "domain/entities/project_entity.h"
#include "domain/entities/settings_entity.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace {
const QString kLabelBlank = QStringLiteral("_____________________________"); // 29
const QString kNameBlank = QStringLiteral("_____________________"); // 21
const QString kDirectorClause = QStringLiteral(", в лице директора ");
const QString kContractorRole = QStringLiteral(", именуемый в дальнейшем «Подрядчик», и ");
const QString kClientRole = QStringLiteral(", именуемый в дальнейшем «Заказчик»");

// The director clause is added for a limited company only; for other parties the director argument
// is ignored.
QString partyLabel(const std::optional<QString>& name, const std::optional<QString>& director)
{
    QString label = ContractHelpers::partyName(name);
    if (ContractHelpers::isOOO(name)) {
        label += kDirectorClause;
        label += director && !director->isEmpty() ? *director : kLabelBlank;
    }
    return label;
}
} // namespace

// "Иванов Иван Иванович" gives "Иванов И. И.", "Иванов Иван" gives "Иванов И.", and a single word
// is returned whole. Words after the third are dropped.
QString ContractHelpers::shortenName(const QString& name)
{
    if (name.isEmpty())
        return kNameBlank;
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    // Trimming before the split keeps empty words out of the list, so words[0] is the surname even
    // when the name starts with spaces.
    const QStringList words = name.trimmed().split(whitespace);
    if (words.size() == 1)
        return words.first();
    QString shortName = words[0] + QLatin1Char(' ') + words[1].left(1) + QLatin1Char('.');
    if (words.size() >= 3)
        shortName += QLatin1Char(' ') + words[2].left(1) + QLatin1Char('.');
    return shortName;
}

// A substring test on the lowered name, so the company form may stand before or after the proper
// name.
bool ContractHelpers::isOOO(const std::optional<QString>& name)
{
    if (!name || name->isEmpty())
        return false;
    const QString lower = name->toLower();
    return lower.contains(QStringLiteral("ооо")) || lower.contains(QStringLiteral("общество"));
}

// Blanks are trimmed for the test only; a real name is returned with its spacing untouched.
QString ContractHelpers::partyName(const std::optional<QString>& name)
{
    return name && !name->trimmed().isEmpty() ? *name : kLabelBlank;
}

bool ContractHelpers::contractorMissing(const SettingsEntity& settings)
{
    return !settings.title || settings.title->trimmed().isEmpty();
}

bool ContractHelpers::isClientLegalEntity(const ProjectEntity& project)
{
    return project.clientInn && !project.clientInn->isEmpty();
}

QString ContractHelpers::_getContractorLabel(const SettingsEntity& settings)
{
    return partyLabel(settings.title, settings.responsiblePerson);
}

QString ContractHelpers::_getClientLabel(const ProjectEntity& project)
{
    return partyLabel(project.clientName, project.clientResponsiblePerson);
}

QString ContractHelpers::getPartiesSimpleIntro(const SettingsEntity& settings, const ProjectEntity& project)
{
    return _getContractorLabel(settings) + kContractorRole + _getClientLabel(project) + kClientRole;
}

QString ContractHelpers::getContractDateString(const ProjectEntity& project)
{
    const QString stored = project.contractDate.value_or(QString());
    if (!stored.isEmpty() && stored != QLatin1String("0"))
        return stored.trimmed();
    // The timestamp is converted to local time before the day is taken, because the day can
    // differ: 22:30 UTC on the 3rd is already the 4th at UTC+3.
    const QDate created
        = project.dateCreate ? project.dateCreate->toQDateTime().toLocalTime().date() : QDate::currentDate();
    return created.toString(QStringLiteral("dd.MM.yyyy"));
}
