/*
 * Draws a submit button that stays enabled while loading, because only the action decides whether
 * it can be pressed. The setters store their value and repaint, through refresh() where the action
 * or the loading flag changes. The loading text is cached and fetched again on a language change;
 * refresh() uses its width to place the spinner, and paintEvent() places the text from the
 * spinner.
 */
#include "ui/widgets/my_button.h"

#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

MyButton::MyButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_spinner(new CircularProgress(20, 2.5, this))
{
    m_spinner->setColour(Qt::white);
    m_spinner->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    m_loadingText = currentAppLocalizations(this)->loading();
    refresh();
}

void MyButton::setLabel(const QString& label)
{
    m_label = label;
    setText(label);
    update();
}

void MyButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    refresh();
}

void MyButton::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void MyButton::refresh()
{
    // The loading flag is left out on purpose: a click during loading still runs the action if one
    // is attached.
    setEnabled(static_cast<bool>(m_action));
    m_spinner->setVisible(m_loading);
    const QFontMetrics metrics(font());
    // With a spinner of 20 and a text of 60 the row is 20 + 8 + 60 + 36 = 124, so in a width of
    // 324 the spinner starts at 100.
    const int rowWidth = m_spinner->width() + 8 + metrics.horizontalAdvance(m_loadingText) + 36;
    m_spinner->move((width() - rowWidth) / 2, (height() - m_spinner->height()) / 2);
    update();
}

void MyButton::resizeEvent(QResizeEvent* event)
{
    // The spinner's place depends on the button's size, so each resize works it out again.
    QAbstractButton::resizeEvent(event);
    refresh();
}

void MyButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_loadingText = currentAppLocalizations(this)->loading();
        refresh();
    }
    QAbstractButton::changeEvent(event);
}

void MyButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme theme = currentTheme(this);
    QColor fill = theme.primary;
    if (!isEnabled())
        fill.setAlphaF(0.6);
    else if (isDown())
        fill = fill.darker(115);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 3, 3);
    p.fillPath(path, fill);
    p.setPen(Qt::white);
    QFont font = this->font();
    font.setPixelSize(16);
    p.setFont(font);
    if (m_loading) {
        // right() is the last column inside the spinner: one at 100 with a width of 20 gives 119,
        // and the text starts at 127.
        const QRect textRect(m_spinner->geometry().right() + 8, 0, width(), height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_loadingText);
        return;
    }
    p.drawText(rect(), Qt::AlignCenter, m_label);
}
