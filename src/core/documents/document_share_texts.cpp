#include "core/documents/document_share_texts.h"

#include "domain/entities/project_entity.h"

namespace {

QString textOrEmpty(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

QString labelled(const QString& label, const std::optional<QString>& value, const QString& tail)
{
    const QString v = textOrEmpty(value);
    return v.isEmpty() ? QString() : label + v + tail;
}

} // namespace

namespace DocumentShareTexts {

QString labelledAddressPart(const ProjectEntity& p)
{
    const QString street = textOrEmpty(p.street);
    if (street.isEmpty())
        return QString();
    const QString blank = QStringLiteral(" ");
    return blank + QStringLiteral("ул. ") + street + blank
        + labelled(QStringLiteral("д."), p.house, QStringLiteral(",")) + blank
        + labelled(QStringLiteral("к."), p.housing, QStringLiteral(",")) + blank
        + labelled(QStringLiteral("кв."), p.flat, QString());
}

QString addressPart(const ProjectEntity& p)
{
    const QString street = textOrEmpty(p.street);
    if (street.isEmpty())
        return QString();
    const QString blank = QStringLiteral(" ");
    return blank + street + blank + labelled(QString(), p.house, QStringLiteral(",")) + blank
        + labelled(QString(), p.housing, QStringLiteral(",")) + blank + textOrEmpty(p.flat);
}

QString subject(const ProjectEntity& p, const QString& prefix)
{
    return prefix + textOrEmpty(p.title) + QStringLiteral(", ") + textOrEmpty(p.street) + QLatin1Char(' ')
        + textOrEmpty(p.house) + QLatin1Char(' ') + textOrEmpty(p.housing) + QStringLiteral(", ") + textOrEmpty(p.flat);
}

QString message(const ProjectEntity& p)
{
    return QStringLiteral("Клиент: ") + textOrEmpty(p.clientName) + QStringLiteral("\nТелефон: ")
        + textOrEmpty(p.clientPhone) + QStringLiteral("\nE-mail: ") + textOrEmpty(p.clientEmail)
        + QStringLiteral("\nАдрес: ") + textOrEmpty(p.street) + QStringLiteral(" д.") + textOrEmpty(p.house)
        + textOrEmpty(p.housing) + QStringLiteral(", кв. ") + textOrEmpty(p.flat);
}

} // namespace DocumentShareTexts
