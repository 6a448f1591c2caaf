/*
 * Gives the project page's source files their common widget helpers and the table of room measures
 * shown in the areas summary. The page walks that table three times: to build a pair of labels for
 * each row, to set their texts in the current language, and to add up a measure over the rooms.
 * Labels are found again by object names made from a row's field, so the table and those names
 * have to stay in step. Functions and constants are inline because several source files include
 * them.
 */
#pragma once

// Small pieces the files of the project page share.
#include "domain/entities/room_entity.h"
#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>

#include <optional>
#include <utility>

namespace ProjectDetailParts {

// Marks the log lines of the surveyor mode and partner export coroutines.
inline const QString kProjectDetailTag = QStringLiteral("ProjectDetailScreen");
// Drawn at 160 pixels when the project has no readable photo, and at 80 on the room cards.
inline const QString kPlaceholderPicture = QStringLiteral("assets/images/icons/grey/project.svg");

inline QLabel* label(QWidget* parent, int pixelSize, bool bold = false)
{
    return FormKit::textLabel(parent, pixelSize, bold);
}

// The name becomes the object name by which actionButton() finds the button. Colours are written
// into the style sheet on creation, with their alpha, and text and border share one colour. The
// caller still has to add the button to a layout.
inline QPushButton* outlined(QWidget* parent, const QString& name, int height = 50)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFixedHeight(height);
    const Theme theme = currentTheme(parent);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 4px; }"
                       "QPushButton:pressed { background: %2; }")
            .arg(theme.outlinedButton.name(QColor::HexArgb), theme.splash.name(QColor::HexArgb)));
    return b;
}

// The line runs through the middle of the frame, so the height is also the gap around it: 15
// leaves about 7 pixels above and below.
inline QFrame* divider(QWidget* parent, int height)
{
    auto* d = new QFrame(parent);
    d->setFrameShape(QFrame::HLine);
    d->setFixedHeight(height);
    return d;
}

// A row of two halves: the label left, the value bold and right-aligned.
inline QHBoxLayout* row(QLabel* left, QLabel* right)
{
    // Made without a parent: the caller's addLayout() takes ownership.
    auto* r = new QHBoxLayout;
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    r->addWidget(left, 1);
    r->addWidget(right, 1);
    return r;
}

// One line of the areas summary. The function members are plain pointers, so the lambdas in the
// table must not capture anything.
struct SummaryRow {
    // Forms the object names "label_" and "value_" plus this text, so it must be unique across the
    // groups.
    const char* field;
    QString (*label)(const AppLocalizations&);
    // Chooses the number format in render(); it has no effect on the sum.
    enum Kind { Area, Length, Count } kind;
    double (*value)(const RoomEntity&);
};

// An unset measure adds nothing: rooms with 12.5, unset and 7.5 sum to 20.
inline double v(const std::optional<double>& d)
{
    return d.value_or(0.0);
}
// Counts pass through double so that they fit the same function type as the measures; render()
// turns the sum back into an integer.
inline double c(const std::optional<qint64>& n)
{
    return double(n.value_or(0));
}

// Four groups of the summed room measures.
inline const QList<std::pair<QString (*)(const AppLocalizations&), QList<SummaryRow>>>& summaryGroups()
{
    // Built on the first call and kept for the program's life, so references to it stay valid.
    // Labels are functions of the localizations, so a change of language needs no new table. A
    // group's position gives its header the name "group0" to "group3".
    static const QList<std::pair<QString (*)(const AppLocalizations&), QList<SummaryRow>>> groups {
        {[](const AppLocalizations& l) { return l.ceiling(); },
            {{"squareCeiling", [](const AppLocalizations& l) { return l.ceilingArea(); }, SummaryRow::Area,
                 [](const RoomEntity& r) { return v(r.squareCeiling); }},
                {"perimeterCeiling", [](const AppLocalizations& l) { return l.ceilingPerimeter(); }, SummaryRow::Length,
                    [](const RoomEntity& r) { return v(r.perimeterCeiling); }}}},
        {[](const AppLocalizations& l) { return l.walls(); },
            {{"squareWall", [](const AppLocalizations& l) { return l.wallArea(); }, SummaryRow::Area,
                 [](const RoomEntity& r) { return v(r.squareWall); }},
                {"perimeterWall", [](const AppLocalizations& l) { return l.measurement_wall_perimeter(); },
                    SummaryRow::Length, [](const RoomEntity& r) { return v(r.perimeterWall); }}}},
        {[](const AppLocalizations& l) { return l.applicability_floor(); },
            {{"squareFloor", [](const AppLocalizations& l) { return l.floorArea(); }, SummaryRow::Area,
                 [](const RoomEntity& r) { return v(r.squareFloor); }},
                {"perimeterFloor", [](const AppLocalizations& l) { return l.floorPerimeter(); }, SummaryRow::Length,
                    [](const RoomEntity& r) { return v(r.perimeterFloor); }}}},
        {[](const AppLocalizations& l) { return l.windowsAndDoors(); },
            {{"doorCount", [](const AppLocalizations& l) { return l.hole_door_count(); }, SummaryRow::Count,
                 [](const RoomEntity& r) { return c(r.doorCount); }},
                {"holeDoorJambs", [](const AppLocalizations& l) { return l.doorJambsArea(); }, SummaryRow::Area,
                    [](const RoomEntity& r) { return v(r.holeDoorJambs); }},
                {"holeDoorJambsPerimeter", [](const AppLocalizations& l) { return l.doorJambsPerimeter(); },
                    SummaryRow::Length, [](const RoomEntity& r) { return v(r.holeDoorJambsPerimeter); }},
                {"windowCount", [](const AppLocalizations& l) { return l.measurement_window_count(); },
                    SummaryRow::Count, [](const RoomEntity& r) { return c(r.windowCount); }},
                {"holeWindowJambs", [](const AppLocalizations& l) { return l.windowJambsArea(); }, SummaryRow::Area,
                    [](const RoomEntity& r) { return v(r.holeWindowJambs); }},
                {"holeWindowJambsPerimeter", [](const AppLocalizations& l) { return l.windowJambsPerimeter(); },
                    SummaryRow::Length, [](const RoomEntity& r) { return v(r.holeWindowJambsPerimeter); }},
                {"holeSill", [](const AppLocalizations& l) { return l.sillLength(); }, SummaryRow::Length,
                    [](const RoomEntity& r) { return v(r.holeSill); }}}},
    };
    return groups;
}

} // namespace ProjectDetailParts
