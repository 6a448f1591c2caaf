#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;
class ProjectEntity;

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

    // The one-line address as the screens show it: the street as typed, then house,
    // building and flat, each in the interface language's own pattern for it
    // ("д. 5" in Russian, "5 үй" in Kazakh); parts without a value are left out, the
    // rest joined with ", ". A value that already carries its part's word ("дом 5")
    // is shown as typed.
    static QString formatForScreen(const ProjectEntity& project, const AppLocalizations& loc);
};
