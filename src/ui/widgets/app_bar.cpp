/*
 * Paints a page's top bar and keeps its back button in step with the navigator around it. The
 * navigator is looked up when the bar is shown; from then on its stackChanged signal, like
 * setLeading, runs updateBackButton, which decides whether the button is visible. Colours come
 * from the palette: paintEvent fills with Highlight, and the arrow is redrawn in HighlightedText
 * after a palette or language change. Text and menu buttons go through addAction into a nested
 * trailing layout.
 */
#include "ui/widgets/app_bar.h"

#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

// The arrow is drawn in a 24-unit square and scaled to each pixmap: at 48 pixels the factor is 2,
// so the 2-unit pen becomes 4 pixels wide and the tip at (5, 12) lands on (10, 24). QIcon then
// picks the pixmap that suits the requested size.
QIcon backArrowIcon(const QColor& colour)
{
    QIcon icon;
    for (int size : {24, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 24.0, size / 24.0);
        QPen pen(colour, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawLine(QPointF(5.5, 12), QPointF(19.5, 12));
        QPainterPath head;
        head.moveTo(12, 5);
        head.lineTo(5, 12);
        head.lineTo(12, 19);
        painter.drawPath(head);
        // The painter must let go of the pixmap before it is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

AppBar::AppBar(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_back(new QToolButton(this))
    , m_title(new QLabel(this))
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("AppBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setForegroundRole(QPalette::HighlightedText);
    m_layout->setContentsMargins(4, 0, 8, 0);
    m_layout->setSpacing(8);

    m_back->setObjectName(QStringLiteral("AppBarBack"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(24, 24));
    m_back->setFixedSize(48, 48);
    m_back->setFocusPolicy(Qt::TabFocus);
    m_back->setVisible(false);
    connect(m_back, &QToolButton::clicked, this, [this] {
        // The signal goes out before the navigator is asked to pop; for a bar outside a navigator
        // it is the click's whole effect.
        Q_EMIT backRequested();
        if (Navigator* navigator = Navigator::of(this))
            navigator->maybePop();
    });

    m_title->setObjectName(QStringLiteral("AppBarTitle"));
    m_title->setForegroundRole(QPalette::HighlightedText);
    QFont font = m_title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    m_title->setTextFormat(Qt::PlainText);

    // The bar's colours come from the palette's primary pair, also under an
    // application style sheet that colours labels in general.
    setStyleSheet(QStringLiteral("QLabel#AppBarTitle { color: palette(highlighted-text); background: transparent; }"
                                 "QToolButton#AppBarBack { border: none; background: transparent; }"));

    m_layout->addWidget(m_back);
    m_layout->addSpacing(8);
    m_layout->addWidget(m_title, 1);
    m_layout->addLayout(m_actions);
    retranslate();
}

AppBar::AppBar(const QString& title, QWidget* parent)
    : AppBar(parent)
{
    setTitle(title);
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::setLeading(QWidget* leading)
{
    // Deletion waits for the event loop, so a leading control can be replaced from its own click
    // handler. A null argument leaves the QPointer empty, and updateBackButton may then show the
    // back button again.
    if (m_leading)
        m_leading->deleteLater();
    m_leading = leading;
    if (leading)
        m_layout->insertWidget(0, leading);
    updateBackButton();
}

void AppBar::addAction(QWidget* action)
{
    m_actions->addWidget(action);
}

QSize AppBar::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), kHeight);
}

void AppBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
}

void AppBar::showEvent(QShowEvent* event)
{
    // The bar may be built before it is placed under a navigator, so the lookup is repeated at
    // each show. The button is updated as well, since connecting alone reports only later stack
    // changes.
    connectNavigator();
    updateBackButton();
    QWidget::showEvent(event);
}

void AppBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        m_back->setIcon(backArrowIcon(palette().color(QPalette::HighlightedText)));
    QWidget::changeEvent(event);
}

void AppBar::retranslate()
{
    m_back->setToolTip(currentAppLocalizations(this)->back());
    m_back->setAccessibleName(m_back->toolTip());
    m_back->setIcon(backArrowIcon(palette().color(QPalette::HighlightedText)));
}

void AppBar::connectNavigator()
{
    Navigator* navigator = Navigator::of(this);
    // Showing again under the same navigator must not connect a second time, or one stack change
    // would run updateBackButton twice.
    if (m_watchedNavigator == navigator)
        return;
    if (m_watchedNavigator)
        disconnect(m_watchedNavigator, nullptr, this, nullptr);
    m_watchedNavigator = navigator;
    if (navigator)
        connect(navigator, &Navigator::stackChanged, this, &AppBar::updateBackButton);
}

void AppBar::updateBackButton()
{
    const Navigator* navigator = Navigator::of(this);
    m_back->setVisible(!m_leading && navigator && navigator->canPop());
}

QPushButton* AppBar::addTextAction()
{
    auto* button = new QPushButton(this);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: transparent; border: none; font-weight: bold; "
                       "padding: 0 12px; }"));
    addAction(button);
    return button;
}

QToolButton* AppBar::addMenuButton()
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("mainMenu"));
    button->setText(QStringLiteral("⋮"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 22px; padding: 0 10px; } "
                                         "QToolButton::menu-indicator { image: none; width: 0; }"));
    button->setMenu(new QMenu(button));
    addAction(button);
    return button;
}
