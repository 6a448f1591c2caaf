/*
 * Puts a project's address and client fields together into texts for file names and the share
 * sheet. Absent fields count as empty texts throughout. The two address parts return nothing
 * without a street and drop the label and comma of an empty field, whereas subject and message
 * keep their separators and labels whatever is filled in.
 */
#include "core/documents/document_share_texts.h"

#include "domain/entities/project_entity.h"

#include <QRegularExpression>

namespace {

QString textOrEmpty(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// An empty value takes its label and tail with it: "5" with "д." and "," gives "д.5,", an absent
// house gives nothing.
QString labelled(const QString& label, const std::optional<QString>& value, const QString& tail)
{
    const QString v = textOrEmpty(value);
    return v.isEmpty() ? QString() : label + v + tail;
}

// Whether a typed street already says what kind of street it is ("ул. Ленина",
// "улица Мира", "Ленинский проспект", "пр-т Мира"), so that no "ул." goes before it.
bool namesItsKind(const QString& street)
{
    static const QString kinds = QStringLiteral(
        "ул|улица|пр|пр-т|просп|проспект|пер|переулок|б-р|бул|бульвар|ш|шоссе|наб|набережная|пл|площадь|проезд|"
        "пр-д|мкр|мкр-н|микрорайон|туп|тупик|аллея|ал|кв-л|квартал|линия|тракт|спуск|тер|территория");
    // A kind at the start must be followed by a dot, a blank or the end, so "Прудовая" is not
    // taken for "пр".
    static const QRegularExpression first(QStringLiteral("^(?:%1)(?:\\.|\\s|$)").arg(kinds),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A kind at the end needs a blank before it, so that the last letters of a longer word do not
    // count.
    static const QRegularExpression last(QStringLiteral("\\s(?:%1)\\.?$").arg(kinds),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Trimming serves the test alone; the street goes into the text as it was typed.
    const QString trimmed = street.trimmed();
    return first.match(trimmed).hasMatch() || last.match(trimmed).hasMatch();
}

} // namespace

namespace DocumentShareTexts {

// Street "Мира", house 5 and flat 12 without housing give " ул. Мира д.5,  кв.12", with two blanks
// where the housing would stand.
QString labelledAddressPart(const ProjectEntity& p)
{
    const QString street = textOrEmpty(p.street);
    if (street.isEmpty())
        return QString();
    const QString blank = QStringLiteral(" ");
    return blank + (namesItsKind(street) ? QString() : QStringLiteral("ул. ")) + street + blank
        + labelled(QStringLiteral("д."), p.house, QStringLiteral(",")) + blank
        + labelled(QStringLiteral("к."), p.housing, QStringLiteral(",")) + blank
        + labelled(QStringLiteral("кв."), p.flat, QString());
}

// The same fields give " Мира 5,  12" here.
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

// Each label stays even when its value is absent, so the message keeps four lines.
QString message(const ProjectEntity& p)
{
    return QStringLiteral("Клиент: ") + textOrEmpty(p.clientName) + QStringLiteral("\nТелефон: ")
        + textOrEmpty(p.clientPhone) + QStringLiteral("\nE-mail: ") + textOrEmpty(p.clientEmail)
        + QStringLiteral("\nАдрес: ") + textOrEmpty(p.street) + QStringLiteral(" д.") + textOrEmpty(p.house)
        + textOrEmpty(p.housing) + QStringLiteral(", кв. ") + textOrEmpty(p.flat);
}

} // namespace DocumentShareTexts
