#include "ui/screens/onboarding/wizard_widgets.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace WizardUi {

QColor secondaryColour(const QWidget* widget)
{
    return currentTheme(widget).primary;
}

QColor hintColour(const QWidget* widget)
{
    return currentTheme(widget).secondaryText;
}

QFrame* card(QWidget* parent, QVBoxLayout** layout)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("wizardCard"));
    frame->setStyleSheet(QStringLiteral("#wizardCard { background: %1; border-radius: 6px; border: 1px solid %2; }")
                             .arg(currentTheme(parent).card.name(), currentTheme(parent).divider.name()));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(8);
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
                              .arg(theme.raisedButton.name(), theme.raisedButtonText.name()));
    return button;
}

QPushButton* outlinedButton(const QString& text, QWidget* parent, int height)
{
    const Theme theme = currentTheme(parent);
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                                         "border-radius: 6px; padding: 0 12px; }")
                              .arg(theme.outlinedButton.name()));
    return button;
}

QPushButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                         "padding: 6px 8px; }")
                              .arg(currentTheme(parent).outlinedButton.name()));
    return button;
}

QLabel* hintLabel(const QString& text, QWidget* parent, int pixelSize)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QString style = QStringLiteral("color: %1;").arg(hintColour(parent).name());
    if (pixelSize > 0)
        style += QStringLiteral(" font-size: %1px;").arg(pixelSize);
    label->setStyleSheet(style);
    return label;
}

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
        painter.setPen(Qt::white);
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
    painter.end();
    return QIcon(pixmap);
}

} // namespace WizardUi
