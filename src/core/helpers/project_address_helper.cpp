/*
 * Builds a one-line address in two ways that follow the same idea: trim the value, compare it with
 * its label regardless of case and white space, and add the label only where it is lacking. The
 * screen form takes its wording from the localization, which may put the word after the value; the
 * other form has fixed labels in front, chosen by language code. Parts that are blank after
 * trimming are dropped, so no stray separators appear.
 */
#include "core/helpers/project_address_helper.h"

#include "domain/entities/project_entity.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

#include <optional>

namespace {

// Lower case without any white space: the form in which a value and its label are
// compared.
QString compareForm(const QString& text)
{
    // Compiled once and reused. The Unicode option makes \s match no-break spaces as well.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString form = text.toLower();
    form.remove(whiteSpace);
    return form;
}

// With the label "корп.", "2" becomes "корп. 2", while "Корп. 2" and "корп 2" are returned as
// typed, the latter through the label without its dot.
QString withLabel(const QString& value, const QString& label)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString valueForm = compareForm(trimmed);
    const QString labelForm = compareForm(label);
    if (valueForm.startsWith(labelForm))
        return trimmed;
    QString bareLabel = labelForm;
    bareLabel.remove(u'.');
    if (!bareLabel.isEmpty() && valueForm.startsWith(bareLabel))
        return trimmed;
    return label + u' ' + trimmed;
}

// A value put into its language's pattern, unless it already carries the pattern's
// word where the pattern puts it (before the value, or after it as in "5 үй"); empty
// when there is no value.
template <typename Pattern>
QString inPattern(const std::optional<QString>& value, Pattern pattern)
{
    const QString trimmed = value.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return {};
    // A private-use character stands in for the value to learn where the pattern puts it: if the
    // filled pattern starts with the marker, the word comes after it.
    const QChar marker(0xE001);
    const bool wordAfter = pattern(QString(marker)).trimmed().startsWith(marker);
    const QString valueForm = compareForm(trimmed);
    const auto carries = [&](const QString& word) {
        return !word.isEmpty() && (wordAfter ? valueForm.endsWith(word) : valueForm.startsWith(word));
    };
    // An empty value leaves just the pattern's own word, reduced to the comparison form.
    QString word = compareForm(pattern(QString()));
    if (carries(word))
        return trimmed;
    // Second attempt without dot and colon, so that a word typed without its punctuation is
    // recognised too.
    word.remove(u'.');
    word.remove(u':');
    if (carries(word))
        return trimmed;
    return pattern(trimmed);
}

} // namespace

QString ProjectAddressHelper::formatForScreen(const ProjectEntity& project, const AppLocalizations& loc)
{
    QStringList parts;
    const QString street = project.street.value_or(QString()).trimmed();
    if (!street.isEmpty())
        parts << street;
    const QString house = inPattern(project.house, [&loc](const QString& v) { return loc.project_address_house(v); });
    const QString housing
        = inPattern(project.housing, [&loc](const QString& v) { return loc.project_address_housing(v); });
    const QString flat = inPattern(project.flat, [&loc](const QString& v) { return loc.project_address_flat(v); });
    for (const QString& part : {house, housing, flat}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

QStringList ProjectAddressHelper::getParts(const QString& street, const QString& house, const QString& housing,
    const QString& flat, const QString& languageCode)
{
    const bool russian = languageCode.toLower().startsWith(QStringLiteral("ru"));
    QStringList parts;
    const QString streetPart = street.trimmed();
    if (!streetPart.isEmpty())
        parts << streetPart;
    const QString labels[3][2] = {
        {QStringLiteral("д."), QStringLiteral("bld.")},
        {QStringLiteral("корп."), QStringLiteral("corp.")},
        {QStringLiteral("кв."), QStringLiteral("apt.")},
    };
    // Row i of the labels belongs to values[i]; both arrays must keep the same order, which is
    // also the output order.
    const QString* values[3] = {&house, &housing, &flat};
    for (int i = 0; i < 3; ++i) {
        const QString part = withLabel(*values[i], labels[i][russian ? 0 : 1]);
        if (!part.isEmpty())
            parts << part;
    }
    return parts;
}

QString ProjectAddressHelper::format(const QString& street, const QString& house, const QString& housing,
    const QString& flat, const QString& languageCode)
{
    return getParts(street, house, housing, flat, languageCode).join(QStringLiteral(", "));
}
