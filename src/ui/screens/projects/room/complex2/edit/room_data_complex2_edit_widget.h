#pragma once

#include "constants/stored_settings.h"
#include "core/sketch/v2_sketch.h"
#include "core/sketch/v2_sketch_editor.h"
#include "domain/entities/complex_entity.h"
#include "ui/widgets/page.h"

#include <QPointer>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class AppBar;
class PreferenceStorage;
class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RoomEditBloc;
class SketchGestureCoach;
class V2SketchCanvas;

// The sketch editor ("projects/detail/room/edit/complex2"): a room outline drawn wall
// by wall by dragging, closed, sized and saved as second-generation outline data. It
// asks the room editor's holder for the outline at `index` (a new one without) and
// works on a copy of `initialSketch` when one is given (a recognised plan), else on
// the sketch in the outline's data; the outline is written only on save. Back
// discards everything. The holder is the one given, else the scope's.
class RoomDataComplex2EditWidget : public Page {
    Q_OBJECT
public:
    using PlanImporter = std::function<QCoro::Task<std::optional<V2Sketch>>(QWidget* context)>;
    // Builds the bottom panel of a mode; none leaves the slot empty.
    using PanelFactory = std::function<QWidget*(RoomDataComplex2EditWidget& editor, V2EditorMode mode)>;

    RoomDataComplex2EditWidget(std::optional<int> index, std::optional<V2Sketch> initialSketch,
        std::shared_ptr<RoomEditBloc> bloc = {}, QWidget* parent = nullptr);
    ~RoomDataComplex2EditWidget() override;

    void retranslate() override;
    QCoro::Task<bool> willPop() override;

    // Commands, as the app bar, the menu and the pop-over run them.
    void undo();
    void fit();
    QCoro::Task<> save();
    QCoro::Task<> importPlanPhoto();
    void switchMode(V2EditorMode mode);
    void closeContour();
    // Brings every part of the screen in line with the sketch (after an edit made
    // outside the drawing core); announced by refreshed().
    void refresh();

    // The gesture coach: shown once per installation, never over a recognised plan.
    QCoro::Task<> maybeShowGestureCoach();
    QCoro::Task<> closeGestureCoach();
    SketchGestureCoach* gestureCoach() const;

    // The plan-photo import the camera button runs (tests replace it).
    void setPlanImporter(PlanImporter importer) { m_importer = std::move(importer); }
    // The maker of the bottom panels; the slot under the canvas stays empty without one.
    void setPanelFactory(PanelFactory panels)
    {
        m_panels = std::move(panels);
        buildBottomPanel();
    }

    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return m_saving; }
    bool isImportingPlan() const { return m_importingPlan; }
    // A drawing that leaving would lose: a recognised plan not yet saved, or any
    // change since the outline was loaded.
    bool hasUnsavedDrawing() const;
    V2SketchEditor& editor() { return m_editor; }
    V2SketchCanvas* canvas() const { return m_canvas; }
    const std::optional<ComplexEntity>& outline() const { return m_complex; }
    // The last message shown (tests).
    const QString& lastMessage() const { return m_lastMessage; }

    // The length unit of the preference "Unit" (metres without one).
    double unitMultiplier() const;
    QString unitShort() const;
    // Typed text as a number: "," is the decimal point, blanks and no-break spaces are
    // ignored; empty text or no number gives none.
    static std::optional<double> parseRaw(const QString& text);
    QString heightText() const { return m_heightText; }
    void setHeightText(const QString& text);
    std::optional<double> parseHeight() const; // metres
    double currentHeightCm() const;
    // The summary header's four values, in order (perimeter, walls, ceiling, height).
    QStringList summaryValues() const;
    // A lens chip: "<length> <unit> · <angle>°".
    QString lensChipText(const V2SketchEditor::LensValue& value) const;

    QWidget* floatingMenu() const { return m_menu; }
    QWidget* summaryHeader() const { return m_summary; }
    QWidget* selectionPopover() const { return m_popover; }
    QWidget* bottomPanelSlot() const { return m_panelSlot; }
    QWidget* busyCover() const { return m_cover; }
    QAbstractButton* photoButton() const { return m_photo; }
    QToolButton* undoAction() const { return m_undo; }
    QToolButton* fitAction() const { return m_fit; }
    QPushButton* saveAction() const { return m_saveButton; }

Q_SIGNALS:
    // The screen was brought in line with the sketch: the panels follow.
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void start();
    void onState();
    void receive(const ComplexEntity& outline);
    void refreshMenu();
    void refreshSummary();
    void refreshPopover();
    void refreshActions();
    void buildBottomPanel();
    void placeOverlays();
    void showSnack(const QString& text);
    void promptCeilingHeightThenSizing();
    void buildAppBarActions();
    void buildMenu();
    void buildSummary();
    void buildPopover();
    void setIcons();
    LengthUnit unit() const;

    std::optional<int> m_index;
    std::optional<V2Sketch> m_initialSketch;
    std::shared_ptr<RoomEditBloc> m_bloc;
    std::shared_ptr<PreferenceStorage> m_preferences;
    V2SketchEditor m_editor;
    PlanImporter m_importer;
    PanelFactory m_panels;
    std::optional<ComplexEntity> m_complex;
    QString m_heightText;
    bool m_started = false;
    bool m_loaded = false;
    bool m_closing = false;
    std::string m_loadedSketch; // the drawing as loaded, to tell a change
    bool m_saving = false;
    bool m_importingPlan = false;
    V2EditorMode m_panelMode = V2EditorMode::sketching;
    QString m_lastMessage;

    AppBar* m_bar = nullptr;
    QToolButton* m_undo = nullptr;
    QToolButton* m_fit = nullptr;
    QPushButton* m_saveButton = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_area = nullptr;
    V2SketchCanvas* m_canvas = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_panelSlot = nullptr;
    QVBoxLayout* m_panelLayout = nullptr;
    QWidget* m_summary = nullptr;
    QList<QLabel*> m_summaryLabels;
    QList<QLabel*> m_summaryValues;
    QWidget* m_menu = nullptr;
    QList<QAbstractButton*> m_menuButtons;
    QAbstractButton* m_photo = nullptr;
    QWidget* m_popover = nullptr;
    QLabel* m_popoverTitle = nullptr;
    QLabel* m_popoverLine = nullptr;
    QToolButton* m_popoverClose = nullptr;
    QList<QAbstractButton*> m_pills;
    QWidget* m_cover = nullptr;
    QPointer<QWidget> m_snack;
    bool m_coachChecked = false;
    QPointer<SketchGestureCoach> m_coach;
};

// The maker of the sketch editor's bottom panels, as the container holds it; an
// editor without a maker of its own takes this one when it starts.
struct SketchPanelFactory {
    RoomDataComplex2EditWidget::PanelFactory make;
};
