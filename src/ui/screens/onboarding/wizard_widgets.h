#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The few building blocks the wizard's pages share, in the theme's colours.
namespace WizardUi {

// A card with a vertical layout of its own (returned through `layout`).
QFrame* card(QWidget* parent, QVBoxLayout** layout);
QPushButton* raisedButton(const QString& text, QWidget* parent, int height = 50);
QPushButton* outlinedButton(const QString& text, QWidget* parent, int height = 50);
QPushButton* textButton(const QString& text, QWidget* parent);
// A line in the hint colour; `pixelSize` 0 keeps the font's size.
QLabel* hintLabel(const QString& text, QWidget* parent, int pixelSize = 0);
// A small "✕" button that removes a row.
QToolButton* closeButton(QWidget* parent);
QLabel* boldLabel(const QString& text, QWidget* parent, int pixelSize = 0);
// A round icon with a glyph ("✓", "★", "+", "×", …) in the colour.
QIcon glyphIcon(const QString& glyph, const QColor& colour, bool filled);
QColor secondaryColour(const QWidget* widget);
QColor hintColour(const QWidget* widget);
// A colour for a style sheet, its transparency kept.
QString css(const QColor& colour);
// Takes a row out of view at once; it is deleted when the event loop next runs.
void discard(QWidget* widget);

} // namespace WizardUi
