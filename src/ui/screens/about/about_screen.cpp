/*
 * Lays out the information page in one scrolling column: a sideways row of cards, two features,
 * then the messenger and social links. The constructor and its build methods create the widgets
 * without words and keep pointers to them; retranslate() then fills in the texts by position. That
 * makes the order in which widgets are appended to the member lists a contract between building
 * and translating. Card buttons run actions taken from AboutData, while the contact buttons open
 * their configured addresses directly.
 */
#include "ui/screens/about/about_screen.h"

#include "core/services/app_config.h"
#include "l10n/app_localizations.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/external_link.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using FormKit::textLabel;

// A card of 330 × 440 with rounded corners: the configured picture behind it, or
// our own gradient when none is configured or it cannot be read.
class AboutCard : public QWidget {
public:
    explicit AboutCard(QWidget* parent)
        : QWidget(parent)
    {
        // Painting takes its measures from this fixed size, and buildCards() sizes its scroll area
        // for the same 440 pixels of height.
        setFixedSize(330, 440);
        const QString picture = AppConfig::aboutCardPicture();
        // A failed load leaves the pixmap null, which is the same state as no picture at all, so
        // paintEvent() needs just one test to choose the gradient.
        if (!picture.isEmpty())
            m_picture.load(picture);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 15, 15);
        // The clip has to be set before any drawing: it rounds the corners of the picture and the
        // gradient alike, and trims the circles that run past the edge.
        p.setClipPath(shape);
        if (!m_picture.isNull()) {
            // The picture is enlarged or reduced until it covers the card, then centred. A square
            // one of 1000 × 1000 becomes 440 × 440 and is drawn at x = (330 - 440) / 2 = -55,
            // losing 55 pixels on either side.
            const QPixmap scaled = m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
            return;
        }
        QLinearGradient gradient(0, 0, width(), height());
        // The theme is looked up at each paint rather than stored, so a repaint uses the colours
        // current at that moment.
        const Theme theme = currentTheme(this);
        gradient.setColorAt(0, theme.heroStart);
        gradient.setColorAt(1, theme.heroEnd);
        p.fillRect(rect(), gradient);
        p.setPen(Qt::NoPen);
        QColor glow = theme.onPrimary;
        // 28 of 255 is about 11 % opacity, enough to lighten the gradient without hiding it.
        glow.setAlpha(28);
        p.setBrush(glow);
        // With a width of 330 the centre lies at x = 264, so a radius of 110 reaches x = 374 and y
        // = -40, and the clip cuts the circle at the top and right.
        p.drawEllipse(QPointF(width() * 0.8, 70), 110, 110);
        p.drawEllipse(QPointF(40, 150), 60, 60);
    }

private:
    QPixmap m_picture;
};

// Makes a filled messenger button with an icon and no text; the caller connects it and
// retranslate() labels it.
QPushButton* brandButton(QWidget* parent, const QString& icon, const QColor& colour)
{
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(SvgPicture::pixmap(icon, QSize(25, 25), 2.0)));
    button->setIconSize(QSize(25, 25));
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    // QColor::name() writes #rrggbb, so any alpha in the given colour is dropped here.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 5px;"
                                         " font-size: 14px; padding: 8px; }")
                              .arg(colour.name(), currentTheme(parent).onPrimary.name()));
    return button;
}

// Makes a flat, full-width row whose icon and left-aligned text are drawn by the button itself,
// while the chevron is a child label placed over it.
QPushButton* socialRow(QWidget* parent, const QString& icon)
{
    auto* row = new QPushButton(parent);
    row->setIcon(QIcon(SvgPicture::pixmap(icon, QSize(28, 28), 2.0)));
    row->setIconSize(QSize(28, 28));
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; text-align: left;"
                                      " font-size: 17px; padding: 10px 0; }"));
    auto* chevron = new QLabel(QStringLiteral("›"), row);
    chevron->setProperty("textRole", QStringLiteral("secondary"));
    QFont font = chevron->font();
    font.setPixelSize(22);
    chevron->setFont(font);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 4, 0);
    // The stretch pushes the chevron to the right edge, away from the button's own text. A plain
    // label passes mouse presses on to its parent, so clicking the chevron still presses the row.
    layout->addStretch();
    layout->addWidget(chevron);
    return row;
}

} // namespace

// Returns the cards in display order, with texts in the context's current language. The actions
// keep the raw context pointer and must not outlive that widget; AboutScreen passes itself and
// stores them in its own member.
QList<AboutData> AboutData::getAboutData(QWidget* context)
{
    const auto l = currentAppLocalizations(context);
    const QString picture = AppConfig::aboutCardPicture();
    // The inner lambda copies the link because the outer parameter is gone by the time a button is
    // clicked. The address is therefore fixed when the list is built, not when it is opened.
    auto open = [context](QString link) { return [context, link] { openExternalLink(context, link); }; };
    return {
        {picture, l->welcome_subtitle_3(), l->business_features(), l->knowledge_base_question(), l->to_knowledge_base(),
            open(AppConfig::knowledgeBaseUrl())},
        // The article has no link of its own: its button is shown and opens nothing.
        {picture, l->welcome_subtitle_2(), l->increase_conversion(), l->share_experience(), l->read_article(), [] {}},
        {picture, l->welcome_subtitle_4(), l->community_description(), l->join_community(), l->go_to_community(),
            open(AppConfig::channelUrl())},
        {picture, l->need_help(), l->help_description(), l->help_us_improve(), l->to_support_chat(),
            open(AppConfig::channelUrl())},
    };
}

AboutScreen::AboutScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(12, 12, 12, 12), 10);
    layout->addWidget(scroll.area);

    m_title = textLabel(scroll.content, 25, true);
    scroll.column->addWidget(m_title);
    // buildCards() returns its widget for the column, whereas the two build calls further down
    // append to the column themselves, so the order of these statements is the order on the page.
    scroll.column->addWidget(buildCards(scroll.content));
    m_subtitle = textLabel(scroll.content, 25, true);
    scroll.column->addWidget(m_subtitle);
    buildFeatures(scroll.content, scroll.column);
    buildContacts(scroll.content, scroll.column);
    // Takes up spare height at the end, so on a tall window the content stays together at the top.
    scroll.column->addStretch();

    m_drawer = DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::about));
}

// The four cards of what the program does, side by side in a row that scrolls.
QWidget* AboutScreen::buildCards(QWidget* content)
{
    const Theme theme = currentTheme(this);
    auto* cardsScroll = makeScrollArea(content);
    // The row keeps its own width instead of being fitted to the view: four cards of 330 and three
    // gaps of 10 make 1350 pixels, and a narrower view scrolls.
    cardsScroll->setWidgetResizable(false);
    cardsScroll->setFixedHeight(440 + 14);
    cardsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cardsRow = new QWidget(cardsScroll);
    auto* cards = new QHBoxLayout(cardsRow);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    // The count must match the list from getAboutData(), because retranslate() uses that list's
    // size to index the labels and buttons made here.
    for (int i = 0; i < 4; ++i) {
        auto* card = new AboutCard(cardsRow);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(15, 15, 15, 15);
        inner->setSpacing(4);
        // Keeps the upper part of the card free of text, so the picture or the circles stay
        // visible.
        inner->addSpacing(180);
        QLabel* title = textLabel(card, 18);
        QLabel* subtitle = textLabel(card, 14);
        QLabel* description = textLabel(card, 14);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.onPrimary)));
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.onHeroSecondary)));
        description->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.onHeroSecondary)));
        inner->addWidget(title);
        inner->addWidget(subtitle);
        inner->addWidget(description);
        // The stretch moves the button to the bottom of the card however long the texts are, and
        // the spacing after it guarantees a gap of at least 10 pixels.
        inner->addStretch();
        inner->addSpacing(10);
        auto* button = new QPushButton(card);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                             " border-radius: 5px; font-size: 20px; padding: 10px; }")
                                  .arg(theme.primary.name(), theme.onPrimary.name()));
        // The click looks the action up by index, so retranslate() can replace the actions without
        // reconnecting. Until it has run the list is empty, and the size check makes a click do
        // nothing.
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (i < m_cardActions.size() && m_cardActions[i])
                m_cardActions[i]();
        });
        inner->addWidget(button);
        m_cards << card;
        // Three labels per card in this order: retranslate() finds them at 3 * i, 3 * i + 1 and 3
        // * i + 2.
        m_cardTexts << title << subtitle << description;
        m_cardButtons << button;
        cards->addWidget(card);
    }
    // Must follow the filling of the row: with resizing off, the scroll area gives the widget its
    // size hint at this call, and an empty row would stay too small.
    cardsScroll->setWidget(cardsRow);
    return cardsScroll;
}

// The two features, each with its picture and a divider under it.
void AboutScreen::buildFeatures(QWidget* content, QVBoxLayout* list)
{
    for (const QString& icon : {QStringLiteral("assets/images/icons/colored/check.svg"),
             QStringLiteral("assets/images/icons/colored/devices.svg")}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* picture = new QLabel(content);
        picture->setPixmap(SvgPicture::pixmap(icon, QSize(32, 32), devicePixelRatioF()));
        picture->setAlignment(Qt::AlignTop);
        row->addWidget(picture, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        QLabel* title = textLabel(content, 18);
        QLabel* text = textLabel(content, 14, false, true);
        QLabel* last = textLabel(content, 14, false, true);
        texts->addWidget(title);
        texts->addWidget(text);
        texts->addWidget(last);
        // The stretch factor gives the texts all the width the picture leaves.
        row->addLayout(texts, 1);
        list->addLayout(row);
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        list->addWidget(divider);
        // Appends title, text and last line for each feature, six labels in all, matching the flat
        // array in retranslate().
        m_features << title << text << last;
    }
}

// The messenger buttons and the social networks.
void AboutScreen::buildContacts(QWidget* content, QVBoxLayout* list)
{
    m_contactTitle = textLabel(content, 25, true);
    m_contactSubtitle = textLabel(content, 16, false, true);
    list->addWidget(m_contactTitle);
    list->addWidget(m_contactSubtitle);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_whatsapp
        = brandButton(content, QStringLiteral("assets/images/icons/white/whatsapp.svg"), currentTheme(this).whatsapp);
    m_telegram
        = brandButton(content, QStringLiteral("assets/images/icons/white/telegram.svg"), currentTheme(this).telegram);
    // These addresses are read from the configuration at each click, unlike those of the cards.
    connect(m_whatsapp, &QPushButton::clicked, this, [this] { openExternalLink(this, AppConfig::communityChatUrl()); });
    connect(m_telegram, &QPushButton::clicked, this, [this] { openExternalLink(this, AppConfig::channelUrl()); });
    // Equal stretch factors share the row's width between both buttons, whatever the length of
    // their labels.
    buttons->addWidget(m_whatsapp, 1);
    buttons->addWidget(m_telegram, 1);
    list->addLayout(buttons);
    list->addSpacing(45);
    m_socialTitle = textLabel(content, 16, false, true);
    list->addWidget(m_socialTitle);
    m_instagram = socialRow(content, QStringLiteral("assets/images/icons/colored/instagram.svg"));
    m_youtube = socialRow(content, QStringLiteral("assets/images/icons/colored/youtube.svg"));
    connect(m_instagram, &QPushButton::clicked, this, [this] { openExternalLink(this, AppConfig::instagramUrl()); });
    connect(m_youtube, &QPushButton::clicked, this, [this] { openExternalLink(this, AppConfig::youtubeUrl()); });
    list->addWidget(m_instagram);
    list->addWidget(m_youtube);
}

// Sets every text of the page on the existing widgets, so it can run again after a language change
// without rebuilding anything.
void AboutScreen::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->about());
    const QList<AboutData> cards = AboutData::getAboutData(this);
    // Without clearing, a second run would append four more actions, and the buttons would go on
    // using the old ones at indexes 0 to 3.
    m_cardActions.clear();
    for (int i = 0; i < cards.size(); ++i) {
        // For example, the third card (i = 2) fills labels 6, 7 and 8 and button 2.
        m_cardTexts[3 * i]->setText(cards[i].title);
        m_cardTexts[3 * i + 1]->setText(cards[i].subtitle);
        m_cardTexts[3 * i + 2]->setText(cards[i].description);
        m_cardButtons[i]->setText(cards[i].buttonText);
        m_cardActions << cards[i].action;
    }
    m_title->setText(l->about_app_title());
    m_subtitle->setText(l->about_app_subtitle());
    const QString features[]
        = {l->about_app_card_title1(), l->about_app_card_subtitle1(), l->about_app_card_last_title1(),
            l->about_app_card_title2(), l->about_app_card_subtitle2(), l->about_app_card_last_title2()};
    // Two features of three labels each; entries 0 to 2 belong to the first and 3 to 5 to the
    // second.
    for (int i = 0; i < 6; ++i)
        m_features[i]->setText(features[i]);
    m_contactTitle->setText(l->about_app_contact_title());
    m_contactSubtitle->setText(l->about_app_contact_subtitle());
    m_whatsapp->setText(l->watsapp());
    m_telegram->setText(l->telegram());
    m_socialTitle->setText(l->about_app_social_title());
    m_instagram->setText(l->instagram());
    m_youtube->setText(l->about_app_social_youtube());
}
