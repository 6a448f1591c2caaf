/*
 * Converts three layer thicknesses between the room's metres and the user's unit. The constructor
 * multiplies the held values by the unit's multiplier, and calculateMeasures() divides the typed
 * ones by it before sending them to the bloc. Nothing is listened for in return, so the fields do
 * not follow later changes of the room.
 */
#include "ui/screens/projects/room/room_data_thickness_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

RoomDataThicknessWidget::RoomDataThicknessWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
    : QWidget(parent)
    , m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("roomDataThickness"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_heading = FormKit::heading(this);
    column->addWidget(m_heading);
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(this, &inner, 10);
    column->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    inner->addLayout(row);
    // The order must match Field, which indexes m_fields, and the list of values below.
    for (const char* name : {"wallThickness", "ceilingThickness", "floorThickness"}) {
        auto* f = new MeasureInputField(
            QString::fromLatin1(name), [this](const QString&) { calculateMeasures(); }, false, card);
        row->addWidget(f, 1);
        m_fields << f;
    }
    // A thickness that is not set leaves its field blank, so it can be told from a real 0. With a
    // multiplier of 100, 0.12 shows as 12.
    if (const RoomPtr& room = m_bloc->room()) {
        const double m = RoomNumbers::lengthUnit(this).multiplier;
        const QList<std::optional<double>> values {room->wallThickness, room->ceilingThickness, room->floorThickness};
        for (int i = 0; i < 3; ++i)
            m_fields[i]->setText(values[i] ? RoomNumbers::format(*values[i] * m) : QString());
    }
    retranslate();
}

void RoomDataThicknessWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Renews the texts only; the typed numbers stay as they are.
void RoomDataThicknessWidget::retranslate()
{
    const auto loc = currentAppLocalizations(this);
    const QString shortName = RoomNumbers::lengthUnit(this).shortName;
    m_heading->setText(loc->thicknesses());
    m_fields[Wall]->setLabel(loc->wall_thickness_with_unit(shortName));
    m_fields[Ceiling]->setLabel(loc->ceiling_thickness_with_unit(shortName));
    m_fields[Floor]->setLabel(loc->floor_thickness_with_unit(shortName));
}

// All three values go out together whichever field changed, and text that cannot be read counts as
// 0. With a multiplier of 100, 12 is sent as 0.12.
void RoomDataThicknessWidget::calculateMeasures()
{
    const double m = RoomNumbers::lengthUnit(this).multiplier;
    m_bloc->add(RoomEditThicknessMeasuresChangedEvent {RoomNumbers::readOrZero(m_fields[Wall]->text()) / m,
        RoomNumbers::readOrZero(m_fields[Ceiling]->text()) / m, RoomNumbers::readOrZero(m_fields[Floor]->text()) / m});
}
