/*
 * Makes the styled widgets and icons that the wizard's pages are put together from. The widget
 * factories create a child of the given parent and set a style sheet, taking any colours from the
 * parent's current theme through css. Those colours are written into the style text at creation,
 * so a later theme change doesn't reach existing widgets and they have to be rebuilt or restyled.
 * Connecting signals is left to the caller.
 */
#include "ui/screens/onboarding/wizard_widgets.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace WizardUi {

// Answers with the theme's primary colour, the same one that lights the wizard's step bars.
QColor secondaryColour(const QWidget* widget)
{
    return currentTheme(widget).primary;
}

QColor hintColour(const QWidget* widget)
{
    return currentTheme(widget).secondaryText;
}

QString css(const QColor& c)
{
    return Theme::css(c);
}

// Deletion is deferred so that a button inside the row can call this from its own click handler
// without being destroyed while its signal is still running. The widget must not be null.
void discard(QWidget* widget)
{
    widget->hide();
    widget->deleteLater();
}

QFrame* card(QWidget* parent, QVBoxLayout** layout)
{
    auto* frame = new QFrame(parent);
    // The style is tied to this name because QLabel is itself a QFrame; a plain type selector
    // would draw the border around labels inside the card too.
    frame->setObjectName(QStringLiteral("wizardCard"));
    frame->setStyleSheet(
        QStringLiteral("#wizardCard { background: %1; border-radius: 6px; border: 1px solid %2; }")
            .arg(WizardUi::css(currentTheme(parent).card), WizardUi::css(currentTheme(parent).divider)));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(8);
    // The out pointer may be null; the layout is installed on the frame either way.
    if (layout)
        *layout = inner;
    return frame;
}

QPushButton* raisedButton(const QString& text, QWidget* parent, int height)
{
    const Theme theme = currentTheme(parent);
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; "
                                         "font-weight: bold; padding: 0 12px; }")
                              .arg(WizardUi::css(theme.raisedButton), WizardUi::css(theme.raisedButtonText)));
    return button;
}

// The single colour fills both %1 places, so text and border match. The height is a minimum, and a
// layout may make the button taller.
QPushButton* outlinedButton(const QString& text, QWidget* parent, int height)
{
    const Theme theme = currentTheme(parent);
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                                         "border-radius: 6px; padding: 0 12px; }")
                              .arg(WizardUi::css(theme.outlinedButton)));
    return button;
}

QPushButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                         "padding: 6px 8px; }")
                              .arg(WizardUi::css(currentTheme(parent).outlinedButton)));
    return button;
}

QLabel* hintLabel(const QString& text, QWidget* parent, int pixelSize)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QString style = QStringLiteral("color: %1;").arg(css(hintColour(parent)));
    // A size of 12 appends " font-size: 12px;", while zero or less leaves the font alone.
    if (pixelSize > 0)
        style += QStringLiteral(" font-size: %1px;").arg(pixelSize);
    label->setStyleSheet(style);
    return label;
}

QToolButton* closeButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("✕"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; "
                                         "font-size: 14px; padding: 2px 6px; }")
                              .arg(css(currentTheme(parent).bodyText)));
    return button;
}

// Sets no colour, unlike hintLabel, so the text keeps the one it inherits.
QLabel* boldLabel(const QString& text, QWidget* parent, int pixelSize)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QString style = QStringLiteral("font-weight: bold;");
    if (pixelSize > 0)
        style += QStringLiteral(" font-size: %1px;").arg(pixelSize);
    label->setStyleSheet(style);
    return label;
}

// Draws on a transparent 40 by 40 pixmap. The circle spans 3 to 37, and the outline's 3 pixel pen
// adds 1.5 on each side, reaching 1.5 to 38.5, so nothing is clipped.
QIcon glyphIcon(const QString& glyph, const QColor& colour, bool filled)
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(3, 3, 34, 34);
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(circle);
        // No widget is passed in to ask for a theme, so a filled icon's glyph takes the light
        // theme's onPrimary, even when a dark theme is in use.
        painter.setPen(Theme::makeLight().onPrimary);
    } else {
        painter.setPen(QPen(colour, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        painter.setPen(colour);
    }
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(circle, Qt::AlignCenter, glyph);
    // Painting has to be finished before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace WizardUi
