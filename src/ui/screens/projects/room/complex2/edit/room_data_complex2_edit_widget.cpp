/*
 * Hosts the sketch editor: one V2SketchEditor model, m_editor, with a canvas, menu, popover and
 * bottom panel around it, plus loading, saving and leaving. Controls change the model, and
 * refresh(), also run by the model's changed hook, brings the visible parts in line with it.
 * Loading begins at the first show inside an AppScope: start() asks the bloc, onState() waits for
 * the outline, and receive() fills the model and swaps the loader for the drawing area. Saving and
 * leaving hand their final event to the bloc with m_closing set first. Coroutines hold a QPointer
 * to the page because it can be destroyed while they wait.
 */
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/measure_field_text.h"
#include "core/services/haptic_service.h"
#include "core/sketch/v2_geometry.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex2/edit/sketch_dialogs.h"
#include "ui/screens/projects/room/complex2/edit/sketch_gesture_coach.h"
#include "ui/screens/projects/room/complex2/edit/sketch_icons.h"
#include "ui/screens/projects/room/complex2/edit/sketch_overlays.h"
#include "ui/screens/projects/room/complex2/edit/v2_sketch_canvas.h"
#include "ui/screens/projects/room/complex2/plan_photo_import/plan_photo_import.h"
#include "ui/themes/sketch_colours.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

namespace {

// Stands in for a summary value that cannot be worked out yet.
const QString kDash = QStringLiteral("—");

QString styleColour(const QColor& colour)
{
    // Gives #AARRGGBB, which Qt style sheets read, so a translucent colour keeps its alpha.
    return colour.name(QColor::HexArgb);
}

// Which menu button is which, in the menu's order.
enum MenuButton { Walls, Diagonals, ColumnButton, ProtrusionButton, Radius, Height };

} // namespace

// Builds the widgets without using any service, since those are reached through a scope that
// start() looks up later. The order of the build steps counts: the canvas must exist before the
// summary and the menu, which are its children, and the area before the popover and the busy
// cover. The bloc may be null, in which case start() takes the scope's own.
RoomDataComplex2EditWidget::RoomDataComplex2EditWidget(std::optional<int> index, std::optional<V2Sketch> initialSketch,
    std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
    : Page(parent)
    , m_index(index)
    , m_initialSketch(std::move(initialSketch))
    , m_bloc(std::move(bloc))
    , m_importer([](QWidget* context) { return ::importPlanPhoto(context, PlanPhotoSource::camera); })
    , m_bar(new AppBar(this))
{
    setObjectName(QStringLiteral("sketchEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    buildAppBarActions();

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);
    // Page 0 of the stack is the loader and page 1 the drawing area; receive() makes the switch.
    m_body->addWidget(new LoaderWidget(QString(), m_body));
    m_area = new QWidget(m_body);
    m_area->setObjectName(QStringLiteral("sketchArea"));
    m_body->addWidget(m_area);
    m_body->setCurrentIndex(0);

    auto* column = new QVBoxLayout(m_area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_canvas = new V2SketchCanvas(m_editor, m_area);
    m_canvas->setLensChipText([this](const V2SketchEditor::LensValue& v) { return lensChipText(v); });
    column->addWidget(m_canvas, 1);
    m_divider = new QWidget(m_area);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);
    column->addWidget(m_divider);
    // The bottom panel of the current mode lives here.
    m_panelSlot = new QWidget(m_area);
    m_panelSlot->setObjectName(QStringLiteral("bottomPanel"));
    m_panelLayout = new QVBoxLayout(m_panelSlot);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_panelSlot);

    buildSummary();
    buildMenu();
    m_photo = new SketchPill(SketchIcons::camera, SketchColours::standard().sheet, SketchColours::standard().accent);
    m_photo->setObjectName(QStringLiteral("sketchPhotoButton"));
    connect(m_photo, &QAbstractButton::clicked, this, [this] { importPlanPhoto(); });
    m_canvas->setOverlays(m_summary, m_photo, m_menu);
    buildPopover();
    m_cover = new SketchBusyCover(m_area);

    m_editor.hooks.changed = [this] { refresh(); };
    m_editor.hooks.contourClosed = [this] {
        QPointer<RoomDataComplex2EditWidget> self(this);
        // The zero timer lets the call that closed the contour finish first, so the dialog does
        // not open in the middle of the model's own update. Having `this` as its context drops the
        // timer if the page is destroyed before it fires.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->promptCeilingHeightThenSizing();
        });
    };
    m_editor.hooks.diagonalUnavailable = [this] { showSnack(l10n()->complex2_diagonal_unavailable()); };
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

RoomDataComplex2EditWidget::~RoomDataComplex2EditWidget()
{
    // The canvas and the lens read the editor: they go before it does.
    m_editor.hooks = {};
    // Members are destroyed before the QWidget base deletes its children, so leaving the tree to
    // the base would let the canvas outlive m_editor. The hooks are emptied beforehand so that the
    // teardown cannot call refresh(), and the pointers are then cleared because methods such as
    // placeOverlays() test them.
    delete m_body;
    m_body = nullptr;
    m_area = nullptr;
    m_canvas = nullptr;
    m_popover = nullptr;
    m_cover = nullptr;
    m_summary = nullptr;
    m_menu = nullptr;
}

void RoomDataComplex2EditWidget::buildAppBarActions()
{
    const auto action = [this](const QString& name) {
        auto* button = new QToolButton(m_bar);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setCursor(Qt::PointingHandCursor);
        m_bar->addAction(button);
        return button;
    };
    m_undo = action(QStringLiteral("sketchUndo"));
    connect(m_undo, &QToolButton::clicked, this, [this] { undo(); });
    m_fit = action(QStringLiteral("sketchFit"));
    connect(m_fit, &QToolButton::clicked, this, [this] { fit(); });
    m_saveButton = m_bar->addTextAction();
    m_saveButton->setObjectName(QStringLiteral("sketchSave"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
}

void RoomDataComplex2EditWidget::buildSummary()
{
    const SketchColours colours = SketchColours::standard();
    m_summary = new QWidget(m_canvas);
    m_summary->setObjectName(QStringLiteral("sketchSummary"));
    m_summary->setAttribute(Qt::WA_StyledBackground);
    m_summary->setStyleSheet(QStringLiteral("#sketchSummary { background: %1; border-radius: 12px; }")
                                 .arg(styleColour(SketchColours::withAlpha(colours.wall, 0.85))));
    auto* row = new QHBoxLayout(m_summary);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    // The four chips have a fixed order, perimeter, wall area, ceiling area and height, which
    // retranslate() and summaryValues() follow by position.
    for (int i = 0; i < 4; ++i) {
        auto* chip = new QVBoxLayout;
        chip->setSpacing(0);
        auto* label = new QLabel(m_summary);
        auto* value = new QLabel(m_summary);
        QFont small = label->font();
        small.setPixelSize(11);
        label->setFont(small);
        QFont bold = value->font();
        bold.setPixelSize(14);
        bold.setBold(true);
        value->setFont(bold);
        for (QLabel* l : {label, value}) {
            l->setMinimumWidth(0);
            // An ignored width lets a long value be squeezed into its quarter of the row instead
            // of widening the panel; refreshSummary() then shortens the text to fit.
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        value->setObjectName(QStringLiteral("summaryValue%1").arg(i));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(styleColour(colours.gridMetre)));
        value->setStyleSheet(QStringLiteral("color: %1;").arg(styleColour(colours.onAccent)));
        chip->addWidget(label);
        chip->addWidget(value);
        row->addLayout(chip, 1);
        m_summaryLabels << label;
        m_summaryValues << value;
    }
}

void RoomDataComplex2EditWidget::buildMenu()
{
    const SketchColours colours = SketchColours::standard();
    m_menu = new QWidget(m_canvas);
    m_menu->setObjectName(QStringLiteral("sketchMenu"));
    m_menu->setAttribute(Qt::WA_StyledBackground);
    m_menu->setStyleSheet(QStringLiteral("#sketchMenu { background: %1; border-radius: 26px; border: 1px solid %2; }")
                              .arg(styleColour(colours.sheet), styleColour(colours.gridHalf)));
    auto* column = new QVBoxLayout(m_menu);
    column->setContentsMargins(4, 6, 4, 6);
    column->setSpacing(4);
    // Icons, names, the MenuButton values and the tooltips in retranslate() are matched by
    // position. A new button needs the same place in all four, and refreshMenu() counts on six.
    const QStringList icons {SketchIcons::ruler, SketchIcons::polyline, SketchIcons::column, SketchIcons::protrusion,
        SketchIcons::arch, SketchIcons::height};
    const QStringList names {QStringLiteral("menuWalls"), QStringLiteral("menuDiagonals"), QStringLiteral("menuColumn"),
        QStringLiteral("menuProtrusion"), QStringLiteral("menuRadius"), QStringLiteral("menuHeight")};
    for (int i = 0; i < icons.size(); ++i) {
        auto* button = new SketchRoundButton(icons[i], m_menu);
        button->setObjectName(names[i]);
        column->addWidget(button);
        m_menuButtons << button;
    }
    connect(m_menuButtons[Walls], &QAbstractButton::clicked, this, [this] { switchMode(V2EditorMode::sizing); });
    connect(m_menuButtons[Diagonals], &QAbstractButton::clicked, this, [this] { m_editor.onDiagonalsPressed(); });
    connect(m_menuButtons[ColumnButton], &QAbstractButton::clicked, this,
        [this] { SketchDialogs::showColumnDialog(this); });
    connect(m_menuButtons[ProtrusionButton], &QAbstractButton::clicked, this,
        [this] { SketchDialogs::showProtrusionDialog(this); });
    connect(m_menuButtons[Radius], &QAbstractButton::clicked, this, [this] { switchMode(V2EditorMode::radius); });
    connect(m_menuButtons[Height], &QAbstractButton::clicked, this, [this] { switchMode(V2EditorMode::height); });
}

void RoomDataComplex2EditWidget::buildPopover()
{
    const SketchColours colours = SketchColours::standard();
    m_popover = new QWidget(m_area);
    m_popover->setObjectName(QStringLiteral("sketchPopover"));
    m_popover->setAttribute(Qt::WA_StyledBackground);
    m_popover->setStyleSheet(
        QStringLiteral("#sketchPopover { background: %1; border-radius: 14px; border: 1px solid %2; }")
            .arg(styleColour(colours.sheet), styleColour(colours.gridMetre)));
    auto* column = new QVBoxLayout(m_popover);
    column->setContentsMargins(14, 10, 10, 12);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    m_popoverTitle = new QLabel(m_popover);
    QFont bold = m_popoverTitle->font();
    bold.setPixelSize(15);
    bold.setBold(true);
    m_popoverTitle->setFont(bold);
    m_popoverTitle->setStyleSheet(QStringLiteral("color: %1;").arg(styleColour(colours.wall)));
    head->addWidget(m_popoverTitle, 1);
    m_popoverClose = new QToolButton(m_popover);
    m_popoverClose->setObjectName(QStringLiteral("popoverClose"));
    m_popoverClose->setAutoRaise(true);
    m_popoverClose->setIcon(SketchIcons::tinted(SketchIcons::close, colours.wall, devicePixelRatioF(), 20));
    // Visibility follows the selection: with none left, refresh() hides the popover, so there is
    // no separate hide here.
    connect(m_popoverClose, &QToolButton::clicked, this, [this] {
        m_editor.selection.reset();
        refresh();
    });
    head->addWidget(m_popoverClose);
    column->addLayout(head);
    m_popoverLine = new QLabel(m_popover);
    m_popoverLine->setStyleSheet(QStringLiteral("color: %1;").arg(styleColour(colours.idle)));
    column->addWidget(m_popoverLine);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    const SketchColours c = colours;
    // The pills are appended in the order length, radius, edit, delete, and retranslate() and
    // refreshPopover() address them as 0 to 3.
    const auto pill = [&](const QString& icon, const QString& name, bool destructive) {
        auto* p = new SketchPill(icon, destructive ? c.accent : SketchColours::withAlpha(c.accent, 0.12),
            destructive ? c.onAccent : c.accent, m_popover);
        p->setObjectName(name);
        pills->addWidget(p);
        m_pills << p;
        return p;
    };
    QAbstractButton* length = pill(SketchIcons::ruler, QStringLiteral("pillLength"), false);
    QAbstractButton* radius = pill(SketchIcons::arch, QStringLiteral("pillRadius"), false);
    QAbstractButton* edit = pill(SketchIcons::edit, QStringLiteral("pillEdit"), false);
    QAbstractButton* remove = pill(SketchIcons::trash, QStringLiteral("pillDelete"), true);
    pills->addStretch(1);
    column->addLayout(pills);
    // The selection is checked at the press and not just when the popover opened, since the sketch
    // may have changed since then. The index has to be copied to activeWall before the reset,
    // which discards it.
    connect(length, &QAbstractButton::clicked, this, [this] {
        if (!m_editor.keepSelectionValid())
            return;
        m_editor.activeWall = m_editor.selection->index;
        m_editor.selection.reset();
        switchMode(V2EditorMode::sizing);
        refresh();
    });
    connect(radius, &QAbstractButton::clicked, this, [this] {
        if (!m_editor.keepSelectionValid())
            return;
        m_editor.activeWall = m_editor.selection->index;
        m_editor.selection.reset();
        switchMode(V2EditorMode::radius);
        refresh();
    });
    connect(edit, &QAbstractButton::clicked, this, [this] {
        if (!m_editor.keepSelectionValid())
            return;
        // A copy, because the dialog works on the same model and may change the selection.
        const V2Selection s = *m_editor.selection;
        if (s.type == V2SelectableType::column)
            SketchDialogs::showColumnDialog(this, s.index);
        else if (s.type == V2SelectableType::protrusion)
            SketchDialogs::showProtrusionDialog(this, s.index);
    });
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (!m_editor.keepSelectionValid())
            return;
        // Erasing moves later items down: with three columns, removing index 1 puts the last one
        // there. The selection is therefore cleared afterwards, or it would point at a neighbour
        // or past the end. A selected wall matches neither branch, and its popover hides this
        // pill.
        const V2Selection s = *m_editor.selection;
        if (s.type == V2SelectableType::column)
            m_editor.sketch.columns.erase(m_editor.sketch.columns.begin() + s.index);
        else if (s.type == V2SelectableType::protrusion)
            m_editor.sketch.protrusions.erase(m_editor.sketch.protrusions.begin() + s.index);
        m_editor.selection.reset();
        refresh();
    });
    m_popover->hide();
}

// The icons are tinted when they are made and do not follow the palette by themselves, so this
// runs again on a palette change as well as after a change of language.
void RoomDataComplex2EditWidget::setIcons()
{
    const QColor ink = palette().color(QPalette::HighlightedText);
    const qreal dpr = devicePixelRatioF();
    m_undo->setIcon(SketchIcons::tinted(SketchIcons::undo, ink, dpr));
    m_fit->setIcon(SketchIcons::tinted(SketchIcons::fit, ink, dpr));
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, currentTheme(this).divider);
    m_divider->setPalette(dividerPalette);
}

// Ends with refresh() because the summary's unit names and the popover's title also come from the
// translations, and they are set there.
void RoomDataComplex2EditWidget::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->complex2_title());
    m_undo->setToolTip(loc->complex2_undo());
    m_fit->setToolTip(loc->complex2_fit());
    m_saveButton->setText(loc->save());
    m_summaryLabels[0]->setText(loc->complex2_summary_perimeter());
    m_summaryLabels[1]->setText(loc->complex2_summary_walls_area());
    m_summaryLabels[2]->setText(loc->complex2_summary_ceiling_area());
    m_summaryLabels[3]->setText(loc->complex2_summary_height());
    const QStringList tips {loc->complex2_fab_walls(), loc->complex2_fab_diagonals(), loc->complex2_fab_column(),
        loc->complex2_fab_protrusion(), loc->complex2_action_radius(), loc->complex2_fab_height()};
    for (int i = 0; i < m_menuButtons.size(); ++i)
        m_menuButtons[i]->setToolTip(tips[i]);
    m_photo->setText(loc->room_photo_camera());
    m_popoverClose->setToolTip(loc->close());
    m_pills[0]->setText(loc->complex2_action_length());
    m_pills[1]->setText(loc->complex2_action_radius());
    m_pills[2]->setText(loc->edit());
    m_pills[3]->setText(loc->delete_());
    setIcons();
    refresh();
}

void RoomDataComplex2EditWidget::changeEvent(QEvent* event)
{
    Page::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_undo)
        setIcons();
}

// ---------------------------------------------------------------- loading

void RoomDataComplex2EditWidget::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page that is hidden and shown again must not load twice, which would put the stored
    // outline over the drawing.
    if (!m_started)
        start();
    placeOverlays();
}

void RoomDataComplex2EditWidget::start()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return; // made outside a window: starts when shown in one
    m_started = true;
    m_preferences = scope->container().get<PreferenceStorage>();
    // A bloc given to the constructor wins over the one held by the scope.
    if (!m_bloc)
        m_bloc = scope->holder<RoomEditBloc>();
    HapticService* haptics = &scope->container().haptics();
    m_editor.hooks.snap = [haptics] { haptics->snap(); };
    // Likewise a panel factory set beforehand is kept, and the registered one fills the gap.
    if (!m_panels && scope->container().locator().isRegistered<SketchPanelFactory>())
        setPanelFactory(scope->container().locator().get<SketchPanelFactory>()->make);
    // The connection is made before the event is posted, and onState() is also called by hand
    // afterwards. The outline is thus picked up whether the bloc answers at once, later, or was
    // already in the right state.
    connect(m_bloc.get(), &StateHolder::changed, this, &RoomDataComplex2EditWidget::onState);
    m_bloc->add(RoomEditComplexInitEvent {m_index});
    onState();
}

// Takes the first init state that carries an outline and ignores the rest: once m_loaded is set, a
// further one would overwrite what the user has drawn.
void RoomDataComplex2EditWidget::onState()
{
    if (m_loaded || m_closing || !m_bloc)
        return;
    // Kept as a local value because `init` points into it while receive() runs, whatever the
    // bloc's own state does meanwhile.
    const RoomEditState state = m_bloc->state();
    if (const auto* init = std::get_if<RoomEditComplexInitState>(&state); init && init->complex)
        receive(*init->complex);
}

void RoomDataComplex2EditWidget::receive(const ComplexEntity& outline)
{
    m_complex = outline;
    // The outline stores metres and the field shows the display unit: 2.7 with a multiplier of 100
    // becomes the text for 270.
    m_heightText = measureFieldText(outline.height.value_or(0.0) * unitMultiplier());
    // A recognised sketch takes precedence over the outline's stored data. It is loaded as a copy,
    // so m_initialSketch stays set, and save() and hasUnsavedDrawing() still test it later.
    m_editor.load(m_initialSketch ? m_initialSketch->copy() : V2Sketch::fromComplexData(outline.data));
    // Taken from the model after loading and not from the input, so hasUnsavedDrawing() compares
    // like with like even if loading changed the form of the data.
    m_loadedSketch = m_editor.sketch.toJson().dump();
    // Has to be set before refresh(), which keeps undo, fit and save disabled until it is.
    m_loaded = true;
    m_body->setCurrentWidget(m_area);
    placeOverlays();
    refresh();
    // Not over a recognised plan: its user has drawn nothing yet by hand.
    if (!m_initialSketch)
        QTimer::singleShot(0, this, [this] { maybeShowGestureCoach(); });
}

// ---------------------------------------------------------------- unit, numbers

LengthUnit RoomDataComplex2EditWidget::unit() const
{
    // Metres are used when there are no preferences, no stored unit, text that cannot be parsed,
    // or a multiplier that is not above 0. The last case matters because parseHeight() divides by
    // the multiplier.
    LengthUnit chosen {QStringLiteral("Metres"), QString(), 1};
    if (m_preferences) {
        const std::optional<QString> text = m_preferences->value(PreferenceKeys::unit);
        if (const std::optional<LengthUnit> u = text ? parseUnitText(*text) : std::nullopt; u && u->multiplier > 0)
            chosen = *u;
    }
    // The short name in the interface language, whatever language it was stored in.
    chosen.shortName = unitShortName(*l10n(), chosen.multiplier, chosen.shortName);
    return chosen;
}

double RoomDataComplex2EditWidget::unitMultiplier() const
{
    return unit().multiplier;
}

QString RoomDataComplex2EditWidget::unitShort() const
{
    return unit().shortName;
}

// Accepts a comma or a point as the decimal sign and drops plain, no-break and narrow no-break
// spaces, so "1 234,5" gives 1234.5. "1,234.5" turns into "1.234.5", which is no number, and gives
// nullopt, as does empty text. The sign is not checked: "-2" comes back as -2.
std::optional<double> RoomDataComplex2EditWidget::parseRaw(const QString& text)
{
    QString cleaned = text;
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QChar(0x00A0));
    cleaned.remove(QChar(0x202F));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void RoomDataComplex2EditWidget::setHeightText(const QString& text)
{
    // The text is kept as typed, not as a number, so half-finished input survives; parseHeight()
    // works the number out on each reading.
    m_heightText = text;
    refreshSummary();
}

// The result is in metres whatever the display unit: "270" with a multiplier of 100 gives 2.7.
// Text that is not a number gives nullopt, not 0.
std::optional<double> RoomDataComplex2EditWidget::parseHeight() const
{
    const std::optional<double> raw = parseRaw(m_heightText);
    if (!raw)
        return std::nullopt;
    return *raw / unitMultiplier();
}

double RoomDataComplex2EditWidget::currentHeightCm() const
{
    const std::optional<double> metres = parseHeight();
    // Unreadable text becomes 0 here, which summaryValues() shows as a dash.
    return metres ? *metres * 100.0 : 0.0;
}

// Works from centimetres, converts to metres and then to the display unit; areas take the
// multiplier twice because both sides are converted. A perimeter of 1400 and a height of 250 give
// 14 and 1400 × 250 / 10000 = 35 with metres. With a multiplier of 100 the wall area is 350000.
QStringList RoomDataComplex2EditWidget::summaryValues() const
{
    const double m = unitMultiplier();
    const QString u = unitShort();
    const QString area = u + QStringLiteral("²");
    const bool complete = m_editor.isComplete();
    const double p = V2Geometry::perimeter(m_editor.sketch);
    const double h = currentHeightCm();
    const double c = V2Geometry::ceilingAreaCm2(m_editor.sketch);
    // A bare number (no grouping, the locale's decimal sign) and the display unit.
    const auto value = [&](double number, const QString& sign) {
        // An open contour hides the value even if a number could be computed, but the unit stays
        // beside the dash.
        if (complete && number > 0)
            return measureFieldText(number, 2, true) + QLatin1Char(' ') + sign;
        return kDash + QLatin1Char(' ') + sign;
    };
    QString height = value(h / 100.0 * m, u);
    // Without a usable height this entry is a dash with no unit. A height typed while the contour
    // is still open keeps the dash with its unit from above.
    if (!(h > 0))
        height = kDash;
    return {value(p / 100.0 * m, u), value(p * h / 10000.0 * m * m, area), value(c / 10000.0 * m * m, area), height};
}

QString RoomDataComplex2EditWidget::lensChipText(const V2SketchEditor::LensValue& v) const
{
    // The length goes from centimetres through metres to the display unit, and the angle is
    // rounded to whole degrees, so 89.6 shows as 90°.
    return measureFieldText(v.lengthCm / 100.0 * unitMultiplier(), 2, true) + QLatin1Char(' ') + unitShort()
        + QStringLiteral(" · ") + QString::number(std::lround(v.angleDeg)) + QStringLiteral("°");
}

// ---------------------------------------------------------------- refresh

void RoomDataComplex2EditWidget::refresh()
{
    refreshActions();
    refreshMenu();
    refreshSummary();
    refreshPopover();
    // The panel is rebuilt when the mode has changed, or when the slot is empty although a factory
    // is set. Doing it on each refresh would throw away a panel the user is working in. If the
    // factory returns null for a mode, the slot stays empty and the factory is asked again at the
    // next refresh.
    if (m_panelMode != m_editor.mode || (m_panelSlot && m_panelLayout->isEmpty() && m_panels))
        buildBottomPanel();
    if (m_canvas)
        m_canvas->refresh();
    // Sent last, so listeners find the page already up to date.
    Q_EMIT refreshed();
}

void RoomDataComplex2EditWidget::refreshActions()
{
    if (!m_undo)
        return;
    m_undo->setEnabled(m_loaded && m_editor.canUndo());
    m_fit->setEnabled(m_loaded);
    // Off while a save or a plan import is waiting, because an import may replace the very sketch
    // that would be saved.
    m_saveButton->setEnabled(m_loaded && !m_saving && !m_importingPlan);
}

void RoomDataComplex2EditWidget::refreshMenu()
{
    if (m_menuButtons.size() < 6)
        return;
    // Apart from Height, the buttons need a closed and complete contour. Diagonals also needs four
    // vertices, as a triangle has none, and Radius needs an active wall to work on.
    const bool complete = m_editor.isComplete();
    const V2EditorMode mode = m_editor.mode;
    const auto set = [this](int i, bool enabled, bool highlighted) {
        // The cast holds because buildMenu() fills the list with nothing but SketchRoundButton.
        auto* b = static_cast<SketchRoundButton*>(m_menuButtons[i]);
        b->setEnabled(enabled);
        b->setHighlighted(highlighted);
    };
    set(Walls, complete, mode == V2EditorMode::sizing);
    set(Diagonals, complete && m_editor.sketch.vertexCount() >= 4, mode == V2EditorMode::diagonal);
    set(ColumnButton, complete, false);
    set(ProtrusionButton, complete, false);
    set(Radius, complete && m_editor.activeWall >= 0, mode == V2EditorMode::radius);
    set(Height, true, mode == V2EditorMode::height);
}

void RoomDataComplex2EditWidget::refreshSummary()
{
    if (m_summaryValues.size() < 4)
        return;
    const QStringList values = summaryValues();
    for (int i = 0; i < 4; ++i) {
        QLabel* label = m_summaryValues[i];
        // A label narrower than 40 pixels is treated as 40 wide, so the text is not cut down to
        // almost nothing while the layout is still tight. The tooltip carries the full value.
        label->setText(label->fontMetrics().elidedText(values[i], Qt::ElideRight, std::max(label->width(), 40)));
        label->setToolTip(values[i]);
    }
}

void RoomDataComplex2EditWidget::refreshPopover()
{
    if (!m_popover)
        return;
    // Must come before the selection is read below, which relies on there being one.
    if (!m_editor.keepSelectionValid()) {
        m_popover->hide();
        return;
    }
    const auto loc = l10n();
    const V2Selection s = *m_editor.selection;
    const int number = s.index + 1;
    switch (s.type) {
    case V2SelectableType::wall:
        m_popoverTitle->setText(loc->complex2_selected_wall(number));
        break;
    case V2SelectableType::column:
        m_popoverTitle->setText(loc->complex2_selected_column(number));
        break;
    case V2SelectableType::protrusion:
        m_popoverTitle->setText(loc->complex2_selected_protrusion(number));
        break;
    }
    m_popoverLine->setText(loc->complex2_drag_hint_column());
    // What is offered depends on the type: walls get length and radius, columns and protrusions
    // get edit and delete, and the drag hint belongs to columns alone.
    m_popoverLine->setVisible(s.type == V2SelectableType::column);
    m_pills[0]->setVisible(s.type == V2SelectableType::wall);
    m_pills[1]->setVisible(s.type == V2SelectableType::wall);
    m_pills[2]->setVisible(s.type != V2SelectableType::wall);
    m_pills[3]->setVisible(s.type != V2SelectableType::wall);
    // The pills and the hint line are settled first because they decide the height. The popover is
    // shown before placeOverlays(), which passes over a hidden one, and raised last so that it
    // lies above its siblings.
    m_popover->show();
    placeOverlays();
    m_popover->raise();
}

void RoomDataComplex2EditWidget::buildBottomPanel()
{
    // The panels of the modes (hints and Done, walls and diagonals carousels, height,
    // radius) are made by m_panels when it is set; the slot stays empty otherwise.
    m_panelMode = m_editor.mode;
    while (QLayoutItem* item = m_panelLayout->takeAt(0)) {
        // Deleted later and not at once, since the click that changed the mode may come from a
        // button on this very panel, whose signal is still being handled.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    QWidget* panel = m_panels ? m_panels(*this, m_editor.mode) : nullptr;
    if (panel) {
        m_panelLayout->addWidget(panel);
        panel->show(); // at once, not when the layout gets round to it
    }
    // Without a panel both the slot and its dividing line go, and the canvas, which has the
    // stretch, takes their height.
    m_panelSlot->setVisible(panel != nullptr);
    m_divider->setVisible(panel != nullptr);
}

void RoomDataComplex2EditWidget::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    placeOverlays();
}

// The cover and the popover lie over the area outside its layout, so they are placed by hand
// whenever the page is shown, resized or loaded and when the popover opens.
void RoomDataComplex2EditWidget::placeOverlays()
{
    if (!m_area)
        return;
    const QRect area = m_area->rect();
    if (m_cover)
        m_cover->setGeometry(area);
    if (m_popover && m_popover->isVisible()) {
        // Leaves 8 pixels at the sides and below: in an area of 400 by 600 a popover 90 high gets
        // x 8, y 502 and width 384. The size hint steps in when the layout gives no height for
        // that width, and a very narrow area gives width 0, not a negative one.
        const int w = std::max(0, area.width() - 16);
        const int h = m_popover->heightForWidth(w) > 0 ? m_popover->heightForWidth(w) : m_popover->sizeHint().height();
        m_popover->setGeometry(8, area.height() - 8 - h, w, h);
    }
}

// ---------------------------------------------------------------- commands

void RoomDataComplex2EditWidget::switchMode(V2EditorMode mode)
{
    m_editor.switchMode(mode);
}

void RoomDataComplex2EditWidget::closeContour()
{
    m_editor.closeContour();
}

void RoomDataComplex2EditWidget::promptCeilingHeightThenSizing()
{
    // The call arrives through a timer, by which time the page may already be leaving.
    if (!m_closing)
        SketchDialogs::promptCeilingHeightThenSizing(this);
}

// ---------------------------------------------------------------- gesture coach

SketchGestureCoach* RoomDataComplex2EditWidget::gestureCoach() const
{
    return m_coach.data();
}

QCoro::Task<> RoomDataComplex2EditWidget::maybeShowGestureCoach()
{
    // Marked before the first wait, so a second call during the read ends here and cannot bring up
    // a second coach.
    if (m_coachChecked)
        co_return;
    m_coachChecked = true;
    QPointer<RoomDataComplex2EditWidget> self(this);
    // A reference of its own keeps the store alive during the wait even if the page, and
    // m_preferences with it, is destroyed.
    std::shared_ptr<PreferenceStorage> preferences = m_preferences;
    bool shown = false;
    try {
        if (preferences) {
            const std::optional<bool> stored = co_await preferences->get(PreferenceKeys::complex2GestureCoachShown);
            shown = stored.value_or(false);
        }
    } catch (const std::exception& e) {
        // Unreadable counts as not shown yet.
        devLog(QStringLiteral("RoomDataComplex2EditWidget"), QString::fromUtf8(e.what()));
    }
    // Conditions are tested after the wait because they may have changed during it. `self` comes
    // first, as the members that follow may be read only while the page exists.
    if (!self || shown || m_closing || m_coach)
        co_return;
    m_coach = new SketchGestureCoach(this);
    connect(m_coach.data(), &SketchGestureCoach::closeRequested, this, [this] { closeGestureCoach(); });
    m_coach->show();
    m_coach->raise();
    m_coach->start();
    m_editor.coachVisible = true;
    refresh();
}

QCoro::Task<> RoomDataComplex2EditWidget::closeGestureCoach()
{
    // The disabled close button doubles as the mark that closing is under way: a second request
    // during the write finds it disabled and ends here.
    if (!m_coach || !m_coach->closeButton()->isEnabled())
        co_return;
    m_coach->stop();
    m_coach->closeButton()->setEnabled(false);
    QPointer<RoomDataComplex2EditWidget> self(this);
    std::shared_ptr<PreferenceStorage> preferences = m_preferences;
    // Having no store counts as not written, so the user gets the same message as after a failed
    // write.
    bool written = preferences != nullptr;
    try {
        if (preferences)
            co_await preferences->set(PreferenceKeys::complex2GestureCoachShown, true);
    } catch (const std::exception& e) {
        written = false;
        devLog(QStringLiteral("RoomDataComplex2EditWidget"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    // Closed also when the flag could not be kept: the coach then comes back next time.
    delete m_coach.data();
    m_editor.coachVisible = false;
    refresh();
    if (!written) {
        m_lastMessage = l10n()->complex2_coach_not_saved();
        SnackBar::showError(this, m_lastMessage, SnackBar::kLongMs);
    }
}

void RoomDataComplex2EditWidget::undo()
{
    // Repeats the test that enables the button, so a call from elsewhere is held to the same
    // condition.
    if (!m_loaded || !m_editor.canUndo())
        return;
    m_editor.undo();
}

void RoomDataComplex2EditWidget::fit()
{
    if (!m_loaded)
        return;
    m_editor.recalculateViewport();
    refresh();
}

void RoomDataComplex2EditWidget::showSnack(const QString& text)
{
    // The previous message is removed first, so repeated presses on save replace the text instead
    // of piling messages up.
    if (m_snack)
        delete m_snack.data();
    m_lastMessage = text;
    m_snack = SnackBar::show(this, text, SnackBar::kLongMs);
}

QCoro::Task<> RoomDataComplex2EditWidget::importPlanPhoto()
{
    if (!m_loaded || m_importingPlan || m_saving)
        co_return;
    QPointer<RoomDataComplex2EditWidget> self(this);
    // From here to the end of the wait save() and a second import are refused, and the cover lies
    // over the area. The steps after the wait undo each of these, on failure too, since the
    // exception is caught in between.
    m_importingPlan = true;
    m_photo->setEnabled(false);
    static_cast<SketchPill*>(m_photo)->setBusy(true);
    m_cover->show();
    m_cover->raise();
    refreshActions();
    std::optional<V2Sketch> recognised;
    bool failed = false;
    try {
        // The copy lives in the coroutine's frame, so the callable survives the wait even if the
        // page is destroyed and takes m_importer with it.
        PlanImporter importer = m_importer;
        recognised = co_await importer(this);
    } catch (const std::exception& e) {
        failed = true;
        devLog(QStringLiteral("RoomDataComplex2EditWidget"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    m_importingPlan = false;
    m_photo->setEnabled(true);
    static_cast<SketchPill*>(m_photo)->setBusy(false);
    m_cover->hide();
    // An empty result without an exception leaves the drawing as it was and shows no message.
    if (recognised)
        m_editor.replaceSketch(std::move(*recognised));
    refresh();
    if (failed) {
        m_lastMessage = l10n()->calc_error();
        SnackBar::showError(this, m_lastMessage, SnackBar::kLongMs);
    }
}

QCoro::Task<> RoomDataComplex2EditWidget::save()
{
    if (!m_loaded || m_saving || m_closing || !m_complex)
        co_return;
    const auto loc = l10n();
    // The first problem reported is shown as a message and the page stays open with the drawing
    // untouched; nothing has been changed or sent by then.
    const V2SketchEditor::SaveCheck check = V2SketchEditor::checkSave(m_editor.sketch, parseHeight());
    switch (check.problem) {
    case V2SketchEditor::SaveProblem::closeRequired:
        showSnack(loc->complex2_close_required());
        co_return;
    case V2SketchEditor::SaveProblem::missingLengths:
        showSnack(loc->complex2_missing_lengths(check.missing));
        co_return;
    case V2SketchEditor::SaveProblem::heightRequired:
        showSnack(loc->specify_height());
        co_return;
    case V2SketchEditor::SaveProblem::none:
        break;
    }
    // The edits go into a copy, so m_complex keeps its old content if the save stops further down.
    ComplexEntity outline = *m_complex;
    outline.data = m_editor.sketch.toComplexData();
    // Read without a test, relying on checkSave() having turned away a missing height above.
    outline.height = *parseHeight();
    outline.aX = 0.0;
    outline.aY = 0.0;
    outline.mScaleFactor = 1.0;
    // Called once the new data and height are in place, so the outline handed to the bloc carries
    // measures that belong to this drawing.
    outline.updateMeasures();

    QPointer<RoomDataComplex2EditWidget> self(this);
    std::shared_ptr<PreferenceStorage> preferences = m_preferences;
    m_saving = true;
    refreshActions();
    // The scale is stored before the outline is sent. If that fails, the outline is not sent
    // either, and the page stays open with the drawing for another try.
    bool written = true;
    try {
        if (preferences)
            co_await preferences->setScale(1.0);
    } catch (const std::exception& e) {
        written = false;
        devLog(QStringLiteral("RoomDataComplex2EditWidget"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    m_saving = false;
    refreshActions();
    if (!written) {
        m_lastMessage = l10n()->calc_error();
        SnackBar::showError(this, m_lastMessage, SnackBar::kLongMs);
        co_return;
    }
    // Set before the event and the pop: if the bloc answers at once, onState() ignores it, and
    // willPop() neither asks about unsaved changes nor sends the event for leaving without saving.
    m_closing = true;
    m_complex = outline;
    m_bloc->add(RoomEditComplexSaveEvent {m_index, outline, m_initialSketch.has_value()});
    // The bloc already has the outline at this point, so closing the page cannot lose it.
    if (Navigator* nav = navigator())
        nav->pop();
}

bool RoomDataComplex2EditWidget::hasUnsavedDrawing() const
{
    // Before loading, m_loadedSketch holds nothing to compare with, so leaving the loader raises
    // no question.
    if (!m_loaded)
        return false;
    // A recognised plan is not stored until it is saved here.
    if (m_initialSketch)
        return true;
    // Without a wall there is nothing to lose (a press that drew nothing may still
    // have moved where the first wall would start).
    return !m_editor.sketch.edges.empty() && m_editor.sketch.toJson().dump() != m_loadedSketch;
}

// Returns whether the page may close. Yes starts save() and still refuses, because save() pops the
// page itself on success and keeps it open when its check fails. Cancel refuses too, while No
// leaves the switch and goes on to the exit below.
QCoro::Task<bool> RoomDataComplex2EditWidget::willPop()
{
    if (!m_closing && !m_saving && hasUnsavedDrawing()) {
        const auto loc = l10n();
        switch (MessageBox::askToSave(this, loc->save_changes_question(), loc->yes(), loc->no(), loc->cancel())) {
        case MessageBox::Answer::Confirm:
            // The save leaves the editor itself once the outline is handed over.
            save();
            co_return false;
        case MessageBox::Answer::Dismiss:
            co_return false;
        case MessageBox::Answer::Decline:
            break;
        }
    }
    // Leaving by a back action keeps nothing; the room editor is told.
    if (m_bloc && !m_closing) {
        // Set before the event so that a second request to leave does not send it again. It also
        // stops a late outline, the height dialog or the gesture coach from appearing on a page
        // that is going.
        m_closing = true;
        m_bloc->add(ComplexDoNotSaveExitEvent {});
    }
    co_return true;
}
