/*
 * Runs the page on which a room's outline is edited wall by wall. Once shown in a window, start()
 * creates the worker, the canvas and the floating panels and asks the bloc for the outline, which
 * receive() loads into the worker. From then on gestures, buttons and fields change the worker,
 * and refresh() copies its state back to the panels and repaints. save() hands the worker's
 * outline to the bloc and leaves; willPop() reports leaving without it. m_loaded holds edits back
 * until the outline is there, and m_closing lets the page be left once.
 */
#include "ui/screens/projects/room/complex/room_data_complex_edit_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants_localized.h"
#include "core/complex/complex_worker.h"
#include "core/helpers/measure_field_text.h"
#include "core/helpers/number_helper.h"
#include "core/services/analytics_service.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/line.h"
#include "ground/outline_data.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex/complex_canvas.h"
#include "ui/screens/projects/room/complex/complex_icons.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kDiagonalTag = QStringLiteral("Diagonal");
constexpr int kMessageMs = 4000;

using Json = nlohmann::ordered_json;

// The corners are world units, 100 to the metre, and run clockwise on screen with the closing wall
// implied. R is a square of 4 × 4 m; L covers 4 + 8 = 12 m² and T 4 + 12 = 16 m².
Json templatePoints(RoomDataComplexEditWidget::Template shape)
{
    using P = std::pair<int, int>;
    std::vector<P> points;
    switch (shape) {
    case RoomDataComplexEditWidget::Template::R:
        points = {{200, 200}, {600, 200}, {600, 600}, {200, 600}};
        break;
    case RoomDataComplexEditWidget::Template::L:
        points = {{200, 200}, {400, 200}, {400, 400}, {600, 400}, {600, 600}, {200, 600}};
        break;
    case RoomDataComplexEditWidget::Template::T:
        points = {{300, 200}, {500, 200}, {500, 400}, {700, 400}, {700, 600}, {100, 600}, {100, 400}, {300, 400}};
        break;
    }
    Json list = Json::array();
    for (const auto& [x, y] : points)
        list.push_back(Json {{"x", x}, {"y", y}});
    return list;
}

// Selects a field's whole text when a click gives it the focus.
class SelectAllOnClick : public QObject {
public:
    using QObject::QObject;

protected:
    // The press that brings the focus goes on to place the cursor, which would undo a selection
    // made here, so selecting waits for the next turn of the event loop. With the field as the
    // timer's context, nothing runs if the field is gone by then. Focus from the keyboard or from
    // code is left alone.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* field = qobject_cast<QLineEdit*>(watched);
            if (field && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, field, [field] { field->selectAll(); });
        }
        return QObject::eventFilter(watched, event);
    }
};

QToolButton* iconButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Sets a field's text and keeps its selection inside the new text.
void setControllerText(QLineEdit* field, const QString& text)
{
    // setText() would drop the selection and move the cursor even for equal text, and refresh()
    // comes here on each step of a drag.
    if (field->text() == text)
        return;
    const bool hadSelection = field->hasSelectedText();
    const int start = field->selectionStart();
    const int length = field->selectionLength();
    const int cursor = field->cursorPosition();
    field->setText(text);
    const int size = static_cast<int>(text.size());
    if (hadSelection) {
        // Both ends are clamped, not the length alone: with characters 2 to 5 selected and a new
        // text of two characters, the selection shrinks to nothing at position 2.
        const int from = std::clamp(start, 0, size);
        field->setSelection(from, std::clamp(start + length, 0, size) - from);
    } else {
        // Someone typing keeps their place; a field without the focus shows its cursor at the end.
        field->setCursorPosition(field->hasFocus() ? std::clamp(cursor, 0, size) : size);
    }
}

} // namespace

// Builds just the frame: the bar, a loader and an empty area. The rest waits for start(), because
// the services come from the AppScope around the page. No index means a new outline, and a null
// bloc is replaced by the scope's own in start().
RoomDataComplexEditWidget::RoomDataComplexEditWidget(
    std::optional<int> index, std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
    : Page(parent)
    , m_index(index)
    , m_bloc(std::move(bloc))
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_saveButton = m_bar->addTextAction();
    m_saveButton->setObjectName(QStringLiteral("saveComplex"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);
    m_body->addWidget(new LoaderWidget(QString(), m_body));
    m_area = new QWidget(m_body);
    m_body->addWidget(m_area);
    m_body->setCurrentIndex(0);
    // Lets the page itself take the focus, which the submit methods use to move it out of a field.
    setFocusPolicy(Qt::StrongFocus);
}

// Defined where ComplexWorker is a complete type, which destroying m_worker requires.
RoomDataComplexEditWidget::~RoomDataComplexEditWidget() = default;

// A page can be shown many times; m_started makes the set-up happen once. When start() finds no
// scope the flag stays false, so the next showing tries again.
void RoomDataComplexEditWidget::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_started)
        start();
}

void RoomDataComplexEditWidget::start()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return; // made outside a window: starts when shown in one
    m_started = true;
    m_preferences = scope->container().get<PreferenceStorage>();
    // Made before the canvas, which keeps a reference to the worker, and before the handlers below
    // can be called, since they use it without a check.
    m_worker = std::make_unique<ComplexWorker>(*m_preferences);
    if (!m_bloc)
        m_bloc = scope->holder<RoomEditBloc>();

    // The gesture handlers share one pattern: pass the gesture to the worker, then refresh() so
    // that panels and canvas follow. Taps go through onTap() instead, because their meaning
    // depends on whether a diagonal is being picked.
    ComplexCanvas::Handlers on;
    on.dragStart = [this](QPointF p) {
        m_worker->dragStart({p.x(), p.y()});
        refresh();
    };
    on.dragUpdate = [this](QPointF p) {
        m_worker->dragUpdate({p.x(), p.y()});
        refresh();
    };
    on.dragEnd = [this] {
        m_worker->dragEnd();
        refresh();
    };
    on.tap = [this](QPointF p) { onTap(p); };
    on.scaleStart = [this] {
        m_worker->scaleStart();
        refresh();
    };
    on.scaleUpdate = [this](double spread) {
        m_worker->scaleUpdate(spread);
        refresh();
    };
    on.wheel = [this](double factor) {
        m_worker->scaleUpdateDelta(factor);
        refresh();
    };
    m_canvas = new ComplexCanvas(*m_worker, on, m_area);
    buildHint(m_area);
    buildBottomBar(m_area);
    buildShapeMenu(m_area);
    buildWallPanel(m_area);
    m_finishPencil = new MyFloatButton(QString(), [this] { endPencil(); });
    m_finishPencil->setObjectName(QStringLiteral("finishPencil"));
    setFloatingButton(m_finishPencil);
    m_finishPencil->hide();
    // Icons and captions come after the build methods, as both calls use the panels' widgets
    // without checking them.
    setIcons();
    retranslate();

    // Not awaited: it may still be reading when the outline arrives, and receive() then falls back
    // on the page's width.
    loadStoredScale();
    // Connected before the event is added, so that the answer cannot slip by. The direct onState()
    // call afterwards picks up an outline the bloc already holds without waiting for a signal.
    connect(m_bloc.get(), &StateHolder::changed, this, &RoomDataComplexEditWidget::onState);
    m_bloc->add(RoomEditComplexInitEvent {m_index});
    onState();
    QTimer::singleShot(0, this, [this] { reportOpening(); });
}

// The page may be destroyed while the read is pending, so the result is stored through a guarded
// pointer. The local shared pointer lives in the coroutine and keeps the storage alive until the
// read ends.
QCoro::Task<> RoomDataComplexEditWidget::loadStoredScale()
{
    QPointer<RoomDataComplexEditWidget> self(this);
    std::shared_ptr<PreferenceStorage> preferences = m_preferences;
    const std::optional<double> scale = co_await preferences->getScale();
    if (self && scale)
        self->m_storedScale = scale;
}

// An existing outline logs the same edit event here and in save(); a new one logs different names
// for opening and saving.
void RoomDataComplexEditWidget::reportOpening()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    AnalyticsService& analytics = scope->container().analytics();
    if (m_index)
        analytics.logComplexShapeEdit(*m_index);
    else
        analytics.logComplexShapeAdd(QStringLiteral("new_complex_shape"));
}

// Takes one outline only: once loaded, later states are ignored, so they cannot overwrite the
// user's edits. A page that is closing ignores them too.
void RoomDataComplexEditWidget::onState()
{
    if (m_loaded || m_closing || !m_bloc)
        return;
    // A copy, which keeps the pointer from get_if valid while receive() runs.
    const RoomEditState state = m_bloc->state();
    if (const auto* init = std::get_if<RoomEditComplexInitState>(&state); init && init->complex)
        receive(*init->complex);
}

// Members are set only after the worker has accepted the outline. If parsing or setComplex()
// throws, m_loaded stays false, the editing methods stay inactive and the page closes.
void RoomDataComplexEditWidget::receive(const ComplexEntity& outline)
{
    ComplexEntity current = outline;
    Json data;
    try {
        data = OutlineData::parse(current.data);
        if (!data.is_object())
            throw OutlineDataError("Outline data is not an object");
        // An outline with a scale of its own keeps it; next comes the stored scale, then the
        // width. A page 400 pixels wide gives 0.5, so 800 world units span it, and a width of zero
        // gives 1.
        if (!current.mScaleFactor) {
            const double canvasWidth = width(); // the screen's width: eight metres fill it
            current.mScaleFactor = m_storedScale ? *m_storedScale : (canvasWidth > 0 ? canvasWidth / 800.0 : 1.0);
        }
        m_worker->setComplex(current);
        // Makes the outline as loaded the first history entry, the state undo can lead back to.
        m_worker->saveToHistory();
    } catch (const std::exception& e) {
        closeOnFault(QString::fromUtf8(e.what()));
        return;
    }
    m_current = current;
    // Kept as the base for applyTemplate(), which swaps the corners and takes the other keys from
    // here.
    m_complexData = data;
    const LengthUnit u = unit();
    // The flag stops heightTyped() from reading the rounded text back as if the user had typed it.
    // The height is stored in metres, so it is not divided by 100 as wall lengths are.
    m_fillingFields = true;
    m_height->setText(measureFieldText(current.height.value_or(0.0) * u.multiplier, 6));
    m_fillingFields = false;
    m_loaded = true;
    m_body->setCurrentWidget(m_area);
    placeOverlays();
    refresh();
}

// With m_closing set, later states and save() are ignored and willPop() sends no event.
void RoomDataComplexEditWidget::closeOnFault(const QString& fault)
{
    // Nothing is handed back: the stored outline stays as it is.
    m_closing = true;
    devLog(QStringLiteral("RoomDataComplexEditWidget"), fault);
    const QString text = l10n()->calc_error() + QStringLiteral(": ") + fault;
    m_lastMessage = text;
    Navigator* nav = navigator();
    // Shown on the navigator when there is one, so that the message does not vanish with the page.
    SnackBar::showError(nav ? static_cast<QWidget*>(nav) : this, text, kMessageMs);
    // Closed once the navigator has finished showing the page.
    QTimer::singleShot(0, this, [this] {
        Navigator* nav = navigator();
        // By now another page may be on top, and only this one may be popped.
        if (nav && nav->currentPage() == this)
            nav->pop();
    });
}

// The multiplier tells how many of the unit make a metre. A missing, unreadable or non-positive
// setting falls back to metres, so parseLength() and the submit methods can divide by it.
LengthUnit RoomDataComplexEditWidget::unit() const
{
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

QString RoomDataComplexEditWidget::formatLength(double centimetres) const
{
    return measureFieldText(centimetres / 100.0 * unit().multiplier, 2, true);
}

// The reverse of formatLength(), giving world units. In metres "2,5" gives 250 and "1 250,5" gives
// 125050, with ordinary and no-break spaces removed. A text such as "1.250,5" ends up with two
// points and is refused.
std::optional<double> RoomDataComplexEditWidget::parseLength(const QString& text) const
{
    QString cleaned = text;
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QChar(0x00A0));
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value / unit().multiplier * 100.0;
}

// ---------------------------------------------------------------- building

void RoomDataComplexEditWidget::buildShapeMenu(QWidget* parent)
{
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(parent, &inner, 4);
    card->setObjectName(QStringLiteral("shapeMenu"));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    inner->addLayout(row);
    // The order counts: the connections below, setIcons() and retranslate() all address these
    // buttons by index.
    const QStringList names {QStringLiteral("templateR"), QStringLiteral("templateL"), QStringLiteral("templateT"),
        QStringLiteral("pencil"), QStringLiteral("diagonals")};
    for (const QString& name : names) {
        QToolButton* item = iconButton(card, name);
        row->addWidget(item, 1);
        m_menuItems << item;
    }
    connect(m_menuItems[0], &QToolButton::clicked, this, [this] { applyTemplate(Template::R); });
    connect(m_menuItems[1], &QToolButton::clicked, this, [this] { applyTemplate(Template::L); });
    connect(m_menuItems[2], &QToolButton::clicked, this, [this] { applyTemplate(Template::T); });
    connect(m_menuItems[3], &QToolButton::clicked, this, [this] { startPencil(); });
    connect(m_menuItems[4], &QToolButton::clicked, this, [this] {
        // Ends a corner choice under way before the list opens, so no half-made diagonal is left
        // behind it.
        cancelDiagonalSelection();
        showDiagonalManager();
    });
    m_shapeMenu = card;
}

void RoomDataComplexEditWidget::buildWallPanel(QWidget* parent)
{
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(parent, &inner, 8);
    card->setObjectName(QStringLiteral("wallPanel"));
    auto* fields = new QHBoxLayout;
    // One filter serves the three fields and belongs to the card.
    auto* selectAll = new SelectAllOnClick(card);
    // The label and field are handed back through pointers to the members, so one lambda can build
    // the three columns.
    const auto addField = [&](QLabel** label, QLineEdit** field, const QString& name) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        *label = FormKit::textLabel(card, 11, false, true);
        *field = new QLineEdit(card);
        (*field)->setObjectName(name);
        (*field)->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        (*field)->installEventFilter(selectAll);
        column->addWidget(*label);
        column->addWidget(*field);
        fields->addLayout(column, 1);
    };
    addField(&m_lengthLabel, &m_length, QStringLiteral("wallLength"));
    addField(&m_radiusLabel, &m_radius, QStringLiteral("wallRadius"));
    addField(&m_heightLabel, &m_height, QStringLiteral("outlineHeight"));
    inner->addLayout(fields);
    // Length and radius take effect on Enter, whereas the height follows each change of its text
    // through heightTyped(). Enter in the height field therefore only gives up the focus.
    connect(m_length, &QLineEdit::returnPressed, this, [this] { submitLength(); });
    connect(m_radius, &QLineEdit::returnPressed, this, [this] { submitRadius(); });
    connect(m_height, &QLineEdit::returnPressed, this, [this] {
        m_height->clearFocus();
        setFocus();
    });
    connect(m_height, &QLineEdit::textChanged, this, [this](const QString& text) { heightTyped(text); });

    auto* insideRow = new QHBoxLayout;
    insideRow->addStretch(1);
    m_insideLabel = FormKit::textLabel(card, 13);
    m_insideSwitch = new QCheckBox(card);
    m_insideSwitch->setObjectName(QStringLiteral("insideSwitch"));
    insideRow->addWidget(m_insideLabel);
    insideRow->addWidget(m_insideSwitch);
    inner->addLayout(insideRow);
    // clicked, not toggled: refresh() calls setChecked(), which does not emit clicked, so showing
    // a wall's setting does not write it back.
    connect(m_insideSwitch, &QCheckBox::clicked, this, [this](bool on) { setInside(on); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    // Addressed by index as well, here and in setIcons(), retranslate() and refresh().
    const QStringList names {QStringLiteral("positionLock"), QStringLiteral("lengthLock"), QStringLiteral("addCorner"),
        QStringLiteral("deleteCorner")};
    for (const QString& name : names) {
        QToolButton* b = iconButton(card, name);
        buttons->addWidget(b, 1);
        m_wallButtons << b;
    }
    inner->addLayout(buttons);
    connect(m_wallButtons[0], &QToolButton::clicked, this, [this] { togglePositionLock(); });
    connect(m_wallButtons[1], &QToolButton::clicked, this, [this] { toggleLengthLock(); });
    connect(m_wallButtons[2], &QToolButton::clicked, this, [this] {
        m_worker->angleClick();
        refresh();
    });
    connect(m_wallButtons[3], &QToolButton::clicked, this, [this] {
        m_worker->basketClick();
        refresh();
    });
    m_wallPanel = card;
}

void RoomDataComplexEditWidget::buildBottomBar(QWidget* parent)
{
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(parent, &inner, 4);
    card->setObjectName(QStringLiteral("historyBar"));
    auto* row = new QHBoxLayout;
    inner->addLayout(row);
    m_undo = iconButton(card, QStringLiteral("undo"));
    m_redo = iconButton(card, QStringLiteral("redo"));
    m_undo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_redo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    row->addWidget(m_undo, 1);
    row->addWidget(m_redo, 1);
    connect(m_undo, &QToolButton::clicked, this, [this] { undo(); });
    connect(m_redo, &QToolButton::clicked, this, [this] { redo(); });
    m_bottomBar = card;
}

void RoomDataComplexEditWidget::buildHint(QWidget* parent)
{
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(parent, &inner, 10);
    card->setObjectName(QStringLiteral("diagonalHint"));
    auto* row = new QHBoxLayout;
    inner->addLayout(row);
    m_hintText = FormKit::textLabel(card, 14);
    m_hintText->setWordWrap(true);
    row->addWidget(m_hintText, 1);
    auto* close = new QToolButton(card);
    close->setObjectName(QStringLiteral("closeHint"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    row->addWidget(close);
    connect(close, &QToolButton::clicked, this, [this] { cancelDiagonalSelection(); });
    // Stays hidden until refresh() finds a diagonal being picked.
    card->hide();
    m_hint = card;
}

// The icons carry a fixed colour, so a theme change means making them again. Runs from start() and
// from changeEvent(), and needs the panels to exist.
void RoomDataComplexEditWidget::setIcons()
{
    const Theme theme = currentTheme(this);
    const QColor colour = theme.bodyText;
    const qreal ratio = devicePixelRatioF();
    const QStringList menu {
        ComplexIcons::rForm, ComplexIcons::lForm, ComplexIcons::tForm, ComplexIcons::pencil, ComplexIcons::timeline};
    // The captions and the hint's ✕ sit on cards, not on raised buttons: the
    // palette's button text (white in the light theme) would vanish there.
    const auto onCard = [colour](QToolButton* button) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, colour);
        button->setPalette(palette);
    };
    for (int i = 0; i < m_menuItems.size(); ++i) {
        m_menuItems[i]->setIcon(ComplexIcons::tinted(menu[i], colour, ratio));
        onCard(m_menuItems[i]);
    }
    // The close button has no member of its own and is found by its object name, which must stay
    // the same as in buildHint().
    if (auto* close = m_hint ? m_hint->findChild<QToolButton*>(QStringLiteral("closeHint")) : nullptr)
        onCard(close);
    // Kept as members, because refresh() swaps the two on each change and need not render the
    // drawings again.
    m_lockIcon = ComplexIcons::tinted(ComplexIcons::lock, colour, ratio);
    m_unlockIcon = ComplexIcons::tinted(ComplexIcons::unlock, colour, ratio);
    m_wallButtons[0]->setIcon(m_positionLock ? m_lockIcon : m_unlockIcon);
    m_wallButtons[1]->setIcon(m_lengthLock ? m_lockIcon : m_unlockIcon);
    m_wallButtons[2]->setIcon(ComplexIcons::tinted(ComplexIcons::angle, colour, ratio));
    m_wallButtons[3]->setIcon(ComplexIcons::tinted(ComplexIcons::trash, colour, ratio));
    m_undo->setIcon(ComplexIcons::tinted(ComplexIcons::undo, colour, ratio));
    m_redo->setIcon(ComplexIcons::tinted(ComplexIcons::redo, colour, ratio));
    m_finishPencil->setIcon(ComplexIcons::tinted(ComplexIcons::check, theme.onPrimary, ratio));
    m_finishPencil->setIconSize(QSize(24, 24));
}

void RoomDataComplexEditWidget::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->complex());
    m_saveButton->setText(loc->save());
    // Before start() only the title and the save button exist, so the rest of the captions would
    // have no widgets.
    if (!m_started)
        return;
    const QStringList menu {
        loc->room_add(), loc->l_shape(), loc->t_shape(), loc->custom_shape(), loc->complex_diagonals()};
    for (int i = 0; i < m_menuItems.size(); ++i)
        m_menuItems[i]->setText(menu[i]);
    const QString u = unit().shortName;
    m_lengthLabel->setText(loc->lengthWithUnit(u));
    m_radiusLabel->setText(loc->radiusWithUnit(u));
    m_heightLabel->setText(loc->heightWithUnit(u));
    m_insideLabel->setText(loc->inner_radius());
    m_wallButtons[0]->setText(loc->position());
    m_wallButtons[1]->setText(loc->sizes());
    m_wallButtons[2]->setText(loc->angle());
    m_wallButtons[3]->setText(loc->delete_());
    // The text depends on m_firstDiagonalPoint, so startDiagonalSelection() and
    // handleDiagonalTap() call this method after changing it.
    m_hintText->setText(m_firstDiagonalPoint ? loc->complex_diagonal_add_second() : loc->complex_diagonal_add_first());
    // An open list of diagonals holds captions too and is rebuilt in the new language.
    if (m_manager)
        fillDiagonalManager();
}

void RoomDataComplexEditWidget::changeEvent(QEvent* event)
{
    Page::changeEvent(event);
    if (m_started && event->type() == QEvent::PaletteChange)
        setIcons(); // the theme changed
}

void RoomDataComplexEditWidget::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    placeOverlays();
    // refresh() also tells the worker the new canvas size; before start() there is neither worker
    // nor canvas.
    if (m_worker && m_canvas)
        refresh();
}

// Places the panels by hand, since they float over the canvas and a layout would set them side by
// side. Does nothing before the canvas exists, so resizeEvent() may call it early.
void RoomDataComplexEditWidget::placeOverlays()
{
    if (!m_canvas)
        return;
    const QRect area = m_area->rect();
    m_canvas->setGeometry(area);
    const int margin = 8;
    const int width = area.width() - 2 * margin;
    // The two top panels share one place, and exactly one of them shows: the wall panel while a
    // wall is selected, otherwise the shape menu.
    QWidget* top = m_worker && m_worker->activeWall >= 1 ? m_wallPanel : m_shapeMenu;
    for (QWidget* panel : {m_shapeMenu, m_wallPanel}) {
        panel->setGeometry(margin, margin, width, panel->sizeHint().height());
        panel->setVisible(panel == top);
    }
    const int barHeight = m_bottomBar->sizeHint().height();
    m_bottomBar->setGeometry(margin, area.height() - barHeight - margin, width, barHeight);
    m_hint->setGeometry(16, 90, area.width() - 32, m_hint->sizeHint().height());
    // Drawn in this order: canvas, hint, bottom bar, top panel.
    m_hint->raise();
    m_bottomBar->raise();
    m_shapeMenu->raise();
    m_wallPanel->raise();
}

// ---------------------------------------------------------------- state to screen

void RoomDataComplexEditWidget::refresh()
{
    // The one way from the worker's state to the screen; methods that change the worker end here.
    // It fills the wall fields, switches and locks, then shows the panels that fit and repaints
    // the canvas.
    if (!m_worker)
        return;
    m_worker->canvasSize = {static_cast<double>(m_area->width()), static_cast<double>(m_area->height())};
    const LengthUnit u = unit();
    if (m_worker->activeWall > 0) {
        // Parts of the settings may be of the wrong kind. An unreadable radius is shown as zero,
        // just as the painter draws such a wall straight.
        const Json settings = m_worker->getWallSettings(m_worker->activeWall);
        double radius = 0.0;
        try {
            radius = OutlineData::wallRadius(settings, m_worker->activeWall);
        } catch (const std::exception&) {
            radius = 0.0;
        }
        m_fillingFields = true;
        // World units become metres and then the user's unit: a radius of 250 with a multiplier of
        // 1 is shown as 2.5.
        setControllerText(m_radius, measureFieldText(radius * u.multiplier / 100.0));
        setControllerText(
            m_length, measureFieldText(m_worker->activeWallPath.firstContourLength() * u.multiplier / 100.0));
        m_fillingFields = false;
        // A one-time signal from the worker. It is cleared at once, or each later refresh, such as
        // a drag step, would pull the focus back into the length field.
        if (m_worker->wallTapped) {
            m_worker->wallTapped = false;
            // placeOverlays() runs only further down, so the panel is shown here first: a hidden
            // field does not receive the focus at once.
            m_wallPanel->show();
            m_length->setFocus(Qt::OtherFocusReason);
            m_length->selectAll();
        }
        m_lengthLock = m_worker->isWallLengthLock(m_worker->activeWall);
        m_positionLock = m_worker->isWallPositionLock(m_worker->activeWall);
        const auto inside = settings.find("inside");
        // The kind is checked before reading, as get<bool>() throws on a value that is not a
        // boolean.
        m_inside = inside != settings.end() && inside->is_boolean() && inside->get<bool>();
        m_insideSwitch->setChecked(m_inside);
    }
    m_finishPencil->setVisible(m_worker->activePencil >= 1);
    m_hint->setVisible(m_diagonalSelection);
    // Keeps the view still while corners are being picked; taps still reach onTap().
    m_canvas->setGesturesEnabled(!m_diagonalSelection);
    m_wallButtons[0]->setIcon(m_positionLock ? m_lockIcon : m_unlockIcon);
    m_wallButtons[1]->setIcon(m_lengthLock ? m_lockIcon : m_unlockIcon);
    // Comes after the worker's state is read, since a wall selected or released changes which top
    // panel is due.
    placeOverlays();
    m_canvas->update();
}

// ---------------------------------------------------------------- shape menu

void RoomDataComplexEditWidget::applyTemplate(Template shape)
{
    if (!m_loaded)
        return;
    m_current = *m_worker->complex;
    // Starts from the data as loaded and replaces only the corners, so the other keys go back to
    // what they were on opening.
    Json data = m_complexData;
    data["points"] = templatePoints(shape);
    m_current.setData(data);
    try {
        // Measured before the worker is touched: if this throws, the selection and the outline in
        // the worker remain as they were.
        m_current.updateMeasures();
        // Cleared before the new corners go in, because the old wall and corner numbers refer to
        // the former shape.
        m_worker->activeWall = 0;
        m_worker->activePencil = 0;
        m_worker->activePoint = 0;
        m_worker->setComplex(m_current);
        m_worker->saveToHistory();
    } catch (const std::exception& e) {
        showError(l10n()->calc_error());
        devLog(QStringLiteral("RoomDataComplexEditWidget"), QString::fromUtf8(e.what()));
    }
    refresh();
}

void RoomDataComplexEditWidget::startPencil()
{
    if (!m_loaded)
        return;
    cancelDiagonalSelection();
    ComplexFields zoom;
    // Writes the present zoom into the outline as its scale factor before the worker takes it
    // back.
    zoom.mScaleFactor = m_worker->zoom();
    m_current = m_worker->complex->copyWith(zoom);
    try {
        m_worker->setComplex(m_current);
    } catch (const std::exception&) {
        return; // the worker's own copy was read before; cannot fail here
    }
    // Recorded before drawing starts, so the outline as it was has its own place in the history.
    m_worker->saveToHistory();
    m_worker->setActivePencil();
    refresh();
}

void RoomDataComplexEditWidget::endPencil()
{
    // Bound to the floating button, which shows only in pencil mode. The check keeps any other
    // call from ending a stroke that was never begun.
    if (!m_worker || m_worker->activePencil < 1)
        return;
    m_worker->endPencil();
    m_current = *m_worker->complex;
    refresh();
}

void RoomDataComplexEditWidget::undo()
{
    if (!m_loaded)
        return;
    m_worker->backHistory();
    // m_current is a copy, so it has to be taken again whenever the worker moves to another
    // outline.
    m_current = *m_worker->complex;
    refresh();
}

void RoomDataComplexEditWidget::redo()
{
    if (!m_loaded)
        return;
    m_worker->forvardHistory();
    m_current = *m_worker->complex;
    refresh();
}

// ---------------------------------------------------------------- wall panel

void RoomDataComplexEditWidget::submitLength()
{
    if (!m_loaded || m_worker->activeWall < 1)
        return;
    double typed = 0.0;
    try {
        typed = NumberHelper::stringToDouble(m_length->text());
    } catch (const NumberFormatError&) {
        // Puts the wall's real length back into the field.
        refresh(); // not a number: nothing changes
        return;
    }
    try {
        // From the user's unit to metres to world units: 2.5 with a multiplier of 1 is set as 250.
        // The worker may refuse a length with a LineError; the refresh below then shows the length
        // that holds.
        m_worker->setWallLength(typed / unit().multiplier * 100.0);
    } catch (const LineError&) {
        showError(l10n()->calc_error());
    }
    // The focus goes before the refresh, so the field is filled as one nobody is typing in.
    m_length->clearFocus();
    setFocus();
    refresh();
}

void RoomDataComplexEditWidget::submitRadius()
{
    if (!m_loaded || m_worker->activeWall < 1)
        return;
    // Reading and setting share one try, so a text that is no number skips setWallRadius() and the
    // refresh below restores the field.
    try {
        const double typed = NumberHelper::stringToDouble(m_radius->text());
        m_worker->setWallRadius(typed / unit().multiplier * 100.0);
    } catch (const NumberFormatError&) {
        // not a number: nothing changes
    }
    m_radius->clearFocus();
    setFocus();
    refresh();
}

void RoomDataComplexEditWidget::heightTyped(const QString& text)
{
    // Also called when receive() fills the field, which must not count as typing.
    if (m_fillingFields || !m_loaded || !m_worker->complex)
        return;
    double typed = 0.0;
    try {
        typed = NumberHelper::stringToDouble(text);
    } catch (const NumberFormatError&) {
        // Half-typed text arrives here with each keystroke, so it is passed over without a
        // message.
        return; // the height stays as it was
    }
    // Stored in metres, without the factor 100 that lengths and radii get. The worker's outline
    // and m_current are kept equal.
    m_worker->complex->height = typed / unit().multiplier;
    m_current.height = m_worker->complex->height;
    try {
        m_worker->complex->updateMeasures();
    } catch (const std::exception&) {
        // unreadable data keeps its measures
    }
    // The canvas's summary line shows the height, and the panels do not depend on it, so a repaint
    // is enough.
    m_canvas->update();
}

void RoomDataComplexEditWidget::setInside(bool on)
{
    if (!m_loaded || m_worker->activeWall < 1)
        return;
    m_inside = on;
    m_worker->setWallInside(m_worker->activeWall, on);
    refresh();
}

void RoomDataComplexEditWidget::togglePositionLock()
{
    if (!m_loaded || m_worker->activeWall < 1)
        return;
    // refresh() has read this flag from the selected wall, so turning it over gives the opposite
    // of that wall's own state.
    m_positionLock = !m_positionLock;
    m_worker->setWallPositionLock(m_worker->activeWall, m_positionLock);
    refresh();
}

void RoomDataComplexEditWidget::toggleLengthLock()
{
    if (!m_loaded || m_worker->activeWall < 1)
        return;
    m_lengthLock = !m_lengthLock;
    m_worker->setWallLengthLock(m_worker->activeWall, m_lengthLock);
    refresh();
}

// ---------------------------------------------------------------- taps, messages

void RoomDataComplexEditWidget::onTap(QPointF position)
{
    if (!m_loaded)
        return;
    // While a diagonal is being picked a tap chooses a corner and does not reach the worker's wall
    // selection.
    if (m_diagonalSelection) {
        handleDiagonalTap(position);
        return;
    }
    m_worker->onSingleTapUp({position.x(), position.y()});
    refresh();
}

void RoomDataComplexEditWidget::showMessage(const QString& text)
{
    // The earlier message is removed at once, so messages replace one another instead of waiting
    // their turn.
    if (m_snack)
        delete m_snack.data();
    m_lastMessage = text;
    m_snack = SnackBar::show(this, text, kMessageMs);
}

void RoomDataComplexEditWidget::showError(const QString& text)
{
    if (m_snack)
        delete m_snack.data();
    m_lastMessage = text;
    m_snack = SnackBar::showError(this, text, kMessageMs);
}

// ---------------------------------------------------------------- save and leave

void RoomDataComplexEditWidget::save()
{
    if (!m_loaded || m_closing)
        return;
    const ComplexEntity& outline = *m_worker->complex;
    // A missing area or height counts as zero. Either one keeps the page open with a message, and
    // nothing is sent to the bloc.
    if (outline.squareFloor.value_or(0.0) == 0.0) {
        showError(l10n()->add_room_drawing());
        return;
    }
    if (outline.height.value_or(0.0) == 0.0) {
        showError(l10n()->specify_height());
        return;
    }
    // Set before the pop, so willPop() does not also report leaving without saving.
    m_closing = true;
    if (AppScope* scope = AppScope::of(this)) {
        AnalyticsService& analytics = scope->container().analytics();
        if (m_index)
            analytics.logComplexShapeEdit(*m_index);
        else
            analytics.logComplexShapeAdd(QStringLiteral("complex_shape_saved"));
    }
    // loadStoredScale() reads this the next time, for an outline that has no scale of its own.
    m_preferences->setScale(outline.mScaleFactor.value_or(1.0));
    m_bloc->add(RoomEditComplexSaveEvent {m_index, outline, false});
    if (Navigator* nav = navigator())
        nav->pop();
}

// Lets the page go in each case. The event is sent once at most, and not after save() or
// closeOnFault(), which set m_closing themselves.
QCoro::Task<bool> RoomDataComplexEditWidget::willPop()
{
    // Leaving by a back action keeps nothing; the room editor is told.
    if (m_bloc && !m_closing) {
        m_closing = true;
        m_bloc->add(ComplexDoNotSaveExitEvent {});
    }
    co_return true;
}

// ---------------------------------------------------------------- diagonals

void RoomDataComplexEditWidget::showDiagonalManager()
{
    if (!m_loaded)
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("diagonalManager"));
    // Set before filling, because fillDiagonalManager() works on m_manager and returns when it is
    // null.
    m_manager = content;
    fillDiagonalManager();
    m_sheet = BottomSheet::show(this, content);
}

void RoomDataComplexEditWidget::fillDiagonalManager()
{
    // Builds the list from nothing each time: on opening, after a removal and after a change of
    // language.
    QWidget* content = m_manager;
    if (!content)
        return;
    const auto loc = l10n();
    // A widget takes a new layout only when the old one is gone. Deleting a layout leaves its
    // widgets in place, so they are removed separately, with deleteLater() because one of them may
    // still be delivering an event.
    delete content->layout();
    for (QWidget* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->deleteLater();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);
    const Theme theme = currentTheme(this);
    const qreal ratio = devicePixelRatioF();

    auto* header = new QHBoxLayout;
    QLabel* title = FormKit::textLabel(content, 16, true);
    title->setText(loc->complex_diagonals());
    header->addWidget(title, 1);
    auto* add = new QPushButton(ComplexIcons::tinted(ComplexIcons::plus, theme.primary, ratio), loc->add(), content);
    add->setObjectName(QStringLiteral("addDiagonal"));
    add->setFlat(true);
    header->addWidget(add);
    layout->addLayout(header);
    layout->addSpacing(12);
    connect(add, &QPushButton::clicked, this, [this] {
        // The sheet goes first, as the corners are picked by tapping the canvas.
        if (m_sheet)
            m_sheet->dismiss();
        startDiagonalSelection();
    });

    if (m_worker->diagonals.empty()) {
        QLabel* empty = FormKit::textLabel(content, 14, false, true);
        empty->setObjectName(QStringLiteral("diagonalsEmpty"));
        empty->setText(loc->complex_diagonals_empty());
        empty->setAlignment(Qt::AlignCenter);
        layout->addSpacing(24);
        layout->addWidget(empty);
        layout->addSpacing(24);
        return;
    }
    auto* list = new QWidget(content);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QString shortName = unit().shortName;
    for (size_t i = 0; i < m_worker->diagonals.size(); ++i) {
        const ComplexDiagonal d = m_worker->diagonals[i];
        if (i > 0) {
            auto* line = new QFrame(list);
            line->setFrameShape(QFrame::HLine);
            line->setFixedHeight(1);
            rows->addWidget(line);
        }
        auto* item = new QWidget(list);
        item->setObjectName(QStringLiteral("diagonalItem"));
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 6, 0, 6);
        auto* icon = new QLabel(item);
        icon->setPixmap(ComplexIcons::tinted(ComplexIcons::timeline, theme.bodyText, ratio).pixmap(QSize(24, 24)));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        QLabel* name = FormKit::textLabel(item, 15);
        name->setObjectName(QStringLiteral("diagonalTitle"));
        // Corners count from zero inside and from one on screen: 0 and 2 read "P1 – P3".
        name->setText(QStringLiteral("P%1 – P%2").arg(d.startIndex + 1).arg(d.endIndex + 1));
        QLabel* length = FormKit::textLabel(item, 13, false, true);
        length->setText(formatLength(d.length) + QLatin1Char(' ') + shortName);
        texts->addWidget(name);
        texts->addWidget(length);
        row->addLayout(texts, 1);
        auto* remove = new QToolButton(item);
        remove->setObjectName(QStringLiteral("removeDiagonal"));
        remove->setAutoRaise(true);
        remove->setIcon(ComplexIcons::tinted(ComplexIcons::trash, theme.bodyText, ratio));
        row->addWidget(remove);
        // The id is captured rather than the position, which shifts as soon as another diagonal is
        // removed.
        const QString id = d.id;
        connect(remove, &QToolButton::clicked, this, [this, id] {
            m_worker->removeDiagonal(id);
            refresh();
            // The rebuild removes the very button that was clicked, so it waits until this handler
            // has returned.
            QTimer::singleShot(0, this, [this] { fillDiagonalManager(); });
        });
        rows->addWidget(item);
    }
    auto* scroll = makeScrollArea(content);
    scroll->setWidget(list);
    // Half the window, but at least 120 pixels: a window of 800 allows 400, one of 200 still 120.
    // The minimum below lets a short list show whole and a long one scroll.
    scroll->setMaximumHeight(std::max(120, window()->height() / 2));
    scroll->setMinimumHeight(std::min(list->sizeHint().height(), scroll->maximumHeight()));
    layout->addWidget(scroll);
}

void RoomDataComplexEditWidget::startDiagonalSelection()
{
    // The first corner is forgotten before retranslate(), which chooses the hint by it.
    m_diagonalSelection = true;
    m_firstDiagonalPoint.reset();
    retranslate();
    refresh();
    showMessage(l10n()->complex_diagonal_add_first());
}

void RoomDataComplexEditWidget::cancelDiagonalSelection()
{
    // Also called when nothing is being picked, so it simply sets the idle state again; refresh()
    // then hides the hint and turns the gestures back on.
    m_diagonalSelection = false;
    m_firstDiagonalPoint.reset();
    if (m_started)
        refresh();
}

void RoomDataComplexEditWidget::handleDiagonalTap(QPointF position)
{
    const auto loc = l10n();
    // A corner's index from zero, or nothing when the tap met no corner. The first hit is
    // remembered; the second, if it is another corner, asks for the length.
    const std::optional<qint64> hit = m_worker->findNearestPointIndex({position.x(), position.y()});
    if (hit && m_firstDiagonalPoint) {
        // A diagonal needs two different corners, so tapping the first again keeps waiting for the
        // second.
        if (*hit == *m_firstDiagonalPoint)
            showMessage(loc->complex_diagonal_add_second());
        else
            promptDiagonalLength(*m_firstDiagonalPoint, *hit);
        return;
    }
    if (hit) {
        m_firstDiagonalPoint = hit;
        retranslate();
        refresh();
        showMessage(loc->complex_diagonal_add_second());
        return;
    }
    // A miss changes nothing and repeats the request that is due.
    showMessage(m_firstDiagonalPoint ? loc->complex_diagonal_add_second() : loc->complex_diagonal_add_first());
}

void RoomDataComplexEditWidget::promptDiagonalLength(qint64 start, qint64 end)
{
    // One dialog at a time; further taps are ignored while it is open.
    if (m_lengthDialog)
        return;
    const auto loc = l10n();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("diagonalLengthDialog"));
    dialog->setWindowTitle(loc->complex_diagonals());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    QLabel* title = FormKit::textLabel(dialog, 18, true);
    title->setText(loc->complex_diagonals());
    layout->addWidget(title);
    QLabel* label = FormKit::textLabel(dialog, 12, false, true);
    label->setText(loc->complex_diagonal_length_label(unit().shortName));
    layout->addWidget(label);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("diagonalLength"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Offers the length worked out from the outline as it stands, selected so that typing replaces
    // it.
    field->setText(formatLength(m_worker->getCurrentDiagonalLength(start, end)));
    field->selectAll();
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(loc->cancel(), QDialogButtonBox::RejectRole);
    QPushButton* saveButton = buttons->addButton(loc->save(), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancelDiagonal"));
    saveButton->setObjectName(QStringLiteral("saveDiagonal"));
    saveButton->setDefault(true);
    layout->addWidget(buttons);
    connect(cancel, &QPushButton::clicked, dialog, [this, dialog] {
        dialog->close();
        cancelDiagonalSelection();
    });
    // The button is not tied to accept(), so a refused or duplicate length leaves the dialog open
    // for another try.
    connect(saveButton, &QPushButton::clicked, dialog,
        [this, start, end, field] { saveDiagonalLength(start, end, field->text()); });
    // Covers leaving with Escape or the window's own close button, which end the picking just as
    // Cancel does.
    connect(dialog, &QDialog::rejected, this, [this] { cancelDiagonalSelection(); });
    m_lengthDialog = dialog;
    m_lengthDialogField = field;
    // open() returns at once, which is why the handlers above capture the two corners by value.
    dialog->open();
}

bool RoomDataComplexEditWidget::saveDiagonalLength(qint64 start, qint64 end, const QString& text)
{
    const std::optional<double> length = parseLength(text);
    devLog(kDiagonalTag,
        QStringLiteral("Parsed length: ") + (length ? QString::number(*length) : QStringLiteral("null"))
            + QStringLiteral(" from text: ") + text);
    // Unreadable text, zero and negative numbers are refused before the worker sees them.
    if (!length || !(*length > 0.0)) {
        devLog(kDiagonalTag,
            QStringLiteral("Invalid length: ") + (length ? QString::number(*length) : QStringLiteral("null")));
        showError(l10n()->calc_error());
        return false;
    }
    const bool added = m_worker->addDiagonal(start, end, *length);
    devLog(kDiagonalTag,
        QStringLiteral("Added: ") + (added ? QStringLiteral("true") : QStringLiteral("false"))
            + QStringLiteral(", start=") + QString::number(start) + QStringLiteral(", end=") + QString::number(end)
            + QStringLiteral(", length=") + QString::number(*length));
    if (!added) {
        showMessage(l10n()->complex_diagonals_duplicate());
        return false;
    }
    if (m_lengthDialog) {
        // The member is cleared and the signals are blocked before closing, because close() would
        // otherwise emit rejected and run the cancel path from within this method.
        QDialog* dialog = m_lengthDialog;
        m_lengthDialog = nullptr;
        dialog->blockSignals(true);
        dialog->close();
    }
    // Ends the picking before the outline changes, so gestures work again even if no variant fits.
    cancelDiagonalSelection();
    applyDiagonalAutomatically(start, end, *length);
    return true;
}

void RoomDataComplexEditWidget::applyDiagonalAutomatically(qint64 start, qint64 end, double length)
{
    Q_UNUSED(length);
    const auto loc = l10n();
    // The two corners are compared in either order, because the stored diagonal may name them the
    // other way round. Its stored length is the one used, not the argument.
    const auto it = std::find_if(m_worker->diagonals.begin(), m_worker->diagonals.end(), [&](const ComplexDiagonal& d) {
        return (d.startIndex == start && d.endIndex == end) || (d.startIndex == end && d.endIndex == start);
    });
    if (it == m_worker->diagonals.end()) {
        devLog(kDiagonalTag, QStringLiteral("Could not find diagonal after adding"));
        showError(loc->calc_error());
        return;
    }
    const std::vector<ComplexDiagonalVariant> variants = m_worker->buildDiagonalVariants(*it);
    devLog(kDiagonalTag, QStringLiteral("Built ") + QString::number(variants.size()) + QStringLiteral(" variants"));
    // Without a variant the outline stays as it is, but the diagonal remains in the list and is
    // still drawn.
    if (variants.empty()) {
        showMessage(loc->complex_diagonal_no_variants());
        refresh();
        return;
    }
    // The first variant is taken without asking, so the order in which the worker builds them
    // decides the result.
    m_worker->applyDiagonalVariant(variants.front());
    m_current = *m_worker->complex;
    refresh();
    showMessage(loc->done());
}
