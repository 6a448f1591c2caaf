/*
 * Lets the user change the saved city and specialisation, storing each change at once with no
 * confirm button. start() connects to the bloc and asks for the saved choice, which comes back
 * through onState(). Choosing a city saves it, looks up and saves its store, saves the
 * specialisation, and then asks the bloc to load again. persistSpecialization() also requests the
 * settings sync; it runs after a city choice, on a change in the block and before the page is
 * left.
 */
#include "ui/screens/account/city_screen.h"

#include "core/services/sync_engine.h"
#include "domain/internet_storage/city_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/account/city_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CityScreen::CityScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(16, 60, 16, 16), 10);
    m_heading = new QLabel(scroll.content);
    m_heading->setWordWrap(true);
    QFont big = m_heading->font();
    big.setPixelSize(28);
    big.setBold(true);
    m_heading->setFont(big);
    scroll.column->addWidget(m_heading);
    m_hint = new QLabel(scroll.content);
    m_hint->setWordWrap(true);
    scroll.column->addWidget(m_hint);

    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 12));
    m_city = new CityTypeAhead(scroll.content);
    m_city->setOnChosen([this](const CityEntity& city) { onCitySelected(city); });
    inner->addWidget(m_city);

    m_store = new CityStoreLine(scroll.content);
    scroll.column->addWidget(m_store);

    m_specialization = new SpecializationBlock(scroll.content);
    m_specialization->setOnChanged([this] { persistSpecialization(); });
    scroll.column->addWidget(m_specialization);
    scroll.column->addStretch();
    layout->addWidget(scroll.area);
    showStore();
    QMetaObject::invokeMethod(this, &CityScreen::start, Qt::QueuedConnection);
}

CityScreen::~CityScreen() = default;

void CityScreen::start()
{
    // Runs once, inside the window: queued after construction, or earlier when an
    // action comes first.
    if (m_started || !AppScope::of(this))
        return;
    m_started = true;
    m_bloc = AppScope::of(this)->holder<CityBloc>();
    m_city->setSearch(std::shared_ptr<CitySearchRepository>(m_bloc, &m_bloc->search()));
    // Connected before the event is added, so the answer to it cannot be missed.
    connect(m_bloc.get(), &CityBloc::changed, this, &CityScreen::onState);
    m_bloc->add(CitySelectedInitEvent {});
    loadSavedSpecialization();
}

TypeAheadField* CityScreen::cityField() const
{
    return m_city->typeAhead();
}

QLabel* CityScreen::storeMessage() const
{
    return m_store->label();
}

QLabel* CityScreen::cityError() const
{
    return m_city->error();
}

QComboBox* CityScreen::specializations() const
{
    return m_specialization->list();
}

QLineEdit* CityScreen::otherField() const
{
    return m_specialization->otherField();
}

void CityScreen::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->city_field());
    m_heading->setText(l->city_select());
    m_hint->setText(l->city_kelbrun());
    m_city->retranslate(*l);
    m_specialization->retranslate(*l);
    showStore();
}

// Reacts only to the loaded state and takes city and store from it together; other states leave
// the screen as it is.
void CityScreen::onState()
{
    if (auto loaded = std::get_if<CitySelectedInitState>(&m_bloc->state())) {
        m_currentCity = loaded->city;
        m_currentStore = loaded->store;
        m_city->setCityName(m_currentCity ? m_currentCity->name : QString());
        showStore();
    }
}

// The previous name is read before m_currentCity is replaced, as it is compared after the lookup.
// The city is saved before the lookup, so it is kept whatever the retailer answers. m_busy stays
// set until the last write, and a city chosen meanwhile is ignored.
QCoro::Task<> CityScreen::onCitySelected(CityEntity city)
{
    start();
    if (m_busy || !m_bloc)
        co_return;
    QPointer<CityScreen> self(this);
    std::shared_ptr<CityBloc> bloc = m_bloc;
    const QString previous = m_currentCity ? m_currentCity->name : QString();
    m_busy = true;
    m_currentCity = city;
    m_city->setCityName(city.name);
    m_city->setBusy(true);
    showStore();
    co_await bloc->preferences().setCity(city);
    const BaseStoreLookup lookup = co_await bloc->search().lookUpBaseStoreForCity(city);
    if (!self)
        co_return;
    // Refers to the lookup kept in the coroutine's own frame, so it stays valid across the waits
    // below.
    const std::optional<BaseStoreResultEntity>& store = lookup.store;
    m_storeLookupFailed = lookup.failed;
    // A found store replaces the old one. Without one, choosing the same city again leaves
    // m_storeMessage as it was, so a store already shown stays on screen; only a different name,
    // compared through foldName, turns it off.
    if (store) {
        m_currentStore = store;
        m_storeMessage = true;
        co_await bloc->preferences().setBaseStore(store);
        if (!self)
            co_return;
    } else if (CityBloc::foldName(previous) != CityBloc::foldName(city.name)) {
        // A new city without an answer: the old store's message would be wrong.
        m_storeMessage = false;
    }
    co_await persistSpecialization();
    if (!self)
        co_return;
    // Cleared before showStore(), which would otherwise draw the loading line again.
    m_busy = false;
    m_city->setBusy(false);
    showStore();
    bloc->add(CitySelectedInitEvent {});
}

// m_currentStore counts only while m_storeMessage is set, so a store left from another city is not
// shown. The last call serves both a store to show and no city at all.
void CityScreen::showStore()
{
    const auto l = l10n();
    if (m_busy) {
        m_store->showLoading(l->loading());
        return;
    }
    const std::optional<BaseStoreResultEntity> shown = m_storeMessage ? m_currentStore : std::nullopt;
    if (m_currentCity && !shown) {
        m_store->showNoStore(m_storeLookupFailed ? l->city_store_unreachable() : l->city_no_store_found());
        return;
    }
    const QString prices = shown ? l->will_show_prices() + QLatin1Char(' ') + shown->point.name : QString();
    m_store->showStore(shown, prices, l->city_no_kelbrun());
}

// The bloc is held locally for the wait, and the block is filled only if the page still exists.
QCoro::Task<> CityScreen::loadSavedSpecialization()
{
    QPointer<CityScreen> self(this);
    std::shared_ptr<CityBloc> bloc = m_bloc;
    std::optional<QString> stored = co_await bloc->preferences().getSpecialization();
    if (!self)
        co_return;
    m_specialization->load(stored, *l10n());
    m_specializationLoaded = true;
}

// Takes the value before the first wait, so later edits belong to a later call. Without a value
// nothing is written or requested.
QCoro::Task<> CityScreen::persistSpecialization()
{
    if (!m_bloc)
        co_return;
    const std::optional<QString> value = m_specialization->value();
    if (!value)
        co_return;
    QPointer<CityScreen> self(this);
    std::shared_ptr<CityBloc> bloc = m_bloc;
    // Read before the write below, which would otherwise hide the difference. Nothing stored and
    // "Plumber" chosen counts as a change and sets the pending flag; "Plumber" twice leaves the
    // flag alone, though the sync is still requested.
    const std::optional<QString> before = co_await bloc->preferences().getSpecialization();
    co_await bloc->preferences().setSpecialization(*value);
    // The specialization goes up with the company details: a changed one is sent.
    if (before != value)
        co_await bloc->preferences().set(PreferenceKeys::settingsUploadPending, true);
    // Checked only after the writes, which need just the bloc; finding the scope needs the page.
    if (!self)
        co_return;
    if (AppScope* scope = AppScope::of(this))
        scope->holder<SyncEngine>()->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettings), {}});
}

// Waits for the save before allowing the page to close, so the last value is stored by then.
// start() comes first because the save does nothing without m_bloc.
QCoro::Task<bool> CityScreen::willPop()
{
    start();
    co_await persistSpecialization();
    co_return true;
}
