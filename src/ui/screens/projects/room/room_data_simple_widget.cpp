/*
 * Turns typed room dimensions into one event that carries the whole set of measures. The fields
 * show sizes in the user's unit while the bloc works in metres, so the unit's multiplier is
 * applied on filling and divided out on reading. An edited size is checked and makes the derived
 * values be recomputed, whereas an edited derived value is sent as typed. The Field enum, the
 * field list, the value lists and the first three entries of RoomSizeRule::Size share one order,
 * and the code indexes across them.
 */
#include "ui/screens/projects/room/room_data_simple_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "core/helpers/room_geometry.h"
#include "core/helpers/room_size_rule.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

RoomDataSimpleWidget::RoomDataSimpleWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
    : QWidget(parent)
    , m_bloc(std::move(bloc))
    , m_edited(3, false)
{
    setObjectName(QStringLiteral("roomDataSimple"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_heading = FormKit::heading(this);
    column->addWidget(m_heading);
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(this, &inner, 10);
    column->addWidget(card);
    // Must follow the order of Field, since m_fields is filled in this order and later indexed by
    // that enum.
    static const char* const names[] = {"length", "width", "height", "squareFloor", "squareWall", "squareCeiling",
        "perimeterFloor", "perimeterCeiling", "perimeterWall"};
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < 9; ++i) {
        // Starts a new row at 0, 3 and 6, giving sizes, areas and perimeters a row each.
        if (i % 3 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(8);
            inner->addLayout(row);
        }
        // Only the first three fields are sizes. Passing this flag on keeps a hand-corrected area
        // or perimeter from being overwritten by the computed one.
        const bool size = i < 3;
        auto* f = new MeasureInputField(
            QString::fromLatin1(names[i]),
            [this, i, size](const QString&) {
                if (size) {
                    m_edited[i] = true;
                    validate(Field(i));
                }
                calculateMeasures(size);
            },
            true, card);
        row->addWidget(f, 1);
        m_fields << f;
    }

    // Filled once, from the room as it is held now.
    const LengthUnit unit = RoomNumbers::lengthUnit(this);
    // Only the sizes are scaled to the user's unit: with a multiplier of 100 a length of 4.2 shows
    // as 420, while a floor area of 12.5 stays 12.5. Missing values show as 0.
    if (const RoomPtr& room = m_bloc->room()) {
        const RoomEntity& r = *room;
        const double m = unit.multiplier;
        const QList<double> values {r.length.value_or(0) * m, r.width.value_or(0) * m, r.height.value_or(0) * m,
            r.squareFloor.value_or(0), r.squareWall.value_or(0), r.squareCeiling.value_or(0),
            r.perimeterFloor.value_or(0), r.perimeterCeiling.value_or(0), r.perimeterWall.value_or(0)};
        for (int i = 0; i < 9; ++i)
            m_fields[i]->setText(RoomNumbers::format(values[i]));
    }
    // Comes after the loop that makes the fields, because it indexes all nine of them.
    retranslate();
}

void RoomDataSimpleWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void RoomDataSimpleWidget::retranslate()
{
    const auto loc = currentAppLocalizations(this);
    const QString shortName = RoomNumbers::lengthUnit(this).shortName;
    m_heading->setText(loc->room_dimensions());
    m_fields[Length]->setLabel(loc->lengthWithUnit(shortName));
    m_fields[Width]->setLabel(loc->widthWithUnit(shortName));
    m_fields[Height]->setLabel(loc->heightWithUnit(shortName));
    const QString sq = QStringLiteral(", ") + loc->measurement_square_meter();
    const QString m = QStringLiteral(", ") + loc->unit_meters_short();
    m_fields[FloorArea]->setLabel(loc->measurement_floor_area() + sq);
    m_fields[WallArea]->setLabel(loc->measurement_wall_area() + sq);
    m_fields[CeilingArea]->setLabel(loc->measurement_ceil_area() + sq);
    m_fields[FloorPerimeter]->setLabel(loc->measurement_floor_perimeter() + m);
    m_fields[CeilingPerimeter]->setLabel(loc->measurement_ceil_perimeter() + m);
    m_fields[WallPerimeter]->setLabel(loc->measurement_wall_perimeter() + m);
    // Error texts are localized too, so the checks run again; sizes not yet edited stay unmarked.
    for (int i = 0; i < 3; ++i)
        validate(Field(i));
}

// Does nothing until the user has edited the size, so a freshly opened card shows no errors.
// value() returns false past the third entry, so a derived field would also be passed over.
void RoomDataSimpleWidget::validate(Field which)
{
    if (!m_edited.value(which))
        return;
    const LengthUnit unit = RoomNumbers::lengthUnit(this);
    const RoomSizeRule::Problem problem = RoomNumbers::checkTypedSize(m_fields[which]->text(), unit);
    m_fields[which]->setError(
        RoomNumbers::sizeProblemText(*currentAppLocalizations(this), RoomSizeRule::Size(which), problem, unit));
}

void RoomDataSimpleWidget::calculateMeasures(bool sizesChanged)
{
    const double m = RoomNumbers::lengthUnit(this).multiplier;
    QList<double> v;
    QList<bool> readable;
    std::optional<RoomSizeRule::Size> unreadable;
    for (MeasureInputField* f : std::as_const(m_fields)) {
        const std::optional<double> typed = RoomNumbers::read(f->text());
        // v.size() is the index of the field being read, as its value is appended only afterwards.
        // Just the first unreadable size is kept: if width and height both fail, the result is 1,
        // the width.
        if (!typed && !unreadable && v.size() <= Height)
            unreadable = RoomSizeRule::Size(v.size());
        readable << typed.has_value();
        v << typed.value_or(0.0);
    }
    // Back to metres before anything is computed or sent: 420 typed with a multiplier of 100
    // becomes 4.2. Areas and perimeters are not divided.
    v[Length] /= m;
    v[Width] /= m;
    v[Height] /= m;
    if (sizesChanged) {
        // A size the editor refuses (0, -4, 3 000 000 000, "abc", or a field left
        // empty) gives no measures: those it enters stay blank and reach the holder as 0.
        const auto size = [&](Field f) { return readable[f] ? std::optional<double>(v[f]) : std::nullopt; };
        // An unreadable size is passed as no value rather than as the 0 that v holds for it.
        const RoomGeometry::RectangleMeasures measures
            = RoomGeometry::rectangleMeasures(size(Length), size(Width), size(Height));
        // Listed in the order of Field from FloorArea on, since the loop picks entries by i -
        // FloorArea; WallPerimeter is 8 - 3 = 5, the last one.
        const std::optional<double> derived[] = {measures.squareFloor, measures.squareWall, measures.squareCeiling,
            measures.perimeterFloor, measures.perimeterCeiling, measures.perimeterWall};
        for (int i = FloorArea; i <= WallPerimeter; ++i) {
            const std::optional<double>& measure = derived[i - FloorArea];
            v[i] = measure.value_or(0);
            m_fields[i]->setText(measure ? RoomNumbers::format(*measure) : QString());
        }
    }
    // In v an unreadable size looks the same as a typed 0, so the event names the unreadable one
    // separately.
    m_bloc->add(RoomEditSimpleMeasuresChangedEvent {v[Length], v[Width], v[Height], v[FloorArea], v[WallArea],
        v[CeilingArea], v[FloorPerimeter], v[CeilingPerimeter], v[WallPerimeter], unreadable});
}
