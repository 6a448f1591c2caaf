/*
 * Makes the shared "⋮" menu button and tests optional text, treating an absent value and an empty
 * one alike.
 */
#include "ui/screens/estimate/estimate_parts.h"

#include <QLabel>
#include <QToolButton>

namespace EstimateParts {

QToolButton* makeMenuButton(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setText(QStringLiteral("⋮"));
    // Hides the arrow Qt draws on a button that has a menu.
    b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    return b;
}

bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace EstimateParts
