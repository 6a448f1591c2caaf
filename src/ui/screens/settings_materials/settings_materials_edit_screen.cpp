/*
 * Edits one material, held in m_material as a working copy that reaches the edit holder only
 * through save(). Title and unit changes go into the copy as they happen, while count and price
 * stay in their fields until save() has read both. Picking a retailer product replaces the whole
 * copy and refills the title, price, unit and picture. The first show completes the holders and
 * then starts two independent loads, the retailer store behind the suggestions and the works that
 * use the material. Each load may finish after the page is gone, so members are touched afterwards
 * only if a QPointer still finds it.
 */
#include "ui/screens/settings_materials/settings_materials_edit_screen.h"
#include "ui/widgets/form_kit.h"

#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "domain/internet_storage/catalog_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/string_extension.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/settings_works/catalogue_tour.h"
#include "ui/screens/settings_works/works_catalogue_holders.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The starting point of a new material: texts and numbers are set to empty and zero instead of
// being left without a value. The id is not set here, so loadUsedIn() falls back to 0 for it.
SettingMaterialEntity blankMaterial(const std::optional<SettingRubricEntity>& rubric)
{
    SettingMaterialFields f;
    if (rubric)
        f.rubricId = rubric->id;
    f.code = QString();
    f.title = QString();
    f.uri = QString();
    f.unit = QString();
    f.brand = QString();
    f.breadcrumbs = QString();
    f.uuid = QString();
    f.stock = 0;
    f.measurement = 0;
    f.count = 0.0;
    f.price = 0.0;
    return SettingMaterialEntity(f);
}

// Runs as a free coroutine with its parameters held by value, so it owns what it needs while the
// search is pending. The subtitle is read before the wait, and after it only local values are
// used, so the page may disappear meanwhile.
QCoro::Task<QList<TypeAheadField::Suggestion>> productRows(QPointer<SettingsMaterialsEditScreen> screen, QString text)
{
    QList<TypeAheadField::Suggestion> rows;
    if (!screen)
        co_return rows;
    const QString subtitle = screen->l10n()->material();
    const QList<ItemEntity> products = co_await screen->productSuggestions(std::move(text));
    for (const ItemEntity& product : products)
        rows.push_back({product.name + QLatin1Char('\n') + subtitle, QVariant::fromValue(product)});
    co_return rows;
}

} // namespace

// m_rubric is declared before m_material, so blankMaterial() reads the member that has already
// been filled, not the moved-from parameter. The material parameter is copied and not moved,
// because has_value() is asked again further down to tell a stored material from a new one.
// Nothing is loaded here: the scope is looked up through the widget's window, so that waits for
// the first show.
SettingsMaterialsEditScreen::SettingsMaterialsEditScreen(std::optional<SettingRubricEntity> rubric,
    std::optional<SettingMaterialEntity> material, CatalogueScreenHolders holders, QWidget* parent)
    : Page(parent)
    , m_rubric(std::move(rubric))
    , m_material(material ? *material : blankMaterial(m_rubric))
    , m_holders(std::move(holders))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(this);
    // With the Ignored policy a long material title cannot force the window to become wider.
    m_bar->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_bar);

    auto* scroll = makeScrollArea(this);
    auto* form = new QWidget(scroll);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 16, 16, 80);

    QPointer<SettingsMaterialsEditScreen> self(this);
    m_title = new TypeAheadField(
        [self](QString text) -> QCoro::Task<QList<TypeAheadField::Suggestion>> {
            // A plain call rather than a coroutine lambda: the pointer and the text are copied
            // into productRows(), so nothing depends on this lambda's captures once it has
            // returned.
            return productRows(self, std::move(text));
        },
        form);
    m_title->setText(m_material.title.value_or(QString()));
    m_titleError = FormKit::errorLine(form);
    formLayout->addWidget(m_title);
    formLayout->addWidget(m_titleError);

    formLayout->addLayout(buildFields(form, material.has_value()));

    m_pictureBox = new QVBoxLayout;
    m_pictureBox->setAlignment(Qt::AlignHCenter);
    formLayout->addLayout(m_pictureBox);
    formLayout->addSpacing(24);
    m_usedHost = new QWidget(form);
    m_usedRows = new QVBoxLayout(m_usedHost);
    m_usedRows->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(m_usedHost);
    formLayout->addStretch(1);
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    m_save = new MyFloatButton(QString(), [this] { save(); });
    setFloatingButton(m_save);

    connect(m_title, &TypeAheadField::textEdited, this, [this](const QString& text) {
        // The copy follows the typing, so save() and retranslate() take the title from m_material
        // and not from the field.
        m_material.title = text;
        if (!text.isEmpty())
            m_titleError->hide();
    });
    connect(m_title, &TypeAheadField::chosen, this, [this](const QString&, const QVariant& value) {
        // Suggestions carry an ItemEntity; a value of another kind leaves the form as it is.
        if (value.canConvert<ItemEntity>())
            pickProduct(value.value<ItemEntity>());
    });
    // activated comes only from the user's choice. Refilling the box in retranslate() therefore
    // does not run chooseUnit() and overwrite the stored unit.
    connect(m_unit, &QComboBox::activated, this, &SettingsMaterialsEditScreen::chooseUnit);
    connect(m_count, &QLineEdit::textEdited, m_countError, &QWidget::hide);
    connect(m_price, &QLineEdit::textEdited, m_priceError, &QWidget::hide);
    m_picture
        = materialPicture(m_material.code.value_or(QString()), m_material.uri.value_or(QString()), 240, true, form);
    m_pictureBox->addWidget(m_picture);
}

// The unit, count and price, each under its label, the numbers with their error lines.
QGridLayout* SettingsMaterialsEditScreen::buildFields(QWidget* form, bool stored)
{
    // Created without a parent; the caller takes ownership by adding it to the form's layout.
    auto* fields = new QGridLayout;
    m_unitLabel = new QLabel(form);
    m_unit = new QComboBox(form);
    m_countLabel = new QLabel(form);
    m_count = new QLineEdit(decimalText(m_material.count.value_or(0.0)), form);
    m_countError = FormKit::errorLine(form);
    m_priceLabel = new QLabel(form);
    // A new material starts with an empty price, while its count shows "0.0". A stored price of
    // 150 appears as "150.0".
    m_price = new QLineEdit(stored ? decimalText(m_material.price.value_or(0.0)) : QString(), form);
    m_priceError = FormKit::errorLine(form);
    // The hints merely suggest a keyboard to the input method and do not restrict the text, so
    // save() still has to check both numbers.
    m_count->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fields->addWidget(m_unitLabel, 0, 0);
    fields->addWidget(m_countLabel, 0, 1);
    fields->addWidget(m_priceLabel, 0, 2);
    fields->addWidget(m_unit, 1, 0);
    fields->addWidget(m_count, 1, 1);
    fields->addWidget(m_price, 1, 2);
    fields->addWidget(m_countError, 2, 1);
    fields->addWidget(m_priceError, 2, 2);
    return fields;
}

SettingsMaterialsEditScreen::~SettingsMaterialsEditScreen() = default;

// Show events repeat, for instance when the user returns from a work opened here. m_started limits
// loading to the first one, which keeps edits and a picked product intact.
void SettingsMaterialsEditScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Must come before loadUsedIn(), which reads the edit holder as soon as it is called. The two
    // loads are started without being awaited and run side by side.
    m_holders.resolve(this);
    loadStore();
    loadUsedIn();
}

// Without storage, or when reading fails, m_store keeps its value, and as long as it is empty the
// suggestions stay empty too.
QCoro::Task<> SettingsMaterialsEditScreen::loadStore()
{
    QPointer<SettingsMaterialsEditScreen> self(this);
    std::shared_ptr<PreferenceStorage> storage = CatalogueTour::storageOf(this);
    if (!storage)
        co_return;
    std::optional<BaseStoreResultEntity> store;
    try {
        store = co_await storage->getBaseStore();
    } catch (const std::exception&) {
        co_return;
    }
    // A missing preference does not erase a store given through setRetailerStore(); a stored one
    // replaces it.
    if (self && store)
        m_store = store;
}

// Gives an empty list when there is no search, no store, no result or a failure, so the caller
// never has to handle an exception from the search.
QCoro::Task<QList<ItemEntity>> SettingsMaterialsEditScreen::productSuggestions(QString text)
{
    QList<ItemEntity> products;
    std::shared_ptr<CatalogSearchRepository> search
        = m_holders.materialEdit ? m_holders.materialEdit->catalogSearch() : nullptr;
    if (!search || !m_store)
        co_return products;
    // Copied before the wait, because setRetailerStore() or loadStore() may change the member
    // meanwhile. After the wait no member is read, so the page need not exist any more.
    const BaseStoreResultEntity store = *m_store;
    try {
        const std::optional<ItemsSearchEntity> found = co_await search->getSearch(store, std::move(text));
        if (found)
            products = found->products;
    } catch (const std::exception&) {
        products.clear();
    }
    co_return products;
}

QCoro::Task<> SettingsMaterialsEditScreen::pickProduct(ItemEntity product)
{
    QPointer<SettingsMaterialsEditScreen> self(this);
    // This shared pointer keeps the holder alive across the wait, even if the page and its own
    // reference go first.
    std::shared_ptr<SettingMaterialEditBloc> edit = m_holders.materialEdit;
    if (!edit)
        co_return;
    SettingMaterialEntity picked;
    try {
        picked = co_await edit->materialFromProduct(std::move(product));
    } catch (const std::exception&) {
        // A failed conversion leaves the form and its material untouched.
        co_return;
    }
    if (!self)
        co_return;
    // A new material (empty uuid): saving inserts it and leaves the edited one as it was.
    m_material = picked;
    m_title->setText(m_material.title.value_or(QString()));
    m_price->setText(decimalText(m_material.price.value_or(0.0)));
    // Error lines from an earlier refused save() refer to the replaced values, so they go away
    // with them.
    m_titleError->hide();
    m_priceError->hide();
    // The picture is built for one code and uri, so another material gets another widget. Deleting
    // the old one also takes it out of the layout.
    delete m_picture;
    m_picture = materialPicture(m_material.code.value_or(QString()), m_material.uri.value_or(QString()), 240, true,
        m_pictureBox->parentWidget());
    m_pictureBox->addWidget(m_picture);
    // Brings the bar's title and the selected unit in line with the new material.
    retranslate();
}

// Besides the language, this applies what depends on m_material: the bar's title and the unit
// selection. It also rebuilds the list of works, whose heading is translated.
void SettingsMaterialsEditScreen::retranslate()
{
    const auto loc = l10n();
    const QString title = m_material.title.value_or(QString());
    m_bar->setTitle(title.isEmpty() ? loc->add_material() : title);
    m_title->setLabel(loc->field_name_material());
    m_title->setNotFoundText(loc->not_found());
    m_titleError->setText(loc->validation_name_empty());
    m_unitLabel->setText(loc->field_unit());
    m_countLabel->setText(loc->field_quantity());
    m_priceLabel->setText(loc->price());
    m_countError->setText(loc->validation_number());
    m_priceError->setText(loc->validation_number());
    m_save->setText(loc->save());
    m_unit->clear();
    m_unit->addItems(getMeasurementMaterial(*loc));
    const qint64 measurement = m_material.measurement.value_or(0);
    // The measurement is a position in the unit list. With five units, 2 selects the third, while
    // 7 or -1 selects nothing; the range is tested on the 64-bit value before it is narrowed to
    // int.
    m_unit->setCurrentIndex(measurement >= 0 && measurement < m_unit->count() ? static_cast<int>(measurement) : -1);
    showUsedIn();
}

// Stores the position and its text together. The text is in the language of the moment of
// choosing, whereas the position can be shown in any language.
void SettingsMaterialsEditScreen::chooseUnit(int index)
{
    const QStringList units = getMeasurementMaterial(*l10n());
    m_material.measurement = index;
    m_material.unit = index >= 0 && index < units.size() ? units[index] : l10n()->unit_short();
}

QCoro::Task<> SettingsMaterialsEditScreen::loadUsedIn()
{
    QPointer<SettingsMaterialsEditScreen> self(this);
    std::shared_ptr<SettingMaterialEditBloc> edit = m_holders.materialEdit;
    if (!edit)
        co_return;
    const qint64 id = m_material.id.value_or(0);
    QList<std::pair<SettingApplicabilityEntity, SettingWorkEntity>> rows;
    try {
        rows = co_await edit->getWorksWithSectionsByMaterial(id);
    } catch (const std::exception&) {
        // A failed query counts as loaded with no works, so the loader disappears instead of
        // staying for good.
        rows.clear();
    }
    if (!self)
        co_return;
    m_used = rows;
    m_usedLoaded = true;
    showUsedIn();
}

// Rebuilds the section from m_used and m_usedLoaded, so it may be called at any time: a loader
// before the answer, nothing for an empty list, otherwise a heading and a card.
void SettingsMaterialsEditScreen::showUsedIn()
{
    // takeAt() merely releases the layout item, so the widget and the item are both deleted here.
    while (QLayoutItem* item = m_usedRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_usedTitles.clear();
    if (!m_usedLoaded) {
        m_usedRows->addWidget(new LoaderWidget(QString(), m_usedHost));
        return;
    }
    if (m_used.isEmpty())
        return;
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    auto* heading = new QLabel(loc->used_in_works(), m_usedHost);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    m_usedRows->addWidget(heading);
    auto* card = new QFrame(m_usedHost);
    card->setObjectName(QStringLiteral("usedCard"));
    card->setStyleSheet(QStringLiteral("#usedCard { background: %1; border-radius: 12px; }").arg(theme.card.name()));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    QColor shade = theme.shadow;
    shade.setAlpha(40);
    shadow->setColor(shade);
    card->setGraphicsEffect(shadow);
    auto* list = new QVBoxLayout(card);
    for (int i = 0; i < m_used.size(); ++i) {
        const QString title = m_used[i].second.title.value_or(QString());
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(title, card);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        auto* edit = new QToolButton(card);
        edit->setAutoRaise(true);
        edit->setText(QStringLiteral("✎"));
        edit->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; }").arg(theme.primary.name()));
        // The index stays valid because the rows are rebuilt whenever loadUsedIn() replaces
        // m_used.
        connect(edit, &QToolButton::clicked, this, [this, i] { openWork(i); });
        row->addWidget(edit);
        list->addLayout(row);
        m_usedTitles << title;
    }
    m_usedRows->addWidget(card);
}

// Hands over the pair as loaded, the work together with the applicability that links it to this
// material. An index outside the list is ignored.
void SettingsMaterialsEditScreen::openWork(int index)
{
    if (index < 0 || index >= m_used.size())
        return;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("applicability"), QVariant::fromValue(m_used[index].first));
    arguments.insert(QStringLiteral("settingWork"), QVariant::fromValue(m_used[index].second));
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::settingsWorksEdit), arguments);
}

// On refusal the page stays open and m_material keeps its former count and price.
bool SettingsMaterialsEditScreen::save()
{
    const bool titled = !m_material.title.value_or(QString()).isEmpty();
    m_titleError->setVisible(!titled);
    // Both numbers are read so that both fields show their error at once.
    const std::optional<double> count = FormKit::readNumber(m_count, m_countError);
    const std::optional<double> price = FormKit::readNumber(m_price, m_priceError);
    // resolve() comes last and runs only for valid input. It covers a save() on a page that was
    // never shown, and its success guarantees the edit holder used below.
    if (!titled || !count || !price || !m_holders.resolve(this))
        return false;
    m_material.count = *count;
    m_material.price = *price;
    m_holders.materialEdit->add(SettingMaterialEditSaveEvent {m_material});
    // The page closes without waiting for the result. SettingsMaterialsScreen listens to the same
    // kind of holder and refreshes its list or shows the error.
    if (Navigator* nav = navigator())
        nav->pop();
    return true;
}
