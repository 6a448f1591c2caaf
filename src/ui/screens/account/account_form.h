#pragma once

#include "bloc/user/user_bloc.h"
#include "ui/widgets/page.h"
#include "ui/widgets/scroll_column.h"

#include <QCoroTask>

#include <memory>

class AccountField;
class AppBar;
class QStackedWidget;

// What the account forms (sign-in, registration, password recovery) share: the app
// bar over a loader that gives way to the form once the visitor's country is known,
// the phone and e-mail fields the country chooses between, the account holder taken
// once the page is in the window, and the request on its way.
class AccountForm : public Page {
    Q_OBJECT
public:
    ~AccountForm() override;

    bool countryKnown() const { return m_countryKnown; }
    bool isRussia() const { return m_russia; }
    bool isBusy() const { return m_busy; }
    AccountField* phoneField() const { return m_phone; }
    AccountField* emailField() const { return m_email; }

protected:
    explicit AccountForm(QWidget* parent);

    AppBar* bar() const { return m_bar; }
    QStackedWidget* stack() const { return m_stack; }
    const std::shared_ptr<UserBloc>& bloc() const { return m_bloc; }

    // A scrolling body on the stack, after the loader and the bodies added before.
    ScrollColumn addBody(const QMargins& margins, int spacing);
    // The phone field, "+7" typed in (emptied when the visitor is not in Russia),
    // and the e-mail field.
    AccountField* makePhoneField(QWidget* parent);
    AccountField* makeEmailField(QWidget* parent);

    // Takes the holder and checks the country, once and inside the window: queued
    // after construction, or earlier when an action comes first.
    void start();
    // The holder, or an error shown and false.
    bool hasHolder();
    // Starts a request: false (and nothing done) while one is on its way or without
    // a holder.
    bool beginRequest();
    // A request is on its way or has ended; the buttons follow.
    void setBusy(bool busy);
    // While the page is on top: a messenger start of this page's own opens the
    // waiting page, a failure shows its message; either ends the request.
    void followStartOrError(const UserState& state);

    // The holder is connected: what the page asks of it first.
    virtual void started() { }
    // The country is known: the page shows the form for it.
    virtual void countryChecked() = 0;
    // The holder's state changed.
    virtual void onState() = 0;
    // The busy flag changed.
    virtual void refreshButtons() { }

private:
    QCoro::Task<> checkCountry();

    std::shared_ptr<UserBloc> m_bloc;
    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    AccountField* m_phone = nullptr;
    AccountField* m_email = nullptr;
    bool m_started = false;
    bool m_busy = false;
    bool m_russia = true;
    bool m_countryKnown = false;
};
