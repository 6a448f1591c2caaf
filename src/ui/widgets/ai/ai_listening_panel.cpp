/*
 * Shows a floating card near the bottom of a window with a microphone picture, a title, a hint
 * and, once there is some, the recognised text. The card is a child of that window and watches its
 * resize events, so it keeps its margins and its distance from the bottom edge. Changes of text or
 * window size lead to one placement routine, while language, palette and style changes lead to one
 * routine that refreshes wording and colours.
 */
#include "ui/widgets/ai/ai_listening_panel.h"

#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"
#include "ui/widgets/ai/ai_icons.h"
#include "ui/widgets/page.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kSideMargin = 16;
constexpr int kRadius = 16;
constexpr int kIconSide = 22;
} // namespace

// The window must not be null: it becomes the parent that owns the card, and its events are
// filtered here. The gap is the distance kept between the card's bottom edge and the window's.
AiListeningPanel::AiListeningPanel(QWidget* window, int bottomGap)
    : QWidget(window)
    , m_bottomGap(bottomGap)
{
    setObjectName(QStringLiteral("aiListeningPanel"));
    // Mouse events pass through to whatever lies beneath, so the card can cover other widgets
    // without taking their presses or releases.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconSide, kIconSide);
    row->addWidget(m_icon);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("aiListeningTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    row->addWidget(m_title, 1);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("aiListeningHint"));
    QFont hintFont = m_hint->font();
    hintFont.setPointSizeF(hintFont.pointSizeF() * 0.85);
    m_hint->setFont(hintFont);
    row->addWidget(m_hint);
    column->addLayout(row);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("aiListeningText"));
    m_text->setWordWrap(true);
    // A hidden label takes no room in the layout, so the card starts as high as its heading row
    // alone.
    m_text->hide();
    column->addWidget(m_text);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);

    // Placement follows the window only through this filter, since a child widget is not told when
    // its parent is resized.
    window->installEventFilter(this);
    // The wording has to be set before placing, because the card's height is measured from its
    // labels.
    retranslate();
    place();
}

void AiListeningPanel::setRecognizedText(const QString& text)
{
    // Text and visibility change first, as the height measured afterwards depends on both. Empty
    // text hides the label and the card shrinks back to its heading row.
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
    place();
}

QString AiListeningPanel::recognizedText() const
{
    return m_text->text();
}

void AiListeningPanel::retranslate()
{
    const std::shared_ptr<AppLocalizations> loc = currentAppLocalizations(this);
    const Theme theme = currentTheme(this);
    // The picture is a finished pixmap with its colour baked in, so it has to be drawn anew
    // whenever the theme changes.
    m_icon->setPixmap(aiIconPixmap(AiIcon::mic, kIconSide, theme.danger, devicePixelRatioF()));
    m_title->setText(loc->voice_input_listening());
    m_hint->setText(loc->ai_release_to_send());
    // Only the labels receive the changed palettes. Setting one on the card itself would raise
    // another palette change and lead back into this method.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, theme.bodyText);
    m_title->setPalette(palette);
    m_text->setPalette(palette);
    QPalette hintPalette = palette;
    hintPalette.setColor(QPalette::WindowText, theme.secondaryText);
    m_hint->setPalette(hintPalette);
}

void AiListeningPanel::place()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    // A window narrower than the two margins together, 32 pixels, gives a width of 0 rather than a
    // negative one.
    const int width = std::max(0, window->width() - 2 * kSideMargin);
    // Wrapped text makes the height depend on the width; while that label is hidden, the plain
    // size hint is enough.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    // The bottom edge stays fixed and longer text grows the card upwards. In a 400 by 800 window
    // with a gap of 100, a card 60 high is 368 wide and starts at y = 640.
    setGeometry(kSideMargin, window->height() - m_bottomGap - height, width, height);
    raise();
}

void AiListeningPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is read at each paint, so the background needs no stored copy. The corners
    // outside the rounding stay transparent.
    painter.setBrush(currentTheme(this).card);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

bool AiListeningPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has already updated the window's size when this event arrives, so placing can read it at
    // once. The event is passed on and the window still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void AiListeningPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange)
        retranslate();
    QWidget::changeEvent(event);
}
