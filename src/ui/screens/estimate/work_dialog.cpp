/*
 * Builds the form for one work's price and count and hands the edited numbers to the estimate
 * holder. The constructor fills the fields from the work; the captions and the unit list stay
 * empty until retranslate() runs. Picking a unit goes through updateCount() to countFor(), which
 * derives a count from the room's measures that the user may still overwrite. save() reads both
 * texts back, and nothing is sent unless both can be read as numbers.
 */
#include "ui/screens/estimate/work_dialog.h"

#include "bloc/estimate/estimate_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/typed_number.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/snack_bar.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// a − b − c with every part present, else none.
std::optional<double> minus(std::optional<double> a, std::optional<double> b, std::optional<double> c = 0.0)
{
    // A missing measure makes the whole result none instead of counting as zero. The default for c
    // keeps two-part calls valid: 14 and 2 give 14 − 2 − 0 = 12.
    if (!a || !b || !c)
        return std::nullopt;
    return *a - *b - *c;
}

} // namespace

// m_measurement reads m_work, not the moved-from parameter, and relies on m_work being declared
// before it in the class.
WorkDialog::WorkDialog(RoomEntity room, ApplicabilityEntity applicability, WorkEntity work, QWidget* parent)
    : Page(parent)
    , m_room(std::move(room))
    , m_applicability(std::move(applicability))
    , m_work(std::move(work))
    , m_measurement(int(m_work.measurement.value_or(0)))
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_save = m_bar->addTextAction();
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, &WorkDialog::save);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(body, &inner);
    m_title = FormKit::field(card, inner, &m_titleLabel);
    // Shown for reference only: save() never reads the title back.
    m_title->setEnabled(false);
    m_title->setText(m_work.title.value_or(QString()));

    auto* grid = new QGridLayout;
    m_unitLabel = new QLabel(card);
    m_priceLabel = new QLabel(card);
    m_countLabel = new QLabel(card);
    for (QLabel* l : {m_unitLabel, m_priceLabel, m_countLabel})
        l->setProperty("textRole", QStringLiteral("secondary"));
    m_unit = new QComboBox(card);
    m_price = new QLineEdit(card);
    m_count = new QLineEdit(card);
    const NumberFormat plain = NumberHelper::formatter();
    m_price->setText(plain.format(m_work.price.value_or(0.0)));
    m_count->setText(plain.format(m_work.count.value_or(0.0)));
    for (QLineEdit* field : {m_price, m_count}) {
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setMinimumHeight(36);
        FormKit::selectAllOnFocus(field);
    }
    connect(m_price, &QLineEdit::returnPressed, m_count, [this] { m_count->setFocus(Qt::TabFocusReason); });
    grid->addWidget(m_unitLabel, 0, 0);
    grid->addWidget(m_priceLabel, 0, 1);
    grid->addWidget(m_countLabel, 0, 2);
    grid->addWidget(m_unit, 1, 0);
    grid->addWidget(m_price, 1, 1);
    grid->addWidget(m_count, 1, 2);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    inner->addLayout(grid);
    column->addWidget(card);
    column->addStretch();
    layout->addWidget(body, 1);
}

void WorkDialog::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->edit_work());
    m_save->setText(loc->save());
    m_titleLabel->setText(loc->work_name_label());
    m_unitLabel->setText(loc->measurement_short());
    m_priceLabel->setText(loc->price() + QStringLiteral(", ") + currencySymbol());
    m_countLabel->setText(loc->count_short());
    // The blocker silences the box's own signals while its items are replaced. Dropping the old
    // connection matters because this method runs again on a language change; otherwise one choice
    // would call updateCount() once per past run.
    const QSignalBlocker block(m_unit);
    disconnect(m_unit, nullptr, this, nullptr);
    m_unit->clear();
    const QStringList units = getMeasurementWork(*loc);
    // Each item's data is its index, the same number countFor() takes as the measurement.
    for (int i = 0; i < units.size(); ++i)
        m_unit->addItem(units.at(i), i);
    // Restores the last unit chosen. The count text stays as typed, since activated fires only on
    // a user's choice.
    m_unit->setCurrentIndex(m_measurement);
    connect(m_unit, &QComboBox::activated, this, [this](int index) { updateCount(m_unit->itemData(index).toInt()); });
}

std::optional<double> WorkDialog::countFor(const RoomEntity& r, qint64 surface, int measurement)
{
    // The unit picks the outer case and the surface the inner one. For square metres on walls, 30
    // of wall less 4 of holes gives 26, while ceiling and floor areas are taken as stored.
    switch (measurement) {
    case 0: // linear metre
        switch (surface) {
        case 0:
            return minus(r.perimeterCeiling, r.perimeterCeilingHole);
        case 1:
            return minus(r.perimeterWall, r.perimeterFloorHole, r.perimeterCeilingHole);
        case 2:
            return minus(r.perimeterFloor, r.perimeterFloorHole);
        case 3:
            return r.holeDoorJambsPerimeter;
        case 4:
            return r.holeWindowJambsPerimeter;
        default:
            return std::nullopt;
        }
    case 1: // square metre
        switch (surface) {
        case 0:
            return r.squareCeiling;
        case 1:
            return minus(r.squareWall, r.squareHole);
        case 2:
            return r.squareFloor;
        case 3:
            return r.holeDoorJambs;
        case 4:
            return r.holeWindowJambs;
        default:
            return std::nullopt;
        }
    case 2: // piece
        if (surface == 3)
            return r.doorCount ? std::optional<double>(double(*r.doorCount)) : std::nullopt;
        if (surface == 4)
            return r.windowCount ? std::optional<double>(double(*r.windowCount)) : std::nullopt;
        // Pieces default to one on every surface but doors and windows, even on numbers outside 0
        // to 4, where the other units give none.
        return 1.0;
    default:
        return std::nullopt;
    }
}

std::optional<double> WorkDialog::readNumber(const QString& text)
{
    return TypedNumber::read(text);
}

void WorkDialog::updateCount(int measurement)
{
    m_measurement = measurement;
    // Tests presence, not value: a computed 0 is written to the field, while none leaves the
    // current text alone. A missing surface is treated as 0, the ceiling.
    if (std::optional<double> count = countFor(m_room, m_applicability.applicability.value_or(0), measurement))
        m_count->setText(NumberHelper::formatter().format(*count));
}

void WorkDialog::save()
{
    const std::optional<double> price = readNumber(m_price->text());
    const std::optional<double> count = readNumber(m_count->text());
    if (!price || !count) {
        SnackBar::show(this, l10n()->calc_error());
        return;
    }
    // The work travels with its old values; the new price and count go beside it.
    if (AppScope* scope = AppScope::of(this))
        scope->holder<EstimateBloc>()->add(EstimateWorkEditEvent {m_room, m_applicability, m_work, *price, *count});
    // Pops only while this page is on top, so that another page opened above it is not closed
    // instead.
    if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
        nav->pop();
}
