/*
 * Builds message bars as direct children of the anchor's window, so they lie over the page without
 * taking part in its layout. Each bar is styled and filled, given a keeper that holds it on the
 * bottom edge, then shown and raised. A timer or the close button deletes it later. Bars already
 * showing are not tracked: a new one is raised over them, and each ends on its own.
 */
#include "ui/widgets/snack_bar.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Keeps a bar along the bottom of its window, across the window's width, while the
// window is resized; it goes with the bar.
class BottomEdgeKeeper : public QObject {
public:
    // The bar needs its parent and its contents by now, since it is measured and placed at once.
    // Being a child of the bar, the keeper dies with it, and Qt then drops the event filter.
    explicit BottomEdgeKeeper(QWidget* bar)
        : QObject(bar)
        , m_bar(bar)
    {
        bar->parentWidget()->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_bar->parentWidget() && event->type() == QEvent::Resize)
            place();
        // The resize is only observed; the window must still handle it.
        return false;
    }

private:
    // The width is fixed first because the height of wrapped text depends on it, and the move
    // needs the new height. In a window 600 high, a bar of 48 lands at y 552.
    void place()
    {
        const QWidget* window = m_bar->parentWidget();
        m_bar->setFixedWidth(window->width());
        m_bar->adjustSize();
        m_bar->move(0, window->height() - m_bar->height());
    }

    QWidget* m_bar;
};

} // namespace

QLabel* SnackBar::show(QWidget* anchor, const QString& text, int ms, QColor background)
{
    QWidget* window = anchor->window();
    const Theme theme = currentTheme(anchor);
    if (!background.isValid())
        background = theme.snackBar;
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("snackBar"));
    label->setWordWrap(true);
    // name() gives #RRGGBB, so any alpha in the colour is dropped.
    label->setStyleSheet(QStringLiteral("#snackBar { background: %1; color: %2; padding: 14px 16px; }")
                             .arg(background.name(), theme.snackBarText.name()));
    new BottomEdgeKeeper(label);
    label->show();
    label->raise();
    // The label is the timer's context, so nothing fires if the window has already destroyed it.
    QTimer::singleShot(ms, label, &QObject::deleteLater);
    return label;
}

QLabel* SnackBar::showError(QWidget* anchor, const QString& text, int ms)
{
    return show(anchor, text, ms, currentTheme(anchor).danger);
}

QWidget* SnackBar::showUntilClosed(QWidget* anchor, const QString& text, const QString& closeText)
{
    QWidget* window = anchor->window();
    const Theme theme = currentTheme(anchor);
    auto* bar = new QFrame(window);
    bar->setObjectName(QStringLiteral("snackBar"));
    // The second colour fills both places marked %2, so the text and the button always match.
    bar->setStyleSheet(
        QStringLiteral("#snackBar { background: %1; } #snackBarText { color: %2; } #snackBarClose { color: %2; "
                       "background: transparent; border: none; font-weight: bold; padding: 6px 8px; }")
            .arg(theme.snackBar.name(), theme.snackBarText.name()));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->setSpacing(8);
    auto* label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("snackBarText"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label, 1);
    auto* close = new QPushButton(closeText, bar);
    close->setObjectName(QStringLiteral("snackBarClose"));
    close->setCursor(Qt::PointingHandCursor);
    // The button is the bar's child; deleteLater lets its click finish before both are destroyed.
    QObject::connect(close, &QPushButton::clicked, bar, &QObject::deleteLater);
    layout->addWidget(close, 0, Qt::AlignVCenter);
    new BottomEdgeKeeper(bar);
    bar->show();
    bar->raise();
    return bar;
}

QWidget* SnackBar::showContent(QWidget* anchor, QWidget* content, int ms, QColor background)
{
    QWidget* window = anchor->window();
    const Theme theme = currentTheme(anchor);
    if (!background.isValid())
        background = theme.snackBar;
    auto* bar = new QFrame(window);
    bar->setObjectName(QStringLiteral("snackBar"));
    bar->setStyleSheet(QStringLiteral("#snackBar { background: %1; }").arg(background.name()));
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of the bar, so it is deleted with it after `ms`; the
    // caller must not use its pointer beyond that.
    layout->addWidget(content);
    new BottomEdgeKeeper(bar);
    bar->show();
    bar->raise();
    QTimer::singleShot(ms, bar, &QObject::deleteLater);
    return bar;
}
