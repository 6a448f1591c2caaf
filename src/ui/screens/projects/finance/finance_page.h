#pragma once

#include "ui/widgets/page.h"

#include <memory>

class AppBar;
class FinanceBloc;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
struct FinanceLoadedState;

// The frame of the finance screens: the app bar over a body that follows the shared
// finance holder (its loader, the error text, the loaded view), and the holder's
// failures in a red snack bar while the page is on top.
class FinancePage : public Page {
    Q_OBJECT
public:
    qint64 projectId() const { return m_projectId; }

protected:
    FinancePage(qint64 projectId, QWidget* parent);
    ~FinancePage() override;

    // Whether opening the page sends the init event for its project.
    virtual bool initsOnOpen() const = 0;
    // Fills the loaded view from the holder's loaded state.
    virtual void showLoaded(const FinanceLoadedState& state) = 0;

    // Shows the current state of the holder (the loader until there is one).
    void render();
    AppBar* bar() const { return m_bar; }
    QVBoxLayout* frame() const { return m_frame; }
    // The view shown for a loaded state; the page takes it.
    void setLoadedView(QWidget* view);
    const std::shared_ptr<FinanceBloc>& bloc() const { return m_bloc; }

    void showEvent(QShowEvent* event) override;

private:
    void connectHolder();
    void showFailure(const QString& message);

    qint64 m_projectId;
    std::shared_ptr<FinanceBloc> m_bloc;
    AppBar* m_bar = nullptr;
    QVBoxLayout* m_frame = nullptr;
    QStackedWidget* m_body = nullptr; // the loader, the error text, the loaded view
    QLabel* m_error = nullptr;
    QWidget* m_loaded = nullptr;
};
