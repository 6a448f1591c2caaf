/*
 * Toggles an overlay that covers the page and holds the action buttons in a column at its lower
 * right. The dial is not part of the overlay, so opening raises it again above the dimming. Event
 * filters on the page and the overlay refit the overlay on a resize and close it on a press beside
 * the actions. An action closes the dial first and runs from a timer afterwards.
 */
#include "ui/widgets/speed_dial.h"

#include "core/services/timings.h"
#include "ui/app_scope.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QIcon themedIcon(const QString& name)
{
    return QIcon::fromTheme(name);
}
} // namespace

SpeedDial::SpeedDial(QWidget* page, double dimOpacity, QWidget* parent)
    : QToolButton(parent)
    , m_page(page)
    , m_overlay(new QWidget(page))
    , m_actions(new QVBoxLayout)
{
    const Theme theme = currentTheme(page);
    setFixedSize(56, 56);
    setText(QStringLiteral("+"));
    setStyleSheet(QStringLiteral("QToolButton { border-radius: 28px; background: %1; color: white; font-size: 26px; }")
                      .arg(theme.primary.name()));
    m_overlay->setObjectName(QStringLiteral("speedDialOverlay"));
    m_overlay->setAttribute(Qt::WA_StyledBackground);
    m_overlay->setStyleSheet(QStringLiteral("#speedDialOverlay { background: rgba(0, 0, 0, %1); }").arg(dimOpacity));
    auto* outer = new QVBoxLayout(m_overlay);
    outer->addStretch();
    outer->addLayout(m_actions);
    // The dial's 56 pixels plus a gap of 32 keep the lowest action clear of the button; the bottom
    // margin adds 16 more.
    outer->addSpacing(56 + 32);
    outer->setContentsMargins(16, 16, 16, 16);
    m_overlay->hide();
    m_overlay->installEventFilter(this);
    page->installEventFilter(this);
    connect(this, &QToolButton::clicked, this, [this] { m_open ? close() : open(); });
}

QToolButton* SpeedDial::addAction(const QString& iconName, std::function<void()> action)
{
    auto* button = new QToolButton(m_overlay);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(themedIcon(iconName));
    const Theme theme = currentTheme(m_page);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: white; font-size: 18px; padding: 8px 14px; "
                       "border-radius: 20px; }")
            .arg(theme.primary.name()));
    m_actions->addWidget(button, 0, Qt::AlignRight);
    m_buttons << button;
    // The delay is read at each click. The dial is the timer's context, so an action still waiting
    // is dropped if the dial is destroyed.
    connect(button, &QToolButton::clicked, this, [this, action = std::move(action)] {
        close();
        QTimer::singleShot(actionDelayMs(), this, action);
    });
    return button;
}

int SpeedDial::actionDelayMs() const
{
    return AppScope::timingsOf(m_page).speedDialActionDelayMs;
}

// Adding the dial to the layout makes it a child of the new row, no longer a direct child of the
// page; open() allows for that.
QWidget* SpeedDial::endAligned()
{
    auto* row = new QWidget(m_page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(this);
    return row;
}

void SpeedDial::setActionText(int index, const QString& text)
{
    // Indexes follow the order of the addAction() calls; one out of range is ignored.
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setText(text);
}

void SpeedDial::open()
{
    m_open = true;
    // The page may not have been resized since the overlay was made, so its geometry is set here
    // too.
    place();
    m_overlay->show();
    m_overlay->raise();
    // Above the overlay, whatever holds the button on the page.
    QWidget* top = this;
    // raise() acts among siblings only, so this climbs to the ancestor directly under the page:
    // the row from endAligned(), for instance, or the dial itself.
    while (top->parentWidget() && top->parentWidget() != m_page)
        top = top->parentWidget();
    top->raise();
    setText(QStringLiteral("×"));
}

void SpeedDial::close()
{
    m_open = false;
    m_overlay->hide();
    setText(QStringLiteral("+"));
}

void SpeedDial::place()
{
    m_overlay->setGeometry(m_page->rect());
}

bool SpeedDial::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::Resize)
        place();
    if (watched == m_overlay && event->type() == QEvent::MouseButtonPress) {
        close();
        // The press is used up by closing. Action buttons receive their own presses and do not
        // come through here.
        return true;
    }
    return QToolButton::eventFilter(watched, event);
}
