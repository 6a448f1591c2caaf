/*
 * Offers three contact channels in a vertically centred column: a gradient button and two tappable
 * cards, each opening its own address through openExternalLink(). The addresses are read from
 * AppConfig at the tap, not when the page is built. The constructor assembles the column and
 * attaches the drawer; retranslate() then supplies the bar title, the headline and the knowledge
 * base title, which are empty until it runs.
 */
#include "ui/screens/about/support_screen.h"

#include "core/services/app_config.h"
#include "l10n/app_localizations.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/external_link.h"
#include "ui/widgets/max_gradient_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// A contact card: bordered and filled in its colour, the icon over the bold title;
// the whole card reacts to a tap.
class SupportCard : public QFrame {
public:
    // Colours, shadow and picture are fixed here from the arguments and the theme of the moment;
    // afterwards only the title can change, through setTitle().
    SupportCard(
        const QString& title, const QString& icon, const QColor& colour, std::function<void()> action, QWidget* parent)
        : QFrame(parent)
        , m_action(std::move(action))
    {
        // The name limits the style rule to this frame. QLabel derives from QFrame, so a bare
        // QFrame rule would also draw the border around the picture and the title.
        setObjectName(QStringLiteral("supportCard"));
        setCursor(Qt::PointingHandCursor);
        // The fill is the card colour at alpha 28 of 255, about 11 percent. It needs HexArgb
        // because a plain name() drops the alpha: #102030 is written as #1c102030.
        QColor light = colour;
        light.setAlpha(28);
        setStyleSheet(
            QStringLiteral("QFrame#supportCard { border: 2px solid %1; border-radius: 12px; background: %2; }")
                .arg(colour.name(), light.name(QColor::HexArgb)));
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 2);
        QColor shade = currentTheme(this).shadow;
        shade.setAlpha(50);
        shadow->setColor(shade);
        setGraphicsEffect(shadow);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(16);
        auto* picture = new QLabel(this);
        // The pixel ratio is the one known during construction; the pixmap is not drawn again if
        // it changes later.
        picture->setPixmap(SvgPicture::pixmap(icon, QSize(40, 40), devicePixelRatioF()));
        layout->addWidget(picture, 0, Qt::AlignHCenter);
        m_title = new QLabel(title, this);
        QFont font = m_title->font();
        font.setPixelSize(22);
        font.setBold(true);
        m_title->setFont(font);
        m_title->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;").arg(colour.name()));
        layout->addWidget(m_title, 0, Qt::AlignHCenter);
    }

    void setTitle(const QString& title) { m_title->setText(title); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tap counts on release, and only inside the card, so dragging off before letting go
        // cancels it. An empty action is tested for because calling an empty std::function throws.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
    QLabel* m_title = nullptr;
};

} // namespace

SupportScreen::SupportScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(16, 16, 16, 16), 0);
    QWidget* content = scroll.content;
    auto* column = scroll.column;
    // Together with the stretch after the last card, this keeps the entries in the middle when the
    // page is taller than they are.
    column->addStretch();
    m_headline = new QLabel(content);
    QFont font = m_headline->font();
    font.setPixelSize(32);
    m_headline->setFont(font);
    m_headline->setAlignment(Qt::AlignCenter);
    column->addWidget(m_headline);
    column->addSpacing(40);
    m_max = new MaxGradientButton(content);
    // The brand's name is the same in every language.
    m_max->setLabel(QStringLiteral("MAX"));
    m_max->setPicture(QStringLiteral("assets/images/icons/white/max.svg"));
    m_max->setRadius(12);
    // The button sits inside the page, so the captured page pointer is valid whenever the button
    // can fire.
    m_max->setAction([this] { openExternalLink(this, AppConfig::maxSupportUrl()); });
    column->addWidget(m_max);
    column->addSpacing(20);
    m_whatsapp = new SupportCard(
        QStringLiteral("WhatsApp"), QStringLiteral("assets/images/icons/colored/whatsapp.svg"),
        currentTheme(this).whatsapp, [this] { openExternalLink(this, AppConfig::whatsappSupportUrl()); }, content);
    column->addWidget(m_whatsapp);
    column->addSpacing(20);
    // The title stays empty here because, unlike the two brand names, it is translated.
    m_knowledgeBase = new SupportCard(
        QString(), QStringLiteral("assets/images/icons/colored/telegram.svg"), currentTheme(this).knowledgeBase,
        [this] { openExternalLink(this, AppConfig::knowledgeBaseUrl()); }, content);
    column->addWidget(m_knowledgeBase);
    column->addStretch();
    layout->addWidget(scroll.area);
    m_drawer = DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::support));
}

void SupportScreen::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->support());
    m_headline->setText(l->support());
    // The member is a plain QWidget because SupportCard is local to this file. The cast is valid
    // as long as the constructor puts a SupportCard there.
    static_cast<SupportCard*>(m_knowledgeBase)->setTitle(l->support_knowledge_base());
}
