/*
 * Lets the user enter one material norm of a work: the material, its consumption and the work
 * amount it is for. Typed text reaches suggestions() through asSuggestions, a picked row goes to
 * choose(), which records it with setChosen, and save() turns the fields into an add or update
 * event for the works holder. The retailer's store is loaded on the first show, and product search
 * is skipped while there is none. In suggestions, loadStore and choose the dialog may be destroyed
 * during a co_await, so they keep their own shared pointers and check a QPointer before using
 * members again.
 */
#include "ui/screens/settings_works/work_material_dialog.h"
#include "ui/widgets/form_kit.h"

#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "domain/internet_storage/catalog_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/string_extension.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings_works/catalogue_tour.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/type_ahead_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Turns each value into a row with text and picture. The parameters are taken by value because a
// suspended coroutine must own what it uses after resuming; references could dangle by then.
QCoro::Task<QList<TypeAheadField::Suggestion>> asSuggestions(QPointer<WorkMaterialDialog> dialog, QString text)
{
    QList<TypeAheadField::Suggestion> rows;
    if (!dialog)
        co_return rows;
    const QList<QVariant> values = co_await dialog->suggestions(std::move(text));
    for (const QVariant& value : values) {
        TypeAheadField::Suggestion row;
        row.value = value;
        row.hasPicture = true;
        if (value.canConvert<SettingMaterialEntity>()) {
            const SettingMaterialEntity material = value.value<SettingMaterialEntity>();
            row.text = material.title.value_or(QString());
            row.picture
                = materialPictureUrl(material.code.value_or(QString()), material.uri.value_or(QString()), false);
        } else if (value.canConvert<ItemEntity>()) {
            const ItemEntity product = value.value<ItemEntity>();
            // A product takes two lines, its name and a hint that picking it adds a new material,
            // which sets it apart from the catalogue's rows.
            row.text = product.name + QLatin1Char('\n') + dialog->l10n()->add_new_material_to_db();
            row.picture = retailerPictureUrl(product.code);
        }
        rows.push_back(row);
    }
    co_return rows;
}

} // namespace

// Without a norm the type is forced to add, so edit mode implies a non-null m_norm, which the code
// below and save() dereference unchecked. The type's initializer reads the member m_norm, as the
// parameter has been moved from; this needs m_norm declared before m_type.
WorkMaterialDialog::WorkMaterialDialog(SettingWorkEntity work, std::shared_ptr<SettingWorkMaterialEntity> norm,
    WorkMaterialDialogType type, CatalogueScreenHolders holders, QWidget* parent)
    : Page(parent)
    , m_work(std::move(work))
    , m_norm(std::move(norm))
    , m_type(m_norm ? type : WorkMaterialDialogType::add)
    , m_holders(std::move(holders))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(this);
    m_action = m_bar->addTextAction();
    layout->addWidget(m_bar);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("normCard"));
    card->setStyleSheet(
        QStringLiteral("#normCard { background: %1; border-radius: 4px; }").arg(currentTheme(this).card.name()));
    auto* cardLayout = new QVBoxLayout(card);
    QPointer<WorkMaterialDialog> self(this);
    m_material = new TypeAheadField(
        [self](QString text) -> QCoro::Task<QList<TypeAheadField::Suggestion>> {
            // The lambda is no coroutine itself: it passes a copy of self to asSuggestions, so the
            // running task does not depend on the lambda's captures staying alive.
            return asSuggestions(self, std::move(text));
        },
        card);
    m_materialError = FormKit::errorLine(card);
    cardLayout->addWidget(m_material);
    cardLayout->addWidget(m_materialError);
    m_heading = new QLabel(card);
    m_heading->setStyleSheet(QStringLiteral("font-weight: bold; margin-top: 8px;"));
    cardLayout->addWidget(m_heading);
    auto* row = new QHBoxLayout;
    m_consumption = new QLineEdit(card);
    // Only a hint for on-screen keyboards; other text can still be typed, so save() does the real
    // check.
    m_consumption->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_unitLabel = new QLabel(card);
    m_amount = new QLineEdit(card);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_workUnit = new QLabel(card);
    row->addWidget(m_consumption, 1);
    row->addWidget(m_unitLabel);
    row->addWidget(new QLabel(QStringLiteral(" / "), card));
    row->addWidget(m_amount, 1);
    row->addWidget(m_workUnit);
    cardLayout->addLayout(row);
    m_consumptionError = FormKit::errorLine(card);
    m_amountError = FormKit::errorLine(card);
    cardLayout->addWidget(m_consumptionError);
    cardLayout->addWidget(m_amountError);
    auto* margin = new QHBoxLayout;
    margin->setContentsMargins(8, 8, 8, 8);
    margin->addWidget(card);
    layout->addLayout(margin);
    layout->addStretch(1);

    // Missing numbers are shown as 0, and a norm without its material object leaves the field
    // empty.
    if (m_type == WorkMaterialDialogType::edit) {
        m_material->setText(
            m_norm->settingMaterialObject ? m_norm->settingMaterialObject->title.value_or(QString()) : QString());
        m_consumption->setText(decimalText(m_norm->consumption.value_or(0.0)));
        m_amount->setText(decimalText(m_norm->unit.value_or(0.0)));
    }

    connect(
        m_material, &TypeAheadField::chosen, this, [this](const QString&, const QVariant& value) { choose(value); });
    connect(m_action, &QPushButton::clicked, this, &WorkMaterialDialog::save);
    // textEdited fires for the user's typing only, not for setText, so filling a field from code
    // leaves its error line as it is.
    connect(m_consumption, &QLineEdit::textEdited, m_consumptionError, &QWidget::hide);
    connect(m_amount, &QLineEdit::textEdited, m_amountError, &QWidget::hide);
}

WorkMaterialDialog::~WorkMaterialDialog() = default;

void WorkMaterialDialog::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page can get several show events; the flag keeps the store from being loaded again on each
    // one.
    if (m_started)
        return;
    m_started = true;
    loadStore();
}

void WorkMaterialDialog::retranslate()
{
    const auto loc = l10n();
    if (m_type == WorkMaterialDialogType::add) {
        m_bar->setTitle(loc->add() + QLatin1Char(' ') + loc->material().toLower());
        m_action->setText(loc->add());
    } else {
        m_bar->setTitle(loc->edit() + QLatin1Char(' ') + loc->text_materials().toLower());
        m_action->setText(loc->save());
    }
    m_material->setLabel(loc->material());
    m_material->setPlaceholder(loc->material_select());
    m_material->setNotFoundText(loc->not_found());
    m_materialError->setText(loc->material_select());
    m_heading->setText(loc->material_consumption());
    // The amount's error gets no text here because it has two possible messages; save() sets the
    // one that fits.
    m_consumptionError->setText(loc->validation_number());
    showUnits();
}

void WorkMaterialDialog::showUnits()
{
    const auto loc = l10n();
    const QString unit = m_chosen ? m_chosen->unit.value_or(QString()) : QString();
    m_unitLabel->setText(unit.isEmpty() ? loc->unit_short() : unit);
    const QStringList units = getMeasurementWork(*loc);
    // The measurement chosen in the works holder wins over the one in m_work. If neither is set,
    // index 0 is used, and an index outside the list leaves the label empty.
    std::optional<int> chosen = m_holders.works ? m_holders.works->chosenMeasurement() : std::nullopt;
    const qint64 index = chosen ? *chosen : m_work.measurement.value_or(0);
    m_workUnit->setText(index >= 0 && index < units.size() ? units[static_cast<int>(index)] : QString());
}

QCoro::Task<QList<QVariant>> WorkMaterialDialog::suggestions(QString text)
{
    QList<QVariant> rows;
    // Answers from the edit buffer without waiting. The prefix is case-sensitive: "Ca" finds
    // "Cable" but not "cable", and an empty text lists every norm that has a material object. Two
    // norms with the same material give two rows.
    if (m_type == WorkMaterialDialogType::edit) {
        // Only the materials of this work's own norms, by exact prefix.
        if (m_holders.works) {
            for (const auto& norm : m_holders.works->materials()) {
                if (norm->settingMaterialObject
                    && norm->settingMaterialObject->title.value_or(QString()).startsWith(text))
                    rows << QVariant::fromValue(*norm->settingMaterialObject);
            }
        }
        co_return rows;
    }
    QPointer<WorkMaterialDialog> self(this);
    // The holder is kept alive by this task, whatever happens to the dialog meanwhile.
    std::shared_ptr<SettingMaterialEditBloc> edit = m_holders.materialEdit;
    QList<SettingMaterialEntity> found;
    try {
        if (edit)
            found = co_await edit->searchMaterials(text);
    } catch (const std::exception&) {
        // A failed catalogue search counts as an empty one, so the retailer is still asked.
        found.clear();
    }
    for (const SettingMaterialEntity& material : found)
        rows << QVariant::fromValue(material);
    // The code below reads members again, so a dialog destroyed during the search ends here with
    // the catalogue rows alone.
    if (!self)
        co_return rows;
    std::shared_ptr<CatalogSearchRepository> retailer
        = m_holders.materialEdit ? m_holders.materialEdit->catalogSearch() : nullptr;
    if (!retailer || !m_store)
        co_return rows;
    // Copied into the coroutine, because m_store can be replaced or destroyed with the dialog
    // while the search is awaited.
    const BaseStoreResultEntity store = *m_store;
    try {
        const std::optional<ItemsSearchEntity> products = co_await retailer->getSearch(store, text);
        if (products)
            for (const ItemEntity& product : products->products)
                rows << QVariant::fromValue(product);
    } catch (const std::exception&) {
        // Nothing found at the retailer: the catalogue's rows stay.
    }
    co_return rows;
}

// Started from showEvent without being awaited, so it handles its own failures: with no storage,
// an exception or no stored value, m_store stays as it was and suggestions go on without products.
QCoro::Task<> WorkMaterialDialog::loadStore()
{
    QPointer<WorkMaterialDialog> self(this);
    std::shared_ptr<PreferenceStorage> storage = CatalogueTour::storageOf(this);
    if (!storage)
        co_return;
    std::optional<BaseStoreResultEntity> store;
    try {
        store = co_await storage->getBaseStore();
    } catch (const std::exception&) {
        co_return;
    }
    // A stored value replaces one set earlier through setRetailerStore; an empty result does not
    // clear it.
    if (self && store)
        m_store = store;
}

// Takes the value by copy, since the signal's reference need not outlive the first suspension. A
// catalogue material is accepted at once, while a product goes through two awaited steps before it
// counts as chosen.
QCoro::Task<> WorkMaterialDialog::choose(QVariant value)
{
    if (value.canConvert<SettingMaterialEntity>()) {
        setChosen(value.value<SettingMaterialEntity>());
        co_return;
    }
    if (!value.canConvert<ItemEntity>() || !m_holders.materialEdit)
        co_return;
    // A retailer product becomes a catalogue material first (it stays stored even when
    // the dialog is then left without adding the norm).
    QPointer<WorkMaterialDialog> self(this);
    std::shared_ptr<SettingMaterialEditBloc> edit = m_holders.materialEdit;
    SettingMaterialEntity saved;
    try {
        ItemEntity product = value.value<ItemEntity>();
        SettingMaterialEntity material = co_await edit->materialFromProduct(std::move(product));
        // The entity returned by saving is the one kept, not the converted product, because save()
        // needs a material with an id.
        saved = co_await edit->SaveSettingMaterial(std::move(material));
    } catch (const std::exception&) {
        if (self) {
            // An earlier choice is dropped as well; otherwise save() could add the previous
            // material after the user had picked another one.
            m_chosen.reset();
            m_materialError->show();
        }
        co_return;
    }
    if (self)
        setChosen(saved);
}

// Keeps the choice, the field's text, the error line and the unit label in step. For a product the
// field ends up with the stored title instead of the two-line suggestion.
void WorkMaterialDialog::setChosen(const SettingMaterialEntity& material)
{
    m_chosen = material;
    m_material->setText(material.title.value_or(QString()));
    m_materialError->hide();
    showUnits();
}

// Checks all the fields before refusing, so every error shows in one pass. With a consumption of 2
// and an amount of 0, typed holds 0 but amountOk is false: the amount line asks for a positive
// value and nothing is sent.
bool WorkMaterialDialog::save()
{
    const auto loc = l10n();
    const std::optional<double> consumption = FormKit::readNumber(m_consumption, m_consumptionError);
    const std::optional<double> typed = FormKit::readNumber(m_amount, m_amountError);
    // The quantity engine divides by the work amount: 0 or less is refused.
    const bool amountOk = typed && *typed > 0;
    const double amount = amountOk ? *typed : 0.0;
    if (!typed) {
        m_amountError->setText(loc->validation_number());
    } else if (!amountOk) {
        // The number itself could be read, so this failure is found here and the line has to be
        // shown here too.
        m_amountError->setText(loc->validation_amount_positive());
        m_amountError->show();
    }
    const bool adding = m_type == WorkMaterialDialogType::add;
    // A new norm refers to its material by id, so a choice without one is refused like no choice.
    // Editing asks for none, as the norm already has its material.
    const bool hasMaterial = !adding || (m_chosen && m_chosen->id);
    m_materialError->setVisible(!hasMaterial);
    // resolve comes last, so holders are looked up only for valid input; m_holders.works is used
    // below only once it has succeeded.
    if (!consumption || !amountOk || !hasMaterial || !m_holders.resolve(this))
        return false;
    if (adding) {
        SettingWorkMaterialFields fields;
        fields.settingWork = m_work.id;
        fields.settingMaterial = m_chosen->id;
        fields.consumption = *consumption;
        fields.unit = amount;
        fields.uuid = QString();
        // The new norm gets its own copies of the material and the work, so later changes to
        // m_chosen or m_work do not reach it.
        m_holders.works->add(SettingWorkMaterialAddEvent {std::make_shared<SettingWorkMaterialEntity>(
            fields, std::make_shared<SettingMaterialEntity>(*m_chosen), std::make_shared<SettingWorkEntity>(m_work))});
    } else {
        // The norm keeps its material, also when another one was picked in the field.
        m_norm->consumption = *consumption;
        // m_norm is the object the caller shares, not a copy, so its holders see the new numbers
        // even before the event is handled. It is written only after all checks, and a refused
        // save leaves it untouched.
        m_norm->unit = amount;
        m_holders.works->add(SettingWorkMaterialUpdateEvent {m_norm});
    }
    // Without a navigator the event has still been sent and the result is true; the page just
    // stays open.
    if (Navigator* nav = navigator())
        nav->pop();
    return true;
}
