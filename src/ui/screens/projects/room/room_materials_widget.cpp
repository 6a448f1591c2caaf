/*
 * Runs the materials tab of the room editor: a form for adding or changing a line above the list
 * of the room's materials. Titles are looked up in the user's catalogue first and then at the
 * retailer, and a pick locks the unit and price. Saving and deleting only send events to the room
 * editor; the list changes when its state comes back through onState, which redraws everything.
 * Three modes share the form: editing when m_editIndex is 0 or more, otherwise a chosen material
 * when m_chosen is set, otherwise a typed one. Lookups are coroutines, so they check that the
 * widget still exists after each wait.
 */
#include "ui/screens/projects/room/room_materials_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/services/project_totals.h"
#include "domain/internet_storage/catalog_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/rounding.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/projects/room/material_picture.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_line_form.h"
#include "ui/themes/theme.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/page.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// "10,00 ведро × 720,00 ₽ = 7 200,00 ₽": the whole units to buy, the unit price and
// what they cost.
QString materialLineText(
    const MaterialEntity& line, const QString& unit, const NumberFormat& plain, const NumberFormat& money)
{
    // A missing count or price is shown as 0, so an incomplete line still gets a full text.
    const double count = line.count.value_or(0);
    const double price = line.price.value_or(0);
    // Only the displayed amount is rounded up here, so 9.2 buckets read as 10; the cost below is
    // given the unrounded count.
    QString text = plain.format(Rounding::ceilWhole(count));
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text + QStringLiteral(" × ") + money.format(price) + QStringLiteral(" = ")
        + money.format(ProjectTotals::materialCost(count, price));
}

// What a suggestion lookup needs, copied into each run. The three raw pointers lead into the owner
// widget's members, so they may be used only while `owner` is not null.
struct MaterialSuggestContext {
    QPointer<QWidget> owner;
    std::shared_ptr<RoomEditBloc> bloc; // kept alive while a lookup runs
    QHash<QString, SettingMaterialEntity>* seen = nullptr;
    QHash<QString, ItemEntity>* products = nullptr;
    const std::optional<BaseStoreResultEntity>* store = nullptr;
};

// The retailer's search: the edit holder's client, else the container's.
std::shared_ptr<CatalogSearchRepository> catalogSearch(QWidget* owner)
{
    // Without a scope there is neither a holder nor a container to ask, and the caller treats the
    // null result as no retailer search.
    AppScope* scope = AppScope::of(owner);
    if (!scope)
        return nullptr;
    if (auto search = scope->holder<SettingMaterialEditBloc>()->catalogSearch())
        return search;
    return scope->container().get<CatalogSearchRepository>();
}

// Catalogue materials containing the text; without any, the retailer's products
// for the chosen store.
QCoro::Task<QList<TypeAheadField::Suggestion>> suggestMaterials(MaterialSuggestContext context, QString text)
{
    QList<TypeAheadField::Suggestion> found;
    const QList<SettingMaterialEntity> materials = co_await context.bloc->searchMaterials(text);
    // The widget may have been destroyed during the wait, and the maps below with it.
    if (!context.owner)
        co_return found;
    for (const SettingMaterialEntity& material : materials) {
        // The key is what comes back when the suggestion is picked. Its prefix keeps catalogue ids
        // apart from retailer codes, and the constructor's handler looks it up in the matching
        // map.
        const QString key = QStringLiteral("catalogue:%1").arg(material.id.value_or(0));
        context.seen->insert(key, material);
        found << TypeAheadField::Suggestion {material.title.value_or(QString()), key, true,
            materialPictureUrl(material.code.value_or(QString()), material.uri.value_or(QString()), false)};
    }
    // One catalogue hit is enough to skip the retailer. With no store chosen there is nothing to
    // search in either, and the empty list is returned.
    if (!found.isEmpty() || !*context.store)
        co_return found;
    std::shared_ptr<CatalogSearchRepository> search = catalogSearch(context.owner);
    if (!search)
        co_return found;
    // A copy, so the search does not depend on the widget's member, which may be replaced or
    // destroyed while it runs.
    const BaseStoreResultEntity store = **context.store;
    const std::optional<ItemsSearchEntity> items = co_await search->getSearch(store, text);
    if (!context.owner || !items)
        co_return found;
    const QString addNew = currentAppLocalizations(context.owner)->add_new_material_to_db();
    for (int i = 0; i < items->products.size(); ++i) {
        const ItemEntity& item = items->products.at(i);
        // The position makes the key unique within one result: the same code at places 0 and 1
        // gives two keys, so neither product overwrites the other.
        const QString key = QStringLiteral("retailer:%1:%2").arg(item.code).arg(i);
        context.products->insert(key, item);
        // The second line tells the user that picking this product also adds it to their own
        // catalogue, which onItemSelected does.
        const QString text = item.name + QLatin1Char('\n') + addNew;
        found << TypeAheadField::Suggestion {text, key, true, materialPictureUrl(item.code, item.slug, false)};
    }
    co_return found;
}

} // namespace

RoomMaterialsWidget::RoomMaterialsWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
    : QWidget(parent)
    , m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("roomMaterials"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_loader = new LoaderWidget({}, this);
    outer->addWidget(m_loader);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(10, 10, 10, 10), 8);
    m_scroll = scroll.area;
    QWidget* content = scroll.content;
    outer->addWidget(m_scroll, 1);
    QVBoxLayout* column = scroll.column;

    MaterialSuggestContext context {this, m_bloc, &m_suggested, &m_products, &m_store};
    // The lambda only forwards, and suggestMaterials takes its arguments by value, so the running
    // lookup owns its context and text instead of relying on the lambda's captures.
    m_form = new RoomLineForm([context](QString text) { return suggestMaterials(context, std::move(text)); },
        QStringLiteral("materialTitle"), QStringLiteral("saveMaterial"), content);
    m_form->saveButton()->setFixedHeight(50);
    column->addWidget(m_form);
    // The key sits in one of the two maps filled by the lookup. A catalogue material can be used
    // at once, while a retailer product must first be stored; an unknown key is ignored.
    connect(m_form, &RoomLineForm::chosen, this, [this](const QVariant& value) {
        const QString key = value.toString();
        if (const auto it = m_suggested.constFind(key); it != m_suggested.constEnd())
            onSettingMaterialSelected(*it);
        else if (const auto product = m_products.constFind(key); product != m_products.constEnd())
            onItemSelected(*product);
    });
    connect(m_form, &RoomLineForm::unitChosen, this, &RoomMaterialsWidget::setMeasurement);
    connect(m_form, &RoomLineForm::submitted, this, &RoomMaterialsWidget::saveState);

    m_deleteAll = new QPushButton(content);
    m_deleteAll->setObjectName(QStringLiteral("deleteAllMaterials"));
    m_deleteAll->setMinimumHeight(44);
    m_deleteAll->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 4px; }")
            .arg(currentTheme(this).outlinedButton.name()));
    connect(m_deleteAll, &QPushButton::clicked, this, &RoomMaterialsWidget::deleteAll);
    column->addWidget(m_deleteAll);
    m_lines = new QWidget(content);
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_lines);
    column->addSpacing(70);
    column->addStretch();

    // Connected before the init event is sent, so a state change it causes is not missed.
    connect(m_bloc.get(), &StateHolder::changed, this, &RoomMaterialsWidget::onState);
    m_room = m_bloc->room();
    // The editor may already hold the list, for instance when the tab is opened again. In any
    // other state m_materials stays unset and render() shows the loader.
    if (std::holds_alternative<RoomMaterialsRefreshState>(m_bloc->state()))
        m_materials = m_bloc->materials();
    m_bloc->add(RoomEditMaterialsInitEvent {});
    render();
    readStore();
}

// Fetches the chosen store for the retailer search. Until it finishes, and also when there is no
// scope or the read fails, m_store is empty and suggestions come from the catalogue alone.
QCoro::Task<> RoomMaterialsWidget::readStore()
{
    QPointer<RoomMaterialsWidget> self(this);
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return;
    std::shared_ptr<PreferenceStorage> storage = scope->container().get<PreferenceStorage>();
    std::optional<BaseStoreResultEntity> store;
    try {
        store = co_await storage->getBaseStore();
    } catch (const std::exception& e) {
        devLog(QStringLiteral("RoomMaterialsWidget"), QString::fromUtf8(e.what()));
    }
    // The store is first read into a local, since the widget may be gone by now and its member
    // with it.
    if (self)
        m_store = store;
}

// Stores a retailer product in the user's catalogue and then continues as if it had been picked
// from there. The item is taken by value because the coroutine uses it after its first wait, when
// a reference into the product map could be stale.
QCoro::Task<> RoomMaterialsWidget::onItemSelected(ItemEntity item)
{
    QPointer<RoomMaterialsWidget> self(this);
    m_form->title()->suggestions()->hide();
    // Shown before the storing starts, so the user sees the pick without waiting for it.
    m_form->title()->setText(item.name);
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return;
    std::shared_ptr<SettingMaterialEditBloc> edit = scope->holder<SettingMaterialEditBloc>();
    // Stays empty if anything in the block below throws, and that leads to the refusal further
    // down.
    std::optional<SettingMaterialEntity> stored;
    try {
        std::optional<qint64> rubricId;
        // The last category in the list decides the rubric. With no categories, or no matching
        // rubric, the material is stored without one.
        if (!item.categories.isEmpty()) {
            const std::optional<SettingRubricEntity> rubric = co_await edit->rubricByUri(item.categories.last().code);
            if (rubric)
                rubricId = rubric->id;
        }
        SettingMaterialEntity material;
        material.isNew = false;
        material.rubricId = rubricId;
        material.code = item.code;
        material.title = item.name;
        material.uri = item.slug;
        material.stock = 0;
        // The retailer's unit is kept as text, since it need not be among the app's own units;
        // renderLines prefers such a text to the numeric unit.
        material.unit = item.unit.name;
        material.brand = QString();
        material.breadcrumbs = QString();
        material.uuid = QString();
        material.measurement = 0;
        material.count = 0.0;
        material.price = item.price;
        stored = co_await edit->SaveSettingMaterial(material);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("RoomMaterialsWidget"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (!stored) {
        refuse();
        co_return;
    }
    onSettingMaterialSelected(*stored);
}

RoomMaterialsWidget::~RoomMaterialsWidget() = default;

// The labels, units and line texts are all translated, so a language change needs a full redraw.
void RoomMaterialsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void RoomMaterialsWidget::onState()
{
    // A copy of the state, so the pointers taken from it below stay valid while render() runs.
    const RoomEditState state = m_bloc->state();
    if (const auto* room = std::get_if<RoomEditMaterialRefreshState>(&state)) {
        m_room = room->room;
        render();
    } else if (const auto* materials = std::get_if<RoomMaterialsRefreshState>(&state)) {
        m_materials = materials->materials;
        render();
    }
}

// Brings every widget in line with the members and can be called at any time. It does not write
// the title, count or price, so a redraw keeps what the user is typing. The unit box is refilled,
// so the selected unit has to be remembered in m_measurement.
void RoomMaterialsWidget::render()
{
    const auto loc = currentAppLocalizations(this);
    m_loader->setVisible(!m_materials);
    m_scroll->setVisible(bool(m_materials));
    // Until the room has arrived the form is shown but cannot be used.
    m_form->setEnabled(bool(m_room));
    m_form->setTexts(loc->material(), *loc, getMeasurementMaterial(*loc), m_measurement.value_or(-1));
    // A chosen material brings its own unit and price, so only the count is left to enter.
    m_form->unit()->setEnabled(!m_chosen);
    m_form->price()->field()->setEnabled(!m_chosen);
    m_form->price()->calculatorButton()->setVisible(!m_chosen);
    m_form->setEditing(m_editIndex >= 0, *loc);
    m_deleteAll->setText(loc->delete_all_materials());
    m_deleteAll->setIcon(SvgPicture::tintedIcon(QStringLiteral("assets/images/icons/complex2/trash.svg"),
        currentTheme(this).outlinedButton, 20, devicePixelRatioF()));
    m_deleteAll->setVisible(m_materials && !m_materials->isEmpty());
    renderLines();
}

TypeAheadField* RoomMaterialsWidget::titleField() const
{
    return m_form->title();
}

QComboBox* RoomMaterialsWidget::unitBox() const
{
    return m_form->unit();
}

MeasureInputField* RoomMaterialsWidget::priceField() const
{
    return m_form->price();
}

MeasureInputField* RoomMaterialsWidget::countField() const
{
    return m_form->count();
}

QPushButton* RoomMaterialsWidget::saveButton() const
{
    return m_form->saveButton();
}

QList<QWidget*> RoomMaterialsWidget::lineCards() const
{
    // Only direct children are cards; their inner widgets are left out of the search.
    return m_lines->findChildren<QWidget*>(QStringLiteral("materialCard"), Qt::FindDirectChildrenOnly);
}

void RoomMaterialsWidget::renderLines()
{
    RoomLineCards::clear(m_linesLayout);
    if (!m_materials)
        return;
    const auto loc = currentAppLocalizations(this);
    const QStringList units = getMeasurementMaterial(*loc);
    const NumberFormat plain = NumberHelper::formatter();
    const NumberFormat money = NumberHelper::formatterCurrency();
    const RoomLineCards::Names names {QStringLiteral("materialCard"), QStringLiteral("materialTitle"),
        QStringLiteral("materialSubtitle"), QStringLiteral("materialDelete")};
    // Each card remembers its position in this list. That is sound only because the cards are
    // rebuilt whenever a new list arrives.
    for (int i = 0; i < m_materials->size(); ++i) {
        const MaterialEntity& material = m_materials->at(i);
        const qint64 measurement = material.measurement.value_or(0);
        // The line's own unit text wins. Without it, the numeric unit is an index into the
        // translated units: 2 gives the third one, and an index outside the list gives no unit at
        // all.
        const QString unit = material.unit.value_or(QString()).isEmpty()
            ? (measurement >= 0 && measurement < units.size() ? units.at(int(measurement)) : QString())
            : *material.unit;
        m_linesLayout->addWidget(RoomLineCards::make(
            m_lines, names, material.title.value_or(QString()), materialLineText(material, unit, plain, money),
            [&](QFrame* card) { return MaterialPicture::forLine(material, m_bloc, card); }, {},
            [this, i] { deleteLine(i); }, [this, i] { editLine(i); }));
    }
}

void RoomMaterialsWidget::onSettingMaterialSelected(const SettingMaterialEntity& material)
{
    m_form->title()->suggestions()->hide();
    // A copy, because the reference may point into the suggestion map, which later lookups write
    // to.
    m_chosen = material;
    m_form->title()->setText(material.title.value_or(QString()));
    m_measurement = int(material.measurement.value_or(0));
    m_unitText = material.unit.value_or(QString());
    // Goes through the field as text, and saveState reads it back from there, so the sent price is
    // the formatted one.
    m_form->price()->setText(NumberHelper::formatter().format(material.price.value_or(0)));
    render();
}

void RoomMaterialsWidget::setMeasurement(int index)
{
    // The unit belongs to the chosen material and must not be changed by the box.
    if (m_chosen)
        return;
    m_measurement = index;
}

void RoomMaterialsWidget::editLine(int index)
{
    // Also covers the time before the list has arrived, when there is nothing to edit.
    if (!m_materials || index < 0 || index >= m_materials->size())
        return;
    const MaterialEntity& line = m_materials->at(index);
    // Puts the form into edit mode: the next save changes this line instead of adding one, and
    // render() switches the button text.
    m_editIndex = index;
    m_measurement = int(line.measurement.value_or(0));
    m_form->title()->setText(line.title.value_or(QString()));
    const NumberFormat decimal = NumberHelper::formatterDecimal();
    m_form->count()->setText(decimal.format(line.count.value_or(0)));
    m_form->price()->setText(decimal.format(line.price.value_or(0)));
    render();
    m_form->scrollUpTo(m_scroll);
}

// Sends the request only after a confirmation. The card is not removed here; it goes when the
// editor reports the new list.
void RoomMaterialsWidget::deleteLine(int index)
{
    const auto loc = currentAppLocalizations(this);
    if (MessageBox::question(this, loc->material_delete_question(), loc->yes(), loc->cancel())
        == MessageBox::Answer::Confirm)
        m_bloc->add(RoomEditMaterialDeleteEvent {index});
}

void RoomMaterialsWidget::deleteAll()
{
    const auto loc = currentAppLocalizations(this);
    if (MessageBox::question(this, loc->confirm_delete_all_materials(), loc->yes(), loc->cancel())
        == MessageBox::Answer::Confirm)
        m_bloc->add(RoomEditMaterialDeleteAllEvent {});
}

void RoomMaterialsWidget::refuse(const QString& reason)
{
    // An empty reason falls back to the general error text, so the user is never shown a blank
    // message.
    SnackBar::show(this, reason.isEmpty() ? currentAppLocalizations(this)->calc_error() : reason, SnackBar::kLongMs);
}

void RoomMaterialsWidget::saveState()
{
    // Unreadable numbers are refused, never sent as 0; the refusal names what is
    // missing.
    const bool typedLine = m_editIndex < 0 && !m_chosen;
    const QString missing = m_form->missingInput(*currentAppLocalizations(this), typedLine, m_measurement.has_value());
    const std::optional<RoomLineForm::Numbers> numbers = m_form->numbers();
    // Both checks must pass. Returning here leaves the form as it was, so the user can correct it
    // and try again.
    if (!missing.isEmpty() || !numbers) {
        refuse(missing);
        return;
    }
    const QString title = m_form->title()->text();
    if (m_editIndex >= 0) {
        // The list may have become shorter since editing began, so the remembered index is checked
        // again before it is used.
        if (!m_materials || m_editIndex >= m_materials->size()) {
            refuse();
            return;
        }
        // Without a unit in the form, the line keeps the one it already has.
        const qint64 measurement
            = m_measurement ? *m_measurement : m_materials->at(m_editIndex).measurement.value_or(0);
        m_bloc->add(RoomEditMaterialEditEvent {m_editIndex, measurement, numbers->price, numbers->count});
    } else if (!m_chosen) {
        // A typed material needs a title, a price and a unit.
        if (title.isEmpty() || m_form->price()->text().isEmpty() || !m_measurement) {
            refuse();
            return;
        }
        m_bloc->add(RoomEditMaterialAddNewEvent {title, *m_measurement, numbers->price, numbers->count});
    } else {
        // The unit goes along both as an index and as text, since a material can be described by
        // either.
        m_bloc->add(RoomEditMaterialAddEvent {
            *m_chosen, m_measurement.value_or(0), m_unitText, numbers->price, numbers->count});
    }
    // Reached only once an event has been sent. Clearing the choice and the index returns the form
    // to the typed mode, and render() then unlocks the unit and price.
    m_chosen.reset();
    m_editIndex = -1;
    m_form->clear();
    // The next line starts with the first unit selected, not with none.
    m_measurement = 0;
    render();
}
