/*
 * Builds the common skeleton of a page, with its bar on top and below it a stack that shows one of
 * a loader, the scrolling content or an error view. makePageFrame creates the first two stack
 * entries, and showLoading switches between them. The error view joins the stack only when
 * showError first needs it, and stays there for later errors. The frame is a plain struct of
 * pointers returned by value, so its copies refer to the same widgets.
 */
#include "ui/widgets/page_frame.h"

#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

void PageFrame::showLoading(bool loading) const
{
    stack->setCurrentWidget(loading ? static_cast<QWidget*>(loader) : body.area);
}

void PageFrame::showError(
    Page* page, ErrorView*& view, const QString& title, const QString& backText, const QString& reason) const
{
    // The caller keeps `view` between calls, so it must start as null. A second error reuses the
    // widget and its connection and only replaces the texts.
    if (!view) {
        view = new ErrorView(page);
        // The navigator is looked up at the click, and without one the button does nothing.
        // maybePop lets the page's willPop refuse to leave.
        QObject::connect(view->backButton(), &QPushButton::clicked, page, [page] {
            if (Navigator* nav = page->navigator())
                nav->maybePop();
        });
        stack->addWidget(view);
    }
    view->setTitle(title);
    view->setBackText(backText);
    view->setReason(reason);
    stack->setCurrentWidget(view);
}

PageFrame makePageFrame(QWidget* page, AppBar* bar, const QMargins& margins, int spacing)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    auto* stack = new QStackedWidget(page);
    auto* loader = new LoaderWidget({}, stack);
    // A QStackedWidget shows the first widget added to it, so a new frame stands on the loader
    // until showLoading(false).
    stack->addWidget(loader);
    const ScrollColumn body = makeScrollColumn(stack, margins, spacing);
    stack->addWidget(body.area);
    layout->addWidget(stack, 1);
    return {layout, bar, stack, loader, body};
}

namespace {

QLabel* centredText(QWidget* parent, int pixelSize, bool bold = false)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ErrorView::ErrorView(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    // This stretch and the one at the end share the spare height, which keeps the block centred
    // vertically.
    column->addStretch();
    QLabel* icon = centredText(this, 48);
    icon->setObjectName(QStringLiteral("errorIcon"));
    icon->setText(QStringLiteral("⚠"));
    icon->setFixedHeight(56);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(parent).primary.name(QColor::HexArgb)));
    column->addWidget(icon);
    m_title = centredText(this, 18, true);
    column->addWidget(m_title);
    m_reason = centredText(this, 14);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_reason);
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("errorBack"));
    column->addWidget(m_back, 0, Qt::AlignCenter);
    column->addStretch();
}

void ErrorView::setTitle(const QString& title)
{
    m_title->setText(title);
}

void ErrorView::setReason(const QString& reason)
{
    m_reason->setText(reason);
}

void ErrorView::setBackText(const QString& text)
{
    m_back->setText(text);
}
