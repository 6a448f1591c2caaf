#include "core/documents/document_share_texts.h"

#include "domain/entities/project_entity.h"

namespace {

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

QString labelled(const QString& label, const std::optional<QString>& value, const QString& tail)
{
    const QString v = text(value);
    return v.isEmpty() ? QString() : label + v + tail;
}

} // namespace

namespace DocumentShareTexts {

QString labelledAddressPart(const ProjectEntity& p)
{
    const QString street = text(p.street);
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
    const QString street = text(p.street);
    if (street.isEmpty())
        return QString();
    const QString blank = QStringLiteral(" ");
    return blank + street + blank + labelled(QString(), p.house, QStringLiteral(",")) + blank
        + labelled(QString(), p.housing, QStringLiteral(",")) + blank + text(p.flat);
}

QString subject(const ProjectEntity& p, const QString& prefix)
{
    return prefix + text(p.title) + QStringLiteral(", ") + text(p.street) + QLatin1Char(' ') + text(p.house)
        + QLatin1Char(' ') + text(p.housing) + QStringLiteral(", ") + text(p.flat);
}

QString message(const ProjectEntity& p)
{
    return QStringLiteral("Клиент: ") + text(p.clientName) + QStringLiteral("\nТелефон: ") + text(p.clientPhone)
        + QStringLiteral("\nE-mail: ") + text(p.clientEmail) + QStringLiteral("\nАдрес: ") + text(p.street)
        + QStringLiteral(" д.") + text(p.house) + text(p.housing) + QStringLiteral(", кв. ") + text(p.flat);
}

} // namespace DocumentShareTexts
