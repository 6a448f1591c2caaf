#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// A short message along the bottom of the window, gone after `ms`.
namespace SnackBar {
// How long a message stays that the user must read, not only notice (errors, results).
inline constexpr int kLongMs = 4000;
// The label shown (tests read it); a colour that is not valid takes the theme's.
QLabel* show(QWidget* anchor, const QString& text, int ms = 2000, QColor background = {});
// The error form: the same bar in the theme's danger colour.
QLabel* showError(QWidget* anchor, const QString& text, int ms = kLongMs);
// A bar that stays until the user closes it with its button (`closeText`), for what
// must not be missed; its label is named "snackBarText", its button "snackBarClose".
QWidget* showUntilClosed(QWidget* anchor, const QString& text, const QString& closeText);
// The same bar holding `content` (buttons, say) instead of a text; the bar takes it.
QWidget* showContent(QWidget* anchor, QWidget* content, int ms = 2000, QColor background = {});
} // namespace SnackBar
