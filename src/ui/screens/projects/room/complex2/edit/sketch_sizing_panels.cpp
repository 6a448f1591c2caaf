/*
 * Builds the two card strips with which a sketch's wall lengths and corner-to-corner diagonals are
 * typed in. A panel reads the editor into one config per card; a card passes its typed text back
 * through a callback, and the panel parses it, writes it into the sketch and calls the editor's
 * changed hook. The editor's refreshed signal brings both panels back to refresh(), which updates
 * the cards in place. State shared between panels lives in a child object of the editor, and a
 * panel that is no longer the live one there hides and ignores the editor. Editor fields must be
 * set before the hook is called, since refresh() reads them.
 */
#include "ui/screens/projects/room/complex2/edit/sketch_sizing_panels.h"

#include "core/helpers/measure_field_text.h"
#include "core/sketch/v2_geometry.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/sketch_icons.h"
#include "ui/themes/sketch_colours.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"
#include "ui/widgets/paged_carousel.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The height of a carousel's page row.
constexpr int kCarouselHeight = 110;
// Lengths up to this count as not set when a wall's field text is made, so a stored 0 shows an
// empty field.
constexpr double kSetLengthCm = 0.0001;

// The alpha goes into the name as well, so a translucent colour keeps its transparency in a style
// sheet.
QString colourName(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

// A length in the user's unit as a field shows it: a bare number that reads back as shown.
QString fieldText(double cm, double multiplier)
{
    // The multiplier is units per metre: 250 cm gives 2.5 with a multiplier of 1 and 250 with a
    // multiplier of 100. parseLength() is the inverse.
    return measureFieldText(cm / 100.0 * multiplier);
}

// Typed text in centimetres; none for no number.
std::optional<double> parseLength(RoomDataComplex2EditWidget& editor, const QString& text)
{
    const std::optional<double> raw = RoomDataComplex2EditWidget::parseRaw(text);
    // An infinite or NaN value is treated like text without a number, so it cannot get into the
    // sketch as a length.
    if (!raw || !std::isfinite(*raw))
        return std::nullopt;
    // Undoes fieldText(): 2.5 with a multiplier of 1 becomes 250 cm. The multiplier must not be
    // zero. A parsed zero comes out as 0 cm, which is not the same as no length.
    return *raw / editor.unitMultiplier() * 100.0;
}

void notifyChanged(RoomDataComplex2EditWidget& editor)
{
    // The hook may be unset, in which case the change stays in the editor and nobody is told.
    if (editor.editor().hooks.changed)
        editor.editor().hooks.changed();
}

QLabel* makeLabel(QWidget* parent, int pixelSize, bool bold, const QColor& colour)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    // The transparent background lets the paper and tint drawn by paintCard() show behind the
    // text.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colourName(colour)));
    return label;
}

QString fieldSheet(const QColor& border)
{
    const SketchColours c = SketchColours::standard();
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " padding: 3px 8px; selection-background-color: %4; }")
        .arg(colourName(c.sheet), colourName(c.wall), colourName(border), colourName(c.diagonal));
}

// The frame of a card: white paper, a border in `border`, optionally tinted and raised.
void paintCard(QWidget* card, const QColor& border, double width, const QColor& tint, bool raised)
{
    QPainter p(card);
    p.setRenderHint(QPainter::Antialiasing);
    // A raised card gives up 3 more pixels at the bottom, which is the room its shade needs below
    // the frame.
    const QRectF frame = QRectF(card->rect()).adjusted(6, 4, -6, raised ? -7 : -4);
    if (raised) {
        // Three faint layers overlap into a soft shade. The outermost, i = 3, reaches 1.5 px past
        // the sides and 3 px below the frame; the innermost, i = 1, reaches 0.5 px and 1 px. The
        // paper drawn next covers their middle.
        for (int i = 3; i >= 1; --i) {
            QColor shade = SketchColours::standard().wall;
            shade.setAlpha(14);
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawRoundedRect(frame.adjusted(-i * 0.5, i * 0.8, i * 0.5, i * 1.0), 12, 12);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(SketchColours::standard().sheet);
    p.drawRoundedRect(frame, 12, 12);
    if (tint.alpha() > 0) {
        p.setBrush(tint);
        p.drawRoundedRect(frame, 12, 12);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(border, width));
    // A pen is centred on its path, so the outline moves in by half its width: a 2 px border is
    // drawn 1 px inside and stays within the frame.
    p.drawRoundedRect(frame.adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
}

} // namespace

// ---------------------------------------------------------------- state

SketchSizingState& SketchSizingState::of(RoomDataComplex2EditWidget& editor)
{
    // The state is found as a direct child of the editor, so one editor has one state and no
    // separate member is needed for it.
    if (auto* state = editor.findChild<SketchSizingState*>(QString(), Qt::FindDirectChildrenOnly))
        return *state;
    // The editor becomes the parent and deletes the state, so the returned reference is good for
    // as long as the editor lives.
    return *new SketchSizingState(&editor);
}

// ---------------------------------------------------------------- done button

InlineDoneButton::InlineDoneButton(QColor color, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    // The button must not take focus: a press would otherwise move it off the field, whose
    // focusOutEvent() hides the button before the release that completes the click.
    setFocusPolicy(Qt::NoFocus);
    QFont bold = font();
    bold.setPixelSize(13);
    bold.setBold(true);
    setFont(bold);
}

void InlineDoneButton::setColor(QColor color)
{
    m_color = color;
    update();
}

QSize InlineDoneButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // The margin around the text is 12 px across and 6 px down in total.
    // SketchLengthField::placeDone() sizes the button from this.
    return {fm.horizontalAdvance(text()) + 12, fm.height() + 6};
}

void InlineDoneButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    QColor ink = m_color;
    if (isDown())
        ink = ink.darker(130);
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------- length field

SketchLengthField::SketchLengthField(QColor doneColor, QWidget* parent)
    : QLineEdit(parent)
    , m_done(new InlineDoneButton(doneColor, this))
{
    setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    m_done->hide();
    // Done and Enter both end in applied(), so a card has one signal to listen to.
    connect(m_done, &QAbstractButton::clicked, this, [this] { emit applied(); });
    connect(this, &QLineEdit::returnPressed, this, [this] { emit applied(); });
    // Typed or pasted: only what a length may hold stays.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes from user edits and not from setText(), so putting the filtered text
        // back does not run this again.
        const QString kept = filtered(text);
        if (kept == text)
            return;
        // The new cursor position is the number of kept characters left of the old one. Typing x
        // into 125 after the 2 gives 12x5 with the cursor at 3; the left part 12x filters to 12,
        // so the cursor goes to 2. This is worked out before setText(), which moves the cursor to
        // the end.
        const int cursor = static_cast<int>(filtered(text.left(cursorPosition())).size());
        setText(kept);
        setCursorPosition(std::clamp(cursor, 0, static_cast<int>(kept.size())));
    });
}

// Works character by character and does not check the number as a whole: "-1 234,5 m" becomes
// "1234,5", while "1.2,3" passes unchanged and is left to the parser.
QString SketchLengthField::filtered(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(','))
            kept.append(c);
    }
    return kept;
}

void SketchLengthField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Shown before placeDone(), which returns at once while the button is hidden.
    m_done->show();
    placeDone();
    emit focusChanged(true);
}

void SketchLengthField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_done->hide();
    // Gives the text back the width that placeDone() had reserved for the button.
    setTextMargins(0, 0, 0, 0);
    emit focusChanged(false);
}

void SketchLengthField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeDone();
}

void SketchLengthField::placeDone()
{
    // isHidden() asks whether the button itself was hidden, not whether it is on screen, so the
    // placing also works while a parent is not yet shown.
    if (m_done->isHidden())
        return;
    const QSize s = m_done->sizeHint();
    m_done->setGeometry(width() - s.width() - 4, (height() - s.height()) / 2, s.width(), s.height());
    // The right margin keeps a long number from running underneath the button.
    setTextMargins(0, 0, s.width(), 0);
}

// ---------------------------------------------------------------- wall card

WallLengthCard::WallLengthCard(Config config, const QWidget* scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_config(std::move(config))
{
    const SketchColours c = SketchColours::standard();
    setObjectName(QStringLiteral("wallCard%1").arg(m_config.edgeIndex));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 11, 18, 12);
    column->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_badge = makeLabel(this, 12, true, c.onAccent);
    m_badge->setFixedSize(22, 22);
    m_badge->setAlignment(Qt::AlignCenter);
    top->addWidget(m_badge);
    m_title = makeLabel(this, 14, true, c.wall);
    m_title->setMinimumWidth(0);
    // With the width hint ignored, a long title cannot widen the card; elideTitle() cuts it to the
    // space the layout leaves.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(m_title, 1);
    m_angle = makeLabel(this, 13, false, c.idle);
    top->addWidget(m_angle);
    column->addLayout(top);
    m_label = makeLabel(this, 11, false, c.idle);
    column->addWidget(m_label);
    m_field = new SketchLengthField(c.accent, this);
    m_field->setObjectName(QStringLiteral("wallLength"));
    column->addWidget(m_field);

    m_field->setText(initialText());
    // m_shownLengthCm is the length the field's text stands for. Whoever sets the text or accepts
    // it as typed has to update both, as setConfig() compares against it to decide whether to
    // rewrite the field.
    m_shownLengthCm = m_config.edge.lengthCm;
    connect(m_field, &SketchLengthField::applied, this, [this] { applySubmitted(); });
    connect(m_field, &SketchLengthField::focusChanged, this, [this](bool focused) {
        // Gaining the keyboard counts as a tap and makes this wall the active one, provided the
        // field really is the application's focus widget by then.
        if (focused && onTap && QApplication::focusWidget() == m_field)
            onTap();
    });
    restyle();
    retranslate();
    // Without a previous token any token counts as new, so a card created for the wall that is due
    // the keyboard asks for it too.
    handleFocusRequest(std::nullopt);
}

WallLengthCard::~WallLengthCard() = default;

QString WallLengthCard::initialText() const
{
    const std::optional<double>& cm = m_config.edge.lengthCm;
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives an empty field.
    if (!cm || !(*cm > kSetLengthCm))
        return {};
    return fieldText(*cm, m_config.unitMultiplier);
}

WallLengthCard::Status WallLengthCard::status() const
{
    // Being active outranks the length: an active wall shows the accent colour whether or not it
    // has been measured.
    if (m_config.isActive)
        return Status::active;
    return m_config.edge.hasConfirmedLength() ? Status::measured : Status::missing;
}

QColor WallLengthCard::statusColor() const
{
    const SketchColours c = SketchColours::standard();
    switch (status()) {
    case Status::active:
        return c.accent;
    case Status::missing:
        return c.unconfirmed;
    case Status::measured:
        return c.idle;
    }
    return c.idle;
}

void WallLengthCard::setConfig(Config config)
{
    // The old values are compared before the move below replaces them.
    const std::optional<int> previousToken = m_config.focusToken;
    const bool unitChanged = config.unitMultiplier != m_config.unitMultiplier || config.unitShort != m_config.unitShort;
    const bool angleChanged = config.edge.angleDeg != m_config.edge.angleDeg;
    const bool indexChanged = config.edgeIndex != m_config.edgeIndex;
    m_config = std::move(config);
    if (m_submitting) {
        // The text stays as typed; it stands for the length just stored.
        m_shownLengthCm = m_config.edge.lengthCm;
    } else if (m_config.edge.lengthCm != m_shownLengthCm || unitChanged) {
        // The text is rewritten just for a changed length or unit. A refresh for another reason,
        // such as a different active wall, leaves a half-typed number alone.
        m_field->setText(initialText());
        m_shownLengthCm = m_config.edge.lengthCm;
    }
    // status() reads the new configuration here, so comparing it with m_styledAs catches a wall
    // that became active, measured or missing since the last styling.
    if (m_styledAs != status() || unitChanged)
        restyle();
    if (unitChanged || angleChanged || indexChanged)
        retranslate();
    handleFocusRequest(previousToken);
}

void WallLengthCard::applySubmitted()
{
    // While this is set, a setConfig() arriving from inside the callback keeps the text: "2,50" in
    // metres is stored as 250 cm and still reads "2,50". A refresh that arrives after the callback
    // goes through the normal comparison.
    m_submitting = true;
    const QString text = m_field->text();
    if (onSubmitted)
        onSubmitted(text);
    m_submitting = false;
    m_shownLengthCm = m_config.edge.lengthCm;
}

void WallLengthCard::handleFocusRequest(std::optional<int> previousToken)
{
    // A token is answered once. Later refreshes carry the same number and return here, so they do
    // not pull the keyboard back to this card; a new hand-over has a higher number and gets
    // through.
    if (!m_config.focusToken || m_config.focusToken == previousToken)
        return;
    // After the carousel has placed the card. The keyboard arrives with the text
    // selected, as by Tab: what is typed next replaces the drawn length, not adds to it.
    QTimer::singleShot(0, this, [this] {
        // A field that already has the keyboard keeps its cursor and selection. The card is the
        // timer's context object, so the call is dropped if the card is deleted first.
        if (!m_field->hasFocus()) {
            m_field->setFocus(Qt::OtherFocusReason);
            m_field->selectAll();
        }
    });
}

void WallLengthCard::restyle()
{
    const Status s = status();
    m_styledAs = s;
    const QColor colour = statusColor();
    // A radius of 11 is half of the badge's fixed 22 px, which makes it a circle.
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 11px;")
                               .arg(colourName(SketchColours::standard().onAccent), colourName(colour)));
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colourName(colour)));
    m_field->setStyleSheet(fieldSheet(colour));
    m_field->setPlaceholderText(m_config.edge.hasConfirmedLength() ? QString() : QStringLiteral("?"));
    // The frame is painted from status() rather than styled, so it needs its own repaint.
    update();
}

void WallLengthCard::retranslate()
{
    const auto loc = currentAppLocalizations(m_scope ? m_scope : this);
    // Walls are counted from 0 in the sketch and from 1 on screen.
    const int number = m_config.edgeIndex + 1;
    m_badge->setText(QString::number(number));
    m_titleText = loc->complex2_wall_index(number);
    elideTitle();
    // Rounded to whole degrees for display: 89.6 shows as 90°. The angle in the configuration is
    // untouched.
    m_angle->setText(QString::number(std::lround(m_config.edge.angleDeg)) + QStringLiteral("°"));
    m_label->setText(loc->complex2_wall_length(m_config.unitShort));
    m_field->doneButton()->setText(loc->done());
}

void WallLengthCard::elideTitle()
{
    // Cut from the full title and not from the label's present text, so the missing part returns
    // when the card widens. The floor of 20 px covers a label that has hardly any width yet.
    m_title->setText(m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, std::max(m_title->width(), 20)));
}

void WallLengthCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideTitle();
}

void WallLengthCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void WallLengthCard::paintEvent(QPaintEvent*)
{
    const bool active = status() == Status::active;
    QColor tint = SketchColours::standard().accent;
    // An alpha of 0 makes paintCard() skip the tint, so an inactive card stays plain paper.
    tint.setAlpha(active ? 20 : 0);
    paintCard(this, statusColor(), active ? 2.0 : 1.0, tint, active);
}

// ---------------------------------------------------------------- diagonal card

DiagonalLengthCard::DiagonalLengthCard(Config config, const QWidget* scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_config(std::move(config))
{
    const SketchColours c = SketchColours::standard();
    // The name uses the sketch's zero-based corners while the title counts from 1: diag-0-2 is the
    // card titled P1 → P3.
    setObjectName(QStringLiteral("diag-%1-%2").arg(m_config.fromIndex).arg(m_config.toIndex));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 11, 18, 12);
    column->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(SketchIcons::tinted(SketchIcons::polyline, c.diagonal, devicePixelRatioF(), 18).pixmap(18, 18));
    top->addWidget(icon);
    m_title = makeLabel(this, 14, true, c.wall);
    top->addWidget(m_title, 1);
    m_drawn = makeLabel(this, 13, false, c.idle);
    top->addWidget(m_drawn);
    column->addLayout(top);
    m_label = makeLabel(this, 11, false, c.diagonal);
    column->addWidget(m_label);
    m_field = new SketchLengthField(c.diagonal, this);
    m_field->setObjectName(QStringLiteral("diagonalLength"));
    m_field->setStyleSheet(fieldSheet(c.diagonal));
    column->addWidget(m_field);

    m_field->setText(initialText());
    m_shownLengthCm = m_config.storedLengthCm;
    connect(m_field, &SketchLengthField::applied, this, [this] { applySubmitted(); });
    retranslate();
}

QString DiagonalLengthCard::initialText() const
{
    if (!m_config.storedLengthCm)
        return {};
    return fieldText(*m_config.storedLengthCm, m_config.unitMultiplier);
}

QString DiagonalLengthCard::drawnText() const
{
    return QStringLiteral("~") + fieldText(m_config.currentLengthCm, m_config.unitMultiplier) + QLatin1Char(' ')
        + m_config.unitShort;
}

void DiagonalLengthCard::setConfig(Config config)
{
    // The corners are not compared, because the panel builds new cards when the open corner or its
    // targets change.
    const bool textsChanged = config.currentLengthCm != m_config.currentLengthCm
        || config.unitMultiplier != m_config.unitMultiplier || config.unitShort != m_config.unitShort;
    m_config = std::move(config);
    // Set by applySubmitted() and used up by the next configuration, whether that comes during the
    // callback or after it. The text then stays as typed, and the stored length is taken as the
    // shown one below.
    if (m_justSubmitted)
        m_justSubmitted = false;
    else if (m_config.storedLengthCm != m_shownLengthCm)
        m_field->setText(initialText());
    m_shownLengthCm = m_config.storedLengthCm;
    if (textsChanged)
        retranslate();
}

void DiagonalLengthCard::applySubmitted()
{
    m_justSubmitted = true;
    const QString text = m_field->text();
    // Storing can lead to a rebuild of the panel, which deletes its cards, this one included. The
    // guard keeps the code after the callback from touching a deleted field.
    QPointer<DiagonalLengthCard> self(this);
    if (onSubmitted)
        onSubmitted(text);
    if (self)
        m_field->clearFocus();
}

void DiagonalLengthCard::retranslate()
{
    const auto loc = currentAppLocalizations(m_scope ? m_scope : this);
    m_title->setText(QStringLiteral("P%1 → P%2").arg(m_config.fromIndex + 1).arg(m_config.toIndex + 1));
    m_drawn->setText(drawnText());
    m_label->setText(loc->complex2_diagonal_length_label(m_config.unitShort));
    m_field->doneButton()->setText(loc->done());
}

void DiagonalLengthCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void DiagonalLengthCard::paintEvent(QPaintEvent*)
{
    paintCard(this, SketchColours::standard().diagonal, 1.5, Qt::transparent, false);
}

// ---------------------------------------------------------------- walls carousel

WallsCarouselPanel::WallsCarouselPanel(RoomDataComplex2EditWidget& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_state(SketchSizingState::of(editor))
{
    setObjectName(QStringLiteral("wallsCarousel"));
    // Must come before refresh() below, which hides a panel that is not the live one. It also
    // retires the previous panel, whose refresh and page handlers check the same pointer.
    m_state.livePanel = this;
    const V2SketchEditor& e = editor.editor();
    // Parented to the state and not to this panel, so the next walls panel finds the same pager on
    // the same page. An active wall below zero starts it at page 0.
    if (!m_state.wallsPager)
        m_state.wallsPager = new PageController(std::max(0, e.activeWall), 0.78, true, &m_state);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 6);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    header->setSpacing(10);
    m_heading = new QLabel(this);
    QFont bold = m_heading->font();
    bold.setPixelSize(15);
    bold.setBold(true);
    m_heading->setFont(bold);
    header->addWidget(m_heading);
    m_count = new QLabel(this);
    QFont small = m_count->font();
    small.setPixelSize(13);
    m_count->setFont(small);
    m_count->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(m_count, 1);
    column->addLayout(header);
    m_carousel = new PagedCarousel(m_state.wallsPager, this);
    m_carousel->setFixedHeight(kCarouselHeight);
    column->addWidget(m_carousel);
    connect(m_carousel, &PagedCarousel::pageChanged, this, [this](int page) {
        V2SketchEditor& ed = m_editor.editor();
        // The equality test ends the round trip: refresh() moves the carousel to the active wall,
        // and the page change this causes has nothing left to report. The other tests stop a panel
        // on its way out from changing the active wall.
        if (ed.mode != V2EditorMode::sizing || ed.activeWall == page || m_state.livePanel != this)
            return;
        ed.activeWall = page;
        notifyChanged(m_editor);
    });
    connect(&editor, &RoomDataComplex2EditWidget::refreshed, this, &WallsCarouselPanel::refresh);
    refresh();
}

// The index must be a valid wall, as it is not checked here. The edge is copied, so a card works
// on a snapshot until its next setConfig().
WallLengthCard::Config WallsCarouselPanel::configOf(int index) const
{
    const V2SketchEditor& e = m_editor.editor();
    WallLengthCard::Config config;
    config.edge = e.sketch.edges[static_cast<size_t>(index)];
    config.edgeIndex = index;
    config.isActive = index == e.activeWall;
    config.unitMultiplier = m_editor.unitMultiplier();
    config.unitShort = m_editor.unitShort();
    // One wall at most gets the token; the other cards are configured without one and leave the
    // keyboard alone.
    if (index == m_state.wallFocusIndex)
        config.focusToken = m_state.wallFocusToken;
    return config;
}

WallLengthCard* WallsCarouselPanel::card(int index) const
{
    return index >= 0 && index < static_cast<int>(m_cards.size()) ? m_cards[static_cast<size_t>(index)] : nullptr;
}

void WallsCarouselPanel::refresh()
{
    const V2SketchEditor& e = m_editor.editor();
    if (e.mode != V2EditorMode::sizing || m_state.livePanel != this) {
        hide(); // on its way out
        return;
    }
    const int edges = static_cast<int>(e.sketch.edges.size());
    // Cards belong to positions, not to particular walls, so surplus ones go from the end. If the
    // second of five walls is removed, the fifth card is deleted and the first four are configured
    // again. m_cards and the carousel's pages must shrink together.
    while (static_cast<int>(m_cards.size()) > edges) {
        delete m_carousel->takeLastPage();
        m_cards.pop_back();
    }
    int withLength = 0;
    for (int i = 0; i < edges; ++i) {
        if (e.sketch.edges[static_cast<size_t>(i)].hasConfirmedLength())
            ++withLength;
        if (i < static_cast<int>(m_cards.size())) {
            m_cards[static_cast<size_t>(i)]->setConfig(configOf(i));
            continue;
        }
        auto* card = new WallLengthCard(configOf(i), &m_editor, m_carousel);
        // Capturing i is enough because a card keeps its position for life; the wall at that
        // position is looked up when the callback runs.
        card->onTap = [this, i] {
            V2SketchEditor& ed = m_editor.editor();
            if (ed.activeWall == i)
                return;
            ed.activeWall = i;
            notifyChanged(m_editor);
        };
        card->onSubmitted = [this, i](const QString& text) { submitWallLength(i, text); };
        m_cards.push_back(card);
        m_carousel->addPage(card);
    }
    const auto loc = currentAppLocalizations(&m_editor);
    m_heading->setText(loc->complex2_fab_walls());
    m_count->setText(loc->complex2_walls_with_lengths(withLength, edges));
    // The carousel follows the active wall (a swipe, a submit, the pop-over's Length).
    if (e.activeWall >= 0 && e.activeWall < edges && m_carousel->currentPage() != e.activeWall) {
        // The first refresh jumps, so a newly opened panel does not scroll into place; later
        // changes of the active wall are animated.
        if (m_shown)
            m_carousel->animateToPage(e.activeWall);
        else
            m_carousel->jumpToPage(e.activeWall);
    }
    m_shown = true;
}

void WallsCarouselPanel::submitWallLength(int index, const QString& text)
{
    V2SketchEditor& e = m_editor.editor();
    const int edges = static_cast<int>(e.sketch.edges.size());
    if (index < 0 || index >= edges)
        return;
    const std::optional<double> length = parseLength(m_editor, text);
    const bool hasNext = index + 1 < edges;
    // A typed length moves this wall's end and every corner after it along the
    // walls' drawn directions; the contour is not closed again.
    e.sketch.edges[static_cast<size_t>(index)].lengthCm = length;
    // With four walls, submitting index 1 makes wall 2 active, points the focus at it and raises
    // the token. Submitting index 3 keeps wall 3 active and sets the focus index to -1, so no card
    // is asked to take the keyboard.
    e.activeWall = hasNext ? index + 1 : index;
    m_state.wallFocusIndex = hasNext ? index + 1 : -1;
    if (hasNext)
        ++m_state.wallFocusToken;
    notifyChanged(m_editor); // the carousel moves on to the next card, which takes the keyboard
    if (!hasNext) {
        // Focus is cleared just when it lies inside this editor, so a widget elsewhere in the
        // application keeps the keyboard.
        if (QWidget* focused = QApplication::focusWidget(); focused && m_editor.isAncestorOf(focused))
            focused->clearFocus();
    }
}

void WallsCarouselPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

// ---------------------------------------------------------------- diagonals carousel

DiagonalsCarouselPanel::DiagonalsCarouselPanel(RoomDataComplex2EditWidget& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_state(SketchSizingState::of(editor))
{
    setObjectName(QStringLiteral("diagonalsCarousel"));
    m_state.livePanel = this;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 6);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 8, 0);
    m_heading = new QLabel(this);
    QFont bold = m_heading->font();
    bold.setPixelSize(15);
    bold.setBold(true);
    m_heading->setFont(bold);
    header->addWidget(m_heading, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("diagonalsClose"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    m_close = close;
    // Needs m_close, which is why it is assigned just before.
    tintClose();
    connect(m_close, &QAbstractButton::clicked, this, [this] { closeDiagonalMode(); });
    header->addWidget(m_close);
    column->addLayout(header);
    // A fresh pager each time a corner's diagonals open, on the first target.
    m_pager = new PageController(0, 0.85, true, this);
    m_carousel = new PagedCarousel(m_pager, this);
    m_carousel->setFixedHeight(kCarouselHeight);
    column->addWidget(m_carousel);
    connect(m_carousel, &PagedCarousel::pageChanged, this, [this](int page) {
        V2SketchEditor& ed = m_editor.editor();
        // As in the walls panel, an unchanged page or a panel that is no longer live leaves the
        // editor alone. The page is a position in m_targets, not a corner number.
        if (ed.mode != V2EditorMode::diagonal || ed.diagonalTargetIndex == page || m_state.livePanel != this)
            return;
        ed.diagonalTargetIndex = page; // the canvas previews this diagonal
        notifyChanged(m_editor);
    });
    connect(&editor, &RoomDataComplex2EditWidget::refreshed, this, &DiagonalsCarouselPanel::refresh);
    refresh();
}

// Left to QObject, the children would be deleted after this body, with the pager, made earlier,
// ahead of the carousel. The walls panel needs no such step, since its pager belongs to the shared
// state.
DiagonalsCarouselPanel::~DiagonalsCarouselPanel()
{
    // The carousel goes first: it reads the pager.
    delete m_carousel;
    m_carousel = nullptr;
}

DiagonalLengthCard* DiagonalsCarouselPanel::card(int index) const
{
    return index >= 0 && index < static_cast<int>(m_cards.size()) ? m_cards[static_cast<size_t>(index)] : nullptr;
}

DiagonalLengthCard::Config DiagonalsCarouselPanel::configOf(int target) const
{
    const V2Sketch& sketch = m_editor.editor().sketch;
    // m_from must be set; refresh() assigns it before any card is configured.
    const int from = *m_from;
    DiagonalLengthCard::Config config;
    config.fromIndex = from;
    config.toIndex = target;
    for (const V2Diagonal& d : sketch.diagonals) {
        // A diagonal has no direction here: one stored from 0 to 2 also fills the card from 2 to
        // 0. Without a match the stored length stays unset and the field is empty.
        if ((d.fromIndex == from && d.toIndex == target) || (d.fromIndex == target && d.toIndex == from)) {
            config.storedLengthCm = d.lengthCm;
            break;
        }
    }
    config.currentLengthCm = V2Geometry::currentDiagonalLengthCm(sketch, from, target);
    config.unitMultiplier = m_editor.unitMultiplier();
    config.unitShort = m_editor.unitShort();
    return config;
}

void DiagonalsCarouselPanel::rebuild()
{
    // Emptied before the pages are deleted, so m_cards does not hold pointers to deleted cards.
    m_cards.clear();
    while (m_carousel->count() > 0)
        delete m_carousel->takeLastPage();
    for (int target : m_targets) {
        auto* card = new DiagonalLengthCard(configOf(target), &m_editor, m_carousel);
        // The callback keeps the corner itself, not the card's page, as storeDiagonal() expects a
        // corner.
        card->onSubmitted = [this, target](const QString& text) { storeDiagonal(target, text); };
        m_cards.push_back(card);
        m_carousel->addPage(card);
    }
    // The editor's target index is limited to the pages there are: 5 with three cards gives page
    // 2. With no cards the upper bound is held at 0, which keeps the clamp's range valid.
    m_carousel->jumpToPage(std::clamp(m_editor.editor().diagonalTargetIndex, 0, std::max(0, m_carousel->count() - 1)));
}

void DiagonalsCarouselPanel::refresh()
{
    const V2SketchEditor& e = m_editor.editor();
    if (e.mode != V2EditorMode::diagonal || !e.diagonalFrom || m_state.livePanel != this) {
        hide(); // on its way out
        return;
    }
    const std::vector<int> targets = V2Geometry::diagonalTargets(e.sketch, *e.diagonalFrom);
    // m_from starts unset, so the first refresh that gets this far always builds the cards. With
    // the same corner and targets the cards are kept, and with them any text being typed.
    if (e.diagonalFrom != m_from || targets != m_targets) {
        // Another corner: its own cards from its first target.
        m_from = e.diagonalFrom;
        m_targets = targets;
        rebuild();
    } else {
        for (size_t k = 0; k < m_cards.size(); ++k)
            m_cards[k]->setConfig(configOf(m_targets[k]));
    }
    m_heading->setText(currentAppLocalizations(&m_editor)->complex2_diagonals_from(*m_from + 1));
    m_close->setToolTip(currentAppLocalizations(&m_editor)->close());
}

void DiagonalsCarouselPanel::storeDiagonal(int target, const QString& text)
{
    V2SketchEditor& e = m_editor.editor();
    if (!m_from)
        return;
    const int from = *m_from;
    const std::optional<double> length = parseLength(m_editor, text);
    std::vector<V2Diagonal>& diagonals = e.sketch.diagonals;
    // Looks for the pair in both directions, as configOf() does, so that a second entry for the
    // same two corners is not added from the other end.
    const auto found = std::find_if(diagonals.begin(), diagonals.end(), [&](const V2Diagonal& d) {
        return (d.fromIndex == from && d.toIndex == target) || (d.fromIndex == target && d.toIndex == from);
    });
    // A measurement only: no corner moves for it.
    if (length) {
        // A new diagonal runs from the open corner to the target; an existing one keeps its stored
        // direction and just gets the new length.
        if (found == diagonals.end())
            diagonals.push_back(V2Diagonal {from, target, length});
        else
            found->lengthCm = length;
    } else if (found != diagonals.end()) {
        diagonals.erase(found);
    }
    // Sent even when there was no number and nothing to erase. A refresh that follows also clears
    // the card's m_justSubmitted.
    notifyChanged(m_editor);
}

void DiagonalsCarouselPanel::closeDiagonalMode()
{
    V2SketchEditor& e = m_editor.editor();
    // Mode, corner and target are reset together before the hook is called, so the refresh it
    // brings sees the editor fully back in sizing mode and this panel hides itself.
    e.mode = V2EditorMode::sizing;
    e.diagonalFrom.reset();
    e.diagonalTargetIndex = 0;
    notifyChanged(m_editor);
}

void DiagonalsCarouselPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The heading and tooltip are set in refresh(), so a new language goes through it; the cards
    // handle the same event for their own texts.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    else if (event->type() == QEvent::PaletteChange)
        tintClose();
}

void DiagonalsCarouselPanel::tintClose()
{
    // The colour is drawn into the icon, so it has to be made again when the palette changes.
    m_close->setIcon(
        SketchIcons::tinted(SketchIcons::close, currentTheme(&m_editor).bodyText, devicePixelRatioF(), 20));
}

// ---------------------------------------------------------------- builders

QWidget* buildWallsCarousel(RoomDataComplex2EditWidget& editor)
{
    // Created without a parent, so the caller has to place it in a widget or delete it.
    return new WallsCarouselPanel(editor);
}

QWidget* buildDiagonalsCarousel(RoomDataComplex2EditWidget& editor)
{
    // Without an open corner there is nothing to measure from, and the caller must expect null.
    if (!editor.editor().diagonalFrom)
        return nullptr;
    return new DiagonalsCarouselPanel(editor);
}
