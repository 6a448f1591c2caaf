#include "core/helpers/project_address_helper.h"

#include <QRegularExpression>

namespace {

// Lower case without any white space: the form in which a value and its label are
// compared.
QString compareForm(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString form = text.toLower();
    form.remove(whiteSpace);
    return form;
}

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

} // namespace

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
