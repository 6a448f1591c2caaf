#pragma once

#include "constants/stored_settings.h"
#include "domain/entities/complex_entity.h"
#include "ui/widgets/page.h"

#include <QDialog>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class AppBar;
class BottomSheet;
class ComplexCanvas;
class ComplexWorker;
class MyFloatButton;
class PreferenceStorage;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RoomEditBloc;

// The wall-based outline editor ("projects/detail/room/edit/complex"): a canvas with
// the outline, the shape menu or the selected wall's settings over it, undo and redo
// under it. It asks the room editor's holder for the outline at `index` (a new one
// without), edits its own copy and hands it back only on save; leaving otherwise
// keeps nothing. The holder is the one given, else the scope's.
class RoomDataComplexEditWidget : public Page {
    Q_OBJECT
public:
    explicit RoomDataComplexEditWidget(
        std::optional<int> index, std::shared_ptr<RoomEditBloc> bloc = {}, QWidget* parent = nullptr);
    ~RoomDataComplexEditWidget() override;

    void retranslate() override;
    QCoro::Task<bool> willPop() override;

    // Shape templates, with integer centimetre corners.
    enum class Template { R, L, T };
    void applyTemplate(Template shape);
    void startPencil();
    void endPencil();
    void undo();
    void redo();
    void save();

    // The wall panel's actions (as its buttons and fields run them).
    void submitLength();
    void submitRadius();
    void setInside(bool on);
    void togglePositionLock();
    void toggleLengthLock();

    // Diagonals.
    void showDiagonalManager();
    void startDiagonalSelection();
    void cancelDiagonalSelection();
    void handleDiagonalTap(QPointF position);
    void promptDiagonalLength(qint64 start, qint64 end);
    // The open length dialog's save button; false while the dialog stays open.
    bool saveDiagonalLength(qint64 start, qint64 end, const QString& text);

    // The canvas's gestures, as the canvas reports them.
    void onTap(QPointF position);

    bool isLoaded() const { return m_loaded; }
    ComplexWorker* worker() const { return m_worker.get(); }
    ComplexCanvas* canvas() const { return m_canvas; }
    bool isDiagonalSelection() const { return m_diagonalSelection; }
    std::optional<qint64> firstDiagonalPoint() const { return m_firstDiagonalPoint; }
    QLineEdit* lengthField() const { return m_length; }
    QLineEdit* radiusField() const { return m_radius; }
    QLineEdit* heightField() const { return m_height; }
    QWidget* shapeMenu() const { return m_shapeMenu; }
    QWidget* wallPanel() const { return m_wallPanel; }
    QDialog* lengthDialog() const { return m_lengthDialog; }
    QLineEdit* lengthDialogField() const { return m_lengthDialogField; }
    QWidget* diagonalManager() const { return m_manager; }
    // The last message shown (tests).
    const QString& lastMessage() const { return m_lastMessage; }

    // A length in centimetres as the fields show it: in the unit, no unit sign.
    QString formatLength(double centimetres) const;
    // A typed length in the unit, in centimetres; none when it is no number.
    std::optional<double> parseLength(const QString& text) const;
    LengthUnit unit() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void start();
    QCoro::Task<> loadStoredScale();
    void onState();
    void receive(const ComplexEntity& outline);
    void closeOnFault(const QString& fault);
    void refresh();
    void placeOverlays();
    void showMessage(const QString& text);
    void showError(const QString& text);
    void buildShapeMenu(QWidget* parent);
    void buildWallPanel(QWidget* parent);
    void buildBottomBar(QWidget* parent);
    void buildHint(QWidget* parent);
    void fillDiagonalManager();
    void applyDiagonalAutomatically(qint64 start, qint64 end, double length);
    void heightTyped(const QString& text);
    void reportOpening();
    void setIcons();

    std::optional<int> m_index;
    std::shared_ptr<RoomEditBloc> m_bloc;
    std::shared_ptr<PreferenceStorage> m_preferences;
    std::unique_ptr<ComplexWorker> m_worker;
    bool m_started = false;
    bool m_loaded = false;
    bool m_closing = false;
    std::optional<double> m_storedScale;
    ComplexEntity m_current;
    nlohmann::ordered_json m_complexData;
    bool m_lengthLock = false;
    bool m_positionLock = false;
    bool m_inside = false;
    bool m_diagonalSelection = false;
    std::optional<qint64> m_firstDiagonalPoint;
    bool m_fillingFields = false;
    QString m_lastMessage;

    AppBar* m_bar = nullptr;
    QPushButton* m_saveButton = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_area = nullptr;
    ComplexCanvas* m_canvas = nullptr;
    QWidget* m_shapeMenu = nullptr;
    QList<QToolButton*> m_menuItems;
    QWidget* m_wallPanel = nullptr;
    QLineEdit* m_length = nullptr;
    QLineEdit* m_radius = nullptr;
    QLineEdit* m_height = nullptr;
    QLabel* m_lengthLabel = nullptr;
    QLabel* m_radiusLabel = nullptr;
    QLabel* m_heightLabel = nullptr;
    QLabel* m_insideLabel = nullptr;
    QCheckBox* m_insideSwitch = nullptr;
    QList<QToolButton*> m_wallButtons;
    QIcon m_lockIcon;
    QIcon m_unlockIcon;
    QWidget* m_bottomBar = nullptr;
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    QWidget* m_hint = nullptr;
    QLabel* m_hintText = nullptr;
    MyFloatButton* m_finishPencil = nullptr;
    QPointer<QWidget> m_manager;
    QPointer<BottomSheet> m_sheet;
    QPointer<QDialog> m_lengthDialog;
    QPointer<QLineEdit> m_lengthDialogField;
    QPointer<QWidget> m_snack;
};
