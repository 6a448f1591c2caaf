#pragma once

#include <QString>

#include <optional>

class AppLocalizations;

// The language of generated documents and the money amounts they write in words.
class CurrencyWordsHelper {
public:
    // The language code of a document: the interface language when it is one of the
    // 21, else the company settings' language when that is, else "ru". Both are
    // normalised first (trimmed, lower-cased, cut at the first "_" or "-").
    static QString resolveDocumentLangCode(const std::optional<QString>& settingsLanguage);
    static QString resolveDocumentLangCode(
        const std::optional<QString>& settingsLanguage, const QString& interfaceLanguage);

    // "1 500 (Одна тысяча пятьсот) рублей 00 копеек": the amount rounded up to a whole
    // number, formatted with NumberHelper::formatter(), its words capitalised, then the
    // currency words of the current currency setting, each in the form its number
    // asks for ("1 (Один) рубль", "2 (Два) рубля", "00 копеек").
    // An amount whose whole number is past NumbersToWordsRussian::kLargest (or that is
    // no number at all) cannot be written in words: throws std::range_error with
    // numbersAmountTooLarge, which the document export shows; nothing is written.
    static QString formatAmountInWords(const AppLocalizations& l10n, double amount);

    // The word of the main or the fractional unit of a currency code (normalised) for
    // `count` of them, in the form the catalogue's language gives that number. A code
    // the catalogue has no words for takes the word stored with the currency setting,
    // the same for every number.
    static QString mainUnitWord(const AppLocalizations& l10n, const QString& code, qint64 count);
    static QString fractionWord(const AppLocalizations& l10n, const QString& code, qint64 count);
    // The same for the current currency setting.
    static QString currencyMain(const AppLocalizations& l10n, qint64 count);
    static QString currencyFraction(const AppLocalizations& l10n, qint64 count);

    // Upper-cased, with "RUB" read as "RUR" and "MDL" as "LEU".
    static QString normalizeCurrencyCode(const QString& code);

private:
    static bool isSupported(const QString& code);
    static QString normalizeLangCode(const std::optional<QString>& code);
};
