#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A typed text that is not a number.
class NumberFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// One number format of a locale: the locale's decimal style (grouping, at most a given
// number of decimals), its money style (grouping, exactly a given number of decimals,
// a text where the locale puts its currency sign) or a measure (the money style's
// number without a sign, then a no-break space and the unit, in every language).
class NumberFormat {
public:
    // The decimal style of the locale with at most maxDecimals decimals.
    static NumberFormat decimal(const QLocale& locale, int maxDecimals = 3);
    // The money style of the locale with exactly `decimals` decimals and `symbol` where
    // the locale puts its currency sign. An empty symbol shows no sign at all (and no
    // blank where it would have stood).
    static NumberFormat currency(const QLocale& locale, const QString& symbol, int decimals = 2);
    // A measure: exactly `decimals` decimals with the locale's grouping and decimal
    // sign, followed by a no-break space and `unit` ("25,00 m²", "25.00 m²"). An empty
    // unit shows the number alone.
    static NumberFormat unit(const QLocale& locale, const QString& unit, int decimals = 2);

    QString format(double value) const;

    const QLocale& locale() const { return m_locale; }
    const QString& symbol() const { return m_symbol; }

private:
    enum class Style { Decimal, Currency, Unit };
    NumberFormat(Style style, const QLocale& locale, const QString& symbol, int decimals);

    Style m_style;
    QLocale m_locale;
    QString m_symbol;
    int m_decimals;
};

// The shared number formats of screens and documents, and the conversions of typed
// text to numbers.
//
// The formats are built for the number locale "<language>-<country>": the language is
// the interface language (languageShortening, "ru" when empty), the country the
// system's. They are built on first use and rebuilt together by updateFormat(), which
// the currency settings call after changing the currency.
class NumberHelper {
public:
    // Decimal style, at most 3 decimals.
    static NumberFormat formatterDecimal();
    // Money style, 2 decimals, no sign.
    static NumberFormat formatter();
    // Money style, 2 decimals, the currency symbol of the time of building.
    static NumberFormat formatterCurrency();
    // An area: 2 decimals, then a no-break space and "m²".
    static NumberFormat formatterSquare();
    // A length: 2 decimals, then a no-break space and "m".
    static NumberFormat formatterPerimeter();
    // A measure in a unit of the caller's (a catalogue's "sq.m."): the number as
    // formatterSquare prints it, then a no-break space and `unit`.
    static NumberFormat formatterMeasure(const QString& unit);

    // Composes the locale once and rebuilds all five formats.
    static void updateFormat();

    // The number locale's name, e.g. "ru-RU", from the interface language and the
    // system's preferred locales.
    static QString composeLocaleName();
    static QString composeLocaleName(
        const QString& language, const QStringList& preferredLocales, const QString& systemLocale);
    // The QLocale for a composed name; a language the locale data does not know falls
    // back to Russian with the same country.
    static QLocale localeFor(const QString& localeName);
    // The system's country: the first preferred locale's (or, with none, the system
    // locale's) region in canonical upper-case form; "RU" when there is none.
    static QString systemCountryCode(const QStringList& preferredLocales, const QString& systemLocale);

    // Typed text to a number: "," counts as the decimal point; blanks and no-break
    // spaces are ignored; the empty text is 0. Throws NumberFormatError otherwise.
    static double stringToDouble(const QString& text);
    // Typed text of digits only to a whole number; the empty text is 0. Throws
    // NumberFormatError for any other character (signs and blanks included) and for
    // numbers out of range.
    static int stringToInt(const QString& text);
    // The text for an entry field: empty for 0, otherwise the decimal digits.
    static QString intToStringEmpty(int value);
    // An amount as an entry field is filled with it, so that stringToDouble reads it
    // back in every language: the number locale's decimal sign, no grouping, at most
    // two decimals ("1234,5" in Russian, "1234.5" in English).
    static QString amountFieldText(double value);
};
