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
    // currency words of the current currency setting.
    static QString formatAmountInWords(const AppLocalizations& l10n, double amount);

    // currency_main / currency_fraction of the current currency code (normalised);
    // when the catalogue has no word for it, the word stored with the currency setting.
    static QString currencyMain(const AppLocalizations& l10n);
    static QString currencyFraction(const AppLocalizations& l10n);

    // Upper-cased, with "RUB" read as "RUR" and "MDL" as "LEU".
    static QString normalizeCurrencyCode(const QString& code);

private:
    static bool isSupported(const QString& code);
    static QString normalizeLangCode(const std::optional<QString>& code);
};
