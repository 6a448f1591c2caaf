#pragma once

#include <QString>

#include <optional>

// One preference of the store: its stored name, the kind of value (the type) and
// the value a missing entry stands for (none: the caller decides).
template <typename T>
struct PreferenceKey {
    const char* name;
    std::optional<T> fallback = std::nullopt;

    QString storedName() const { return QString::fromLatin1(name); }
};

// The preference table: every key of the store, once. A new flag is one row here,
// read and written with PreferenceStorage::get / set.
namespace PreferenceKeys {
// Records kept as JSON text; each has its own methods on PreferenceStorage.
inline const PreferenceKey<QString> user {"user"};
inline const PreferenceKey<QString> settings {"settings"};
inline const PreferenceKey<QString> city {"city"};
inline const PreferenceKey<QString> point {"point"};
inline const PreferenceKey<QString> nightTheme {"nightThemeKey"};
// Lists of texts encoded twice (encodeStoredList) and the length unit's text.
inline const PreferenceKey<QString> languageList {"languageList"};
inline const PreferenceKey<QString> currencyList {"currencyList"};
inline const PreferenceKey<QString> unit {"Unit"};
// Plain values.
inline const PreferenceKey<QString> specialization {"specialization"};
inline const PreferenceKey<QString> userPhone {"userPhone"};
inline const PreferenceKey<QString> deviceToken {"deviceToken"};
inline const PreferenceKey<double> complexScale {"complexScale"};
inline const PreferenceKey<bool> vibrationEnabled {"vibrationEnabled", true};
inline const PreferenceKey<bool> surveyorMode {"surveyorMode", false};
// The tax the estimate was last sent with; every send screen starts from it.
inline const PreferenceKey<bool> lastIncludeTax {"lastIncludeTax", false};
inline const PreferenceKey<double> lastTaxPercent {"lastTaxPercent", 0.0};
inline const PreferenceKey<bool> lastTaxIncludedInPrice {"lastTaxIncludedInPrice", false};
// A company-details change not yet accepted by the server.
inline const PreferenceKey<bool> settingsUploadPending {"settingsUploadPending"};
// The accounts (user ids, comma-separated) whose sections, and whose stages, this
// device has merged from the server before it first uploaded its own with replace.
inline const PreferenceKey<QString> sectionsMergedAccounts {"syncSectionsMergedAccounts"};
inline const PreferenceKey<QString> stagesMergedAccounts {"syncStagesMergedAccounts"};
// Shown-once flags: true once shown, missing before.
inline const PreferenceKey<bool> wizardShown {"wizardShown"};
inline const PreferenceKey<bool> welcome {"welcome"};
inline const PreferenceKey<bool> tutorialDrawerShown {"tutorialDrawerShown"};
inline const PreferenceKey<bool> tutorialProjectsShown {"tutorialProjectsShown"};
inline const PreferenceKey<bool> tutorialMaterialsShown {"tutorialMaterialsShown"};
inline const PreferenceKey<bool> tutorialApplicabilitiesShown {"tutorialApplicabilitiesShown"};
inline const PreferenceKey<bool> tutorialStepsShown {"tutorialStepsShown"};
inline const PreferenceKey<bool> tutorialWorksShown {"tutorialWorksShown"};
inline const PreferenceKey<bool> tutorialSettingsShown {"tutorialSettingsShown"};
inline const PreferenceKey<bool> tutorialAccountShown {"tutorialAccountShown"};
inline const PreferenceKey<bool> tutorialRoomsShown {"tutorialRoomsShown"};
// The sketch editor's gesture coach was closed once; absent counts as not.
inline const PreferenceKey<bool> complex2GestureCoachShown {"complex2GestureCoachShown", false};
} // namespace PreferenceKeys
