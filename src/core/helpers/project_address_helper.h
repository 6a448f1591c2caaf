#pragma once

#include <QString>
#include <QStringList>

// The one-line address of a project: street, house, building and flat joined with
// ", ". House, building and flat carry the labels "д.", "корп.", "кв." when the
// language code begins with "ru" (any case) and "bld.", "corp.", "apt." otherwise,
// unless the typed value already begins with its label. A null or empty text stands
// for an absent value.
class ProjectAddressHelper {
public:
    static QStringList getParts(const QString& street, const QString& house, const QString& housing,
        const QString& flat, const QString& languageCode);
    static QString format(const QString& street, const QString& house, const QString& housing, const QString& flat,
        const QString& languageCode);
};
