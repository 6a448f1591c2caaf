#pragma once

#include "core/sketch/v2_sketch.h"
#include "core/sketch/v2_sketch_editor.h"
#include "ground/plane_point.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QValidator>

#include <QCoroTask>

#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RoomDataComplex2EditWidget;
struct Theme;

// The background of a disabled filled button of the sketch dialogs and panels: the
// secondary text on a pale wash of it.
QColor sketchGreyed(const Theme& theme);

// Lets through only the digits, "." and ","; a pasted text keeps just those.
class SketchDigitFilter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};

// A stored length (centimetres) as a field of the display unit shows it: a bare
// number (the locale's decimal sign, no grouping), so that it reads back as shown.
QString sketchLengthText(double cm, double unitMultiplier);
// A typed length of the display unit in centimetres; none for empty text or text
// that is no number.
std::optional<double> sketchParseLength(const QString& text, double unitMultiplier);

// What the column dialog holds while it is open.
struct SketchColumnTexts {
    V2ColumnShape shape = V2ColumnShape::rect;
    QString width;
    QString depth;
};
// The dialog's first texts: the column's, else 50 × 50 cm, in the display unit.
SketchColumnTexts columnDialogTexts(const V2Column* column, double unitMultiplier);
// The column the texts give (its centre left at 0, 0): 50 cm for a text that gives
// no number; a round column is as deep as it is wide.
V2Column columnFromTexts(const SketchColumnTexts& texts, double unitMultiplier);

// What the protrusion dialog holds while it is open.
struct SketchProtrusionTexts {
    int wallIndex = 0;
    bool outward = true;
    QString offset;
    QString length;
    QString depth;
    QString thickness;
};
// The dialog's first values: the protrusion's, else the active wall (or the first)
// going outward with 50, 100, 30 and 10 cm, in the display unit.
SketchProtrusionTexts protrusionDialogTexts(const V2Protrusion* protrusion, int activeWall, double unitMultiplier);
// The protrusion the texts give: offset 0, length 50, depth 30 and thickness 10 cm
// for a text that gives no number.
V2Protrusion protrusionFromTexts(const SketchProtrusionTexts& texts, double unitMultiplier);

// A one-line number field of the sketch editor's dialogs and panels: the digit
// filter and a decimal keyboard.
QLineEdit* sketchNumberField(QWidget* parent, const QString& objectName);
// Two buttons of which one is on, side by side, for a choice of two.
QWidget* sketchTwoPartToggle(QWidget* parent, QAbstractButton** first, QAbstractButton** second);

// The column dialog: shape, width (the diameter of a round one) and depth.
class SketchColumnDialog : public QDialog {
    Q_OBJECT
public:
    SketchColumnDialog(const SketchColumnTexts& texts, const QString& unitShort, QWidget* parent);
    SketchColumnTexts texts() const;
    QLineEdit* widthField() const { return m_width; }
    QLineEdit* depthField() const { return m_depth; }
    QAbstractButton* rectButton() const { return m_rect; }
    QAbstractButton* circleButton() const { return m_circle; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void showShape();

    QString m_unit;
    QLabel* m_widthLabel = nullptr;
    QLineEdit* m_width = nullptr;
    QWidget* m_depthBox = nullptr;
    QLineEdit* m_depth = nullptr;
    QAbstractButton* m_rect = nullptr;
    QAbstractButton* m_circle = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The protrusion dialog: its wall, four lengths and the direction.
class SketchProtrusionDialog : public QDialog {
    Q_OBJECT
public:
    SketchProtrusionDialog(
        const SketchProtrusionTexts& texts, int wallCount, const QString& unitShort, QWidget* parent);
    SketchProtrusionTexts texts() const;
    QComboBox* wallBox() const { return m_wall; }
    QLineEdit* offsetField() const { return m_offset; }
    QLineEdit* lengthField() const { return m_length; }
    QLineEdit* depthField() const { return m_depth; }
    QLineEdit* thicknessField() const { return m_thickness; }
    QAbstractButton* outwardButton() const { return m_outward; }
    QAbstractButton* inwardButton() const { return m_inward; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QComboBox* m_wall = nullptr;
    QLineEdit* m_offset = nullptr;
    QLineEdit* m_length = nullptr;
    QLineEdit* m_depth = nullptr;
    QLineEdit* m_thickness = nullptr;
    QAbstractButton* m_outward = nullptr;
    QAbstractButton* m_inward = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The ceiling-height question after the contour closes: one field with the current
// height, all of it selected; Save or Enter answers its text, Cancel nothing. A click
// beside it does not close it.
class SketchHeightDialog : public QDialog {
    Q_OBJECT
public:
    SketchHeightDialog(const QString& height, const QString& unitShort, QWidget* parent);
    QLineEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_field = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The editor's dialogs. Each completes when its dialog is closed and changes the
// sketch only when it was confirmed and the editor is still there.
namespace SketchDialogs {
// Where a new column stands: the centre of the view while that lies inside the
// closed room, otherwise the middle of the room.
PlanePoint newColumnCentre(const V2SketchEditor& editor);
// A new column (at the middle of the canvas, then selected), or the column at
// `editIndex` changed in place.
QCoro::Task<> showColumnDialog(RoomDataComplex2EditWidget* editor, std::optional<int> editIndex = std::nullopt);
// A new protrusion (then selected), or the one at `editIndex` changed in place.
// Nothing without walls.
QCoro::Task<> showProtrusionDialog(RoomDataComplex2EditWidget* editor, std::optional<int> editIndex = std::nullopt);
// Asks for the ceiling height (an answer replaces the height text as typed), then
// sizing mode with the walls carousel.
QCoro::Task<> promptCeilingHeightThenSizing(RoomDataComplex2EditWidget* editor);
} // namespace SketchDialogs
