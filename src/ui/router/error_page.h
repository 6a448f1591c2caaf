#pragma once

#include "ui/widgets/page.h"

class AppBar;
class QLabel;

// Shown for a route name outside the table or an argument its route cannot read:
// a top bar titled "Error" and "ERROR" centred in the body. The reason goes to the
// developer log only.
class ErrorPage : public Page {
    Q_OBJECT
public:
    explicit ErrorPage(const QString& reason = {}, QWidget* parent = nullptr);

    QString reason() const { return m_reason; }
    AppBar* appBar() const { return m_appBar; }
    QLabel* messageLabel() const { return m_message; }

private:
    QString m_reason;
    AppBar* m_appBar = nullptr;
    QLabel* m_message = nullptr;
};
