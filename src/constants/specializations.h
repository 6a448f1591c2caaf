#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;

// The contractor specialisations offered for choice. The user's choice is stored as
// the title in the language of the moment (or, for "other", a text of their own).
class Specializations {
public:
    // The 18 titles in their fixed order, from "turnkey renovation team" to "other".
    static QStringList getSpecializations(const AppLocalizations& loc);
    // The first specialisation (turnkey renovation team).
    static QString getDefaultSpecialization(const AppLocalizations& loc);
    // True when the text is the current language's title of "other".
    static bool isOther(const AppLocalizations& loc, const QString& text);
};
