/*
 * Edits one applicability: its title, and a calculation kind chosen for each work unit. Choices go
 * straight into the parsed calculation map, and the combo boxes are refilled from that map
 * whenever the texts are set again. Saving checks the title, writes the map back as JSON, sends
 * the entity to the sections holder and leaves the page.
 */
#include "ui/screens/settings_works/setting_applicability_edit_screen.h"

#include "bloc/setting_applicability/setting_applicability_bloc.h"
#include "constants/constants_localized.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/scroll_column.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The number of grid rows. Units are numbered from 0 to 6, and these numbers as text are the keys
// of the calculation map.
constexpr int kWorkUnits = 7;
}

SettingApplicabilityEditScreen::SettingApplicabilityEditScreen(
    std::optional<SettingApplicabilityEntity> applicability, WorksCatalogueHolders holders, QWidget* parent)
    : Page(parent)
    , m_applicability(applicability ? *applicability : SettingApplicabilityEntity(QString(), std::nullopt, 0))
    , m_holders(std::move(holders))
{
    // Kept apart from the input field, so the bar goes on showing the title the page was opened
    // with while the user types.
    m_openedTitle = m_applicability.title.value_or(QString());
    m_calc = ApplicabilityCalc::parse(m_applicability.calc);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(this);
    // Ignoring the label's preferred width keeps a long title from forcing the bar wider.
    m_bar->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_save = m_bar->addTextAction();
    layout->addWidget(m_bar);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    m_titleLabel = new QLabel(body);
    m_title = new QLineEdit(m_applicability.title.value_or(QString()), body);
    m_error = FormKit::errorLine(body);
    bodyLayout->addWidget(m_titleLabel);
    bodyLayout->addWidget(m_title);
    bodyLayout->addWidget(m_error);
    bodyLayout->addSpacing(16);
    m_heading = new QLabel(body);
    m_heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_heading->setWordWrap(true);
    bodyLayout->addWidget(m_heading);

    auto* scroll = makeScrollArea(body);
    auto* grid = new QWidget(scroll);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setColumnStretch(0, 2);
    gridLayout->setColumnStretch(1, 3);
    gridLayout->setHorizontalSpacing(8);
    for (int unit = 0; unit < kWorkUnits; ++unit) {
        auto* label = new QLabel(grid);
        label->setWordWrap(true);
        auto* kinds = new QComboBox(grid);
        kinds->setCursor(Qt::PointingHandCursor);
        gridLayout->addWidget(label, unit, 0);
        gridLayout->addWidget(kinds, unit, 1);
        m_unitLabels << label;
        m_kinds << kinds;
        // The activated signal comes from a user's choice and not from setCurrentIndex, so
        // refilling the boxes does not look like an edit. The unit is captured by value, which
        // ties each box to its own row.
        connect(kinds, &QComboBox::activated, this, [this, unit](int entry) { choose(unit, entry); });
    }
    // Row 7 lies just below the last unit row, 6, and takes the spare height so the rows stay
    // together at the top.
    gridLayout->setRowStretch(kWorkUnits, 1);
    scroll->setWidget(grid);
    bodyLayout->addWidget(scroll, 1);
    layout->addWidget(body, 1);

    connect(m_save, &QPushButton::clicked, this, &SettingApplicabilityEditScreen::save);
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && m_titleError) {
            m_titleError = false;
            m_error->hide();
        }
    });
    // The field is the timer's context, so nothing runs if the page is closed within the 200 ms.
    QTimer::singleShot(200, m_title, [this] { m_title->setFocus(); });
}

SettingApplicabilityEditScreen::~SettingApplicabilityEditScreen() = default;

// Choices not yet saved survive a language change, because the boxes are restored from m_calc and
// not from their former selection.
void SettingApplicabilityEditScreen::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(m_openedTitle.isEmpty() ? loc->add_applicability() : m_openedTitle);
    m_save->setText(loc->save());
    m_titleLabel->setText(loc->title());
    m_error->setText(loc->field_required());
    m_heading->setText(loc->choose_calculation_params());
    const QStringList units = getMeasurementWork(*loc);
    const TitledEntries kinds = getMeasurementCalculation(*loc);
    m_filling = true;
    for (int unit = 0; unit < m_kinds.size(); ++unit) {
        m_unitLabels[unit]->setText(unit < units.size() ? units[unit] : QString());
        QComboBox* box = m_kinds[unit];
        box->clear();
        // The blank entry takes index 0, so real kinds start at 1.
        box->addItem(QString());
        for (const auto& [key, title] : kinds)
            box->addItem(title, key);
        // A stored kind that is not one of the list shows blank and is kept.
        const std::optional<QString> chosen = m_calc.value(QString::number(unit));
        // For the third kind findData gives 3, and that entry is selected. A missing or unknown
        // kind gives -1 and selects the blank entry, without touching m_calc.
        const int index = chosen ? box->findData(*chosen) : -1;
        box->setCurrentIndex(index > 0 ? index : 0);
    }
    m_filling = false;
}

// Picking the blank entry removes the unit's key instead of storing an empty kind. For example,
// kind K picked for unit 2 is stored under "2", and picking the blank entry then removes "2".
void SettingApplicabilityEditScreen::choose(int unit, int entry)
{
    if (m_filling)
        return;
    const QString key = QString::number(unit);
    const QString kind = m_kinds[unit]->itemData(entry).toString();
    if (entry <= 0 || kind.isEmpty())
        m_calc.remove(key);
    else
        m_calc.set(key, kind);
}

// An empty title shows the error line and sends nothing; typing any text hides it again. The page
// also stays open if the holders cannot be resolved.
void SettingApplicabilityEditScreen::save()
{
    if (m_title->text().isEmpty()) {
        m_titleError = true;
        m_error->show();
        return;
    }
    if (!m_holders.sections && !m_holders.resolve(this))
        return;
    m_applicability.title = m_title->text();
    m_applicability.calc = m_calc.toJson();
    // Sent before the page is popped, while the screen and its holders are still in use.
    m_holders.sections->add(SettingApplicabilityEditSaveEvent {m_applicability});
    if (Navigator* nav = navigator())
        nav->pop();
}
