#pragma once

#include "ui/widgets/page_nursery.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Page;
class QStackedLayout;

// Completes once when its route leaves the stack: with the value given to pop, or
// with no value when the route was removed or replaced.
class RouteCompletion : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    QVariant result() const { return m_result; }
    void complete(const QVariant& result);

Q_SIGNALS:
    void completed();

private:
    bool m_done = false;
    QVariant m_result;
};

// The stack of pages of the main window. Only the top page is shown; the pages
// below keep their state. Named routes are resolved by RouteGenerator; a page made
// elsewhere (a screen opened directly with its arguments) is pushed with push().
class Navigator : public QWidget {
    Q_OBJECT
public:
    // Tests whether a page on the stack may stay during pushNamedAndRemoveUntil/popUntil.
    using RoutePredicate = std::function<bool(const Page*)>;

    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that holds `widget` (the widget itself or one of its parents).
    static Navigator* of(const QWidget* widget);

    // Predicates: keep nothing; keep the pages opened by the given route name.
    static RoutePredicate removeAll();
    static RoutePredicate withName(const QString& routeName);

    // Opens the page of a route on top. Returns the page shown (the error page for an
    // unknown name or a wrong argument).
    Page* pushNamed(const QString& name, const QVariant& arguments = {});
    // The same, completing with the value the page is popped with (no value when it
    // is removed without one).
    QCoro::Task<QVariant> pushNamedForResult(QString name, QVariant arguments = {});
    // The same with a typed result: nullopt when the page closed without a value of T.
    template <typename T>
    QCoro::Task<std::optional<T>> pushNamedForResult(QString name, QVariant arguments = {})
    {
        const QVariant value = co_await pushNamedForResult(std::move(name), std::move(arguments));
        co_return resultAs<T>(value);
    }

    // A page for one of the pushes below, made inside the stack: a page made on its own
    // is styled twice over when it is taken (see PageNursery).
    template <typename P, typename... Args>
    P* makePage(Args&&... args)
    {
        const PageNursery nursery(this);
        return new P(std::forward<Args>(args)...);
    }

    // Pushes a page made by the caller; the navigator takes ownership.
    Page* push(Page* page);
    QCoro::Task<QVariant> pushForResult(Page* page);
    template <typename T>
    QCoro::Task<std::optional<T>> pushForResult(Page* page)
    {
        const QVariant value = co_await pushForResult(page);
        co_return resultAs<T>(value);
    }

    // Replaces the top page by the route's page; the old page completes with `result`.
    Page* pushReplacementNamed(const QString& name, const QVariant& arguments = {}, const QVariant& result = {});
    Page* pushReplacement(Page* page, const QVariant& result = {});
    // Pushes the route's page, then removes every page below it, from the top down,
    // until `keep` answers true for one (removeAll() removes them all).
    Page* pushNamedAndRemoveUntil(const QString& name, const RoutePredicate& keep, const QVariant& arguments = {});
    Page* pushAndRemoveUntil(Page* page, const RoutePredicate& keep);

    // Closes the top page with `result`; refused (false) when it is the only page.
    // The page's willPop() is not asked.
    bool pop(const QVariant& result = {});
    // Closes the top page unless it is the only one or its willPop() vetoes.
    QCoro::Task<bool> maybePop(QVariant result = {});
    // Pops pages until `keep` answers true for the top page (or one page is left).
    void popUntil(const RoutePredicate& keep);
    // The user's back action (Esc, the mouse's back button): an open popup (a
    // suggestion list) closes first; otherwise maybePop; on the only
    // page, one that leaves the program on back and agrees in willPop() asks for
    // the program to close (leaveRequested).
    QCoro::Task<void> backAction();

    bool canPop() const;
    int depth() const;
    Page* currentPage() const;
    // The pages from the bottom to the top.
    QList<Page*> pages() const;

    template <typename T>
    static std::optional<T> resultAs(const QVariant& value)
    {
        if (!value.isValid() || value.metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return value.value<T>();
    }

Q_SIGNALS:
    // The stack changed (push, pop, replace, remove).
    void stackChanged();
    // A back action on the only page asked to leave the program.
    void leaveRequested();

private:
    struct Entry {
        QPointer<Page> page;
        std::shared_ptr<RouteCompletion> completion;
        // The page as a plain object, compared when it is being destroyed (it is no
        // longer a Page then, so the typed pointer must not be used).
        const QObject* key = nullptr;
    };

    // Adds the page on top; the public operation then calls settle() once, when the
    // whole change is done, so a slot of stackChanged always sees a finished stack.
    Entry pushEntry(Page* page);
    // Shows the top page and announces the change.
    void settle();
    // Removes the entry; true when its page had been opened by a named route.
    bool removeEntry(int index, const QVariant& result);
    // After pages above it closed: tells the new top page it is visible again when
    // one of them had been opened by a named route.
    void revealTop(bool namedPageClosed);
    void showTop();
    static QCoro::Task<QVariant> awaitCompletion(std::shared_ptr<RouteCompletion> completion);

    QStackedLayout* m_layout = nullptr;
    QList<Entry> m_entries;
};
