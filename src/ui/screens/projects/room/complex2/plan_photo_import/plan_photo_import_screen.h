#pragma once

#include "constants/stored_settings.h"
#include "core/helpers/plan_photo_recognizer.h"
#include "core/sketch/v2_sketch.h"
#include "ui/widgets/page.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

class AppBar;
class CircularProgress;
class FlowLayout;
class LoaderWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class QPainter;
struct Theme;

// The painter of the crop frame and of the recognised outline over the photo, in
// display pixels of the shown photo.
struct _PlanPhotoOverlay {
    QRectF crop;
    std::optional<std::vector<QPointF>> points; // none while framing
    Qt::LayoutDirection textDirection = Qt::LeftToRight;

    void paint(QPainter& painter, const QSizeF& size, const Theme& theme) const;
};

// The photo fitted into its box with a 24 px margin, the overlay on it, and while
// framing the crop frame's drag area and its four corner handles.
class PlanPhotoPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 24;
    static constexpr int kHandle = 44;

    explicit PlanPhotoPreview(QWidget* parent = nullptr);

    void setPhoto(const QImage& image);
    void setCrop(const PlanCrop& crop);
    // Points in photo pixels; none while framing.
    void setOutline(const std::optional<std::vector<PlanePoint>>& outline);
    // Whether the frame can be moved and resized.
    void setInteractive(bool interactive);

    // The photo's display size: the whole photo inside the box less the margins.
    QSizeF displaySize() const;
    // Where the photo is drawn.
    QRectF photoRect() const;
    // The handle at a corner ((±1, ±1)), in widget pixels.
    QRectF handleRect(QPoint corner) const;

    std::function<void(QPointF delta, QSizeF display)> onMove;
    std::function<void(QPoint corner, QPointF delta, QSizeF display)> onResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> cornerAt(QPointF position) const;
    QRectF cropRect() const; // in widget pixels
    void updateCursor(QPointF position);

    QImage m_image;
    PlanCrop m_crop;
    std::optional<std::vector<PlanePoint>> m_outline;
    bool m_interactive = false;
    enum class Drag { none, move, resize } m_drag = Drag::none;
    QPoint m_corner;
    QPointF m_last;
};

// Turns a photo of a floor plan into a closed sketch: prepares the photo, lets the
// user frame one room, recognises its outline and asks for the real length of the
// first wall. Pops with the V2Sketch in centimetres; the back key leaves without one.
class PlanPhotoImportScreen : public Page {
    Q_OBJECT
public:
    explicit PlanPhotoImportScreen(QByteArray bytes, QWidget* parent = nullptr);
    ~PlanPhotoImportScreen() override;

    void retranslate() override;

    bool busy() const { return m_busy; }
    bool notFound() const { return m_notFound; }
    const std::optional<PlanPhoto>& photo() const { return m_photo; }
    const PlanCrop& crop() const { return m_crop; }
    const std::optional<std::vector<PlanePoint>>& outline() const { return m_outline; }
    PlanPhotoPreview* preview() const { return m_preview; }
    PlanPhotoPreview* calibrationPreview() const { return m_calibrationPreview; }
    QLineEdit* lengthController() const { return m_lengthController; }
    QPushButton* recognizeButton() const { return m_recognizeButton; }
    QPushButton* openEditorButton() const { return m_openEditor; }
    QPushButton* backButton() const { return m_back; }
    QLabel* notFoundLabel() const { return m_notFoundLabel; }
    // The chips' texts, walls 2 to n.
    QStringList chipTexts() const;

    void _setCrop(const PlanCrop& crop);
    void _moveCrop(QPointF delta, QSizeF display);
    void _resizeCrop(QPoint corner, QPointF delta, QSizeF display);
    QCoro::Task<> _recognize();
    void openEditor();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _prepare();
    QWidget* buildFraming();
    QWidget* buildCalibration();
    // Shows the step the state is in.
    void refresh();
    // Rebuilds the chips and the button from the typed length.
    void _calibration();
    std::optional<V2Sketch> _scaleOutline() const;
    LengthUnit unit() const;
    void backToFraming();

    QByteArray m_bytes;
    std::optional<PlanPhoto> m_photo;
    QImage m_image;
    PlanCrop m_crop;
    std::optional<std::vector<PlanePoint>> m_outline;
    bool m_busy = true;
    bool m_notFound = false;

    AppBar* m_bar = nullptr;
    QStackedWidget* m_steps = nullptr;
    LoaderWidget* m_loader = nullptr;
    QLabel* m_unavailable = nullptr;
    QWidget* m_framing = nullptr;
    QLabel* m_cropHint = nullptr;
    PlanPhotoPreview* m_preview = nullptr;
    QLabel* m_notFoundLabel = nullptr;
    QPushButton* m_recognizeButton = nullptr;
    CircularProgress* m_recognizeProgress = nullptr;
    QWidget* m_calibration = nullptr;
    QLabel* m_scaleHint = nullptr;
    PlanPhotoPreview* m_calibrationPreview = nullptr;
    QLabel* m_lengthLabel = nullptr;
    QLineEdit* m_lengthController = nullptr;
    QLabel* m_unitSuffix = nullptr;
    QWidget* m_chips = nullptr;
    FlowLayout* m_chipsLayout = nullptr;
    QPushButton* m_openEditor = nullptr;
    QPushButton* m_back = nullptr;
};
