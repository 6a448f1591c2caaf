#include "ui/screens/account/city_screen.h"

#include "constants/specializations.h"
#include "core/services/sync_engine.h"
#include "domain/internet_storage/city_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/settings/settings_widgets.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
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
    scroll.column->addWidget(SettingsWidgets::card(scroll.content, &inner, 12));
    QPointer<CityScreen> self(this);
    m_city = new TypeAheadField(
        [self](QString text) -> QCoro::Task<QList<TypeAheadField::Suggestion>> {
            QList<TypeAheadField::Suggestion> rows;
            if (!self || !self->m_bloc || text.trimmed().isEmpty())
                co_return rows;
            std::shared_ptr<CityBloc> bloc = self->m_bloc;
            std::vector<CityEntity> found = co_await bloc->search().citySearch(text);
            if (!self)
                co_return rows;
            for (const CityEntity& city : found) {
                self->m_suggested.insert(city.guid, city);
                const QString label = city.region.isEmpty() ? city.name : city.name + QLatin1Char('\n') + city.region;
                rows.append({label, city.guid});
            }
            co_return rows;
        },
        scroll.content);
    inner->addWidget(m_city);
    m_cityError = new QLabel(scroll.content);
    m_cityError->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    inner->addWidget(m_cityError);
    connect(m_city, &TypeAheadField::textEdited, this, &CityScreen::showCityError);
    connect(m_city, &TypeAheadField::chosen, this, [this](const QString&, const QVariant& value) {
        auto it = m_suggested.constFind(value.toString());
        if (it != m_suggested.constEnd())
            onCitySelected(*it);
    });
    connect(m_city->field(), &QLineEdit::returnPressed, m_city->field(), [this] { m_city->field()->clearFocus(); });

    m_storeRow = new QWidget(scroll.content);
    auto* storeLayout = new QHBoxLayout(m_storeRow);
    storeLayout->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new CircularProgress(16, 2.0, m_storeRow);
    spinner->setColour(QColor(0xDB, 0x44, 0x32));
    m_storeSpinner = spinner;
    storeLayout->addWidget(spinner);
    m_store = new QLabel(m_storeRow);
    m_store->setWordWrap(true);
    storeLayout->addWidget(m_store, 1);
    scroll.column->addWidget(m_storeRow);

    m_specializationTitle = new QLabel(scroll.content);
    QFont bold = m_specializationTitle->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    m_specializationTitle->setFont(bold);
    scroll.column->addWidget(m_specializationTitle);
    m_specialization = new QComboBox(scroll.content);
    scroll.column->addWidget(m_specialization);
    m_other = new QLineEdit(scroll.content);
    m_other->hide();
    scroll.column->addWidget(m_other);
    scroll.column->addStretch();
    layout->addWidget(scroll.area);
    connect(m_specialization, qOverload<int>(&QComboBox::activated), this, &CityScreen::chooseSpecialization);
    connect(m_other, &QLineEdit::editingFinished, this, [this] { persistSpecialization(); });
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
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<CityBloc>();
    connect(m_bloc.get(), &CityBloc::changed, this, &CityScreen::onState);
    m_bloc->add(CitySelectedInitEvent {});
    loadSavedSpecialization();
}

void CityScreen::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->city_field());
    m_heading->setText(l->city_select());
    m_hint->setText(l->city_kelbrun());
    m_city->setLabel(l->city_field());
    m_city->setNotFoundText(l->not_found());
    m_specializationTitle->setText(l->choose_specialization());
    m_other->setPlaceholderText(l->specify_specialization());
    const QStringList titles = Specializations::getSpecializations(*l);
    const int index = m_specialization->currentIndex();
    m_specialization->clear();
    m_specialization->addItems(titles);
    m_specialization->setCurrentIndex(index);
    showCityError();
    showStore();
}

void CityScreen::showCityError()
{
    const bool empty = m_city->text().isEmpty();
    m_cityError->setText(empty ? l10n()->city_select() : QString());
    m_cityError->setVisible(empty);
}

void CityScreen::onState()
{
    if (auto loaded = std::get_if<CitySelectedInitState>(&m_bloc->state())) {
        m_currentCity = loaded->city;
        m_currentStore = loaded->store;
        m_city->setText(m_currentCity ? m_currentCity->name : QString());
        showCityError();
        showStore();
    }
}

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
    m_city->setText(city.name);
    m_city->field()->setReadOnly(true);
    showCityError();
    showStore();
    co_await bloc->preferences().setCity(city);
    std::optional<BaseStoreResultEntity> store = co_await bloc->search().defineBaseStoreForCity(city);
    if (!self)
        co_return;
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
    m_busy = false;
    m_city->field()->setReadOnly(false);
    showStore();
    bloc->add(CitySelectedInitEvent {});
}

void CityScreen::showStore()
{
    const auto l = l10n();
    m_storeSpinner->setVisible(m_busy);
    if (m_busy) {
        m_store->setStyleSheet(QStringLiteral("color: grey;"));
        m_store->setText(l->loading());
        m_storeRow->show();
        return;
    }
    if (!m_storeMessage || !m_currentStore) {
        m_store->clear();
        m_storeRow->hide();
        return;
    }
    m_storeRow->show();
    const QString prices = l->will_show_prices() + QLatin1Char(' ') + m_currentStore->point.name;
    if (m_currentStore->inDeliveryZone) {
        m_store->setStyleSheet(QStringLiteral("color: #04590E;"));
        m_store->setText(QStringLiteral("\n") + prices);
    } else {
        m_store->setStyleSheet(QStringLiteral("color: #F08929;"));
        m_store->setText(QStringLiteral("⚠ ") + l->city_no_kelbrun() + QLatin1Char('\n') + prices);
    }
}

QCoro::Task<> CityScreen::loadSavedSpecialization()
{
    QPointer<CityScreen> self(this);
    std::shared_ptr<CityBloc> bloc = m_bloc;
    std::optional<QString> stored = co_await bloc->preferences().getSpecialization();
    if (!self)
        co_return;
    const auto l = l10n();
    const QStringList titles = Specializations::getSpecializations(*l);
    int index = 0;
    if (stored && !stored->isEmpty()) {
        index = titles.indexOf(*stored);
        if (index < 0) {
            // A text of the user's own, or a title saved in another language.
            index = titles.size() - 1;
            m_other->setText(*stored);
        }
    }
    m_specialization->setCurrentIndex(index);
    m_selected = titles.value(index);
    m_isOther = index == titles.size() - 1;
    m_other->setVisible(m_isOther);
    m_specializationLoaded = true;
}

void CityScreen::chooseSpecialization(int index)
{
    const QStringList titles = Specializations::getSpecializations(*l10n());
    m_selected = titles.value(index);
    m_isOther = index == titles.size() - 1;
    m_other->setVisible(m_isOther);
    if (!m_isOther)
        persistSpecialization();
}

QCoro::Task<> CityScreen::persistSpecialization()
{
    if (m_selected.isEmpty() || !m_bloc)
        co_return;
    const QString value = m_isOther ? m_other->text() : m_selected;
    if (value.isEmpty())
        co_return;
    QPointer<CityScreen> self(this);
    std::shared_ptr<CityBloc> bloc = m_bloc;
    co_await bloc->preferences().setSpecialization(value);
    if (!self)
        co_return;
    if (AppScope* scope = AppScope::of(this))
        scope->holder<SyncEngine>()->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettings), {}});
}

QCoro::Task<bool> CityScreen::willPop()
{
    start();
    co_await persistSpecialization();
    co_return true;
}
