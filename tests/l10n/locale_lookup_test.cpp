// Choice of a language class for a locale, the unsupported-locale error and the
// loaders for code outside the screens.
#include "l10n/app_localizations.h"

#include "core/helpers/currency_words_helper.h"
#include "l10n/system_locale.h"

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

// A locale with the class and code it must lead to. The class is held by pointer because
// std::type_info cannot be copied; the object behind typeid lives until the program ends.
struct LookupCase {
    AppLocale locale;
    const std::type_info* cls;
    QString localeName;
};

class LocaleLookup : public ::testing::TestWithParam<LookupCase> { };

TEST_P(LocaleLookup, GivesTheLanguageClass)
{
    const auto& c = GetParam();
    // The delegate must claim the locale before it is looked up, so that isSupported and the
    // lookup cannot disagree unnoticed.
    ASSERT_TRUE(AppLocalizations::delegate.isSupported(c.locale)) << c.locale.toString().toStdString();
    const auto l10n = lookupAppLocalizations(c.locale);
    ASSERT_TRUE(l10n);
    // typeid applied to a reference to a polymorphic class gives the class of the object itself,
    // here the language's class and not AppLocalizations.
    const AppLocalizations& ref = *l10n;
    EXPECT_EQ(typeid(ref), *c.cls) << c.locale.toString().toStdString();
    EXPECT_EQ(l10n->localeName(), c.localeName);
    // The delegate's load gives the same class at once.
    const auto loaded = AppLocalizations::delegate.load(c.locale);
    const AppLocalizations& loadedRef = *loaded;
    EXPECT_EQ(typeid(loadedRef), *c.cls);
    // Each load is a fresh instance.
    EXPECT_NE(loaded.get(), l10n.get());
}

// Only the language subtag decides: Russian with region UA is still Russian, and Serbian with
// script Latn gets the one Serbian class. "mo" is mapped to Romanian, so its localeName is "ro"
// and not the code asked for.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleLookup,
    ::testing::Values(LookupCase {AppLocale("ru"), &typeid(AppLocalizationsRu), "ru"},
        LookupCase {AppLocale("ru", {}, "RU"), &typeid(AppLocalizationsRu), "ru"},
        LookupCase {AppLocale("ru", {}, "UA"), &typeid(AppLocalizationsRu), "ru"},
        LookupCase {AppLocale::fromName("ru_KZ"), &typeid(AppLocalizationsRu), "ru"},
        LookupCase {AppLocale("mo"), &typeid(AppLocalizationsRo), "ro"},
        LookupCase {AppLocale::fromName("mo-MD"), &typeid(AppLocalizationsRo), "ro"},
        LookupCase {AppLocale("sr"), &typeid(AppLocalizationsSr), "sr"},
        LookupCase {AppLocale("sr", "Latn"), &typeid(AppLocalizationsSr), "sr"},
        LookupCase {AppLocale("sr", "Cyrl", "RS"), &typeid(AppLocalizationsSr), "sr"},
        LookupCase {AppLocale::fromName("sr_Latn_ME"), &typeid(AppLocalizationsSr), "sr"},
        LookupCase {AppLocale("en", {}, "US"), &typeid(AppLocalizationsEn), "en"},
        LookupCase {AppLocale("uz", "Latn"), &typeid(AppLocalizationsUz), "uz"}));

TEST(LocaleLookupAll, EveryCodeGivesItsOwnClassWithItsCodeAsLocaleName)
{
    // The comparison includes the order, so the codes must come out sorted alphabetically; a new
    // language goes into its sorted place.
    const QStringList expected = {"az", "be", "bg", "cs", "en", "et", "hu", "hy", "ka", "kk", "ky", "lt", "lv", "pl",
        "ro", "ru", "sk", "sr", "tg", "uk", "uz"};
    EXPECT_EQ(appLocalizationsLanguageCodes(), expected);
    QSet<QString> classes;
    for (const auto& code : expected) {
        const auto l10n = lookupAppLocalizations(AppLocale(code));
        EXPECT_EQ(l10n->localeName(), code);
        const AppLocalizations& ref = *l10n;
        // The form of name() depends on the compiler, so the names are only compared with each
        // other. Two codes sharing a class would leave fewer than 21 entries in the set.
        classes.insert(QString::fromLatin1(typeid(ref).name()));
    }
    EXPECT_EQ(classes.size(), 21);
}

// A refused locale and the way the error message must spell it, with underscores between the
// subtags.
struct UnsupportedCase {
    AppLocale locale;
    QString shown;
};

class UnsupportedLocale : public ::testing::TestWithParam<UnsupportedCase> { };

TEST_P(UnsupportedLocale, IsRefusedWithTheLocaleInTheMessage)
{
    const auto& c = GetParam();
    EXPECT_FALSE(AppLocalizations::delegate.isSupported(c.locale));
    const QString prefix
        = QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". ").arg(c.shown);
    // The error is caught by hand because its text is examined, which EXPECT_THROW would not
    // allow. FAIL() ends the test if load returns normally.
    try {
        AppLocalizations::delegate.load(c.locale);
        FAIL() << "no error for " << c.shown.toStdString();
    } catch (const AppLocalizationsError& e) {
        EXPECT_TRUE(e.message().startsWith(prefix)) << e.message().toStdString();
        EXPECT_GT(e.message().size(), prefix.size()); // and a second sentence
    }
    // The direct lookup must refuse as well, since code can call it without going through the
    // delegate.
    EXPECT_THROW(lookupAppLocalizations(c.locale), AppLocalizationsError);
}

// Language codes are matched by case, so "RU" and "Ru-RU" are refused although "ru" is supported.
// An empty code is refused too and leaves nothing between the quotes.
INSTANTIATE_TEST_SUITE_P(Locales, UnsupportedLocale,
    ::testing::Values(UnsupportedCase {AppLocale("de"), "de"}, UnsupportedCase {AppLocale("zh"), "zh"},
        UnsupportedCase {AppLocale("zh", "Hans", "CN"), "zh_Hans_CN"},
        UnsupportedCase {AppLocale("de", {}, "AT"), "de_AT"}, UnsupportedCase {AppLocale("RU"), "RU"},
        UnsupportedCase {AppLocale::fromName("Ru-RU"), "Ru_RU"}, UnsupportedCase {AppLocale(""), ""}));

TEST(LocaleLookupDelegate, NeverReloads)
{
    EXPECT_FALSE(AppLocalizations::delegate.shouldReload(AppLocalizations::delegate));
}

TEST(AppLocaleName, ReadsTheSubtagsOfALocaleName)
{
    // Both '_' and '-' separate subtags, and the encoding after the dot is dropped. A four-letter
    // subtag is read as the script, two letters or three digits as the region.
    EXPECT_EQ(AppLocale::fromName("ru_RU.UTF-8"), AppLocale("ru", {}, "RU"));
    EXPECT_EQ(AppLocale::fromName("sr-Cyrl-RS"), AppLocale("sr", "Cyrl", "RS"));
    EXPECT_EQ(AppLocale::fromName("es_419"), AppLocale("es", {}, "419"));
    // The deprecated code "iw" is replaced by "he" while the name is read.
    EXPECT_EQ(AppLocale::fromName("iw").languageCode(), "he");
    EXPECT_EQ(AppLocale::fromQLocale(QLocale(QLocale::Ukrainian, QLocale::Ukraine)), AppLocale("uk", {}, "UA"));
}

TEST(LoadByCode, GivesTheCatalogueOfABareCodeOrRefuses)
{
    EXPECT_EQ(loadAppLocalizations("ru")->localeName(), "ru");
    // A full locale name works here too: the region is ignored and the language's catalogue is
    // returned.
    EXPECT_EQ(loadAppLocalizations("kk_KZ")->localeName(), "kk");
    EXPECT_THROW(loadAppLocalizations("de"), AppLocalizationsError);
}

struct SystemCase {
    QString systemLocale;
    QString expected;
};

class SystemLanguage : public ::testing::TestWithParam<SystemCase> {
protected:
    // The preferred locales set by a test stay in force for the whole process. Clearing them here,
    // which happens even after a failed assertion, keeps them from leaking into other tests.
    void TearDown() override { setSystemPreferredLocales(std::nullopt); }
};

TEST_P(SystemLanguage, FallsBackToEnglishInsteadOfFailing)
{
    // Must come before the load, which reads the preferred locales.
    setSystemPreferredLocales(QStringList {GetParam().systemLocale});
    const auto l10n = loadSystemAppLocalizations();
    ASSERT_TRUE(l10n);
    EXPECT_EQ(l10n->localeName(), GetParam().expected);
}

// Unlike loadAppLocalizations, which throws for "de", the system loader gives English for an
// unsupported language and for the "C" locale.
INSTANTIATE_TEST_SUITE_P(Systems, SystemLanguage,
    ::testing::Values(SystemCase {"ru-RU", "ru"}, SystemCase {"uk_UA.UTF-8", "uk"}, SystemCase {"mo-MD", "ro"},
        SystemCase {"de-DE", "en"}, SystemCase {"zh-Hans-CN", "en"}, SystemCase {"C", "en"}));

} // namespace

TEST(LocaleNames, DocumentLanguageReadsOnlyTheLowerCasedLeadingSubtag)
{
    // The documents' rule: no deprecated-code mapping ("mo" is not Romanian here) and
    // no encoding cut; an unsupported interface language falls to the settings', then "ru".
    struct Case {
        const char* interface;
        std::optional<QString> settings;
        const char* expected;
    };
    // " UK-ua " is trimmed, cut at the dash and lower-cased to "uk". "en.UTF-8" is cut only at the
    // dash, which leaves "en.utf", no supported code, so with no settings it ends at "ru". "_x"
    // has an empty leading subtag, so the settings' "pl_PL" gives "pl".
    for (const Case& c : {Case {"en_US", std::nullopt, "en"}, Case {" UK-ua ", std::nullopt, "uk"},
             Case {"mo", std::nullopt, "ru"}, Case {"en.UTF-8", std::nullopt, "ru"},
             Case {"_x", QStringLiteral("pl_PL"), "pl"}, Case {"", QStringLiteral("KK"), "kk"}})
        EXPECT_EQ(CurrencyWordsHelper::resolveDocumentLangCode(c.settings, QString::fromUtf8(c.interface)),
            QString::fromUtf8(c.expected))
            << c.interface;
}
