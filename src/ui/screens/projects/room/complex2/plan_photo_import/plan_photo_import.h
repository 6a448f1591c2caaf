#pragma once

#include "core/sketch/v2_sketch.h"

#include <QAbstractButton>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

enum class PlanPhotoSource { camera, gallery };

// Lets the user pick (or, where there is a camera, take) a picture of a floor plan,
// opens the recognition screen with its bytes and gives back the sketch the screen
// produced; none when the user cancelled or went back. A picture that cannot be read
// shows "Image unavailable" in a snack bar.
QCoro::Task<std::optional<V2Sketch>> importPlanPhoto(QWidget* context, PlanPhotoSource source);

// The full-width button that imports a floor plan from the gallery and hands the
// recognised sketch to `onRecognized`. Disabled while an import runs.
class PlanPhotoImportButton : public QAbstractButton {
    Q_OBJECT
public:
    using Callback = std::function<QCoro::Task<>(V2Sketch sketch)>;

    explicit PlanPhotoImportButton(Callback onRecognized, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> run();
    void setBusy(bool busy);

    Callback m_onRecognized;
    bool m_busy = false;
};
