/*
 * Keeps six language and currency settings for the whole process behind one mutex, next to fixed
 * tables of languages, currencies and status colours. A setting starts unset, and its first read
 * stores the default, so later reads return that same value until a setter, an apply function or
 * the reset changes it. Getters return copies, so callers hold no reference into the shared state.
 * The language default comes from matching the system's first preferred locale against the
 * supported codes.
 */
#include "constants/constants.h"

#include "l10n/app_localizations.h"
#include "l10n/system_locale.h"

#include <QMutex>

namespace {

// An empty optional means "not set". An empty string is a set value and does not bring the default
// back.
struct ProcessSettings {
    std::optional<QString> languageShortening;
    std::optional<QString> languageTitle;
    std::optional<QString> currencySymbol;
    std::optional<QString> currencyShortening;
    std::optional<QString> currencyToEstimateMain;
    std::optional<QString> currencyToEstimateComponent;
};

QMutex& settingsMutex()
{
    // Created on first use, so a call during static initialisation of another source file still
    // finds a constructed mutex.
    static QMutex mutex;
    return mutex;
}

ProcessSettings& settings()
{
    static ProcessSettings value;
    return value;
}

// Caller holds the mutex.
const QString& languageShorteningLocked()
{
    std::optional<QString>& value = settings().languageShortening;
    // The detection runs with the mutex held, so nothing it calls may use the getters or setters
    // here: the mutex is not recursive, and a second lock would hang.
    if (!value)
        value = detectDefaultLanguageCode();
    return *value;
}

// The member pointer picks the setting, so one function serves all the settings with a simple
// default. The fallback is worked out by the caller before the lock is taken.
QString readOr(std::optional<QString> ProcessSettings::*field, const QString& fallback)
{
    QMutexLocker lock(&settingsMutex());
    std::optional<QString>& value = settings().*field;
    if (!value)
        value = fallback;
    // The copy for the caller is made before the lock is released.
    return *value;
}

void write(std::optional<QString> ProcessSettings::*field, const QString& text)
{
    QMutexLocker lock(&settingsMutex());
    settings().*field = text;
}

} // namespace

QString languageShortening()
{
    QMutexLocker lock(&settingsMutex());
    return languageShorteningLocked();
}

void setLanguageShortening(const QString& value)
{
    write(&ProcessSettings::languageShortening, value);
}

QString languageTitle()
{
    QMutexLocker lock(&settingsMutex());
    std::optional<QString>& value = settings().languageTitle;
    // Uses the locked variant because languageShortening() would lock the mutex again. The title
    // is stored on its own: if both defaults were read as "en", a later
    // setLanguageShortening("ru") leaves the title at "en".
    if (!value)
        value = languageShorteningLocked();
    return *value;
}

void setLanguageTitle(const QString& value)
{
    write(&ProcessSettings::languageTitle, value);
}

QString currencySymbol()
{
    return readOr(&ProcessSettings::currencySymbol, QStringLiteral("₽"));
}

void setCurrencySymbol(const QString& value)
{
    write(&ProcessSettings::currencySymbol, value);
}

QString currencyShortening()
{
    // The default is the first row of the currency table, so reordering that table changes it. The
    // symbol and word defaults are literals and have to be kept in step with that row.
    return readOr(&ProcessSettings::currencyShortening, currencies().first().code);
}

void setCurrencyShortening(const QString& value)
{
    write(&ProcessSettings::currencyShortening, value);
}

QString currencyToEstimateMain()
{
    return readOr(&ProcessSettings::currencyToEstimateMain, QStringLiteral("рублей"));
}

void setCurrencyToEstimateMain(const QString& value)
{
    write(&ProcessSettings::currencyToEstimateMain, value);
}

QString currencyToEstimateComponent()
{
    return readOr(&ProcessSettings::currencyToEstimateComponent, QStringLiteral("копеек"));
}

void setCurrencyToEstimateComponent(const QString& value)
{
    write(&ProcessSettings::currencyToEstimateComponent, value);
}

void applyCurrencyPreferences(const std::optional<QStringList>& list)
{
    // A short or absent list leaves all four values as they were; entries past the fourth are
    // ignored.
    if (!list || list->size() < 4)
        return;
    // One lock spans the four writes, so no getter runs while the list is half applied. Calling
    // the setters instead would lock four times and allow that.
    QMutexLocker lock(&settingsMutex());
    settings().currencySymbol = list->at(0);
    settings().currencyShortening = list->at(1);
    settings().currencyToEstimateMain = list->at(2);
    settings().currencyToEstimateComponent = list->at(3);
}

void applyLanguagePreferences(const std::optional<QStringList>& list)
{
    if (!list || list->size() < 2)
        return;
    QMutexLocker lock(&settingsMutex());
    settings().languageShortening = list->at(0);
    settings().languageTitle = list->at(1);
}

void resetProcessSettings()
{
    QMutexLocker lock(&settingsMutex());
    // Clearing the language also means that the next read detects the system locale again.
    settings() = ProcessSettings {};
}

const QStringList& supportedLanguageCodes()
{
    static const QStringList codes = [] {
        QStringList list;
        // Built once, in the order of appLanguages(); later calls return the same list.
        for (const AppLanguage& language : appLanguages())
            list << language.code;
        return list;
    }();
    return codes;
}

QString detectDefaultLanguageCode(const QStringList& preferredLocales)
{
    const QString fallback = QStringLiteral("en");
    // An empty list stands for an undetermined locale, which no supported code matches.
    if (preferredLocales.isEmpty())
        return fallback;
    // Both sides are brought to canonical form before comparing, so a different spelling of the
    // same language code still matches.
    QStringList supported;
    for (const QString& code : supportedLanguageCodes())
        supported << canonicalLanguageCode(code);
    // Only the first locale counts: with German first and Russian second the result is "en",
    // although Russian is supported. On a match the canonical code is returned, not the spelling
    // in the supported list.
    const QString code = localeLanguageCode(preferredLocales.first());
    return supported.contains(code) ? code : fallback;
}

QString detectDefaultLanguageCode()
{
    return detectDefaultLanguageCode(systemPreferredLocales());
}

QStringList CurrencyInfo::toPreferenceList() const
{
    // The symbol comes before the code here, unlike in the struct. The euro gives "€", "EUR",
    // "евро", "евроцентов", which applyCurrencyPreferences() reads back by position.
    return {symbol, code, mainWord, fractionWord};
}

const QList<CurrencyInfo>& currencies()
{
    // Each row is filled by position: code, name, symbol, main word, fraction word. A new currency
    // belongs at the end, because inserting one earlier shifts the index of those after it.
    static const QList<CurrencyInfo> list {
        {QStringLiteral("RUR"), QStringLiteral("Российский рубль"), QStringLiteral("₽"), QStringLiteral("рублей"),
            QStringLiteral("копеек")},
        {QStringLiteral("EUR"), QStringLiteral("Евро"), QStringLiteral("€"), QStringLiteral("евро"),
            QStringLiteral("евроцентов")},
        {QStringLiteral("USD"), QStringLiteral("Доллар США"), QStringLiteral("$"), QStringLiteral("долларов"),
            QStringLiteral("центов")},
        {QStringLiteral("UAH"), QStringLiteral("Украинская гривна"), QStringLiteral("грн."), QStringLiteral("гривен"),
            QStringLiteral("копеек")},
        {QStringLiteral("BYN"), QStringLiteral("Белорусский рубль"), QStringLiteral("Br"),
            QStringLiteral("беларусских рублей"), QStringLiteral("копеек")},
        {QStringLiteral("AZN"), QStringLiteral("Азербайджанский манат"), QStringLiteral("₼"),
            QStringLiteral("манатов"), QStringLiteral("гяпиков")},
        {QStringLiteral("AMD"), QStringLiteral("Армянский драм"), QStringLiteral("դր."), QStringLiteral("драмов"),
            QStringLiteral("лум")},
        {QStringLiteral("GEL"), QStringLiteral("Грузинский лари"), QStringLiteral("₾"), QStringLiteral("лари"),
            QStringLiteral("тетри")},
        {QStringLiteral("KZT"), QStringLiteral("Казахстанский тенге"), QStringLiteral("тңг"), QStringLiteral("тенге"),
            QStringLiteral("тиынов")},
        {QStringLiteral("KGS"), QStringLiteral("Киргизский сом"), QStringLiteral("сом"), QStringLiteral("сомов"),
            QStringLiteral("тыйынов")},
        {QStringLiteral("MDL"), QStringLiteral("Молдавский лей"), QStringLiteral("lei"), QStringLiteral("леев"),
            QStringLiteral("баней")},
        {QStringLiteral("TJS"), QStringLiteral("Таджикистанский сомони"), QStringLiteral("смн."),
            QStringLiteral("сомони"), QStringLiteral("дирамов")},
        {QStringLiteral("TMT"), QStringLiteral("Туркменистанский манат"), QStringLiteral("m."),
            QStringLiteral("манатов"), QStringLiteral("тенге")},
        {QStringLiteral("UZS"), QStringLiteral("Узбекский сум"), QStringLiteral("сўм"), QStringLiteral("сумов"),
            QStringLiteral("тийинов")},
    };
    return list;
}

QColor getProjectStatusColor(int status)
{
    // The status is the index, and each value is alpha, red, green, blue, with alpha FF for
    // opaque. Status 1 gives 0xFF87CEEB.
    static const QRgb colors[] = {
        0xFF808080,
        0xFF87CEEB,
        0xFF66CDAA,
        0xFF32CD32,
        0xFFFFEBCD,
        0xFFDB4432,
        0xFFB0E2FF,
        0xFF103B0F,
    };
    // The upper bound is the last index of the table and must change along with it, or the lookup
    // would read past the end.
    if (status < 0 || status > 7)
        return QColor::fromRgba(0xFF808080);
    return QColor::fromRgba(colors[status]);
}

QColor getReportStatusColor(std::optional<int> status)
{
    // The order differs from the project table, so the two are not interchangeable: status 1 is
    // 0xFFFFEBCD here.
    static const QRgb colors[] = {
        0xFF808080,
        0xFFFFEBCD,
        0xFF87CEEB,
        0xFF66CDAA,
        0xFFDB4432,
        0xFF32CD32,
    };
    // The absent case is tested first, since the comparisons after it dereference the optional.
    if (!status || *status < 0 || *status > 5)
        return QColor::fromRgba(0xFF808080);
    return QColor::fromRgba(colors[*status]);
}
