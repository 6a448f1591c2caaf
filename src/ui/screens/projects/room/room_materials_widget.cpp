#include "ui/screens/projects/room/room_materials_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/services/project_totals.h"
#include "data/repository/setting_rubric_repository.h"
#include "data/services/setting_material_service.h"
#include "domain/internet_storage/catalog_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/rounding.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/projects/room/material_picture.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/themes/theme.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/page.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kSnackMs = 4000;

// "10,00 ведро × 720,00 ₽ = 7 200,00 ₽": the whole units to buy, the unit price and
// what they cost.
QString materialLineText(
    const MaterialEntity& line, const QString& unit, const NumberFormat& plain, const NumberFormat& money)
{
    const double count = line.count.value_or(0);
    const double price = line.price.value_or(0);
    QString text = plain.format(Rounding::ceilWhole(count));
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text + QStringLiteral(" × ") + money.format(price) + QStringLiteral(" = ")
        + money.format(ProjectTotals::materialCost(count, price));
}

struct SuggestContext {
    QPointer<QWidget> owner;
    std::shared_ptr<SettingMaterialService> service; // kept alive while a lookup runs
    QHash<QString, SettingMaterialEntity>* seen = nullptr;
    QHash<QString, ItemEntity>* products = nullptr;
    const std::optional<BaseStoreResultEntity>* store = nullptr;
};

// The retailer's search: the edit holder's client, else the container's.
std::shared_ptr<CatalogSearchRepository> catalogSearch(QWidget* owner)
{
    AppScope* scope = AppScope::of(owner);
    if (!scope)
        return nullptr;
    if (auto search = scope->holder<SettingMaterialEditBloc>()->catalogSearch())
        return search;
    return scope->container().get<CatalogSearchRepository>();
}

// Catalogue materials containing the text; without any, the retailer's products
// for the chosen store.
QCoro::Task<QList<TypeAheadField::Suggestion>> suggestMaterials(SuggestContext context, QString text)
{
    QList<TypeAheadField::Suggestion> found;
    const QList<SettingMaterialEntity> materials = co_await context.service->search(text);
    if (!context.owner)
        co_return found;
    for (const SettingMaterialEntity& material : materials) {
        const QString key = QStringLiteral("catalogue:%1").arg(material.id.value_or(0));
        context.seen->insert(key, material);
        found << TypeAheadField::Suggestion {material.title.value_or(QString()), key, true,
            materialPictureUrl(material.code.value_or(QString()), material.uri.value_or(QString()), false)};
    }
    if (!found.isEmpty() || !*context.store)
        co_return found;
    std::shared_ptr<CatalogSearchRepository> search = catalogSearch(context.owner);
    if (!search)
        co_return found;
    const BaseStoreResultEntity store = **context.store;
    const std::optional<ItemsSearchEntity> items = co_await search->getSearch(store, text);
    if (!context.owner || !items)
        co_return found;
    const QString addNew = currentAppLocalizations(context.owner)->add_new_material_to_db();
    for (int i = 0; i < items->products.size(); ++i) {
        const ItemEntity& item = items->products.at(i);
        const QString key = QStringLiteral("retailer:%1:%2").arg(item.code).arg(i);
        context.products->insert(key, item);
        const QString text = item.name + QLatin1Char('\n') + addNew;
        found << TypeAheadField::Suggestion {text, key, true, materialPictureUrl(item.code, item.slug, false)};
    }
    co_return found;
}

} // namespace

RoomMaterialsWidget::RoomMaterialsWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
    : QWidget(parent)
    , m_bloc(std::move(bloc))
    , m_service(std::make_shared<SettingMaterialService>(m_bloc->provider()))
{
    setObjectName(QStringLiteral("roomMaterials"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_loader = new LoaderWidget({}, this);
    outer->addWidget(m_loader);
    auto* area = makeScrollArea(this);
    m_scroll = area;
    auto* content = new QWidget(area);
    area->setWidget(content);
    outer->addWidget(m_scroll, 1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    QVBoxLayout* form = nullptr;
    m_formCard = FormKit::card(content, &form, 12);
    column->addWidget(m_formCard);
    SuggestContext context {this, m_service, &m_suggested, &m_products, &m_store};
    m_title = new TypeAheadField(
        [context](QString text) { return suggestMaterials(context, std::move(text)); }, m_formCard);
    m_title->setObjectName(QStringLiteral("materialTitle"));
    selectAllOnTap(m_title->field());
    form->addWidget(m_title);
    connect(m_title, &TypeAheadField::chosen, this, [this](const QString&, const QVariant& value) {
        const QString key = value.toString();
        if (const auto it = m_suggested.constFind(key); it != m_suggested.constEnd())
            onSettingMaterialSelected(*it);
        else if (const auto product = m_products.constFind(key); product != m_products.constEnd())
            onItemSelected(*product);
    });
    const UnitPriceCountRow fields = makeUnitPriceCountRow(m_formCard, [this] { saveState(); });
    m_unit = fields.unit;
    m_price = fields.price;
    m_count = fields.count;
    connect(m_unit, &QComboBox::activated, this, [this](int index) { setMeasurement(index); });
    form->addLayout(fields.layout);
    connect(m_title->field(), &QLineEdit::returnPressed, this, [this] { m_price->field()->setFocus(); });
    m_save = new QPushButton(m_formCard);
    m_save->setObjectName(QStringLiteral("saveMaterial"));
    m_save->setFixedHeight(50);
    connect(m_save, &QPushButton::clicked, this, &RoomMaterialsWidget::saveState);
    form->addWidget(m_save);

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

    connect(m_bloc.get(), &StateHolder::changed, this, &RoomMaterialsWidget::onState);
    m_room = m_bloc->room();
    if (std::holds_alternative<RoomMaterialsRefreshState>(m_bloc->state()))
        m_materials = m_bloc->materials();
    m_bloc->add(RoomEditMaterialsInitEvent {});
    render();
    readStore();
}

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
    if (self)
        m_store = store;
}

QCoro::Task<> RoomMaterialsWidget::onItemSelected(ItemEntity item)
{
    QPointer<RoomMaterialsWidget> self(this);
    m_title->suggestions()->hide();
    m_title->setText(item.name);
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return;
    std::shared_ptr<SettingMaterialEditBloc> edit = scope->holder<SettingMaterialEditBloc>();
    std::optional<SettingMaterialEntity> stored;
    try {
        std::optional<qint64> rubricId;
        if (!item.categories.isEmpty()) {
            const std::optional<SettingRubricEntity> rubric
                = co_await edit->rubrics().getRubricByUri(item.categories.last().code);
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

void RoomMaterialsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void RoomMaterialsWidget::onState()
{
    const RoomEditState state = m_bloc->state();
    if (const auto* room = std::get_if<RoomEditMaterialRefreshState>(&state)) {
        m_room = room->room;
        render();
    } else if (const auto* materials = std::get_if<RoomMaterialsRefreshState>(&state)) {
        m_materials = materials->materials;
        render();
    }
}

void RoomMaterialsWidget::render()
{
    const auto loc = currentAppLocalizations(this);
    m_loader->setVisible(!m_materials);
    m_scroll->setVisible(bool(m_materials));
    m_formCard->setEnabled(bool(m_room));
    m_title->setLabel(loc->material());
    m_formCard->findChild<QLabel*>(QStringLiteral("unitLabel"))->setText(loc->measurement_short());
    m_unit->clear();
    m_unit->addItems(getMeasurementMaterial(*loc));
    m_unit->setCurrentIndex(m_measurement.value_or(-1));
    m_unit->setEnabled(!m_chosen);
    m_price->setLabel(loc->price() + QStringLiteral(", ") + currencySymbol());
    m_price->field()->setEnabled(!m_chosen);
    m_price->calculatorButton()->setVisible(!m_chosen);
    m_count->setLabel(loc->count_short());
    m_save->setText(m_editIndex < 0 ? loc->add() : loc->save());
    m_deleteAll->setText(QStringLiteral("🧹  ") + loc->delete_all_materials());
    m_deleteAll->setVisible(m_materials && !m_materials->isEmpty());
    renderLines();
}

QList<QWidget*> RoomMaterialsWidget::lineCards() const
{
    return m_lines->findChildren<QWidget*>(QStringLiteral("materialCard"), Qt::FindDirectChildrenOnly);
}

void RoomMaterialsWidget::renderLines()
{
    while (QLayoutItem* item = m_linesLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!m_materials)
        return;
    const auto loc = currentAppLocalizations(this);
    const QStringList units = getMeasurementMaterial(*loc);
    const NumberFormat plain = NumberHelper::formatter();
    const NumberFormat money = NumberHelper::formatterCurrency();
    for (int i = 0; i < m_materials->size(); ++i) {
        const MaterialEntity& material = m_materials->at(i);
        QVBoxLayout* inner = nullptr;
        QFrame* card = FormKit::card(m_lines, &inner, 8);
        card->setObjectName(QStringLiteral("materialCard"));
        card->setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout;
        row->addWidget(MaterialPicture::forLine(material, m_bloc, card));
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(material.title.value_or(QString()), card);
        title->setObjectName(QStringLiteral("materialTitle"));
        title->setWordWrap(true);
        const qint64 measurement = material.measurement.value_or(0);
        const QString unit = material.unit.value_or(QString()).isEmpty()
            ? (measurement >= 0 && measurement < units.size() ? units.at(int(measurement)) : QString())
            : *material.unit;
        auto* subtitle = new QLabel(materialLineText(material, unit, plain, money), card);
        subtitle->setObjectName(QStringLiteral("materialSubtitle"));
        subtitle->setProperty("textRole", QStringLiteral("secondary"));
        texts->addWidget(title);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto* remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("materialDelete"));
        remove->setText(QStringLiteral("🗑"));
        remove->setStyleSheet(QStringLiteral("QToolButton { color: palette(text); }"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, i] { deleteLine(i); });
        row->addWidget(remove);
        inner->addLayout(row);
        onClick(card, [this, i] { editLine(i); });
        m_linesLayout->addWidget(card);
    }
}

void RoomMaterialsWidget::onSettingMaterialSelected(const SettingMaterialEntity& material)
{
    m_title->suggestions()->hide();
    m_chosen = material;
    m_title->setText(material.title.value_or(QString()));
    m_measurement = int(material.measurement.value_or(0));
    m_unitText = material.unit.value_or(QString());
    m_price->setText(NumberHelper::formatter().format(material.price.value_or(0)));
    render();
}

void RoomMaterialsWidget::setMeasurement(int index)
{
    if (m_chosen)
        return;
    m_measurement = index;
}

void RoomMaterialsWidget::editLine(int index)
{
    if (!m_materials || index < 0 || index >= m_materials->size())
        return;
    const MaterialEntity& line = m_materials->at(index);
    m_editIndex = index;
    m_measurement = int(line.measurement.value_or(0));
    m_title->setText(line.title.value_or(QString()));
    const NumberFormat decimal = NumberHelper::formatterDecimal();
    m_count->setText(decimal.format(line.count.value_or(0)));
    m_price->setText(decimal.format(line.price.value_or(0)));
    render();
    auto* scroll = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
    scroll->setDuration(300);
    scroll->setEasingCurve(QEasingCurve::OutCubic);
    scroll->setEndValue(0);
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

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

void RoomMaterialsWidget::refuse()
{
    SnackBar::show(this, currentAppLocalizations(this)->calc_error(), kSnackMs);
}

void RoomMaterialsWidget::saveState()
{
    const QString countText = m_count->text();
    const QString priceText = m_price->text();
    const std::optional<double> count = RoomNumbers::read(countText);
    // Unreadable numbers are refused, never sent as 0.
    const std::optional<double> price = RoomNumbers::read(priceText);
    if (countText.isEmpty() || countText == QLatin1String("0") || !count || *count < 0.01 || !price) {
        refuse();
        return;
    }
    if (m_editIndex >= 0) {
        if (!m_materials || m_editIndex >= m_materials->size()) {
            refuse();
            return;
        }
        const qint64 measurement
            = m_measurement ? *m_measurement : m_materials->at(m_editIndex).measurement.value_or(0);
        m_bloc->add(RoomEditMaterialEditEvent {m_editIndex, measurement, *price, *count});
    } else if (!m_chosen) {
        // A typed material needs a title, a price and a unit.
        if (m_title->text().isEmpty() || priceText.isEmpty() || !m_measurement) {
            refuse();
            return;
        }
        m_bloc->add(RoomEditMaterialAddNewEvent {m_title->text(), *m_measurement, *price, *count});
    } else {
        m_bloc->add(RoomEditMaterialAddEvent {*m_chosen, m_measurement.value_or(0), m_unitText, *price, *count});
    }
    m_chosen.reset();
    m_editIndex = -1;
    m_title->setText(QString());
    m_count->setText(QString());
    m_price->setText(QString());
    m_measurement = 0;
    render();
}
