#include "ui/screens/settings_works/settings_work_edit_screen.h"
#include "ui/widgets/form_kit.h"

#include "bloc/setting_work/setting_work_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/services/sync_engine.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings_materials/material_texts.h"
#include "ui/screens/settings_works/work_material_dialog.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString priceText(const std::optional<double>& price)
{
    return price && *price > 0 ? NumberHelper::formatterDecimal().format(*price) : QString();
}

} // namespace

SettingsWorkEditScreen::SettingsWorkEditScreen(SettingApplicabilityEntity applicability,
    std::optional<SettingWorkEntity> work, CatalogueScreenHolders holders, QWidget* parent)
    : Page(parent)
    , m_applicability(std::move(applicability))
    , m_work(work ? *work : SettingWorkEntity::blank())
    , m_holders(std::move(holders))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(this);
    m_bar->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_save = m_bar->addTextAction();
    layout->addWidget(m_bar);

    m_body = new QStackedWidget(this);
    m_loader = new LoaderWidget(QString(), m_body);
    auto* scroll = makeScrollArea(m_body);
    auto* form = new QWidget(scroll);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 16, 16, 16);
    m_nameLabel = new QLabel(form);
    m_name = new QLineEdit(m_work.title.value_or(QString()), form);
    m_nameError = FormKit::errorLine(form);
    formLayout->addWidget(m_nameLabel);
    formLayout->addWidget(m_name);
    formLayout->addWidget(m_nameError);
    m_stageLabel = new QLabel(form);
    m_stage = new QComboBox(form);
    formLayout->addWidget(m_stageLabel);
    formLayout->addWidget(m_stage);

    auto* grid = new QGridLayout;
    m_typeLabel = new QLabel(form);
    m_type = new QComboBox(form);
    m_unitLabel = new QLabel(form);
    m_unit = new QComboBox(form);
    m_priceLabel = new QLabel(form);
    m_price = new QLineEdit(priceText(m_work.price), form);
    m_priceError = FormKit::errorLine(form);
    m_priceExecLabel = new QLabel(form);
    m_priceExec = new QLineEdit(priceText(m_work.priceExec), form);
    m_priceExecError = FormKit::errorLine(form);
    m_sill = new QCheckBox(form);
    m_sill->setChecked(m_work.sill.value_or(0) != 0);
    m_top = new QCheckBox(form);
    m_top->setChecked(m_work.isTop.value_or(0) != 0);
    grid->addWidget(m_typeLabel, 0, 0);
    grid->addWidget(m_unitLabel, 0, 1);
    grid->addWidget(m_type, 1, 0);
    grid->addWidget(m_unit, 1, 1);
    grid->addWidget(m_priceLabel, 2, 0);
    grid->addWidget(m_priceExecLabel, 2, 1);
    grid->addWidget(m_price, 3, 0);
    grid->addWidget(m_priceExec, 3, 1);
    grid->addWidget(m_priceError, 4, 0);
    grid->addWidget(m_priceExecError, 4, 1);
    grid->addWidget(m_sill, 5, 0);
    grid->addWidget(m_top, 5, 1);
    formLayout->addLayout(grid);

    m_heading = new QLabel(form);
    m_heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; margin-top: 12px;"));
    formLayout->addWidget(m_heading);
    m_cardsHost = new QWidget(form);
    m_cards = new QVBoxLayout(m_cardsHost);
    m_cards->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(m_cardsHost);
    m_addNorm = new QPushButton(form);
    m_addNorm->setFixedHeight(50);
    m_addNorm->setStyleSheet(QStringLiteral("font-weight: bold;"));
    formLayout->addWidget(m_addNorm);
    formLayout->addStretch();
    scroll->setWidget(form);
    m_body->addWidget(m_loader);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    connect(m_save, &QPushButton::clicked, this, &SettingsWorkEditScreen::save);
    connect(m_addNorm, &QPushButton::clicked, this, [this] { openNorm(-1); });
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        if (m_holders.works)
            m_holders.works->setChosenMeasurement(index);
    });
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty())
            m_nameError->hide();
    });
    connect(m_price, &QLineEdit::textEdited, m_priceError, &QWidget::hide);
    connect(m_priceExec, &QLineEdit::textEdited, m_priceExecError, &QWidget::hide);
    m_name->setFocus();
    connectHolders();
}

SettingsWorkEditScreen::~SettingsWorkEditScreen() = default;

void SettingsWorkEditScreen::connectHolders()
{
    if (m_connected || !m_holders.resolve(this))
        return;
    m_connected = true;
    connect(m_holders.works.get(), &StateHolder::changed, this, &SettingsWorkEditScreen::onWorksState);
    m_holders.works->setChosenMeasurement(std::nullopt);
    m_holders.works->add(SettingWorkEditInitEvent {m_work});
}

void SettingsWorkEditScreen::retranslate()
{
    connectHolders();
    const auto loc = l10n();
    const QString stored = m_work.title.value_or(QString());
    m_bar->setTitle(stored.isEmpty() ? loc->adding_work() : stored);
    m_save->setText(loc->save());
    m_nameLabel->setText(loc->field_name_work());
    m_nameError->setText(loc->validation_name_empty());
    m_stageLabel->setText(loc->work_stage());
    m_typeLabel->setText(m_applicability.title.value_or(QString()));
    m_unitLabel->setText(loc->field_unit());
    m_priceLabel->setText(loc->price());
    m_priceExecLabel->setText(loc->field_executor_price());
    m_priceError->setText(loc->validation_number());
    m_priceExecError->setText(loc->validation_number());
    m_sill->setText(loc->text_windowsill());
    m_top->setText(loc->top10());
    m_heading->setText(loc->text_materials());
    m_addNorm->setText(loc->add_material());
    const int type = m_type->count() ? m_type->currentIndex() : static_cast<int>(m_work.type.value_or(0));
    const int unit = m_unit->count() ? m_unit->currentIndex() : static_cast<int>(m_work.measurement.value_or(0));
    m_type->clear();
    m_type->addItems({loc->installation(), loc->demolition()});
    m_type->setCurrentIndex(type == 1 ? 1 : 0);
    m_unit->clear();
    m_unit->addItems(getMeasurementWork(*loc));
    m_unit->setCurrentIndex(unit >= 0 && unit < m_unit->count() ? unit : 0);
    m_body->setCurrentIndex(m_loading ? 0 : 1);
    showNorms();
}

void SettingsWorkEditScreen::onWorksState()
{
    const SettingWorkState& state = m_holders.works->state();
    if (const auto* edit = std::get_if<SettingWorkEditInitState>(&state)) {
        m_steps = edit->steps;
        const bool hasNone
            = std::any_of(m_steps.begin(), m_steps.end(), [](const SettingStepEntity& s) { return s.id == 0; });
        if (!hasNone) {
            SettingStepEntity none;
            none.id = 0;
            none.title = QStringLiteral("-");
            m_steps.prepend(none);
        }
        m_norms = edit->materials;
        if (!m_saving) {
            m_loading = false;
            m_body->setCurrentIndex(1);
        }
        showStages();
        showNorms();
    } else if (const auto* saved = std::get_if<SettingWorkSaveState>(&state)) {
        if (!m_saving)
            return;
        m_saving = false;
        if (!saved->uuid.isEmpty())
            m_holders.sync->add(
                SyncRequest {QString::fromLatin1(CatalogueSync::work), {{QStringLiteral("uuid"), saved->uuid}}});
        if (Navigator* nav = navigator())
            nav->pop();
    } else if (const auto* error = std::get_if<SettingWorkErrorState>(&state)) {
        if (m_loading && !m_saving && error->operation == QLatin1String("load")) {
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
        m_loading = false;
        m_body->setCurrentIndex(1);
        SnackBar::showError(this, error->message, 4000);
    }
}

void SettingsWorkEditScreen::showStages()
{
    const qint64 chosen = m_stage->count() ? m_stage->currentData().toLongLong() : m_work.step.value_or(0);
    m_stage->clear();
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

void SettingsWorkEditScreen::showNorms()
{
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_normTexts.clear();
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    const QStringList units = getMeasurementWork(*loc);
    const qint64 unit = m_work.measurement.value_or(0);
    const QString unitName = unit >= 0 && unit < units.size() ? units[unit] : QString();
    for (int i = 0; i < m_norms.size(); ++i) {
        const SettingWorkMaterialEntity& norm = *m_norms[i];
        const SettingMaterialEntity material
            = norm.settingMaterialObject ? *norm.settingMaterialObject : SettingMaterialEntity();
        auto* card = new QFrame(m_cardsHost);
        onClick(card, [this, i] { openNorm(i); });
        card->setObjectName(QStringLiteral("normCard"));
        card->setStyleSheet(QStringLiteral("#normCard { background: %1; border-radius: 4px; }").arg(theme.card.name()));
        auto* row = new QHBoxLayout(card);
        row->addWidget(
            materialPicture(material.code.value_or(QString()), material.uri.value_or(QString()), 48, false, card));
        auto* texts = new QVBoxLayout;
        const QString title = material.title.value_or(QString());
        const QString usage = decimalText(norm.consumption.value_or(0.0)) + QLatin1Char(' ')
            + material.unit.value_or(QString()) + QStringLiteral(" / ") + decimalText(norm.unit.value_or(0.0))
            + QLatin1Char(' ') + unitName;
        auto* titleLabel = new QLabel(title, card);
        titleLabel->setWordWrap(true);
        auto* usageLabel = new QLabel(loc->text_usage() + QLatin1Char(' ') + usage, card);
        usageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
        texts->addWidget(titleLabel);
        texts->addWidget(usageLabel);
        row->addLayout(texts, 1);
        auto* remove = new QToolButton(card);
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        remove->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(theme.primary.name()));
        connect(remove, &QToolButton::clicked, this, [this, i] { deleteNorm(i); });
        row->addWidget(remove);
        m_cards->addWidget(card);
        m_normTexts << QStringList {title, usage};
    }
}

void SettingsWorkEditScreen::openNorm(int index)
{
    Navigator* nav = navigator();
    if (!nav || !m_connected || m_loading)
        return;
    std::shared_ptr<SettingWorkMaterialEntity> norm;
    if (index >= 0) {
        if (index >= m_norms.size())
            return;
        norm = m_norms[index];
    }
    nav->push(new WorkMaterialDialog(
        m_work, norm, norm ? WorkMaterialDialogType::edit : WorkMaterialDialogType::add, m_holders));
}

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
    const std::optional<double> price = FormKit::readNumber(m_price, m_priceError);
    const std::optional<double> priceExec = FormKit::readNumber(m_priceExec, m_priceExecError);
    if (!named || !price || !priceExec || m_loading || !m_connected)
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
    m_saving = true;
    m_loading = true;
    m_body->setCurrentIndex(0);
    m_holders.works->add(SettingWorkSaveEvent {m_work});
}
