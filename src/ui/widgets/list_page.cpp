/*
 * Carries a list page from construction to its loaded list. The constructor builds the bar, the
 * loader and the floating button; the subclass adds its body and calls connectWhenReady(), and
 * showLoaded() switches between loader and body. If the holders cannot be found at that point,
 * showEvent() tries again, and once connected visibleAgain() reloads.
 */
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
    : ListPage(
        route,
        [this, formRoute] {
            // The navigator is looked up at the tap, not at construction, when the page may not be
            // inside one yet.
            if (Navigator* nav = navigator())
                nav->pushNamed(formRoute);
        },
        parent)
{
}

ListPage::ListPage(const QString& route, std::function<void()> add, QWidget* parent)
    : Page(parent)
{
    if (!route.isEmpty())
        guardAgainstStrayBack();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_bar = new AppBar(this);
    m_layout->addWidget(m_bar);
    if (!route.isEmpty())
        DrawerWidget::attach(this, m_bar, route);

    m_stack = new QStackedWidget(this);
    m_loader = new LoaderWidget(QString(), m_stack);
    // Added first, the loader has index 0 and the body from setBody() gets index 1, which
    // showLoaded() relies on. A second setBody() call would land at index 2 and stay unseen.
    m_stack->addWidget(m_loader);
    m_layout->addWidget(m_stack, 1);

    if (add) {
        m_add = new MyFloatButton(QString(), std::move(add));
        setFloatingButton(m_add);
    }
}

void ListPage::setHeader(QWidget* header)
{
    // Inserts directly above the stack, so several headers would appear in the order of their
    // calls.
    m_layout->insertWidget(m_layout->indexOf(m_stack), header);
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
    // connectHolders() is retried until it returns true and not called after that, which prevents
    // double connections. Being pure virtual, it must not be reached from this class's
    // constructor.
    if (!m_connected)
        m_connected = connectHolders();
}

void ListPage::showError(const QString& message, int milliseconds)
{
    SnackBar::showError(this, message, milliseconds);
}

void ListPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    connectWhenReady();
    if (m_tourOffered)
        return;
    // Set before the offer, so that another show event raised while offering does not start the
    // tour twice.
    m_tourOffered = true;
    offerTour();
}

void ListPage::visibleAgain()
{
    // Before the connection there is nothing to reload; connectHolders() asks for the first list
    // itself.
    if (m_connected)
        reload();
}

QFrame* ListPage::makeRow(const QString& name, const QString& title, std::function<void()> edit,
    std::function<void()> remove, QToolButton** menuButton)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    // Made without a parent: the caller must put the row into a layout or delete it.
    auto* card = new QFrame;
    card->setObjectName(name);
    // The #name selector keeps the background on the card; a bare rule would also style the label
    // and button inside. `name` must therefore be a valid style sheet identifier.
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
