/*
 * Keeps a page behind its loader until there is content or a failure to show. The constructor
 * builds the frame, the first show runs the function given to startWith(), and showContent() or
 * showFailure() follows from the holder's states. startWith() must therefore be called before the
 * page is first shown.
 */
#include "ui/widgets/document_holder_page.h"

#include "ui/widgets/app_bar.h"
#include "ui/widgets/snack_bar.h"

#include <QVBoxLayout>

DocumentHolderPage::DocumentHolderPage(const QString& name, const QMargins& margins, QWidget* parent)
    : Page(parent)
{
    setObjectName(name);
    m_frame = makePageFrame(this, new AppBar(this), margins, 10);
    // This stretch has to stay the last item, since addBelowContent() inserts just before it.
    m_frame.body.column->addStretch();
    m_frame.showLoading(true);
}

void DocumentHolderPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (scope && m_start)
        m_start(*scope);
}

void DocumentHolderPage::showContent(const QList<QWidget*>& widgets)
{
    // Deferred deletion lets a widget whose own signal led here finish its handler first.
    for (QWidget* old : m_content)
        old->deleteLater();
    m_content = widgets;
    int at = 0;
    for (QWidget* widget : widgets)
        m_frame.body.column->insertWidget(at++, widget);
    m_shown = true;
    m_frame.showLoading(false);
}

void DocumentHolderPage::addBelowContent(QWidget* widget)
{
    // Above the closing stretch.
    m_frame.body.column->insertWidget(m_frame.body.column->count() - 1, widget);
}

void DocumentHolderPage::showFailure(const QString& message, const QString& title, const QString& backText)
{
    if (!isVisible())
        return;
    if (m_shown)
        SnackBar::showError(this, message);
    else
        m_frame.showError(this, m_error, title, backText, message);
}

QString documentDate(const std::optional<DateTimeValue>& date)
{
    return date ? date->toQDateTime().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
