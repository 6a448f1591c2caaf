#pragma once

#include "bloc/estimate/estimate_event.h"
#include "ui/widgets/page.h"

#include <QMetaType>

#include <memory>
#include <optional>

class AppBar;
class DrawerWidget;
class EstimateBloc;
class QLabel;
class WakeLock;

Q_DECLARE_METATYPE(EstimateEvent)

// The progress page of a price refresh: the logo, the material being looked up and
// a running bar. It keeps the display awake, hands its event to the estimate's
// holder and closes on the refresh's end, with a green message for a finished
// refresh and the error in red for a failed one. The side menu leaves it; the
// refresh then runs on to its end.
class RefreshPricesScreen : public Page {
    Q_OBJECT
public:
    explicit RefreshPricesScreen(std::optional<EstimateEvent> estimateEvent, QWidget* parent = nullptr);
    ~RefreshPricesScreen() override;

    void retranslate() override;

    // The title of the material being looked up (empty until the first).
    QString currentTitle() const;
    DrawerWidget* drawer() const { return m_drawer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void onState();
    void finish(const QString& text, bool failed);

    std::optional<EstimateEvent> m_event;
    std::shared_ptr<EstimateBloc> m_bloc;
    std::shared_ptr<WakeLock> m_wakeLock;
    bool m_started = false;
    bool m_finished = false;
    AppBar* m_bar = nullptr;
    DrawerWidget* m_drawer = nullptr;
    QLabel* m_material = nullptr;
    QLabel* m_updating = nullptr;
};
