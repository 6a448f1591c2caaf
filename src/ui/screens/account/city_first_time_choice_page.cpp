/*
 * Leads a new user from a region check to the login screen, through either a short notice or a
 * form for specialisation and city. The constructor builds all three panels and queues start(),
 * which fetches the bloc and launches checkCountry(); its answer picks the panel. On the form,
 * onCityChosen() looks up the store and onStart() writes the choices to the preferences. m_busy
 * covers both of these waits: it blocks a second run and keeps the start button without an action.
 * The coroutines hold the bloc or service in locals and check a QPointer before touching the page
 * again.
 */
#include "ui/screens/account/city_first_time_choice_page.h"

#include "bloc/city/city_bloc.h"
#include "core/services/country_service.h"
#include "domain/internet_storage/city_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/city_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kCityFirstTimeChoicePageTag = QStringLiteral("CityFirstTimeChoicePage");

QLabel* centredLabel(QWidget* parent, int pixelSize, bool bold)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

CityFirstTimeChoicePage::CityFirstTimeChoicePage(std::shared_ptr<CountryService> countries, QWidget* parent)
    : Page(parent)
    , m_countries(std::move(countries))
{
    m_stack = new QStackedLayout(this);
    // The panels are added in the order of the Step values, because showStep() uses the value as
    // the index: Determining is 0, International 1, Choice 2.
    m_stack->addWidget(buildDetermining());
    m_stack->addWidget(buildInternational());
    m_stack->addWidget(buildChoice());
    showStep(Step::Determining);
    // Queued so that it runs from the event loop, after the constructor has returned and the page
    // can have been placed inside an AppScope.
    QMetaObject::invokeMethod(this, &CityFirstTimeChoicePage::start, Qt::QueuedConnection);
}

CityFirstTimeChoicePage::~CityFirstTimeChoicePage() = default;

QWidget* CityFirstTimeChoicePage::buildDetermining()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->addStretch();
    auto* spinner = new CircularProgress(36, 4.0, body);
    spinner->setColour(currentTheme(this).primary);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    m_determining = centredLabel(body, 16, false);
    column->addWidget(m_determining);
    column->addStretch();
    return body;
}

QWidget* CityFirstTimeChoicePage::buildInternational()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setSpacing(12);
    column->addStretch();
    auto* globe = new QLabel(body);
    // Rendered for the screen's pixel ratio, so the globe stays sharp on dense displays.
    globe->setPixmap(
        SvgPicture::pixmap(QStringLiteral("assets/images/icons/grey/globe.svg"), QSize(72, 72), devicePixelRatioF()));
    column->addWidget(globe, 0, Qt::AlignHCenter);
    m_internationalTitle = centredLabel(body, 24, true);
    column->addWidget(m_internationalTitle);
    m_internationalLine = centredLabel(body, 16, false);
    column->addWidget(m_internationalLine);
    column->addStretch();
    return body;
}

QWidget* CityFirstTimeChoicePage::buildChoice()
{
    auto* body = new QWidget(this);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const ScrollColumn scroll = makeScrollColumn(body, QMargins(16, 40, 16, 16), 12);
    m_title = centredLabel(scroll.content, 28, true);
    scroll.column->addWidget(m_title);

    QVBoxLayout* specialityCard = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &specialityCard, 12));
    m_specialization = new SpecializationBlock(scroll.content);
    specialityCard->addWidget(m_specialization);
    // Each input that canStart() reads has to call refreshStart() when it changes, or the button
    // would keep an outdated action.
    connect(m_specialization->list(), qOverload<int>(&QComboBox::activated), this, [this] { refreshStart(); });
    connect(m_specialization->otherField(), &QLineEdit::textChanged, this, [this] { refreshStart(); });

    m_cityLabel = new QLabel(scroll.content);
    QFont bold = m_cityLabel->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    m_cityLabel->setFont(bold);
    scroll.column->addWidget(m_cityLabel);
    QVBoxLayout* cityCard = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &cityCard, 12));
    m_city = new CityTypeAhead(scroll.content);
    // The returned task is dropped, and the coroutine carries on by itself. It takes the city by
    // value, so the reference passed here need not outlive the call.
    m_city->setOnChosen([this](const CityEntity& city) { onCityChosen(city); });
    cityCard->addWidget(m_city);
    // Editing the text after a choice makes it differ from the chosen name, which takes the
    // button's action away until the two agree again.
    connect(m_city->typeAhead()->field(), &QLineEdit::textChanged, this, [this] { refreshStart(); });

    m_store = new CityStoreLine(scroll.content);
    scroll.column->addWidget(m_store);
    scroll.column->addStretch();
    outer->addWidget(scroll.area, 1);

    // Outside the scrolling part, always in reach.
    auto* bottom = new QWidget(body);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 8, 16, 16);
    m_start = new MyButton(bottom);
    bottomLayout->addWidget(m_start);
    outer->addWidget(bottom);
    return body;
}

QLabel* CityFirstTimeChoicePage::storeLine() const
{
    return m_store->label();
}

// Runs its body once. Without a scope it returns before setting m_started, so a later call can
// still succeed; until then m_bloc is null, which onCityChosen() and onStart() check for.
void CityFirstTimeChoicePage::start()
{
    if (m_started || !AppScope::of(this))
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    m_bloc = scope->holder<CityBloc>();
    if (!m_countries)
        m_countries = scope->container().get<CountryService>();
    // Points at the search but shares ownership of the bloc, so the search cannot outlive the
    // object it belongs to.
    m_city->setSearch(std::shared_ptr<CitySearchRepository>(m_bloc, &m_bloc->search()));
    // The first specialisation of the list until the user chooses another.
    const auto l = l10n();
    m_specialization->retranslate(*l);
    m_specialization->load(std::nullopt, *l);
    refreshStart();
    checkCountry();
}

QCoro::Task<> CityFirstTimeChoicePage::checkCountry()
{
    QPointer<CityFirstTimeChoicePage> self(this);
    std::shared_ptr<CountryService> countries = m_countries;
    bool inRussia = true;
    try {
        // Thrown so that a missing service takes the same path as a failed request.
        if (!countries)
            throw std::runtime_error("no country service");
        inRussia = co_await countries->isUserInRussia();
    } catch (const std::exception& error) {
        // Unknown region: the Russian form, as the wider market.
        devLog(kCityFirstTimeChoicePageTag, QStringLiteral("region unknown: ") + QString::fromUtf8(error.what()));
        inRussia = true;
    }
    // The page may have been destroyed during the wait; from here on members are used again.
    if (!self)
        co_return;
    showStep(inRussia ? Step::Choice : Step::International);
    if (!inRussia) {
        // After the notice's first frame.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->openLogin();
        });
    }
}

void CityFirstTimeChoicePage::showStep(Step step)
{
    m_step = step;
    m_stack->setCurrentIndex(static_cast<int>(step));
}

// Texts are set here and not in the build functions, so a language change only needs this call.
// The store line is drawn again because its wording depends on the lookup state.
void CityFirstTimeChoicePage::retranslate()
{
    const auto l = l10n();
    m_determining->setText(l->message_determining_region());
    m_internationalTitle->setText(l->international_version());
    m_internationalLine->setText(l->transition_to_registration());
    m_title->setText(l->choose_city());
    m_cityLabel->setText(l->choose_your_city());
    m_specialization->retranslate(*l);
    m_city->retranslate(*l);
    m_start->setLabel(l->start_work());
    showStore();
}

// Calls start() first in case a city arrives before the queued call has run. A city chosen while a
// lookup or a save is under way is ignored.
QCoro::Task<> CityFirstTimeChoicePage::onCityChosen(CityEntity city)
{
    start();
    if (m_busy || !m_bloc)
        co_return;
    QPointer<CityFirstTimeChoicePage> self(this);
    std::shared_ptr<CityBloc> bloc = m_bloc;
    // From here until the lookup ends m_storeResult still belongs to the previous city. The flag
    // hides it behind the loading line and keeps canStart() false, so the old store cannot be
    // saved with the new city.
    m_busy = true;
    m_selected = city;
    m_city->setCityName(city.name);
    m_city->setBusy(true);
    showStore();
    refreshStart();
    BaseStoreLookup lookup;
    try {
        lookup = co_await bloc->search().lookUpBaseStoreForCity(city);
    } catch (const std::exception& error) {
        // No store: the city can still be confirmed, without prices.
        devLog(kCityFirstTimeChoicePageTag, QStringLiteral("store lookup failed: ") + QString::fromUtf8(error.what()));
        lookup.failed = true;
    }
    if (!self)
        co_return;
    m_storeResult = lookup.store;
    m_storeLookupFailed = lookup.failed;
    // Cleared before the two refreshes below, since both read it.
    m_busy = false;
    m_city->setBusy(false);
    showStore();
    refreshStart();
}

// Loading comes first, then a chosen city without a store, with the reason taken from
// m_storeLookupFailed. What remains is a store to show, or no city chosen yet, which passes an
// empty price text.
void CityFirstTimeChoicePage::showStore()
{
    const auto l = l10n();
    if (m_busy) {
        m_store->showLoading(l->loading());
        return;
    }
    if (m_selected && !m_storeResult) {
        m_store->showNoStore(m_storeLookupFailed ? l->city_store_unreachable() : l->city_no_store_found());
        return;
    }
    const QString prices
        = m_storeResult ? l->prices_will_be_shown() + QLatin1Char(' ') + m_storeResult->point.name : QString();
    m_store->showStore(m_storeResult, prices);
}

// The field's text must equal the chosen name exactly: after choosing "Kazan", the text "Kaza"
// gives false even though m_selected is still set. A missing store does not prevent starting.
bool CityFirstTimeChoicePage::canStart() const
{
    const QString text = m_city->text();
    return !text.isEmpty() && m_selected && text == m_selected->name && !m_busy
        && m_specialization->value().has_value();
}

void CityFirstTimeChoicePage::refreshStart()
{
    if (canStart())
        m_start->setAction([this] { onStart(); });
    else
        m_start->setAction({});
}

// Checks canStart() again, then copies the city, store and specialisation before the first wait.
// The writes use only these copies and the held bloc, so they can finish even if the page is
// destroyed; only the step to the login screen needs the page.
QCoro::Task<> CityFirstTimeChoicePage::onStart()
{
    if (!canStart() || !m_bloc)
        co_return;
    QPointer<CityFirstTimeChoicePage> self(this);
    std::shared_ptr<CityBloc> bloc = m_bloc;
    const CityEntity city = *m_selected;
    const std::optional<BaseStoreResultEntity> store = m_storeResult;
    // The "other" text when one is typed, else the chosen title.
    const QString specialization = *m_specialization->value();
    m_busy = true;
    refreshStart();
    co_await bloc->preferences().setCity(city);
    // A city without a store skips this write, while the other two still happen.
    if (store)
        co_await bloc->preferences().setBaseStore(store);
    co_await bloc->preferences().setSpecialization(specialization);
    if (!self)
        co_return;
    m_busy = false;
    openLogin();
}

void CityFirstTimeChoicePage::openLogin()
{
    if (Navigator* navigator = this->navigator())
        navigator->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::userLogin), Navigator::removeAll());
}
