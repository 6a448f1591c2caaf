#pragma once

#include "ui/widgets/page.h"

#include <QImage>

class AppBar;
class LoaderWidget;
class MyButton;
class QLabel;
class QPushButton;
class QStackedWidget;

// The live picture of a camera, scaled to fit and centred on the theme's divider
// colour.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreview(QWidget* parent = nullptr);
    void setFrame(const QImage& frame);
    QImage frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
};

// The page that takes one photo: the camera's live picture, Take and Cancel. It
// shows what the camera side hands it (frames, problems) and asks for a shot with
// takeRequested(); the camera side closes it with the saved photo's path (finish).
// Cancel, the app bar's back button and the back key close it without a path.
class CameraCapturePage : public Page {
    Q_OBJECT
public:
    enum class Mode { Starting, Preview, Unavailable };
    enum class Problem {
        Camera, // the camera cannot be used (busy, unplugged, refused): no more shots
        Shot, // one shot failed: the preview goes on
        Save, // the shot could not be written: the preview goes on
    };

    explicit CameraCapturePage(QWidget* parent = nullptr);

    void retranslate() override;

    // A new picture from the camera; the first one replaces the starting view.
    void showFrame(const QImage& frame);
    // Shows the problem; `reason` is the camera's own words, shown under ours.
    void showProblem(Problem problem, const QString& reason = {});
    // While a shot is being taken Take shows its spinner and takes no more presses.
    void setTaking(bool taking);
    // Closes the page with the photo's path (when it is still on top).
    void finish(const QString& path);
    // Closes the page without a photo.
    void cancel();
    // Asks for a shot, as pressing Take does; refused while starting, taking or
    // without a camera.
    void take();

    Mode mode() const { return m_mode; }
    bool isTaking() const { return m_taking; }
    CameraPreview* preview() const { return m_preview; }
    MyButton* takeButton() const { return m_take; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The texts of the unavailable view (empty in the other modes).
    QString problemText() const;

Q_SIGNALS:
    void takeRequested();

private:
    void setMode(Mode mode);
    void refreshTake();

    Mode m_mode = Mode::Starting;
    bool m_taking = false;
    QString m_reason;
    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    LoaderWidget* m_loader = nullptr;
    CameraPreview* m_preview = nullptr;
    QWidget* m_problemView = nullptr;
    QLabel* m_problemTitle = nullptr;
    QLabel* m_problemHint = nullptr;
    QLabel* m_problemReason = nullptr;
    QPushButton* m_cancel = nullptr;
    MyButton* m_take = nullptr;
};
