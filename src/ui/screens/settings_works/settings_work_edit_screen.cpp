/*
 * Fills the form for one work from m_work and writes the fields back only in save(). Once the
 * widgets exist, connectHolders() subscribes to the works holder and sends it the work; the answer
 * brings stages and norms and ends the loading. Norm edits go out through a dialog or an event,
 * and m_norms changes only when onWorksState() receives a new list. After save() the form stays
 * loading until the holder reports success, which pops the page, or an error, which hands the form
 * back with its input intact.
 */
#include "ui/screens/settings_works/settings_work_edit_screen.h"
#include "ui/widgets/form_kit.h"

#include "bloc/setting_work/setting_work_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/services/sync_engine.h"
#include "ground/string_extension.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings_works/work_material_dialog.h"
#include "ui/themes/theme.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A missing, zero or negative price gives an empty field, so 0 never appears as a number; any
// other price goes through the decimal formatter.
QString priceText(const std::optional<double>& price)
{
    return price && *price > 0 ? NumberHelper::formatterDecimal().format(*price) : QString();
}

} // namespace

// connectHolders() comes last because a state from the holder leads to showStages() and
// showNorms(), which use the widgets built here. If the holders cannot be resolved yet,
// retranslate() tries again.
SettingsWorkEditScreen::SettingsWorkEditScreen(SettingApplicabilityEntity applicability,
    std::optional<SettingWorkEntity> work, CatalogueScreenHolders holders, QWidget* parent)
    : WorkForm(std::move(applicability), std::move(work), parent)
    , m_holders(std::move(holders))
{
    m_stageLabel = new QLabel(form());
    m_stage = new QComboBox(form());
    formLayout()->addWidget(m_stageLabel);
    formLayout()->addWidget(m_stage);
    buildPrices(addTypeAndUnit());
    addList(false);

    connect(m_save, &QPushButton::clicked, this, &SettingsWorkEditScreen::save);
    connect(addButton(), &QPushButton::clicked, this, [this] { openNorm(-1); });
    // activated fires for a user's pick but not for an index set in code, so filling the form does
    // not count as choosing a unit.
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        if (m_holders.works)
            m_holders.works->setChosenMeasurement(index);
    });
    // Typing can only hide the name error; it is shown again by save(), so an emptied field is not
    // flagged until then.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty())
            m_nameError->hide();
    });
    connect(m_price, &QLineEdit::textEdited, m_priceError, &QWidget::hide);
    connect(m_priceExec, &QLineEdit::textEdited, m_priceExecError, &QWidget::hide);
    m_name->setFocus();
    connectHolders();
}

// The two prices under their labels with their error lines, then the sill and TOP
// switches, in the rows after the type and unit.
void SettingsWorkEditScreen::buildPrices(QGridLayout* grid)
{
    m_priceLabel = new QLabel(form());
    m_price = new QLineEdit(priceText(m_work.price), form());
    m_priceError = FormKit::errorLine(form());
    m_priceExecLabel = new QLabel(form());
    m_priceExec = new QLineEdit(priceText(m_work.priceExec), form());
    m_priceExecError = FormKit::errorLine(form());
    m_sill = new QCheckBox(form());
    // The flags are optional integers: a missing value and 0 leave the box clear, anything else
    // ticks it. save() writes back plain 1 or 0.
    m_sill->setChecked(m_work.sill.value_or(0) != 0);
    m_top = new QCheckBox(form());
    m_top->setChecked(m_work.isTop.value_or(0) != 0);
    grid->addWidget(m_priceLabel, 2, 0);
    grid->addWidget(m_priceExecLabel, 2, 1);
    grid->addWidget(m_price, 3, 0);
    grid->addWidget(m_priceExec, 3, 1);
    grid->addWidget(m_priceError, 4, 0);
    grid->addWidget(m_priceExecError, 4, 1);
    grid->addWidget(m_sill, 5, 0);
    grid->addWidget(m_top, 5, 1);
}

SettingsWorkEditScreen::~SettingsWorkEditScreen() = default;

// Runs from the constructor and from each retranslate() until resolve() succeeds. m_connected then
// keeps later calls from subscribing twice or sending the work again, and the other methods test
// it before they use the holder.
void SettingsWorkEditScreen::connectHolders()
{
    if (m_connected || !m_holders.resolve(this))
        return;
    m_connected = true;
    connect(m_holders.works.get(), &StateHolder::changed, this, &SettingsWorkEditScreen::onWorksState);
    // The form starts with no chosen unit in the holder; one is set when the user picks from
    // m_unit. The subscription above comes before the init event so that its answer cannot be
    // missed.
    m_holders.works->setChosenMeasurement(std::nullopt);
    m_holders.works->add(SettingWorkEditInitEvent {m_work});
}

void SettingsWorkEditScreen::retranslate()
{
    connectHolders();
    const auto loc = l10n();
    retranslateForm({loc->adding_work(), loc->field_name_work(), loc->validation_name_empty(), loc->text_materials(),
        loc->add_material()});
    m_stageLabel->setText(loc->work_stage());
    m_priceLabel->setText(loc->price());
    m_priceExecLabel->setText(loc->field_executor_price());
    m_priceError->setText(loc->validation_number());
    m_priceExecError->setText(loc->validation_number());
    m_sill->setText(loc->text_windowsill());
    m_top->setText(loc->top10());
    setLoading(isLoading());
    // The cards contain the usage word and the unit name as finished text, so a language change
    // means building them anew.
    showNorms();
}

// The holder is also handed to the norm dialog, so a state is not necessarily an answer to this
// form. The flags m_saving and isLoading() decide whether a result or an error concerns it.
void SettingsWorkEditScreen::onWorksState()
{
    const SettingWorkState& state = m_holders.works->state();
    if (const auto* edit = std::get_if<SettingWorkEditInitState>(&state)) {
        m_steps = edit->steps;
        const bool hasNone
            = std::any_of(m_steps.begin(), m_steps.end(), [](const SettingStepEntity& s) { return s.id == 0; });
        // Id 0 stands for "no stage". The entry is put in front only if the list has none, so the
        // box never shows two of them.
        if (!hasNone) {
            SettingStepEntity none;
            none.id = 0;
            none.title = QStringLiteral("-");
            m_steps.prepend(none);
        }
        m_norms = edit->materials;
        // A new norm list that arrives during a save must not unlock the form; the save's own
        // result does that.
        if (!m_saving)
            setLoading(false);
        showStages();
        showNorms();
    } else if (const auto* saved = std::get_if<SettingWorkSaveState>(&state)) {
        if (!m_saving)
            return;
        m_saving = false;
        // The sync request names the work by its uuid, so without one there is nothing to send.
        if (!saved->uuid.isEmpty())
            m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingWork),
                {{QString::fromLatin1(SyncEvents::uuidKey), saved->uuid}}});
        if (Navigator* nav = navigator())
            nav->pop();
    } else if (const auto* error = std::get_if<SettingWorkErrorState>(&state)) {
        // Loading without m_saving means the form still waits for its data. The message goes to
        // the parent widget because this page is popped right after. A load error when the form is
        // neither loading nor saving is ignored further down.
        if (isLoading() && !m_saving && error->operation == QLatin1String("load")) {
            // Without its norms and stages the form cannot be filled in: say so and leave.
            SnackBar::showError(parentWidget() ? parentWidget() : this, error->message, 4000);
            if (Navigator* nav = navigator())
                nav->pop();
            return;
        }
        if (!m_saving)
            return;
        // The save stored nothing: the form comes back with what was typed.
        m_saving = false;
        setLoading(false);
        SnackBar::showError(this, error->message, 4000);
    }
}

void SettingsWorkEditScreen::showStages()
{
    // Must be read before clear(). The first fill takes the stage from m_work; later fills take it
    // from the box, so a stage picked but not yet saved survives a refresh.
    const qint64 chosen = m_stage->count() ? m_stage->currentData().toLongLong() : m_work.step.value_or(0);
    m_stage->clear();
    // With ids 0, 4 and 7 and 7 chosen, selected becomes 2. With 9 chosen it stays -1 and the box
    // falls back to none, the index of id 0.
    int selected = -1;
    int none = 0;
    for (int i = 0; i < m_steps.size(); ++i) {
        const qint64 id = m_steps[i].id.value_or(0);
        m_stage->addItem(m_steps[i].title.value_or(QString()), QVariant::fromValue<qint64>(id));
        if (id == chosen)
            selected = i;
        if (id == 0)
            none = i;
    }
    // A stage that is gone shows as "-".
    m_stage->setCurrentIndex(selected >= 0 ? selected : none);
}

// Cards and m_normTexts are rebuilt together from m_norms, so a position means the same norm in
// all three.
void SettingsWorkEditScreen::showNorms()
{
    clearCards();
    m_normTexts.clear();
    const auto loc = l10n();
    const QStringList units = getMeasurementWork(*loc);
    const qint64 unit = m_work.measurement.value_or(0);
    // A unit number outside the list gives an empty name instead of an out-of-range read.
    const QString unitName = unit >= 0 && unit < units.size() ? units[unit] : QString();
    const QColor secondary = currentTheme(this).secondaryText;
    for (int i = 0; i < m_norms.size(); ++i) {
        const SettingWorkMaterialEntity& norm = *m_norms[i];
        const SettingMaterialEntity material
            = norm.settingMaterialObject ? *norm.settingMaterialObject : SettingMaterialEntity();
        const QString title = material.title.value_or(QString());
        // For example, 2 kg of material per 10 units of work reads as "2 kg / 10" followed by the
        // work's unit name.
        const QString usage = decimalText(norm.consumption.value_or(0.0)) + QLatin1Char(' ')
            + material.unit.value_or(QString()) + QStringLiteral(" / ") + decimalText(norm.unit.value_or(0.0))
            + QLatin1Char(' ') + unitName;
        // The fill callback holds the locals by reference and so has to run inside addCard(). The
        // delete callback runs later and therefore copies the index.
        QFrame* card = addCard(
            QStringLiteral("normCard"),
            [&](QFrame* card, QHBoxLayout* row) {
                row->addWidget(materialPicture(
                    material.code.value_or(QString()), material.uri.value_or(QString()), 48, false, card));
                auto* texts = new QVBoxLayout;
                auto* titleLabel = new QLabel(title, card);
                titleLabel->setWordWrap(true);
                auto* usageLabel = new QLabel(loc->text_usage() + QLatin1Char(' ') + usage, card);
                usageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(secondary.name()));
                texts->addWidget(titleLabel);
                texts->addWidget(usageLabel);
                row->addLayout(texts, 1);
            },
            [this, i] { deleteNorm(i); });
        onClick(card, [this, i] { openNorm(i); });
        m_normTexts << QStringList {title, usage};
    }
}

void SettingsWorkEditScreen::openNorm(int index)
{
    Navigator* nav = navigator();
    if (!nav || !m_connected || isLoading())
        return;
    // A null norm is what selects the add mode. For an existing one the dialog shares the object
    // in m_norms, not a copy of it.
    std::shared_ptr<SettingWorkMaterialEntity> norm;
    if (index >= 0) {
        if (index >= m_norms.size())
            return;
        norm = m_norms[index];
    }
    nav->push(nav->makePage<WorkMaterialDialog>(
        m_work, norm, norm ? WorkMaterialDialogType::edit : WorkMaterialDialogType::add, m_holders));
}

// Only asks and sends the event; the card stays until the holder answers with a new list.
void SettingsWorkEditScreen::deleteNorm(int index)
{
    if (index < 0 || index >= m_norms.size() || !m_connected)
        return;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->material_delete_question(), loc->yes(), loc->cancel())
        == MessageBox::Answer::Confirm)
        m_holders.works->add(SettingWorkMaterialDeleteEvent {m_norms[index]});
}

void SettingsWorkEditScreen::save()
{
    const bool named = !m_name->text().isEmpty();
    m_nameError->setVisible(!named);
    // Both prices are read before the combined test below, so one press of save can show the name
    // error and both price errors together.
    const std::optional<double> price = FormKit::readNumber(m_price, m_priceError);
    const std::optional<double> priceExec = FormKit::readNumber(m_priceExec, m_priceExecError);
    if (!named || !price || !priceExec || isLoading() || !m_connected)
        return;
    m_work.title = m_name->text();
    m_work.step = m_stage->currentIndex() >= 0 ? m_stage->currentData().toLongLong() : 0;
    m_work.type = m_type->currentIndex();
    m_work.applicability_uuid = m_applicability.uuid.value_or(QString());
    m_work.measurement = m_unit->currentIndex();
    m_work.price = *price;
    m_work.priceExec = *priceExec;
    m_work.sill = m_sill->isChecked() ? 1 : 0;
    m_work.isTop = m_top->isChecked() ? 1 : 0;
    m_work.isGroup = 0;
    m_work.isDefault = 0;
    m_work.materialCount = m_norms.size();
    // Set before the event is sent, because onWorksState() drops a save result that arrives while
    // the flag is false.
    m_saving = true;
    setLoading(true);
    m_holders.works->add(SettingWorkSaveEvent {m_work});
}
