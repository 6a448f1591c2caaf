#include "ui/widgets/snack_bar.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

QLabel* SnackBar::show(QWidget* anchor, const QString& text, int ms, QColor background)
{
    QWidget* window = anchor->window();
    const Theme theme = currentTheme(anchor);
    if (!background.isValid())
        background = theme.snackBar;
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("snackBar"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("#snackBar { background: %1; color: %2; padding: 14px 16px; }")
                             .arg(background.name(), theme.snackBarText.name()));
    label->setFixedWidth(window->width());
    label->adjustSize();
    label->move(0, window->height() - label->height());
    label->show();
    label->raise();
    QTimer::singleShot(ms, label, &QObject::deleteLater);
    return label;
}

QLabel* SnackBar::showError(QWidget* anchor, const QString& text, int ms)
{
    return show(anchor, text, ms, currentTheme(anchor).danger);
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
    layout->addWidget(content);
    bar->setFixedWidth(window->width());
    bar->adjustSize();
    bar->move(0, window->height() - bar->height());
    bar->show();
    bar->raise();
    QTimer::singleShot(ms, bar, &QObject::deleteLater);
    return bar;
}
