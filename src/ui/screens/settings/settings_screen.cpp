/*
 * Builds the settings hub: entry rows that open other pages, a surveyor switch and a theme card.
 * The first show with a scope connects the session and the shared city holder, starts load() and
 * queues the tutorial check; later shows refresh the user, request a sync and redraw the values.
 * The theme lives in m_night, which stays empty until load() ends: the controls edit it,
 * saveTheme() passes it to the notifier, and showTheme() copies it back to the controls.
 * Coroutines here are started without being awaited, so they check a QPointer to the page after a
 * wait before touching it.
 */
#include "ui/screens/settings/settings_screen.h"

#include "bloc/city/city_bloc.h"
#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "cubit/preferences/preferences_cubit.h"
#include "domain/entities/city_entity.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/city_screen.h"
#include "ui/screens/settings/currency_screen.h"
#include "ui/screens/settings/language_screen.h"
#include "ui/screens/settings/units_screen.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/tour_overlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSettingsScreenTag = QStringLiteral("SettingsScreen");

QCheckBox* makeSwitch(QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// The size is in pixels, so it does not follow the screen's font scaling as a point size would;
// wrapping lets long translations take more lines.
QLabel* makeLabel(QWidget* parent, int pixelSize, bool secondary = false)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setWordWrap(true);
    if (secondary)
        label->setProperty("textRole", QStringLiteral("secondary"));
    return label;
}

// Holds the storage until the write has ended; the hub does not wait for it.
QCoro::Task<> storeSurveyorMode(std::shared_ptr<PreferenceStorage> storage, bool on)
{
    // The caller drops the task, so an exception has to be caught here. After a failed write the
    // switch keeps the position the user gave it.
    try {
        co_await storage->setSurveyorMode(on);
    } catch (const std::exception& e) {
        devLog(kSettingsScreenTag, QStringLiteral("surveyor mode not stored: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

SettingsScreen::SettingsScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(12, 8, 12, 20), 8);
    QWidget* content = scroll.content;
    auto* list = scroll.column;
    layout->addWidget(scroll.area);

    // The id serves twice: as the object name that entry() looks up and as the key showSettings()
    // branches on, so a new row needs a branch there too. The action copies the id because it
    // outlives this constructor, while the layout and content captured by reference are used only
    // during it.
    auto makeEntry = [&](const QString& id, const QString& picture) {
        auto* entry = new EntryRow(picture, content);
        entry->setObjectName(id);
        entry->setAction([this, id] { showSettings(id); });
        QVBoxLayout* inner = nullptr;
        QFrame* card = FormKit::card(content, &inner, 0);
        inner->addWidget(entry);
        list->addWidget(card);
        return entry;
    };
    m_profileHeading = FormKit::heading(content);
    list->addWidget(m_profileHeading);
    m_company = makeEntry(QStringLiteral("company"), QStringLiteral("assets/images/icons/grey/about_company.svg"));
    m_details = makeEntry(QStringLiteral("details"), QStringLiteral("assets/images/icons/grey/details.svg"));
    m_account = makeEntry(QStringLiteral("account"), QStringLiteral("assets/images/icons/grey/personal.svg"));
    m_appHeading = FormKit::heading(content);
    list->addWidget(m_appHeading);
    m_city = makeEntry(QStringLiteral("city"), {});
    m_currency = makeEntry(QStringLiteral("currency"), {});
    m_language = makeEntry(QStringLiteral("language"), {});
    m_units = makeEntry(QStringLiteral("units"), {});
    list->addWidget(buildSurveyorCard(content));
    m_themeHeading = FormKit::heading(content);
    list->addWidget(m_themeHeading);
    list->addWidget(buildThemeCard(content));
    list->addStretch();

    m_drawer = DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::settings));
}

// Surveyor mode: stored at once, not awaited.
QWidget* SettingsScreen::buildSurveyorCard(QWidget* content)
{
    QVBoxLayout* surveyorLayout = nullptr;
    m_surveyorCard = FormKit::card(content, &surveyorLayout);
    auto* surveyorRow = new QHBoxLayout;
    auto* surveyorTexts = new QVBoxLayout;
    m_surveyorTitle = makeLabel(m_surveyorCard, 16);
    m_surveyorDesc = makeLabel(m_surveyorCard, 13, true);
    surveyorTexts->addWidget(m_surveyorTitle);
    surveyorTexts->addWidget(m_surveyorDesc);
    // The stretch of 1 gives the texts the spare width, while the switch keeps its own size.
    surveyorRow->addLayout(surveyorTexts, 1);
    m_surveyor = makeSwitch(m_surveyorCard);
    m_surveyor->setObjectName(QStringLiteral("surveyor"));
    surveyorRow->addWidget(m_surveyor, 0, Qt::AlignVCenter);
    surveyorLayout->addLayout(surveyorRow);
    // clicked comes from the user's action and not from setChecked, so load() can set the switch
    // without writing the value back.
    connect(m_surveyor, &QCheckBox::clicked, this, [this](bool on) {
        if (AppScope* scope = AppScope::of(this))
            storeSurveyorMode(scope->container().get<PreferenceStorage>(), on);
    });
    return m_surveyorCard;
}

// The theme: dark or light by hand, or dark between two hours.
QWidget* SettingsScreen::buildThemeCard(QWidget* content)
{
    QVBoxLayout* themeLayout = nullptr;
    m_themeCard = FormKit::card(content, &themeLayout);
    // The loader and the controls share the card; showTheme() shows one and hides the other,
    // depending on whether m_night is set.
    m_themeLoader = new LoaderWidget({}, m_themeCard);
    themeLayout->addWidget(m_themeLoader);
    m_themeControls = new QWidget(m_themeCard);
    auto* controls = new QVBoxLayout(m_themeControls);
    controls->setContentsMargins(0, 0, 0, 0);
    auto* darkRow = new QHBoxLayout;
    m_darkTitle = makeLabel(m_themeControls, 16);
    m_dark = makeSwitch(m_themeControls);
    darkRow->addWidget(m_darkTitle, 1);
    darkRow->addWidget(m_dark);
    controls->addLayout(darkRow);
    auto* divider = new QFrame(m_themeControls);
    divider->setFrameShape(QFrame::HLine);
    controls->addWidget(divider);
    auto* autoRow = new QHBoxLayout;
    m_autoTitle = makeLabel(m_themeControls, 16);
    m_auto = makeSwitch(m_themeControls);
    autoRow->addWidget(m_autoTitle, 1);
    autoRow->addWidget(m_auto);
    controls->addLayout(autoRow);
    m_autoDesc = makeLabel(m_themeControls, 13, true);
    controls->addWidget(m_autoDesc);
    auto* hours = new QHBoxLayout;
    // Returns the box and hands its label back through the pointer, so retranslate() can set the
    // text later. Hours 0 to 23 are added in order, which makes an item's index equal to its hour;
    // the handlers and showTheme() rely on that.
    auto hourField = [&](QLabel** label) {
        auto* column = new QVBoxLayout;
        *label = makeLabel(m_themeControls, 13, true);
        auto* box = new QComboBox(m_themeControls);
        for (int h = 0; h < 24; ++h)
            box->addItem(QString::number(h), h);
        column->addWidget(*label);
        column->addWidget(box);
        hours->addLayout(column, 1);
        return box;
    };
    m_from = hourField(&m_fromLabel);
    m_to = hourField(&m_toLabel);
    controls->addLayout(hours);
    themeLayout->addWidget(m_themeControls);
    // Hidden until load() has set m_night. The handlers below dereference m_night without a check,
    // so the controls must not be usable before then.
    m_themeControls->hide();

    // Flips the stored value instead of reading the box; an unset value counts as light, so the
    // first click stores true. showTheme() then sets the box from the result.
    connect(m_dark, &QCheckBox::clicked, this, [this] {
        m_night->isNight = !m_night->isNight.value_or(false);
        saveTheme();
    });
    connect(m_auto, &QCheckBox::clicked, this, [this](bool on) {
        m_night->isAutoNight = on;
        saveTheme();
    });
    // activated is sent for a choice by the user, not for setCurrentIndex, so showTheme() can move
    // the boxes without starting another save. The index is stored directly as the hour: the item
    // "7" has index 7.
    connect(m_from, &QComboBox::activated, this, [this](int index) {
        m_night->from = index;
        saveTheme();
    });
    connect(m_to, &QComboBox::activated, this, [this](int index) {
        m_night->to = index;
        saveTheme();
    });
    return m_themeCard;
}

// Searches by the object name given in the constructor; an id without a row gives null.
EntryRow* SettingsScreen::entry(const QString& id) const
{
    return findChild<EntryRow*>(id);
}

void SettingsScreen::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->settings());
    m_profileHeading->setText(l->profile());
    m_appHeading->setText(l->settings_app());
    m_themeHeading->setText(l->theme());
    m_company->setTitle(l->about_company_title());
    m_company->setSubtitle(l->about_company_desc());
    m_details->setTitle(l->requisites());
    m_details->setSubtitle(l->requisites_desc());
    m_account->setTitle(l->account());
    m_city->setTitle(l->city_field());
    m_currency->setTitle(l->currency());
    m_language->setTitle(l->language());
    m_units->setTitle(l->units());
    m_surveyorTitle->setText(l->lumora_pro_surveyor_title());
    m_surveyorDesc->setText(l->lumora_pro_surveyor_desc());
    m_darkTitle->setText(l->dark_theme());
    m_autoTitle->setText(l->auto_theme_title());
    m_autoDesc->setText(l->auto_theme_desc());
    m_fromLabel->setText(l->from());
    m_toLabel->setText(l->to());
    // The values are redrawn as well, because the text for a city not selected depends on the
    // language.
    refreshValues();
}

void SettingsScreen::refreshValues()
{
    // A name made only of spaces counts as no city.
    m_city->setValue(m_cityName.trimmed().isEmpty() ? l10n()->not_selected() : m_cityName);
    m_currency->setValue(currencyShortening());
    m_language->setValue(languageTitle());
    QString unit;
    if (AppScope* scope = AppScope::of(this)) {
        // Read from the storage on each call, so a unit changed elsewhere is picked up. A missing
        // or unreadable text leaves the value empty.
        const QString text
            = scope->container().get<PreferenceStorage>()->value(PreferenceKeys::unit).value_or(QString());
        if (const auto parsed = parseUnitText(text))
            unit = parsed->name;
    }
    m_units->setValue(unit);
}

void SettingsScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    AppScope* scope = AppScope::of(this);
    // Leaves before m_created is set, so the one-time setup still runs at a later show that has a
    // scope.
    if (!scope)
        return;
    AppContainer& container = scope->container();
    auto session = container.get<UserSession>();
    if (!m_created) {
        m_created = true;
        container.analytics().logScreenView(QStringLiteral("settings"));
        // With this page as the context, the connection ends when the page is destroyed, even if
        // the session lives on.
        connect(session.get(), &UserSession::stateChanged, this, [this](const UserSessionState& state) {
            if (state.isUserData())
                refreshValues();
        });
        // The city follows the shared holder for as long as the hub lives, so a
        // choice made on the city page shows here on return.
        m_cityBloc = scope->holder<CityBloc>();
        // Connected before the event is added, so that a state change caused by it is not missed.
        connect(m_cityBloc.get(), &CityBloc::changed, this, &SettingsScreen::onCityState);
        m_cityBloc->add(CitySelectedInitEvent {});
        load();
        QPointer<SettingsScreen> self(this);
        // A zero delay puts the check off until control returns to the event loop, after this show
        // event has been handled.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->maybeShowTutorial();
        });
    }
    // Every time the hub shows: fresh user data and the company details reconciled.
    session->refresh();
    scope->holder<SyncEngine>()->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettings), {}});
    // Run on later shows too, since the values may have changed while the hub was hidden.
    refreshValues();
}

// Reads the surveyor switch first, then the theme. If the first read throws, the second is
// skipped, the switch stays as it was and the theme falls back to its defaults.
QCoro::Task<> SettingsScreen::load()
{
    QPointer<SettingsScreen> self(this);
    std::shared_ptr<PreferenceStorage> storage = AppScope::of(this)->container().get<PreferenceStorage>();
    try {
        const bool surveyor = co_await storage->getSurveyorMode();
        // Checked after each wait, since the page may have been destroyed meanwhile.
        if (!self)
            co_return;
        m_surveyor->setChecked(surveyor);
        refreshValues();
        const NightThemeEntity night = co_await storage->getNightTheme();
        if (!self)
            co_return;
        m_night = night;
    } catch (const std::exception& e) {
        devLog(kSettingsScreenTag, QStringLiteral("settings not read: ") + QString::fromUtf8(e.what()));
        // An exception can also arrive after the page is gone, so the check comes before m_night
        // is touched; the log line above uses no member.
        if (!self)
            co_return;
        // The card offers the defaults rather than staying on its loader.
        m_night = NightThemeEntity::defaults();
    }
    // Reached after both a good read and a failed one, so the loader gives way to the controls in
    // either case.
    showTheme();
}

void SettingsScreen::onCityState()
{
    // Other states of the holder are ignored and the last name stays. A loaded state without a
    // city clears the name, which refreshValues() shows as not selected.
    if (const auto* loaded = std::get_if<CitySelectedInitState>(&m_cityBloc->state())) {
        m_cityName = loaded->city ? loaded->city->name : QString();
        refreshValues();
    }
}

void SettingsScreen::showTheme()
{
    m_themeLoader->setVisible(!m_night);
    m_themeControls->setVisible(m_night.has_value());
    if (!m_night)
        return;
    // defaults() has to provide both hours: they are dereferenced below even when m_night has its
    // own, because the argument of value_or is evaluated first.
    const NightThemeEntity defaults = NightThemeEntity::defaults();
    m_dark->setChecked(m_night->isNight.value_or(false));
    m_auto->setChecked(m_night->isAutoNight.value_or(false));
    // Keeps the index within the 24 items, as an index outside them would leave the box with
    // nothing chosen: a stored 30 shows as 23 and -1 as 0. Only the display is limited; m_night
    // keeps its value.
    m_from->setCurrentIndex(std::clamp(m_night->from.value_or(*defaults.from), 0, 23));
    m_to->setCurrentIndex(std::clamp(m_night->to.value_or(*defaults.to), 0, 23));
}

// Passes on the whole entity, so a change to one control carries the other three values with it.
// The controls are then redrawn from m_night, whether or not a notifier was there to take it.
void SettingsScreen::saveTheme()
{
    if (!m_night)
        return;
    if (AppScope* scope = AppScope::of(this))
        if (ThemeNotifier* notifier = scope->themeNotifier())
            notifier->saveSettings(*m_night);
    showTheme();
}

void SettingsScreen::showSettings(const QString& id)
{
    // Without a navigator nothing opens. This check also covers openUnits(), which uses
    // navigator() unchecked; an id that matches no branch is ignored.
    Navigator* navigator = this->navigator();
    if (!navigator)
        return;
    if (id == QLatin1String("company"))
        navigator->pushNamed(QString::fromLatin1(Routes::settingsCompany));
    else if (id == QLatin1String("details"))
        navigator->pushNamed(QString::fromLatin1(Routes::settingsDetails));
    else if (id == QLatin1String("account"))
        navigator->pushNamed(QString::fromLatin1(Routes::deleteAccount));
    else if (id == QLatin1String("units"))
        openUnits();
    else if (id == QLatin1String("city"))
        navigator->push(navigator->makePage<CityScreen>());
    else if (id == QLatin1String("currency"))
        navigator->push(navigator->makePage<CurrencyScreen>());
    else if (id == QLatin1String("language"))
        navigator->push(navigator->makePage<LanguageScreen>());
}

QCoro::Task<> SettingsScreen::openUnits()
{
    // The wait lasts as long as the units page is open, and the hub may be destroyed in that time.
    // The result itself is not used: the unit is read again from the storage.
    QPointer<SettingsScreen> self(this);
    co_await navigator()->pushForResult(navigator()->makePage<UnitsScreen>());
    if (self)
        self->refreshValues();
}

// Reads whether the tour was already shown and, if not, calls showTutorial() after a delay,
// provided the hub is still visible by then.
void SettingsScreen::maybeShowTutorial()
{
    QPointer<SettingsScreen> self(this);
    // The page comes in as a parameter, not a capture: a coroutine copies its parameters into its
    // own frame, while captures belong to the lambda object, which is gone once this function
    // returns with the read still waiting.
    auto check = [](QPointer<SettingsScreen> self) -> QCoro::Task<> {
        std::shared_ptr<PreferenceStorage> storage = AppScope::of(self)->container().get<PreferenceStorage>();
        const std::optional<bool> shown = co_await storage->getTutorialSettingsShown();
        // A flag that was never stored counts as not shown.
        if (!self || shown.value_or(false))
            co_return;
        QTimer::singleShot(AppScope::timingsOf(self).settingsTourDelayMs, self, [self] {
            if (self && self->isVisible())
                self->showTutorial();
        });
    };
    // The coroutine dereferences the scope without a check, so it is started only when there is
    // one.
    if (AppScope::of(this))
        check(self);
}

void SettingsScreen::showTutorial()
{
    // The overlay is built at most once for each hub object, whatever the stored flag says.
    if (m_tutorialStarted)
        return;
    m_tutorialStarted = true;
    const auto l = l10n();
    const QList<TourTarget> targets {
        {QStringLiteral("CompanyDetails"), m_company, l->settings_tour_company()},
        {QStringLiteral("DarkTheme"), m_themeCard, l->settings_tour_theme()},
        {QStringLiteral("Units"), m_units, l->settings_tour_units()},
        {QStringLiteral("CurrencyLanguage"), m_currency, l->settings_tour_currency()},
        {QStringLiteral("City"), m_city, l->settings_tour_city()},
        {QStringLiteral("Account"), m_account, l->settings_tour_account()},
    };
    m_tour = new TourOverlay(targets, l->cancel(), window());
    if (AppScope* scope = AppScope::of(this))
        m_tour->rememberIn(scope->container().get<PreferenceStorage>(), PreferenceKeys::tutorialSettingsShown);
    QPointer<SettingsScreen> self(this);
    // The same delay has already passed once in maybeShowTutorial(), so with 300 ms the tour
    // starts about 600 ms after the flag was read. Visibility is checked again because the user
    // may have left meanwhile, and m_tour is a QPointer, so an overlay already destroyed is
    // skipped.
    QTimer::singleShot(AppScope::timingsOf(this).settingsTourDelayMs, this, [self] {
        if (self && self->isVisible() && self->m_tour)
            self->m_tour->start();
    });
}
