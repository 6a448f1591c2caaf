#pragma once

#include "ground/date_time_value.h"
#include "state_holder/state_holder.h"
#include "ui/app_scope.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

// What the pages of a document family (the acts, the invoices, the reworks) stand
// on: the app bar over the loader, then the column of content once the family's
// holder has announced something to show. The holder is linked on the first show
// inside a scope. A failure of the holder shows in a red snack bar over content
// already shown, or in place of the loader when there is none yet; a page that is
// not visible shows neither.
class DocumentHolderPage : public Page {
    Q_OBJECT
protected:
    // `margins` and the spacing of 10 lay out the content column.
    DocumentHolderPage(const QString& name, const QMargins& margins, QWidget* parent);

    AppBar* bar() const { return m_frame.bar; }
    QWidget* content() const { return m_frame.body.content; }

    // `start` runs once, on the first show inside a scope: it links the family's
    // holder and asks for its first state.
    void startWith(std::function<void(AppScope&)> start) { m_start = std::move(start); }
    // The scope's `Holder`, with `changed` run on each of its new states.
    template <typename Holder, typename Screen>
    std::shared_ptr<Holder> watch(AppScope& scope, void (Screen::*changed)())
    {
        std::shared_ptr<Holder> holder = scope.template holder<Holder>();
        connect(holder.get(), &StateHolder::changed, static_cast<Screen*>(this), changed);
        return holder;
    }

    // Puts `widgets` at the top of the column in place of those shown before (the
    // widgets added below them stay) and ends the loader.
    void showContent(const QList<QWidget*>& widgets);
    // A widget that stays below the content, such as the hint of an empty list.
    void addBelowContent(QWidget* widget);
    // `title` and `backText` name the error view shown when nothing is shown yet.
    void showFailure(const QString& message, const QString& title, const QString& backText);

    void showEvent(QShowEvent* event) override;

private:
    PageFrame m_frame;
    std::function<void(AppScope&)> m_start;
    ErrorView* m_error = nullptr;
    QList<QWidget*> m_content;
    bool m_started = false;
    bool m_shown = false;
};

// A document's date as its pages show it, "dd.MM.yyyy"; empty for none.
QString documentDate(const std::optional<DateTimeValue>& date);
