/*
 * Builds the common skeleton of a settings form: a bar above a stack whose first page is a loader
 * and whose second is the scrolled form. The constructor lays out only the name, then a derived
 * form calls addTypeAndUnit and addList, and the latter puts the form into the stack. Both must
 * have run before retranslateForm, which fills the widgets they create, and setLoading(false)
 * needs the page that addList adds. Cards can be cleared and added again at any time after
 * addList.
 */
#include "ui/screens/settings_works/work_form.h"

#include "constants/constants_localized.h"
#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Without a work the form starts from a blank one, so m_work can be read everywhere without asking
// whether the form is for a new work.
WorkForm::WorkForm(SettingApplicabilityEntity applicability, std::optional<SettingWorkEntity> work, QWidget* parent)
    : Page(parent)
    , m_applicability(std::move(applicability))
    , m_work(work ? *work : SettingWorkEntity::blank())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(this);
    // With an ignored width the label's own size hint no longer counts, so a long title cannot
    // force the window wider.
    m_bar->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_save = m_bar->addTextAction();
    layout->addWidget(m_bar);

    m_body = new QStackedWidget(this);
    m_loader = new LoaderWidget(QString(), m_body);
    // Must be the first page added: setLoading picks the loader by index 0, and a stack shows its
    // first page by default, which matches m_loading starting as true.
    m_body->addWidget(m_loader);
    layout->addWidget(m_body, 1);
    m_form = new QWidget(m_body);
    m_formLayout = new QVBoxLayout(m_form);
    m_formLayout->setContentsMargins(16, 16, 16, 16);
    m_nameLabel = new QLabel(m_form);
    m_name = new QLineEdit(m_work.title.value_or(QString()), m_form);
    m_nameError = FormKit::errorLine(m_form);
    m_formLayout->addWidget(m_nameLabel);
    m_formLayout->addWidget(m_name);
    m_formLayout->addWidget(m_nameError);
}

WorkForm::~WorkForm() = default;

QGridLayout* WorkForm::addTypeAndUnit()
{
    auto* grid = new QGridLayout;
    m_typeLabel = new QLabel(m_form);
    m_type = new QComboBox(m_form);
    m_unitLabel = new QLabel(m_form);
    m_unit = new QComboBox(m_form);
    grid->addWidget(m_typeLabel, 0, 0);
    grid->addWidget(m_unitLabel, 0, 1);
    grid->addWidget(m_type, 1, 0);
    grid->addWidget(m_unit, 1, 1);
    m_formLayout->addLayout(grid);
    return grid;
}

void WorkForm::addList(bool addButtonFirst)
{
    m_heading = new QLabel(m_form);
    m_heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; margin-top: 12px;"));
    m_formLayout->addWidget(m_heading);
    m_cardsHost = new QWidget(m_form);
    m_cards = new QVBoxLayout(m_cardsHost);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_addButton = new QPushButton(m_form);
    m_addButton->setFixedHeight(50);
    m_addButton->setStyleSheet(QStringLiteral("font-weight: bold;"));
    if (addButtonFirst) {
        m_formLayout->addWidget(m_addButton);
        m_formLayout->addWidget(m_cardsHost);
    } else {
        m_formLayout->addWidget(m_cardsHost);
        m_formLayout->addWidget(m_addButton);
    }
    m_formLayout->addStretch();
    // The scroll area takes ownership of m_form and becomes index 1 of the stack, the page
    // setLoading(false) shows.
    auto* scroll = makeScrollArea(m_body);
    scroll->setWidget(m_form);
    m_body->addWidget(scroll);
}

void WorkForm::retranslateForm(const Texts& texts)
{
    const auto loc = l10n();
    const QString stored = m_work.title.value_or(QString());
    m_bar->setTitle(stored.isEmpty() ? texts.newTitle : stored);
    m_save->setText(loc->save());
    m_nameLabel->setText(texts.nameLabel);
    m_nameError->setText(texts.nameError);
    m_typeLabel->setText(m_applicability.title.value_or(QString()));
    m_unitLabel->setText(loc->field_unit());
    // The choices keep what was chosen, or at first what the work holds.
    const int type = m_type->count() ? m_type->currentIndex() : static_cast<int>(m_work.type.value_or(0));
    const int unit = m_unit->count() ? m_unit->currentIndex() : static_cast<int>(m_work.measurement.value_or(0));
    m_type->clear();
    m_type->addItems({loc->installation(), loc->demolition()});
    m_type->setCurrentIndex(type == 1 ? 1 : 0);
    m_unit->clear();
    m_unit->addItems(getMeasurementWork(*loc));
    // A stored index outside the list falls back to the first unit: with 5 units, 7 selects row 0.
    m_unit->setCurrentIndex(unit >= 0 && unit < m_unit->count() ? unit : 0);
    m_heading->setText(texts.heading);
    m_addButton->setText(texts.add);
}

void WorkForm::setLoading(bool loading)
{
    m_loading = loading;
    m_body->setCurrentIndex(loading ? 0 : 1);
}

void WorkForm::clearCards()
{
    // takeAt hands over the item but not its widget, which still belongs to m_cardsHost, so each
    // is deleted on its own.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QFrame* WorkForm::addCard(
    const QString& name, const std::function<void(QFrame*, QHBoxLayout*)>& fill, std::function<void()> remove)
{
    const Theme theme = currentTheme(this);
    auto* card = new QFrame(m_cardsHost);
    card->setObjectName(name);
    // The #name selector limits the background to this frame; without it the child widgets would
    // take the style too.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 4px; }").arg(name, theme.card.name()));
    auto* row = new QHBoxLayout(card);
    // Called at once and before the cross is made, so the cross ends the row; remove, in contrast,
    // is kept by the connection and runs later.
    fill(card, row);
    auto* cross = new QToolButton(card);
    cross->setText(QStringLiteral("✕"));
    cross->setAutoRaise(true);
    cross->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(theme.primary.name()));
    connect(cross, &QToolButton::clicked, this, std::move(remove));
    row->addWidget(cross);
    m_cards->addWidget(card);
    return card;
}
