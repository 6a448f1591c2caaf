#include "ui/widgets/list_page.h"

#include "ui/router/navigator.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/snack_bar.h"

#include <QStackedWidget>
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
