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

// A list page of the side menu: the app bar with the menu button over a loader that
// shows until the first list arrives and then the list itself; a floating button
// that opens the page's form; the guided tour, offered when the page is first
// shown; a reload whenever the page is on top again; failures as error snack bars.
// Stray back actions are guarded.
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

    // The list, shown once loaded.
    void setBody(QWidget* body);
    void showLoaded(bool loaded);
    // Connects to the holders once they can be found (now or when first shown).
    void connectWhenReady();
    bool isConnected() const { return m_connected; }
    void showError(const QString& message);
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
    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    LoaderWidget* m_loader = nullptr;
    MyFloatButton* m_add = nullptr;
    bool m_connected = false;
    bool m_tourOffered = false;
};
