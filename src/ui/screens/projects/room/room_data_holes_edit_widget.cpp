/*
 * Edits one opening of a room in a working copy, m_hole, and posts it to the room editor holder
 * only on save. The type, sill and door kind are written to the copy directly, while the size
 * fields pass through readSizes, which converts them from the user's unit. redraw goes the other
 * way: it fills the widgets from the copy and picks the labels and visible fields for the type.
 * m_fields is indexed by Size, so the fields must be created in that order.
 */
#include "ui/screens/projects/room/room_data_holes_edit_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants_localized.h"
#include "core/services/analytics_service.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

RoomDataHolesEditWidget::RoomDataHolesEditWidget(HoleEntity hole, std::optional<int> index, QWidget* parent)
    : Page(parent)
    , m_hole(std::move(hole))
    , m_index(index)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    auto* scroll = makeScrollArea(this);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 80);
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(content, &inner, 12);
    column->addWidget(card);
    column->addStretch();

    m_kindLabel = new QLabel(card);
    inner->addWidget(m_kindLabel);
    m_kind = new QComboBox(card);
    m_kind->setObjectName(QStringLiteral("openingType"));
    inner->addWidget(m_kind);
    // activated comes only from a choice by the user, so the setCurrentIndex in redraw does not
    // lead back here. The list position itself is stored as the type.
    connect(m_kind, &QComboBox::activated, this, [this](int kind) {
        m_hole.type = kind;
        redraw();
        if (AppScope* scope = AppScope::of(this))
            scope->container().analytics().logUserAction(
                AnalyticsParams {{QStringLiteral("hole_type"), m_kind->itemText(kind)}});
    });
    auto* line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    inner->addWidget(line);

    auto changed = [this](const QString&) { readSizes(); };
    auto* sizes = new QHBoxLayout;
    // The order fixes the places of Width, Height and Depth in m_fields. A hole keeps its depth in
    // the member called length.
    for (const char* name : {"width", "height", "depth"}) {
        auto* f = new MeasureInputField(QString::fromLatin1(name), changed, false, card);
        sizes->addWidget(f, 1);
        m_fields << f;
    }
    inner->addLayout(sizes);

    auto* sillRow = new QHBoxLayout;
    m_sillLabel = new QLabel(card);
    m_sill = new QCheckBox(card);
    m_sill->setObjectName(QStringLiteral("sill"));
    sillRow->addWidget(m_sillLabel, 1);
    sillRow->addWidget(m_sill);
    inner->addLayout(sillRow);
    // clicked, unlike toggled, is not emitted when redraw calls setChecked.
    connect(m_sill, &QCheckBox::clicked, this, [this](bool on) {
        m_hole.sill = on ? 1 : 0;
        redraw();
    });

    // Must follow the loop above, because buildDoor appends the two door fields after the first
    // three.
    inner->addWidget(buildDoor(card));

    m_save = new MyFloatButton(QString(), [this] { save(); });
    m_save->setObjectName(QStringLiteral("saveOpening"));
    setFloatingButton(m_save);
}

// A door's kind and its own width and height.
QWidget* RoomDataHolesEditWidget::buildDoor(QWidget* card)
{
    auto changed = [this](const QString&) { readSizes(); };
    m_door = new QWidget(card);
    auto* door = new QVBoxLayout(m_door);
    door->setContentsMargins(0, 0, 0, 0);
    m_doorTypeLabel = new QLabel(m_door);
    door->addWidget(m_doorTypeLabel);
    m_doorType = new QComboBox(m_door);
    m_doorType->setObjectName(QStringLiteral("doorType"));
    QFont small = m_doorType->font();
    small.setPointSize(10);
    m_doorType->setFont(small);
    door->addWidget(m_doorType);
    // No redraw is needed, as no label or visible field depends on the door's kind.
    connect(m_doorType, &QComboBox::activated, this, [this](int value) { m_hole.doorType = value; });
    auto* doorLine = new QFrame(m_door);
    doorLine->setFrameShape(QFrame::HLine);
    door->addWidget(doorLine);
    auto* doorSizes = new QHBoxLayout;
    for (const char* name : {"doorWidth", "doorHeight"}) {
        auto* f = new MeasureInputField(QString::fromLatin1(name), changed, false, m_door);
        doorSizes->addWidget(f, 1);
        m_fields << f;
    }
    door->addLayout(doorSizes);
    return m_door;
}

void RoomDataHolesEditWidget::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(m_index ? loc->edit_opening() : loc->add_opening());
    m_kindLabel->setText(loc->opening_type());
    m_sillLabel->setText(loc->text_windowsill());
    m_doorTypeLabel->setText(loc->door_type());
    m_save->setText(loc->save());
    // Refilling the lists loses their selection: clear sets the index to -1 and the first item
    // added makes it 0. m_hole is untouched by this, so the redraw at the end restores the right
    // entries.
    m_kind->clear();
    m_kind->addItems(getHoleTypes(*loc));
    m_doorType->clear();
    m_doorType->addItems(getDoorTypes(*loc));
    redraw();
}

void RoomDataHolesEditWidget::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Runs once, so showing the page again neither rewrites the fields nor reports the opening
    // another time.
    if (!m_reported) {
        m_reported = true;
        redraw(); // the unit of input is known once the page is in its window
        reportUsage();
    }
}

// A missing type counts as 0, and one outside the list, such as -1, gives an empty name instead of
// an invalid access.
QString RoomDataHolesEditWidget::kindName() const
{
    const QStringList kinds = getHoleTypes(*l10n());
    const qint64 type = m_hole.type.value_or(0);
    return type >= 0 && type < kinds.size() ? kinds.at(int(type)) : QString();
}

// Called on the first show and again on save, so the second report carries the type chosen by
// then. A present index means an existing opening, an empty one a new opening.
void RoomDataHolesEditWidget::reportUsage()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    AnalyticsService& analytics = scope->container().analytics();
    if (m_index)
        analytics.logHoleEdit(*m_index, kindName());
    else
        analytics.logHoleAdd(kindName());
}

void RoomDataHolesEditWidget::redraw()
{
    const auto loc = l10n();
    const LengthUnit unit = RoomNumbers::lengthUnit(this);
    const QString u = unit.shortName;
    const qint64 type = m_hole.type.value_or(0);
    m_kind->setCurrentIndex(int(type));
    m_doorType->setCurrentIndex(int(m_hole.doorType.value_or(0)));
    m_sill->setChecked(m_hole.sill.value_or(0) == 1);
    // Type 2 takes the window labels and is the one that also shows the door part. Type 8 has no
    // depth and uses the Height field for its length. Type 9 keeps only the Width field, labelled
    // as a diameter. Fields hidden for a type keep their earlier label.
    if (type == 2) {
        m_fields[Width]->setLabel(loc->window_width_with_unit(u));
        m_fields[Height]->setLabel(loc->window_height_with_unit(u));
        m_fields[Depth]->setLabel(loc->window_depth_with_unit(u));
    } else if (type == 8) {
        m_fields[Width]->setLabel(loc->widthWithUnit(u));
        m_fields[Height]->setLabel(loc->lengthWithUnit(u));
    } else if (type == 9) {
        m_fields[Width]->setLabel(loc->diameter_with_unit(u));
    } else {
        m_fields[Width]->setLabel(loc->widthWithUnit(u));
        m_fields[Height]->setLabel(loc->heightWithUnit(u));
        m_fields[Depth]->setLabel(loc->depth_with_unit(u));
    }
    m_fields[Height]->setVisible(type != 9);
    m_fields[Depth]->setVisible(type != 8 && type != 9);
    m_fields[DoorWidth]->setLabel(loc->door_width_with_unit(u));
    m_fields[DoorHeight]->setLabel(loc->door_height_with_unit(u));
    m_door->setVisible(type == 2);
    // Hidden fields are filled too: every typed change reads all five back.
    const double m = unit.multiplier;
    // Copied out before the loop, so each field gets the value m_hole held at the start even if
    // setting a text were to trigger readSizes. A stored size is multiplied for display: with a
    // multiplier of 100, 0.9 is shown as 90, and readSizes divides it back to 0.9. A missing size
    // is shown as 0.
    const QList<std::optional<double>> values {
        m_hole.width, m_hole.height, m_hole.length, m_hole.doorWidth, m_hole.doorHeight};
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(RoomNumbers::format(values[i].value_or(0) * m));
}

// Replaces all five sizes at once, whichever field was typed in. A size that was missing therefore
// becomes 0 after the first change, since its field was filled with 0.
void RoomDataHolesEditWidget::readSizes()
{
    const double m = RoomNumbers::lengthUnit(this).multiplier;
    auto read = [&](Size s) { return RoomNumbers::readOrZero(m_fields[s]->text()) / m; };
    HoleFields sizes;
    sizes.width = read(Width);
    sizes.height = read(Height);
    sizes.length = read(Depth);
    sizes.doorWidth = read(DoorWidth);
    sizes.doorHeight = read(DoorHeight);
    // The id and the update stamp are set aside and put back after copyWith, so the edited copy
    // still stands for the same stored opening.
    const std::optional<qint64> id = m_hole.id;
    const std::optional<DateTimeValue> stamp = m_hole.dateUpdate;
    m_hole = m_hole.copyWith(sizes);
    m_hole.id = id;
    m_hole.dateUpdate = stamp;
}

void RoomDataHolesEditWidget::save()
{
    // Without a scope there is no holder to receive the opening, so the page stays open with the
    // edits.
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    reportUsage();
    // The index goes along unchanged and tells the holder which opening is meant; it is empty for
    // a new one. The event is posted before the pop, while the page and its copy still exist.
    scope->holder<RoomEditBloc>()->add(RoomHolesEditSaveEvent {m_index, m_hole});
    if (Navigator* nav = navigator())
        nav->pop();
}
