#pragma once

#include "ui/widgets/page.h"

#include <functional>

class AppBar;
class LoaderWidget;
class MyFloatButton;
class QFrame;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// A list page: the app bar (with the side menu's button on a page of the side menu)
// over an optional strip (a search field) and a loader that shows until the first
// list arrives and then the list itself; a floating action that adds an entry; the
// guided tour, offered when the page is first shown; a reload whenever the page is
// on top again; failures as error snack bars. Stray back actions are guarded on a
// page of the side menu.
//
// A subclass builds its list into the body (setBody), ends its constructor with
// connectWhenReady(), and says how it connects, reloads and offers its tour.
class ListPage : public Page {
    Q_OBJECT
public:
    void visibleAgain() override;

    AppBar* bar() const { return m_bar; }
    MyFloatButton* addButton() const { return m_add; }

protected:
    // `route` names the page in the side menu; `formRoute` is what the floating
    // button opens.
    ListPage(const QString& route, const QString& formRoute, QWidget* parent);
    // The floating button runs `add`. Without `add` the page has no floating button
    // and the subclass places its own action (a speed dial) with setFloatingButton().
    // An empty `route` makes a page opened from another one: no side menu, and back
    // leaves at once.
    ListPage(const QString& route, std::function<void()> add, QWidget* parent);

    // A strip between the bar and the list, such as a search field.
    void setHeader(QWidget* header);
    // The list, shown once loaded.
    void setBody(QWidget* body);
    void showLoaded(bool loaded);
    // Connects to the holders once they can be found (now or when first shown).
    void connectWhenReady();
    bool isConnected() const { return m_connected; }
    void showError(const QString& message, int milliseconds = 4000);
    // A row of the list: a card named `name` with the title and a menu that edits or
    // deletes the entry; `menuButton`, when given, receives the menu's button.
    QFrame* makeRow(const QString& name, const QString& title, std::function<void()> edit, std::function<void()> remove,
        QToolButton** menuButton = nullptr);

    // Connects to the holders and asks for the first list; false while they cannot
    // be found yet.
    virtual bool connectHolders() = 0;
    // Asks for the list again.
    virtual void reload() = 0;
    // Offers the page's tour (once per page).
    virtual void offerTour() { }

    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* m_layout = nullptr;
    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    LoaderWidget* m_loader = nullptr;
    MyFloatButton* m_add = nullptr;
    bool m_connected = false;
    bool m_tourOffered = false;
};
