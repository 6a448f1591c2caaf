#include "ui/widgets/list_page.h"

#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/snack_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ListPage::ListPage(const QString& route, const QString& formRoute, QWidget* parent)
    : Page(parent)
{
    guardAgainstStrayBack();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(this);
    layout->addWidget(m_bar);
    DrawerWidget::attach(this, m_bar, route);

    m_stack = new QStackedWidget(this);
    m_loader = new LoaderWidget(QString(), m_stack);
    m_stack->addWidget(m_loader);
    layout->addWidget(m_stack, 1);

    m_add = new MyFloatButton(QString(), [this, formRoute] {
        if (Navigator* nav = navigator())
            nav->pushNamed(formRoute);
    });
    setFloatingButton(m_add);
}

void ListPage::setBody(QWidget* body)
{
    m_stack->addWidget(body);
}

void ListPage::showLoaded(bool loaded)
{
    m_stack->setCurrentIndex(loaded ? 1 : 0);
}

void ListPage::connectWhenReady()
{
    if (!m_connected)
        m_connected = connectHolders();
}

void ListPage::showError(const QString& message)
{
    SnackBar::showError(this, message, 4000);
}

void ListPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    connectWhenReady();
    if (m_tourOffered)
        return;
    m_tourOffered = true;
    offerTour();
}

void ListPage::visibleAgain()
{
    if (m_connected)
        reload();
}

QFrame* ListPage::makeRow(const QString& name, const QString& title, std::function<void()> edit,
    std::function<void()> remove, QToolButton** menuButton)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 4px; }").arg(name, theme.card.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 10, 4, 10);
    auto* titleLabel = new QLabel(title, card);
    titleLabel->setWordWrap(true);
    row->addWidget(titleLabel, 1);
    auto* button = new QToolButton(card);
    button->setText(QStringLiteral("⋮"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 20px; padding: 0 6px; } "
                                         "QToolButton::menu-indicator { image: none; width: 0; }")
                              .arg(theme.bodyText.name()));
    auto* menu = new QMenu(button);
    menu->addAction(QIcon::fromTheme(QStringLiteral("document-edit")), loc->edit(), this, std::move(edit));
    menu->addAction(QIcon::fromTheme(QStringLiteral("edit-delete")), loc->delete_(), this, std::move(remove));
    button->setMenu(menu);
    row->addWidget(button);
    if (menuButton)
        *menuButton = button;
    return card;
}
