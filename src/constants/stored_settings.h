#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The stored texts of the language, currency and length-unit settings and their
// conversion to and from the process-wide settings.

// (Their keys are rows of the preference table, PreferenceKeys.)

// A list of texts encoded twice: the list as compact JSON text, that text once more
// as a JSON string. ["ru","Русский"] is stored as "[\"ru\",\"Русский\"]" (quotes
// included); non-ASCII letters are written as they are.
QString encodeStoredList(const QStringList& list);

// Reads a doubly encoded list back. A blank text (empty or white space only) gives
// nullopt with an empty error; a text of any other shape than a JSON string holding
// a JSON array of texts gives nullopt and, when error is given, a description.
std::optional<QStringList> decodeStoredList(const QString& stored, QString* error = nullptr);

// Start-up: applies the stored currency list, then the stored language list, to the
// process-wide settings (a currency list needs 4 entries, a language list 2). A blank
// or null text counts as missing; a text of the wrong shape is treated as missing and
// written to the developer log in one line; start-up goes on with the defaults.
void applyStoredPreferences(const QString& storedCurrencyList, const QString& storedLanguageList);

// One length unit of input: typed lengths are divided by the multiplier to give metres.
struct LengthUnit {
    QString name; // "Метры"
    QString shortName; // "м."
    int multiplier = 1; // 1, 100 or 1000

    bool operator==(const LengthUnit&) const = default;
};

// The stored text of a length unit, stored unchanged under "Unit":
// {"Unit": "<name>", "ShortName": "<short name>", "Multiplier" : <multiplier>}
// (the blank before the colon of "Multiplier" belongs to the layout). The names are
// JSON-escaped, which leaves ordinary names exactly as they are.
QString unitText(const LengthUnit& unit);

// The unit written under "Unit" when the key is missing at start: metres with the
// Russian names "Метры" and "м.", whatever the interface language.
LengthUnit defaultLengthUnit();

// Reads a stored "Unit" text; nullopt when it is blank or not an object with a text
// "Unit", a text "ShortName" and a whole positive "Multiplier".
std::optional<LengthUnit> parseUnitText(const QString& text);
