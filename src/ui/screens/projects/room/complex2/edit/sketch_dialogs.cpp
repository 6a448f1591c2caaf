/*
 * Asks for the measures of a column, a wall protrusion or the ceiling height in a modal dialog and
 * puts the answer into the sketch editor. The column and protrusion coroutines turn stored
 * centimetres into field text in the page's unit, open the dialog, wait for it to finish and turn
 * the text back into centimetres. The dialogs handle only text and choices; they never touch the
 * sketch. The page goes on living while a dialog is open, so after each wait the coroutines test
 * page and dialog again, and an edited index as well, before writing. A change goes straight into
 * the editor's sketch and is followed by a refresh of the page.
 */
#include "ui/screens/projects/room/complex2/edit/sketch_dialogs.h"

#include "core/helpers/measure_field_text.h"
#include "core/sketch/v2_geometry.h"
#include "ground/plane_path.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/sketch_icons.h"
#include "ui/themes/theme.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/scroll_column.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <algorithm>

namespace {

// In centimetres whatever unit is shown, these stand in for a field whose text gives no number.
// The column value is also the starting size of a new column. The protrusion values are used only
// when reading back: a new protrusion starts from the figures in protrusionDialogTexts, so an
// offset left at its start gives 50 cm and a cleared one gives 0.
constexpr double kColumnFallbackCm = 50.0;
constexpr double kProtrusionOffsetFallbackCm = 0.0;
constexpr double kProtrusionLengthFallbackCm = 50.0;
constexpr double kProtrusionDepthFallbackCm = 30.0;
constexpr double kProtrusionThicknessFallbackCm = 10.0;

// Both "." and "," pass because parseRaw reads the comma as the decimal point. There is no minus
// sign in the set, so a negative measure cannot be typed.
bool allowed(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(',');
}

QString accentButtonSheet(const Theme& theme)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                          " padding: 8px 18px; font-weight: bold; }"
                          "QPushButton:disabled { background: %3; color: %4; }")
        .arg(Theme::css(theme.primary), Theme::css(theme.onPrimary), Theme::css(sketchGreyed(theme)),
            Theme::css(theme.secondaryText));
}

QString plainButtonSheet(const Theme& theme)
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 8px 14px;"
                          " font-weight: bold; }")
        .arg(Theme::css(theme.primary));
}

// Cancel and the accent-filled confirming button at the dialog's end.
QHBoxLayout* dialogButtons(QDialog* dialog, const QString& confirmText, QPushButton** confirm, QPushButton** cancel)
{
    // The row is made without a parent; the caller's addLayout takes it over. The two buttons
    // belong to the dialog and are handed back through the out-parameters.
    const Theme theme = currentTheme(dialog);
    const auto loc = currentAppLocalizations(dialog);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    *cancel = new QPushButton(loc->cancel(), dialog);
    (*cancel)->setObjectName(QStringLiteral("dialogCancel"));
    (*cancel)->setStyleSheet(plainButtonSheet(theme));
    (*cancel)->setAutoDefault(false);
    // Cancel has auto-default switched off so that the Enter key goes to the confirming button,
    // even while Cancel has the focus.
    row->addWidget(*cancel);
    *confirm = new QPushButton(confirmText, dialog);
    (*confirm)->setObjectName(QStringLiteral("dialogConfirm"));
    (*confirm)->setStyleSheet(accentButtonSheet(theme));
    (*confirm)->setDefault(true);
    row->addWidget(*confirm);
    // Both buttons end in QDialog::finished, with Rejected or Accepted as the result. That signal
    // is what the coroutines at the end wait for.
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(*confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    return row;
}

QLabel* dialogTitle(QDialog* dialog, const QString& text)
{
    QLabel* title = FormKit::textLabel(dialog, 18, true);
    title->setText(text);
    return title;
}

// A field's label over the field, as the form kit lays them out.
QWidget* labelledField(QWidget* parent, const QString& label, QLineEdit* field, QLabel** labelOut = nullptr)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* caption = FormKit::textLabel(box, 12, false, true);
    caption->setText(label);
    column->addWidget(caption);
    // The field moves out of its first parent into the box, so hiding the box hides caption and
    // field together. The column dialog relies on this for the depth.
    field->setParent(box);
    column->addWidget(field);
    // Handed out for a caption that changes later, such as the column's width, which becomes a
    // diameter for a circle.
    if (labelOut)
        *labelOut = caption;
    return box;
}

void prepareDialog(QDialog* dialog, const QString& name, const QString& title)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(320);
}

} // namespace

// The secondary text colour at 30 % opacity, so whatever lies behind it shows through.
QColor sketchGreyed(const Theme& theme)
{
    QColor wash = theme.secondaryText;
    wash.setAlphaF(0.3f);
    return wash;
}

// ---------------------------------------------------------------- numbers

QValidator::State SketchDigitFilter::validate(QString& input, int& position) const
{
    // Filters instead of refusing: characters that are not allowed are dropped and the rest stays,
    // so pasted text keeps its digits. The cursor moves back by one for each character dropped
    // before it. For "1a2b" with the cursor at 2 the text becomes "12" and the cursor 1; the "b"
    // lies behind the cursor and does not count.
    QString kept;
    kept.reserve(input.size());
    int newPosition = position;
    for (int i = 0; i < input.size(); ++i) {
        if (allowed(input.at(i)))
            kept.append(input.at(i));
        else if (i < position)
            --newPosition;
    }
    input = kept;
    position = std::clamp(newPosition, 0, static_cast<int>(input.size()));
    // Even empty text or "1,,2" is acceptable here. Whether the text is a number is decided only
    // when sketchParseLength reads it.
    return Acceptable;
}

// Runs the same filter with the cursor at the end; the resulting position is not needed.
void SketchDigitFilter::fixup(QString& input) const
{
    int position = static_cast<int>(input.size());
    validate(input, position);
}

// The multiplier is the number of display units in a metre. 250 cm is passed on as 2.5 with a
// multiplier of 1 and as 250 with a multiplier of 100.
QString sketchLengthText(double cm, double unitMultiplier)
{
    return measureFieldText(cm / 100.0 * unitMultiplier);
}

// The reverse of sketchLengthText, giving centimetres: "1,5" with a multiplier of 1 gives 150.
// Gives none when the text is no number, and the caller then picks its own fallback.
std::optional<double> sketchParseLength(const QString& text, double unitMultiplier)
{
    const std::optional<double> raw = RoomDataComplex2EditWidget::parseRaw(text);
    // Written as a negated comparison so that a NaN multiplier is turned away along with zero and
    // negative ones; the division below needs a positive value.
    if (!raw || !(unitMultiplier > 0))
        return std::nullopt;
    return *raw / unitMultiplier * 100.0;
}

// A null column means a new one: a rectangle of 50 by 50 cm, shown in the given unit.
SketchColumnTexts columnDialogTexts(const V2Column* column, double unitMultiplier)
{
    SketchColumnTexts texts;
    texts.shape = column ? column->shape : V2ColumnShape::rect;
    texts.width = sketchLengthText(column ? column->widthCm : kColumnFallbackCm, unitMultiplier);
    texts.depth = sketchLengthText(column ? column->depthCm : kColumnFallbackCm, unitMultiplier);
    return texts;
}

// Sets shape and size only; the centre is left to the caller. A circle takes its width as the
// depth too and ignores the hidden depth text: "0.8" and "0.5" with a multiplier of 1 give 80 by
// 80 cm as a circle and 80 by 50 cm as a rectangle.
V2Column columnFromTexts(const SketchColumnTexts& texts, double unitMultiplier)
{
    V2Column column;
    column.shape = texts.shape;
    column.widthCm = sketchParseLength(texts.width, unitMultiplier).value_or(kColumnFallbackCm);
    column.depthCm = texts.shape == V2ColumnShape::circle
        ? column.widthCm
        : sketchParseLength(texts.depth, unitMultiplier).value_or(kColumnFallbackCm);
    return column;
}

// A null protrusion means a new one, pointing outward on the active wall. A negative activeWall
// stands for no active wall, and the first wall is taken instead.
SketchProtrusionTexts protrusionDialogTexts(const V2Protrusion* protrusion, int activeWall, double unitMultiplier)
{
    SketchProtrusionTexts texts;
    if (protrusion) {
        texts.wallIndex = protrusion->wallIndex;
        texts.outward = protrusion->outward;
    } else {
        texts.wallIndex = activeWall >= 0 ? activeWall : 0;
        texts.outward = true;
    }
    texts.offset = sketchLengthText(protrusion ? protrusion->offsetCm : 50.0, unitMultiplier);
    texts.length = sketchLengthText(protrusion ? protrusion->lengthCm : 100.0, unitMultiplier);
    texts.depth = sketchLengthText(protrusion ? protrusion->depthCm : 30.0, unitMultiplier);
    texts.thickness = sketchLengthText(protrusion ? protrusion->thicknessCm : 10.0, unitMultiplier);
    return texts;
}

// Each measure falls back on its own, so one unreadable field does not spoil the others. The wall
// index is taken over unchecked; its range comes from the dialog's wall list.
V2Protrusion protrusionFromTexts(const SketchProtrusionTexts& texts, double unitMultiplier)
{
    V2Protrusion protrusion;
    protrusion.wallIndex = texts.wallIndex;
    protrusion.outward = texts.outward;
    protrusion.offsetCm = sketchParseLength(texts.offset, unitMultiplier).value_or(kProtrusionOffsetFallbackCm);
    protrusion.lengthCm = sketchParseLength(texts.length, unitMultiplier).value_or(kProtrusionLengthFallbackCm);
    protrusion.depthCm = sketchParseLength(texts.depth, unitMultiplier).value_or(kProtrusionDepthFallbackCm);
    protrusion.thicknessCm
        = sketchParseLength(texts.thickness, unitMultiplier).value_or(kProtrusionThicknessFallbackCm);
    return protrusion;
}

// ---------------------------------------------------------------- pieces

QLineEdit* sketchNumberField(QWidget* parent, const QString& objectName)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    // The validator is a child of the field and goes with it. The input hints below only steer an
    // on-screen keyboard; it is this filter that keeps other characters out.
    field->setValidator(new SketchDigitFilter(field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return field;
}

// Two joined buttons of which one at most is checked. Neither is checked on return and neither has
// a text: the caller sets both, and must check one so that there is a choice to read.
QWidget* sketchTwoPartToggle(QWidget* parent, QAbstractButton** first, QAbstractButton** second)
{
    const Theme theme = currentTheme(parent);
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(box);
    group->setExclusive(true);
    // Filled in two steps. The colours shared by both halves go into %1 and %2 here; %3 and %4
    // stay in the text and are filled per button in the loop, where %3 is the rounding of the
    // outer corners.
    const QString sheet = QStringLiteral(
        "QPushButton { background: transparent; color: %1; border: 1px solid %2; padding: 7px 12px; %3 }"
        "QPushButton:checked { background: %2; color: %4; font-weight: bold; }")
                              .arg(Theme::css(theme.bodyText), Theme::css(theme.primary));
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(box);
        button->setCheckable(true);
        // Otherwise a focused half would become the dialog's default button, and Enter would press
        // it instead of confirming.
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(sheet.arg(i == 0 ? QStringLiteral("border-top-left-radius: 16px;"
                                                                " border-bottom-left-radius: 16px;")
                                               : QStringLiteral("border-top-right-radius: 16px;"
                                                                " border-bottom-right-radius: 16px;"),
            Theme::css(theme.onPrimary)));
        group->addButton(button);
        row->addWidget(button, 1);
        *(i == 0 ? first : second) = button;
    }
    return box;
}

// ---------------------------------------------------------------- column dialog

SketchColumnDialog::SketchColumnDialog(const SketchColumnTexts& texts, const QString& unitShort, QWidget* parent)
    : QDialog(parent)
    , m_unit(unitShort)
{
    const auto loc = currentAppLocalizations(parent);
    prepareDialog(this, QStringLiteral("sketchColumnDialog"), loc->complex2_column_title());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    column->addWidget(dialogTitle(this, loc->complex2_column_title()));
    column->addWidget(sketchTwoPartToggle(this, &m_rect, &m_circle));
    m_rect->setObjectName(QStringLiteral("columnShapeRect"));
    m_circle->setObjectName(QStringLiteral("columnShapeCircle"));
    m_rect->setText(loc->complex2_column_shape_rect());
    m_circle->setText(loc->complex2_column_shape_circle());
    (texts.shape == V2ColumnShape::circle ? m_circle : m_rect)->setChecked(true);

    m_width = sketchNumberField(this, QStringLiteral("columnWidth"));
    m_width->setText(texts.width);
    // The caption starts empty because it depends on the shape; showShape fills it in before the
    // constructor ends.
    column->addWidget(labelledField(this, QString(), m_width, &m_widthLabel));
    m_depth = sketchNumberField(this, QStringLiteral("columnDepth"));
    m_depth->setText(texts.depth);
    m_depthBox = labelledField(this, loc->complex2_column_depth(unitShort), m_depth);
    column->addWidget(m_depthBox);
    column->addSpacing(4);
    column->addLayout(dialogButtons(this, loc->complex2_apply(), &m_apply, &m_cancel));
    // Listening to one button is enough: the group is exclusive, so choosing the circle also
    // switches the rectangle off. The connection comes after the initial check, hence the direct
    // call to showShape for the first layout.
    connect(m_rect, &QAbstractButton::toggled, this, [this] { showShape(); });
    showShape();
    // With the whole text selected, the first key typed replaces the old width.
    m_width->setFocus();
    m_width->selectAll();
}

void SketchColumnDialog::showShape()
{
    // The hidden depth keeps its text.
    const auto loc = currentAppLocalizations(this);
    const bool circle = m_circle->isChecked();
    m_widthLabel->setText(circle ? loc->complex2_column_diameter(m_unit) : loc->complex2_column_width(m_unit));
    m_depthBox->setVisible(!circle);
    // Lets the dialog shrink when the depth is hidden and grow again when it returns.
    adjustSize();
}

// The texts as typed, with no conversion. The depth is included for a circle as well;
// columnFromTexts leaves it aside.
SketchColumnTexts SketchColumnDialog::texts() const
{
    return {m_circle->isChecked() ? V2ColumnShape::circle : V2ColumnShape::rect, m_width->text(), m_depth->text()};
}

// ---------------------------------------------------------------- protrusion dialog

SketchProtrusionDialog::SketchProtrusionDialog(
    const SketchProtrusionTexts& texts, int wallCount, const QString& unitShort, QWidget* parent)
    : QDialog(parent)
{
    const auto loc = currentAppLocalizations(parent);
    prepareDialog(this, QStringLiteral("sketchProtrusionDialog"), loc->complex2_protrusion_title());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 18, 20, 14);
    outer->setSpacing(10);
    outer->addWidget(dialogTitle(this, loc->complex2_protrusion_title()));

    // The fields scroll when the window is short.
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(0, 0, 0, 0), 8);
    QWidget* content = scroll.content;
    QVBoxLayout* column = scroll.column;

    auto* wallBox = new QWidget(content);
    auto* wallColumn = new QVBoxLayout(wallBox);
    wallColumn->setContentsMargins(0, 0, 0, 0);
    wallColumn->setSpacing(2);
    QLabel* wallLabel = FormKit::textLabel(wallBox, 12, false, true);
    wallLabel->setText(loc->complex2_protrusion_wall());
    wallColumn->addWidget(wallLabel);
    // Entries are numbered from 1 for the reader but carry the index from 0 as their data, so
    // "wall 1" reads back as 0.
    m_wall = new QComboBox(wallBox);
    m_wall->setObjectName(QStringLiteral("protrusionWall"));
    for (int i = 0; i < wallCount; ++i)
        m_wall->addItem(loc->complex2_wall_index(i + 1), i);
    // Brings an index that no longer fits the sketch back into the list: with 4 walls, index 7
    // selects entry 3. The inner max keeps the upper bound from falling below 0 when there are no
    // walls, which std::clamp does not allow.
    m_wall->setCurrentIndex(std::clamp(texts.wallIndex, 0, std::max(0, wallCount - 1)));
    wallColumn->addWidget(m_wall);
    column->addWidget(wallBox);

    // Builds a captioned number field and appends it to the scrolling column, so the order of the
    // calls below is the order on screen.
    const auto field = [&](const QString& name, const QString& label, const QString& text) {
        QLineEdit* f = sketchNumberField(content, name);
        f->setText(text);
        column->addWidget(labelledField(content, label, f));
        return f;
    };
    m_offset = field(QStringLiteral("protrusionOffset"), loc->complex2_protrusion_offset(unitShort), texts.offset);
    m_length = field(QStringLiteral("protrusionLength"), loc->complex2_protrusion_length(unitShort), texts.length);
    m_depth = field(QStringLiteral("protrusionDepth"), loc->complex2_protrusion_depth(unitShort), texts.depth);
    m_thickness
        = field(QStringLiteral("protrusionThickness"), loc->complex2_protrusion_thickness(unitShort), texts.thickness);
    column->addSpacing(4);
    column->addWidget(sketchTwoPartToggle(content, &m_outward, &m_inward));
    m_outward->setObjectName(QStringLiteral("protrusionOutward"));
    m_inward->setObjectName(QStringLiteral("protrusionInward"));
    m_outward->setText(loc->complex2_protrusion_outward());
    m_inward->setText(loc->complex2_protrusion_inward());
    (texts.outward ? m_outward : m_inward)->setChecked(true);
    // Only the fields sit in the scroll area. Title and buttons stay outside it and remain in view
    // in a short window.
    outer->addWidget(scroll.area, 1);
    outer->addLayout(dialogButtons(this, loc->complex2_apply(), &m_apply, &m_cancel));
    // As tall as the fields need, within the window.
    const int wanted = content->sizeHint().height() + 150;
    // The 150 added above leaves room for what surrounds the fields, and 40 is kept free of the
    // window's height. Fields of 400 want 550; in a window 500 high the dialog gets 460. The
    // height never goes below 200, even when the window offers less.
    const int room = parent && parent->window() ? parent->window()->height() - 40 : wanted;
    resize(std::max(360, sizeHint().width()), std::max(200, std::min(wanted, room)));
}

SketchProtrusionTexts SketchProtrusionDialog::texts() const
{
    SketchProtrusionTexts texts;
    // No entry chosen keeps the wall it had.
    texts.wallIndex = m_wall->currentIndex() >= 0 ? m_wall->currentData().toInt() : 0;
    texts.outward = m_outward->isChecked();
    texts.offset = m_offset->text();
    texts.length = m_length->text();
    texts.depth = m_depth->text();
    texts.thickness = m_thickness->text();
    return texts;
}

// ---------------------------------------------------------------- height dialog

SketchHeightDialog::SketchHeightDialog(const QString& height, const QString& unitShort, QWidget* parent)
    : QDialog(parent)
{
    // The height goes in and comes out as text in the page's unit; unlike the column and
    // protrusion measures it is not converted here.
    const auto loc = currentAppLocalizations(parent);
    const Theme theme = currentTheme(parent);
    prepareDialog(this, QStringLiteral("sketchHeightDialog"), loc->complex2_height_title());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(SketchIcons::tinted(SketchIcons::height, theme.primary, devicePixelRatioF(), 22).pixmap(22, 22));
    head->addWidget(icon);
    head->addWidget(dialogTitle(this, loc->complex2_height_title()), 1);
    column->addLayout(head);
    m_field = sketchNumberField(this, QStringLiteral("ceilingHeight"));
    m_field->setText(height);
    QFont big = m_field->font();
    big.setPixelSize(18);
    big.setBold(true);
    m_field->setFont(big);
    column->addWidget(labelledField(this, loc->complex2_height_label(unitShort), m_field));
    column->addSpacing(4);
    column->addLayout(dialogButtons(this, loc->save(), &m_save, &m_cancel));
    m_field->setFocus();
    m_field->selectAll();
}

// ---------------------------------------------------------------- commands

namespace SketchDialogs {

// Where a new column stands: the centre of the view, as long as that lies inside the
// closed room; otherwise (the view left on a corner) the middle of the room, so the
// column never lands half outside it.
PlanePoint newColumnCentre(const V2SketchEditor& editor)
{
    const PlanePoint viewCentre = editor.toWorld(PlanePoint {editor.canvasSize.x / 2.0, editor.canvasSize.y / 2.0});
    // An open outline, or one with fewer than three walls, has no inside to test against. The
    // check also comes before corners.front(), which needs at least one corner.
    if (!editor.sketch.closed || editor.sketch.edges.size() < 3)
        return viewCentre;
    const std::vector<PlanePoint> corners = V2Geometry::resolveVertices(editor.sketch);
    PlanePath room;
    room.moveTo(corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i)
        room.lineTo(corners[i]);
    if (room.contains(viewCentre))
        return viewCentre;
    // The middle of the bounding box may lie outside a room that is not convex. In an L of 400 by
    // 400 with arms 100 wide the middle is (200, 200), which falls in the notch, so it is tested
    // like the view centre.
    const PlaneBounds box = V2Geometry::bounds(editor.sketch);
    const PlanePoint middle {(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
    if (room.contains(middle))
        return middle;
    // The last choice is the mean of the corners: their sum scaled by one over their number.
    PlanePoint sum {0.0, 0.0};
    for (const PlanePoint& corner : corners)
        sum = sum + corner;
    return sum * (1.0 / double(corners.size()));
}

QCoro::Task<> showColumnDialog(RoomDataComplex2EditWidget* editorWidget, std::optional<int> editIndex)
{
    QPointer<RoomDataComplex2EditWidget> page(editorWidget);
    if (!page)
        co_return;
    V2SketchEditor& editor = page->editor();
    // Taken once and used for both directions, so the texts are read back in the unit they were
    // written in, even if the preference changes while the dialog is open.
    const double m = page->unitMultiplier();
    std::optional<V2Column> edited;
    // An index outside the list is dropped, and the dialog then adds a new column instead of
    // editing one.
    if (editIndex && *editIndex >= 0 && *editIndex < static_cast<int>(editor.sketch.columns.size()))
        edited = editor.sketch.columns[*editIndex];
    else
        editIndex.reset();
    // The page is the dialog's parent, so a page that is destroyed takes the dialog with it. The
    // guarded pointer makes that visible after the wait.
    QPointer<SketchColumnDialog> dialog
        = new SketchColumnDialog(columnDialogTexts(edited ? &*edited : nullptr, m), page->unitShort(), page);
    // Returns at once, unlike exec(); the coroutine is suspended below while the event loop keeps
    // running.
    dialog->open();
    // Not deleted on close: `finished` is delivered in the dialog's context.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return;
    const SketchColumnTexts texts = dialog->texts();
    // The texts are copied first, and the deletion is deferred because the coroutine can be
    // resumed from within the dialog's own signal. It happens for Cancel as well, before the
    // result is looked at.
    dialog->deleteLater();
    if (!page || result != QDialog::Accepted)
        co_return;
    V2SketchEditor& current = page->editor();
    V2Column column = columnFromTexts(texts, m);
    if (editIndex) {
        // The list may have become shorter during the wait. The lower bound was tested before the
        // dialog opened and still holds.
        if (*editIndex >= static_cast<int>(current.sketch.columns.size()))
            co_return; // gone meanwhile
        // Copied field by field because the column made from texts has no centre of its own;
        // assigning it whole would lose the place of the existing one.
        V2Column& target = current.sketch.columns[*editIndex];
        target.widthCm = column.widthCm;
        target.depthCm = column.depthCm;
        target.shape = column.shape;
    } else {
        const PlanePoint centre = newColumnCentre(current);
        column.xCm = centre.x;
        column.yCm = centre.y;
        current.sketch.columns.push_back(column);
        // The new column is the last in the list, so its index is the size less one: the third
        // column is selected as 2. This must follow the push_back.
        current.selection = V2Selection {V2SelectableType::column, static_cast<int>(current.sketch.columns.size()) - 1};
    }
    page->refresh();
}

// Works like showColumnDialog, but needs at least one wall to attach to; without walls no dialog
// opens.
QCoro::Task<> showProtrusionDialog(RoomDataComplex2EditWidget* editorWidget, std::optional<int> editIndex)
{
    QPointer<RoomDataComplex2EditWidget> page(editorWidget);
    if (!page || page->editor().sketch.edges.empty())
        co_return;
    V2SketchEditor& editor = page->editor();
    const double m = page->unitMultiplier();
    std::optional<V2Protrusion> edited;
    if (editIndex && *editIndex >= 0 && *editIndex < static_cast<int>(editor.sketch.protrusions.size()))
        edited = editor.sketch.protrusions[*editIndex];
    else
        editIndex.reset();
    const int walls = static_cast<int>(editor.sketch.edges.size());
    QPointer<SketchProtrusionDialog> dialog = new SketchProtrusionDialog(
        protrusionDialogTexts(edited ? &*edited : nullptr, editor.activeWall, m), walls, page->unitShort(), page);
    dialog->open();
    // Not deleted on close: `finished` is delivered in the dialog's context.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return;
    const SketchProtrusionTexts texts = dialog->texts();
    dialog->deleteLater();
    if (!page || result != QDialog::Accepted)
        co_return;
    V2SketchEditor& current = page->editor();
    const V2Protrusion protrusion = protrusionFromTexts(texts, m);
    if (editIndex) {
        if (*editIndex >= static_cast<int>(current.sketch.protrusions.size()))
            co_return; // gone meanwhile
        // Replaced whole, since the dialog covers the wall, the side and the four measures. A
        // field added to V2Protrusion without a place in the dialog would be reset to its default
        // by every edit.
        current.sketch.protrusions[*editIndex] = protrusion;
    } else {
        current.sketch.protrusions.push_back(protrusion);
        current.selection
            = V2Selection {V2SelectableType::protrusion, static_cast<int>(current.sketch.protrusions.size()) - 1};
    }
    page->refresh();
}

// Asks for the ceiling height and then goes on to sizing, whichever button ends the dialog. Only a
// page or dialog destroyed meanwhile stops it.
QCoro::Task<> promptCeilingHeightThenSizing(RoomDataComplex2EditWidget* editorWidget)
{
    QPointer<RoomDataComplex2EditWidget> page(editorWidget);
    if (!page)
        co_return;
    QPointer<SketchHeightDialog> dialog = new SketchHeightDialog(page->heightText(), page->unitShort(), page);
    dialog->open();
    // Not deleted on close: `finished` is delivered in the dialog's context.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return;
    const QString answer = dialog->field()->text();
    dialog->deleteLater();
    if (!page)
        co_return;
    // Taken as typed, an empty text too; Cancel keeps the height.
    if (result == QDialog::Accepted)
        page->setHeightText(answer);
    // Comes after the height is stored, so the sizing mode starts with the new value.
    page->switchMode(V2EditorMode::sizing);
    page->refresh();
}

} // namespace SketchDialogs
