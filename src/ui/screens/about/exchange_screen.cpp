/*
 * Shows one centred panel with an icon, a title and a wrapped text below the app bar. The
 * constructor builds the widget tree and leaves both labels empty; retranslate() fills them, and
 * resizeEvent() sets the margins around the panel from the page width. The two helper widgets read
 * the theme at each paint, whereas the shadow colour is read once, during construction.
 */
#include "ui/screens/about/exchange_screen.h"

#include "l10n/app_localizations.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Works on a copy, so the theme's own colour keeps its alpha.
QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// The rounded panel: a diagonal wash from the primary colour to the surface, with a
// thin primary border.
class ComingSoonPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme theme = currentTheme(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel is taken off each side because the pen is centred on the path: in a panel
        // 100 wide the path runs from 0.5 to 99.5, and the 1-pixel border stays whole.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, withAlpha(theme.primary, 20));
        gradient.setColorAt(1, theme.card);
        QPainterPath shape;
        shape.addRoundedRect(box, 28, 28);
        // The card colour goes down first because the gradient starts at alpha 20 of 255, about 8
        // percent; with the gradient alone, whatever lies behind the panel would show through at
        // the top left.
        p.fillPath(shape, theme.card);
        p.fillPath(shape, gradient);
        p.setPen(QPen(withAlpha(theme.primary, 45), 1));
        p.drawPath(shape);
    }
};

class IconTile : public QWidget {
public:
    explicit IconTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(96, 96);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(currentTheme(this).primary, 28));
        p.drawRoundedRect(QRectF(rect()), 24, 24);
        // Taking 24 off each side of the 96-pixel tile leaves a 48 by 48 square for the picture.
        SvgPicture::paint(
            p, QStringLiteral("assets/images/icons/colored/exchange.svg"), QRectF(rect()).adjusted(24, 24, -24, -24));
    }
};

} // namespace

ExchangeScreen::ExchangeScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    auto* scroll = makeScrollArea(this);
    m_area = new QWidget(scroll);
    auto* centre = new QVBoxLayout(m_area);
    centre->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_panel = new ComingSoonPanel(m_area);
    // The panel has stretch 1 against 0 for the spacers, so it takes the width first; beyond 560
    // the rest is shared by the two sides.
    m_panel->setMaximumWidth(560);
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 10);
    QColor shade = currentTheme(this).shadow;
    shade.setAlpha(18);
    shadow->setColor(shade);
    m_panel->setGraphicsEffect(shadow);
    row->addWidget(m_panel, 1);
    row->addStretch();
    centre->addLayout(row);
    centre->addStretch();

    auto* inner = new QVBoxLayout(m_panel);
    inner->setContentsMargins(28, 28, 28, 28);
    inner->setSpacing(0);
    inner->addWidget(new IconTile(m_panel), 0, Qt::AlignHCenter);
    inner->addSpacing(24);
    m_title = new QLabel(m_panel);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(28);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    inner->addWidget(m_title);
    inner->addSpacing(12);
    m_subtitle = new QLabel(m_panel);
    QFont bodyFont = m_subtitle->font();
    bodyFont.setPixelSize(16);
    m_subtitle->setFont(bodyFont);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    inner->addWidget(m_subtitle);

    // The layout must already be set here: a widget that gets its layout after setWidget() would
    // not become visible.
    scroll->setWidget(m_area);
    layout->addWidget(scroll);
    m_drawer = DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::exchange));
}

void ExchangeScreen::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->exchange());
    m_title->setText(l->exchange_coming_soon_title());
    // The colour is written into the HTML, so the text takes on another theme's colour only when
    // this method runs again. Alpha 180 is b4 in hex: #202020 becomes #b4202020.
    const QColor body = withAlpha(currentTheme(this).bodyText, 180);
    // Both places are filled in one arg() call, so a "%1" inside the translated text is not
    // replaced, and the escaping keeps "<" or "&" in it from being read as markup.
    m_subtitle->setText(QStringLiteral("<p style=\"line-height: 150%; color: %1;\">%2</p>")
                            .arg(body.name(QColor::HexArgb), l->exchange_coming_soon_subtitle().toHtmlEscaped()));
}

void ExchangeScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // The page's own width decides, so a scroll bar inside the area does not change the margin.
    // Without one, a page 600 wide leaves 600 - 2 * 20 = 560, just the panel's maximum.
    const int margin = outerMargin(width());
    m_area->layout()->setContentsMargins(margin, margin, margin, margin);
}
