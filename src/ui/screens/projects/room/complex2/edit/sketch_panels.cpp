/*
 * Builds the bottom panels of the sketch editor and keeps them in step with it.
 * SketchPanels::make() picks the panel for a mode; the panel writes user input into the editor or
 * its sketch and never treats its own widgets as the source of truth. The editor's refreshed
 * signal then calls the panel's refresh(), which reads the state back and sets texts, enabled
 * states and checks. Because input and refresh meet in the same text fields, the height and radius
 * panels take care not to overwrite what is being typed.
 */
#include "ui/screens/projects/room/complex2/edit/sketch_panels.h"

#include "core/sketch/v2_sketch_editor.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/sketch_dialogs.h"
#include "ui/screens/projects/room/complex2/edit/sketch_icons.h"
#include "ui/themes/theme.h"
#include "ui/widgets/form_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The panels sit on the theme's card colour along the bottom of the editor.
void preparePanel(QWidget* panel, const QString& name)
{
    // A child widget does not paint its own background by default, so autoFillBackground is needed
    // for the Window colour to show. The Maximum policy makes the size hint the greatest height,
    // so spare space in a layout goes elsewhere and the panel stays low. The theme is read once
    // here, not on later refreshes.
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, currentTheme(panel).card);
    panel->setPalette(palette);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

QLabel* iconLabel(QWidget* parent, const QString& icon, const QColor& colour, int side = 22)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(side, side);
    // The pixmap is rendered once for the parent's current pixel ratio and colour; refresh() does
    // not render it again.
    label->setPixmap(SketchIcons::tinted(icon, colour, parent->devicePixelRatioF(), side).pixmap(side, side));
    return label;
}

QToolButton* makeCloseButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(
        SketchIcons::tinted(SketchIcons::close, currentTheme(parent).bodyText, parent->devicePixelRatioF(), 20));
    button->setIconSize(QSize(20, 20));
    return button;
}

// A number field with large bold text.
QLineEdit* bigNumberField(QWidget* parent, const QString& name)
{
    QLineEdit* field = sketchNumberField(parent, name);
    QFont big = field->font();
    big.setPixelSize(18);
    big.setBold(true);
    field->setFont(big);
    field->setMinimumHeight(40);
    return field;
}

QLabel* fieldLabel(QWidget* parent)
{
    return FormKit::textLabel(parent, 12, false, true);
}

QLabel* titleLabel(QWidget* parent)
{
    QLabel* label = FormKit::textLabel(parent, 15, true);
    label->setWordWrap(false);
    return label;
}

} // namespace

namespace SketchPanels {

// The panel is created as a child of the editor, which deletes it at the latest when it is
// destroyed itself. Callers must be ready for nullptr, the answer for sizing and diagonal mode.
QWidget* make(RoomDataComplex2EditWidget& editor, V2EditorMode mode)
{
    switch (mode) {
    case V2EditorMode::sketching:
        return new SketchHintsPanel(editor);
    case V2EditorMode::height:
        return new SketchHeightPanel(editor);
    case V2EditorMode::radius:
        return new SketchRadiusPanel(editor);
    case V2EditorMode::sizing:
    case V2EditorMode::diagonal:
        return nullptr;
    }
    // Reached only by a value that matches none of the cases above.
    return nullptr;
}

} // namespace SketchPanels

// ---------------------------------------------------------------- sketching

SketchHintsPanel::SketchHintsPanel(RoomDataComplex2EditWidget& editor)
    : QWidget(&editor)
    , m_editor(&editor)
{
    // The constructor sets up widgets and styles only; the wording comes from refresh(), so it is
    // fetched from the editor's l10n() anew each time.
    preparePanel(this, QStringLiteral("sketchHintsPanel"));
    const Theme theme = currentTheme(&editor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);

    m_badge = new QLabel(this);
    m_badge->setFixedSize(36, 36);
    m_badge->setAlignment(Qt::AlignCenter);
    QColor pale = theme.primary;
    pale.setAlphaF(0.12f);
    // A radius of 18 is half the 36-pixel side, which turns the square label into a circle.
    m_badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(Theme::css(pale)));
    m_badge->setPixmap(SketchIcons::tinted(SketchIcons::touch, theme.primary, devicePixelRatioF(), 20).pixmap(20, 20));
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_hint = FormKit::textLabel(this, 14, true);
    m_hint->setObjectName(QStringLiteral("sketchHint"));
    m_subHint = FormKit::textLabel(this, 12, false, true);
    m_subHint->setObjectName(QStringLiteral("sketchSubHint"));
    texts->addWidget(m_hint);
    texts->addWidget(m_subHint);
    row->addLayout(texts, 1);

    m_count = FormKit::textLabel(this, 13, true, true);
    m_count->setObjectName(QStringLiteral("sketchWallCount"));
    m_count->setWordWrap(false);
    row->addWidget(m_count, 0, Qt::AlignVCenter);

    m_done = new QPushButton(this);
    m_done->setObjectName(QStringLiteral("sketchDone"));
    m_done->setCursor(Qt::PointingHandCursor);
    m_done->setIcon(SketchIcons::tinted(ComplexIcons::check, theme.onPrimary, devicePixelRatioF(), 18));
    m_done->setIconSize(QSize(18, 18));
    m_done->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                                         " padding: 8px 16px; font-weight: bold; }"
                                         "QPushButton:disabled { background: %3; color: %4; }")
                              .arg(Theme::css(theme.primary), Theme::css(theme.onPrimary),
                                  Theme::css(sketchGreyed(theme)), Theme::css(theme.secondaryText)));
    // The limit of two walls is checked again at the click, against the sketch as it is then, and
    // not only through the enabled state that the last refresh() left behind.
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_editor && m_editor->editor().sketch.edges.size() >= 2)
            m_editor->closeContour();
    });
    row->addWidget(m_done, 0, Qt::AlignVCenter);

    // The signal covers later changes only, so the first fill needs the direct call after it;
    // until then the labels and the button have no text.
    connect(&editor, &RoomDataComplex2EditWidget::refreshed, this, &SketchHintsPanel::refresh);
    refresh();
}

// The two hints switch at different counts. With 0 walls the first-wall hint and the snap hint
// show; with 1 the main hint changes while the snap hint stays; from 2 on the second line speaks
// of closing and Done is enabled. The limit of 2 must agree with the one in the click handler.
void SketchHintsPanel::refresh()
{
    // m_editor is a QPointer and turns null when the editor is destroyed, so it is tested before
    // each use.
    if (!m_editor)
        return;
    const auto loc = m_editor->l10n();
    const std::size_t walls = m_editor->editor().sketch.edges.size();
    m_hint->setText(walls == 0 ? loc->complex2_sketch_hint_first() : loc->complex2_sketch_hint_more());
    m_subHint->setText(walls < 2 ? loc->complex2_sketch_hint_snap() : loc->complex2_sketch_hint_close());
    m_count->setText(loc->complex2_walls_count(static_cast<int>(walls)));
    m_done->setText(loc->complex2_done());
    m_done->setEnabled(walls >= 2);
}

// ---------------------------------------------------------------- height

SketchHeightPanel::SketchHeightPanel(RoomDataComplex2EditWidget& editor)
    : QWidget(&editor)
    , m_editor(&editor)
{
    preparePanel(this, QStringLiteral("sketchHeightPanel"));
    const Theme theme = currentTheme(&editor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 8, 12);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_icon = iconLabel(this, SketchIcons::height, theme.primary);
    head->addWidget(m_icon);
    m_title = titleLabel(this);
    head->addWidget(m_title, 1);
    m_close = makeCloseButton(this, QStringLiteral("heightClose"));
    // Closing goes back to the mode that suits the contour: sizing once it is closed, sketching
    // while it is still open.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_editor)
            m_editor->switchMode(m_editor->editor().sketch.closed ? V2EditorMode::sizing : V2EditorMode::sketching);
    });
    head->addWidget(m_close);
    column->addLayout(head);
    m_label = fieldLabel(this);
    column->addWidget(m_label);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(0, 0, 6, 0);
    m_field = bigNumberField(this, QStringLiteral("heightField"));
    // The field takes over the height text the editor already holds. textEdited, connected below,
    // fires only for the user's own edits, so setText() here or in refresh() never writes back
    // into the editor.
    m_field->setText(editor.heightText());
    // Each change shows in the summary at once; the height is checked only on save.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_editor)
            m_editor->setHeightText(text);
    });
    fieldRow->addWidget(m_field);
    column->addLayout(fieldRow);

    connect(&editor, &RoomDataComplex2EditWidget::refreshed, this, &SketchHeightPanel::refresh);
    refresh();
}

void SketchHeightPanel::refresh()
{
    if (!m_editor)
        return;
    const auto loc = m_editor->l10n();
    m_title->setText(loc->complex2_height_title());
    m_label->setText(loc->complex2_height_label(m_editor->unitShort()));
    m_close->setToolTip(loc->close());
    // setText() moves the cursor to the end even when the text is the same. Comparing first lets
    // the user go on typing in the middle of the number while the refreshes arrive.
    if (m_field->text() != m_editor->heightText())
        m_field->setText(m_editor->heightText());
}

// ---------------------------------------------------------------- radius

SketchRadiusPanel::SketchRadiusPanel(RoomDataComplex2EditWidget& editor)
    : QWidget(&editor)
    , m_editor(&editor)
{
    preparePanel(this, QStringLiteral("sketchRadiusPanel"));
    const Theme theme = currentTheme(&editor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Either the hint alone or the wall's arc, each as tall as it needs.
    auto* hintBox = new QWidget(this);
    auto* hintColumn = new QVBoxLayout(hintBox);
    hintColumn->setContentsMargins(16, 18, 16, 18);
    // The box around this label has no member of its own: refresh() shows and hides it through
    // m_noWall->parentWidget(), so the label must stay a direct child of it.
    m_noWall = FormKit::textLabel(hintBox, 14, false, true);
    hintColumn->addWidget(m_noWall);
    m_noWall->setObjectName(QStringLiteral("radiusNoWall"));
    outer->addWidget(hintBox);

    m_body = new QWidget(this);
    QWidget* body = m_body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 8, 8, 12);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_icon = iconLabel(body, SketchIcons::arch, theme.primary);
    head->addWidget(m_icon);
    m_title = titleLabel(body);
    m_title->setObjectName(QStringLiteral("radiusWall"));
    head->addWidget(m_title, 1);
    m_close = makeCloseButton(body, QStringLiteral("radiusClose"));
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_editor)
            m_editor->switchMode(V2EditorMode::sizing);
    });
    head->addWidget(m_close);
    column->addLayout(head);
    column->addSpacing(4);
    m_label = fieldLabel(body);
    column->addWidget(m_label);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(0, 0, 6, 0);
    fieldRow->setSpacing(8);
    m_field = bigNumberField(body, QStringLiteral("radiusField"));
    // textEdited rather than textChanged: the setText() in refresh() and the clear() in
    // straighten() must not come back as typed input.
    connect(m_field, &QLineEdit::textEdited, this, &SketchRadiusPanel::typed);
    fieldRow->addWidget(m_field, 1);
    m_clear = new QToolButton(body);
    m_clear->setObjectName(QStringLiteral("radiusClear"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setIcon(SketchIcons::tinted(SketchIcons::straighten, theme.secondaryText, devicePixelRatioF(), 22));
    m_clear->setIconSize(QSize(22, 22));
    connect(m_clear, &QToolButton::clicked, this, &SketchRadiusPanel::straighten);
    fieldRow->addWidget(m_clear);
    column->addLayout(fieldRow);
    column->addSpacing(6);
    auto* toggleRow = new QHBoxLayout;
    toggleRow->setContentsMargins(0, 0, 6, 0);
    // The toggle hands its two halves back through the pointers, so m_inside and m_outside can be
    // used only after this call.
    toggleRow->addWidget(sketchTwoPartToggle(body, &m_inside, &m_outside));
    m_inside->setObjectName(QStringLiteral("radiusInside"));
    m_outside->setObjectName(QStringLiteral("radiusOutside"));
    // clicked comes from the user, whereas the setChecked() in refresh() emits only toggled.
    // Showing a wall's side therefore does not call bend() and change the wall.
    connect(m_inside, &QAbstractButton::clicked, this, [this] { bend(true); });
    connect(m_outside, &QAbstractButton::clicked, this, [this] { bend(false); });
    column->addLayout(toggleRow);
    outer->addWidget(body);

    connect(&editor, &RoomDataComplex2EditWidget::refreshed, this, &SketchRadiusPanel::refresh);
    refresh();
}

// Returns the edge inside the sketch itself, so writing to it changes the wall. The pointer is
// good only as long as the list of edges does not change, which is why the methods fetch it anew
// and do not keep it. With 4 walls the indexes 0 to 3 are accepted; -1 or 4 gives nullptr.
V2Edge* SketchRadiusPanel::activeEdge() const
{
    if (!m_editor)
        return nullptr;
    V2SketchEditor& editor = m_editor->editor();
    const int wall = editor.activeWall;
    if (wall < 0 || wall >= static_cast<int>(editor.sketch.edges.size()))
        return nullptr;
    return &editor.sketch.edges[wall];
}

// Shows either the hint or the arc's controls, depending on whether there is an active wall.
// m_syncedWall and m_syncedCm record which wall and radius the field's text stands for. As
// m_syncedWall starts at -1, an index activeEdge() rejects, the first wall shown always fills the
// field.
void SketchRadiusPanel::refresh()
{
    if (!m_editor)
        return;
    const auto loc = m_editor->l10n();
    m_noWall->setText(loc->complex2_select_wall_first());
    const V2Edge* edge = activeEdge();
    if (!edge) {
        m_body->hide();
        m_noWall->parentWidget()->show();
        return;
    }
    m_noWall->parentWidget()->hide();
    m_body->show();
    const int wall = m_editor->editor().activeWall;
    // Refilled when the wall changed or its radius was set elsewhere; a text being
    // typed is left as it is.
    if (wall != m_syncedWall || edge->radiusCm != m_syncedCm) {
        // A straight wall gets an empty field rather than a zero. The two synced values must be
        // stored along with the text, or each later refresh would fill the field again.
        m_field->setText(edge->isArc() ? sketchLengthText(edge->radiusCm, m_editor->unitMultiplier()) : QString());
        m_syncedWall = wall;
        m_syncedCm = edge->radiusCm;
    }
    // Walls are counted from 0 in the sketch and from 1 on screen: index 0 is shown as wall 1.
    m_title->setText(loc->complex2_wall_index(wall + 1));
    m_label->setText(loc->complex2_radius_label(m_editor->unitShort()));
    m_clear->setToolTip(loc->complex2_radius_clear());
    m_close->setToolTip(loc->close());
    m_inside->setText(loc->complex2_radius_inside());
    m_outside->setText(loc->complex2_radius_outside());
    (edge->inside ? m_inside : m_outside)->setChecked(true);
}

// Runs at each edit of the field, so the wall follows the typing. Text that sketchParseLength()
// cannot read, such as a field just emptied, counts as 0.0.
void SketchRadiusPanel::typed(const QString& text)
{
    V2Edge* edge = activeEdge();
    if (!edge)
        return;
    // No number straightens the wall; its side stays.
    const double radius = sketchParseLength(text, m_editor->unitMultiplier()).value_or(0.0);
    edge->radiusCm = radius;
    // Recording the radius before the refresh makes it look already shown, so refresh() leaves the
    // field alone. Without this line the text would be replaced by sketchLengthText()'s spelling
    // after a keystroke, and the cursor would jump to the end.
    m_syncedCm = radius;
    m_editor->refresh();
}

void SketchRadiusPanel::straighten()
{
    V2Edge* edge = activeEdge();
    if (!edge)
        return;
    // The field is cleared by hand because refresh() will not do it: m_syncedCm is set to 0.0
    // below and matches the edge. This also removes unreadable text, for which the radius was 0.0
    // already.
    m_field->clear();
    edge->radiusCm = 0.0;
    edge->inside = false;
    m_syncedCm = 0.0;
    m_editor->refresh();
}

// A wall that is already an arc keeps its radius and only changes sides. A straight wall 400 cm
// long gets a radiusCm of 200. m_syncedCm is deliberately left at the old value here: the
// difference makes refresh() write the new radius into the field.
void SketchRadiusPanel::bend(bool inside)
{
    V2Edge* edge = activeEdge();
    if (!edge)
        return;
    edge->inside = inside;
    // Choosing a side bends a straight wall at once: its rise is half its length.
    if (!edge->isArc())
        edge->radiusCm = edge->effectiveLengthCm() / 2.0;
    m_editor->refresh();
}
