/*
 * Keeps the open pages as a list of entries beside a stacked layout that shows the last one.
 * Operations change the list through pushEntry() and removeEntry() and then call settle() once,
 * which shows the top page and emits stackChanged(). Each entry carries a RouteCompletion shared
 * with a caller that waits for the page's result, and removing the entry completes it. Where a
 * page is asked before it closes, the stack is checked again after the answer.
 */
#include "ui/router/navigator.h"

#include "ground/dev_log.h"
#include "ui/router/router.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_nursery.h"

#include <QApplication>
#include <QStackedLayout>

#include <QCoroSignal>

namespace {

// A named route's page, made inside the navigator's stack so that taking it onto the
// stack styles nothing twice.
Page* makeRoutePage(QWidget* navigator, const RouteSettings& settings)
{
    // A named local, because the nursery has to live until the page has been made.
    const PageNursery nursery(navigator);
    return RouteGenerator::generateRoute(settings);
}

} // namespace

void RouteCompletion::complete(const QVariant& result)
{
    // The first result wins; later calls change nothing and emit nothing.
    if (m_done)
        return;
    // Both fields are set before the signal, so whoever it wakes reads the final result.
    m_done = true;
    m_result = result;
    Q_EMIT completed();
}

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator()
{
    // The pages go first, while the stack can still be looked at. Routes still waited
    // for are left unfinished: their awaiting callers go with the pages.
    const QList<Entry> entries = m_entries;
    // Emptied before the pages are deleted, so code run by their destructors finds no entries of
    // half-destroyed pages.
    m_entries.clear();
    for (const Entry& entry : entries) {
        if (entry.page) {
            disconnect(entry.page, nullptr, this, nullptr);
            delete entry.page;
        }
    }
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            return navigator;
    }
    return nullptr;
}

Navigator::RoutePredicate Navigator::removeAll()
{
    return [](const Page*) { return false; };
}

Navigator::RoutePredicate Navigator::withName(const QString& routeName)
{
    return [routeName](const Page* page) { return page && page->routeName() == routeName; };
}

Navigator::Entry Navigator::pushEntry(Page* page)
{
    Q_ASSERT(page);
    page->ensureTranslated();
    // Adding the page to the layout makes the navigator its parent, which is how ownership passes.
    m_layout->addWidget(page);
    const Entry entry {page, std::make_shared<RouteCompletion>(), page};
    m_entries.append(entry);
    // Drop the entry if someone deletes the page behind our back.
    connect(page, &QObject::destroyed, this, [this](QObject* object) {
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].key == object || m_entries[i].page.isNull()) {
                auto completion = m_entries[i].completion;
                m_entries.removeAt(i);
                completion->complete({});
                settle();
                return;
            }
        }
    });
    return entry;
}

void Navigator::settle()
{
    showTop();
    Q_EMIT stackChanged();
}

bool Navigator::removeEntry(int index, const QVariant& result)
{
    Entry entry = m_entries.takeAt(index);
    const bool named = entry.page && !entry.page->routeName().isEmpty();
    if (entry.page) {
        // The entry is already out of the list, so the deletion to come must not reach the handler
        // set in pushEntry().
        disconnect(entry.page, &QObject::destroyed, this, nullptr);
        m_layout->removeWidget(entry.page);
        entry.page->hide();
        // Deleted later because the page may be closing itself from one of its own methods, which
        // still has to return.
        entry.page->deleteLater();
    }
    entry.completion->complete(result);
    return named;
}

void Navigator::revealTop(bool namedPageClosed)
{
    if (!namedPageClosed)
        return;
    if (Page* top = currentPage())
        top->visibleAgain();
}

void Navigator::showTop()
{
    if (Page* top = currentPage()) {
        m_layout->setCurrentWidget(top);
        top->show();
    }
}

QCoro::Task<QVariant> Navigator::awaitCompletion(std::shared_ptr<RouteCompletion> completion)
{
    // A signal emitted before the wait began would never wake it, so a finished completion is read
    // directly. The coroutine holds its own share of the completion and does not use the
    // navigator.
    if (!completion->isDone())
        co_await qCoro(completion.get(), &RouteCompletion::completed);
    co_return QVariant(completion->result());
}

Page* Navigator::pushNamed(const QString& name, const QVariant& arguments)
{
    return push(makeRoutePage(this, RouteSettings {name, arguments}));
}

QCoro::Task<QVariant> Navigator::pushNamedForResult(QString name, QVariant arguments)
{
    return pushForResult(makeRoutePage(this, RouteSettings {name, arguments}));
}

Page* Navigator::push(Page* page)
{
    pushEntry(page);
    settle();
    return page;
}

QCoro::Task<QVariant> Navigator::pushForResult(Page* page)
{
    // Taken before settle(), since a slot of stackChanged() may already close the page.
    auto completion = pushEntry(page).completion;
    settle();
    return awaitCompletion(std::move(completion));
}

Page* Navigator::pushReplacementNamed(const QString& name, const QVariant& arguments, const QVariant& result)
{
    return pushReplacement(makeRoutePage(this, RouteSettings {name, arguments}), result);
}

Page* Navigator::pushReplacement(Page* page, const QVariant& result)
{
    // Stays valid after the push, which appends: with two pages it is 1, the new page gets 2 and
    // moves to 1 once the old one is removed. On an empty stack it is -1 and nothing is replaced.
    const int oldTop = m_entries.size() - 1;
    pushEntry(page);
    if (oldTop >= 0)
        removeEntry(oldTop, result);
    settle();
    return page;
}

Page* Navigator::pushNamedAndRemoveUntil(const QString& name, const RoutePredicate& keep, const QVariant& arguments)
{
    return pushAndRemoveUntil(makeRoutePage(this, RouteSettings {name, arguments}), keep);
}

Page* Navigator::pushAndRemoveUntil(Page* page, const RoutePredicate& keep)
{
    pushEntry(page);
    // Starts just below the new page. With three old pages the size is 4 and the loop starts at 2;
    // if `keep` accepts page 1, only page 2 is removed. An empty `keep` removes them all.
    for (int i = m_entries.size() - 2; i >= 0; --i) {
        if (keep && keep(m_entries[i].page))
            break;
        removeEntry(i, {});
    }
    settle();
    return page;
}

bool Navigator::pop(const QVariant& result)
{
    if (!canPop()) {
        devLog(QStringLiteral("Navigator"), QStringLiteral("pop refused: the last page stays"));
        return false;
    }
    const bool named = removeEntry(m_entries.size() - 1, result);
    settle();
    // After settle(), so the page is already shown when visibleAgain() runs.
    revealTop(named);
    return true;
}

QCoro::Task<bool> Navigator::maybePop(QVariant result)
{
    // The navigator may be destroyed during the wait, so the code after it goes through this
    // pointer and not `this`.
    QPointer<Navigator> self(this);
    QPointer<Page> top = currentPage();
    if (!top || !canPop())
        co_return false;
    const bool allowed = co_await top->willPop();
    // The stack may have changed while the page was asked.
    if (!allowed || !self || !top || self->currentPage() != top)
        co_return false;
    co_return self->pop(result);
}

void Navigator::popUntil(const RoutePredicate& keep)
{
    bool removed = false;
    bool named = false;
    while (canPop() && !(keep && keep(currentPage()))) {
        // The call stands left of `||` so that it runs on each pass; on the right it would be
        // skipped once `named` is true.
        named = removeEntry(m_entries.size() - 1, {}) || named;
        removed = true;
    }
    if (removed) {
        settle();
        revealTop(named);
    }
}

QCoro::Task<void> Navigator::backAction()
{
    // A suggestion list (or another popup) open over the page is what a back action
    // closes first.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        co_return;
    }
    if (canPop()) {
        co_await maybePop();
        co_return;
    }
    QPointer<Navigator> self(this);
    QPointer<Page> top = currentPage();
    if (!top || !top->leavesProgramOnBack())
        co_return;
    // The last page is asked as in maybePop(), but agreement only emits a signal and the page
    // stays on the stack.
    const bool leave = co_await top->willPop();
    if (leave && self && top && self->currentPage() == top)
        Q_EMIT self->leaveRequested();
}

bool Navigator::canPop() const
{
    return m_entries.size() > 1;
}

int Navigator::depth() const
{
    return int(m_entries.size());
}

Page* Navigator::currentPage() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().page.data();
}

QList<Page*> Navigator::pages() const
{
    QList<Page*> result;
    for (const auto& entry : m_entries)
        result.append(entry.page.data());
    return result;
}
