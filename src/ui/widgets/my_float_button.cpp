/*
 * Wraps a push button around a replaceable action and styles it from the current theme. The click
 * handler reads the stored action at click time, so setAction() needs no new connection. The style
 * sheet is rebuilt when the palette or the parent changes.
 */
#include "ui/widgets/my_float_button.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QEvent>

MyFloatButton::MyFloatButton(const QString& label, std::function<void()> action, QWidget* parent)
    : QPushButton(label, parent)
    , m_action(std::move(action))
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    applyStyle();
}

void MyFloatButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}

QSize MyFloatButton::sizeHint() const
{
    return {QPushButton::sizeHint().width(), 48};
}

void MyFloatButton::changeEvent(QEvent* event)
{
    // The theme is looked up through this widget, so a new parent may mean other colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyStyle();
    QPushButton::changeEvent(event);
}

void MyFloatButton::applyStyle()
{
    const Theme theme = currentTheme(this);
    // The surface of the page with its own text colour, a thin rounded outline.
    const QString sheet
        = QStringLiteral("MyFloatButton { background: %1; color: %2; border: 1px solid %3; border-radius: 3px;"
                         " font-size: 14px; font-weight: bold; padding: 0 16px; }"
                         "MyFloatButton:pressed { background: %3; }")
              .arg(theme.card.name(), theme.bodyText.name(), theme.divider.name(QColor::HexArgb));
    // Setting a sheet can raise further change events; skipping an equal one keeps them from
    // looping back here.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}
