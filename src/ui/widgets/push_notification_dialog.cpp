/*
 * Shows one push message as a frameless modal card and lets the user leave it only once the
 * message is marked read. The constructor builds the widgets and measures the card; the buttons
 * and Esc then start coroutines with a common first step, markRead(), which awaits the store. Only
 * on success does the caller close the dialog and open what was asked for. The dialog or the page
 * stack may be destroyed during that await, so the coroutines watch them through QPointer and test
 * them after resuming. m_leaving keeps a second exit from starting while one is under way.
 */
#include "ui/widgets/push_notification_dialog.h"

#include "core/helpers/web_url.h"
#include "core/services/url_launcher.h"
#include "domain/repositories/push_store.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/push/push_detail_screen.h"
#include "ui/screens/push/push_look.h"
#include "ui/themes/theme.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"
#include "ui/widgets/push_video_view.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Widest the dialog gets, and the width its text is cut to before a real one is known.
constexpr int kMaxWidth = 400;
constexpr int kTextLines = 3;

// A wrapped text cut after a number of lines, the last one ending in an ellipsis.
class ClampedLabel : public QLabel {
public:
    ClampedLabel(QString text, int lines, QWidget* parent)
        : QLabel(parent)
        , m_full(std::move(text))
        , m_lines(lines)
    {
        // As wide as it is given, whatever its lines: they are cut to that width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(1);
        // The first cut assumes the widest dialog; resizeEvent() repeats it with the real width.
        clamp(kMaxWidth);
    }
    // The uncut text, since text() returns only the lines shown.
    QString fullText() const { return m_full; }

protected:
    // The height set by clamp() can bring another resize, but the width and so the cut stay the
    // same, and it settles.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        clamp(width());
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // The style sheet's font arrives after construction.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            clamp(width() > 1 ? width() : kMaxWidth);
    }

private:
    // Lays the text out afresh at the given width and puts the rows into the label as separate
    // lines. It starts from m_full each time, because text() holds the version already cut and a
    // wider label has to get its words back.
    void clamp(int width)
    {
        const QFontMetrics metrics(font());
        QTextLayout layout(m_full, font());
        layout.beginLayout();
        QStringList shown;
        for (int line = 0; line < m_lines; ++line) {
            QTextLine row = layout.createLine();
            // A text that ends before the limit gives an invalid row here, so fewer lines are
            // shown and nothing is elided.
            if (!row.isValid())
                break;
            row.setLineWidth(width);
            // The last permitted row takes everything from its start to the end of the text, not
            // just what fits, so that elidedText() sees there is more and adds the ellipsis.
            // simplified() folds line breaks in that remainder into spaces, which keeps it on one
            // line.
            if (line == m_lines - 1) {
                const QString rest = m_full.mid(row.textStart()).simplified();
                shown << metrics.elidedText(rest, Qt::ElideRight, width);
            } else {
                shown << m_full.mid(row.textStart(), row.textLength()).trimmed();
            }
        }
        layout.endLayout();
        setText(shown.join(QLatin1Char('\n')));
        // The height follows the rows really shown: with a line spacing of 20, two rows give 42
        // and three give 62.
        setFixedHeight(metrics.lineSpacing() * static_cast<int>(shown.size()) + 2);
    }

    QString m_full;
    int m_lines;
};

// Header look for a message type. An empty icon tells buildHeader() to draw the bell instead of a
// character.
struct Kind {
    QColor colour;
    QString icon;
};

// The type is compared in lower case, so "Warning" and "warning" both give orange. A missing type
// becomes an empty string and, like an unknown one, ends in blue-grey without an icon.
Kind kindOf(const PushEntity& message, const Theme& theme)
{
    const QString type = message.type.value_or(QString()).toLower();
    if (type == QLatin1String("info"))
        return {theme.hues.blue, QStringLiteral("i")};
    if (type == QLatin1String("warning"))
        return {theme.hues.orange, QStringLiteral("!")};
    if (type == QLatin1String("error"))
        return {theme.hues.red, QStringLiteral("×")};
    return {theme.hues.blueGrey, QString()};
}

// The colours go into the button's own style sheet, so the link and details buttons can follow the
// kind of the message.
QPushButton* hueButton(const QString& text, const QColor& colour, const QColor& textColour, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; }").arg(Theme::css(colour), Theme::css(textColour)));
    return button;
}

} // namespace

// The dialog's parent is the window of `over`, while `over` itself is watched through a QPointer
// because it may go away first. build() comes last, as it reads both m_message and m_over.
PushNotificationDialog::PushNotificationDialog(PushEntity message, QWidget* over)
    : QDialog(over ? over->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , m_message(std::move(message))
    , m_over(over)
{
    setObjectName(QStringLiteral("pushNotificationDialog"));
    // Keeps the area outside the card's rounded corners see-through instead of filling it with a
    // square background.
    setAttribute(Qt::WA_TranslucentBackground);
    // Modal: a click outside it does not close it.
    setModal(true);
    build();
}

// Returns the header for build() to place in the card and sets m_headerClose on the way. Theme and
// language come from the page stack while it exists, otherwise from the dialog itself.
QWidget* PushNotificationDialog::buildHeader(const QColor& colour, const QString& icon)
{
    const Theme theme = currentTheme(m_over ? m_over.data() : this);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("pushDialogHeader"));
    // The id selector keeps this background off the labels inside, which are QFrames too.
    header->setStyleSheet(QStringLiteral("QFrame#pushDialogHeader { background: %1; border-top-left-radius: 16px;"
                                         " border-top-right-radius: 16px; }")
                              .arg(Theme::css(colour)));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    if (icon.isEmpty()) {
        auto* bell = new QLabel(header);
        bell->setObjectName(QStringLiteral("pushDialogBell"));
        bell->setFixedSize(24, 24);
        bell->setPixmap(PushLook::bellPicture(theme.hues.onHue, 24, devicePixelRatioF()));
        row->addWidget(bell);
    } else {
        auto* mark = new QLabel(icon, header);
        mark->setObjectName(QStringLiteral("pushDialogIcon"));
        mark->setAlignment(Qt::AlignCenter);
        mark->setFixedSize(24, 24);
        // A radius of 12 on a label of 24 by 24 rounds the border into a circle.
        mark->setStyleSheet(QStringLiteral("QLabel#pushDialogIcon { color: %1; font-weight: 700; font-size: 14px;"
                                           " border: 2px solid %1; border-radius: 12px; }")
                                .arg(Theme::css(theme.hues.onHue)));
        row->addWidget(mark);
    }
    const auto loc = currentAppLocalizations(m_over ? m_over.data() : this);
    // Only a missing title falls back to the general word; one that is present but empty is shown
    // as it is.
    auto* title = new QLabel(m_message.title.value_or(loc->notification()), header);
    title->setObjectName(QStringLiteral("pushDialogTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(Theme::css(theme.hues.onHue)));
    row->addWidget(title, 1);
    m_headerClose = new QToolButton(header);
    m_headerClose->setObjectName(QStringLiteral("pushDialogHeaderClose"));
    m_headerClose->setText(QStringLiteral("✕"));
    m_headerClose->setAutoRaise(true);
    m_headerClose->setCursor(Qt::PointingHandCursor);
    m_headerClose->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 0; font-size: 18px; }")
                                     .arg(Theme::css(theme.hues.onHue)));
    // The returned task is dropped: a QCoro task starts at once and runs on by itself, so the
    // click handler need not wait for it. The other buttons work the same way.
    connect(m_headerClose, &QToolButton::clicked, this, [this] { handleClose(); });
    row->addWidget(m_headerClose, 0, Qt::AlignTop);
    return header;
}

// Runs once, from the constructor. Sections without data are left out and their member pointers
// stay null. The size is worked out from the finished widgets, so the measuring has to stay at the
// end.
void PushNotificationDialog::build()
{
    QWidget* context = m_over ? m_over.data() : this;
    const Theme theme = currentTheme(context);
    const auto loc = currentAppLocalizations(context);
    const Kind kind = kindOf(m_message, theme);
    setWindowTitle(m_message.title.value_or(loc->notification()));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("pushDialogCard"));
    card->setStyleSheet(
        QStringLiteral("QFrame#pushDialogCard { background: %1; border-radius: 16px; }").arg(Theme::css(theme.card)));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Has to be the first item of the column: the height calculation below fetches the header with
    // itemAt(0).
    column->addWidget(buildHeader(kind.colour, kind.icon));

    const ScrollColumn body = makeScrollColumn(card, QMargins(16, 16, 16, 16), 0);
    body.content->setObjectName(QStringLiteral("pushDialogBody"));
    body.area->setStyleSheet(QStringLiteral("QScrollArea, QWidget#pushDialogBody { background: transparent; }"));
    body.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(body.area);

    // A missing and an empty text are treated alike, so neither leaves a blank gap at the top of
    // the body.
    if (const std::optional<QString> text = m_message.displayData(); text && !text->isEmpty()) {
        m_text = new ClampedLabel(*text, kTextLines, body.content);
        m_text->setObjectName(QStringLiteral("pushDialogText"));
        m_text->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;").arg(Theme::css(theme.bodyText)));
        body.column->addWidget(m_text);
        body.column->addSpacing(16);
    }
    if (m_message.link()) {
        m_link = hueButton(QStringLiteral("↗  ") + loc->go_to_community(), kind.colour, theme.hues.onHue, body.content);
        m_link->setObjectName(QStringLiteral("pushDialogLink"));
        connect(m_link, &QPushButton::clicked, this, [this] { handleOpenLink(); });
        body.column->addWidget(m_link);
        body.column->addSpacing(16);
    }
    if (const std::optional<QString> video = m_message.video()) {
        m_video = new PushVideoView(*video, body.content);
        body.column->addWidget(m_video);
        body.column->addSpacing(16);
    }
    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    m_close = new QPushButton(loc->close(), body.content);
    m_close->setObjectName(QStringLiteral("pushDialogClose"));
    m_close->setProperty("buttonStyle", QStringLiteral("text"));
    connect(m_close, &QPushButton::clicked, this, [this] { handleClose(); });
    actions->addWidget(m_close);
    m_details = hueButton(loc->details() + QStringLiteral("  →"), kind.colour, theme.hues.onHue, body.content);
    m_details->setObjectName(QStringLiteral("pushDialogDetails"));
    connect(m_details, &QPushButton::clicked, this, [this] { handleOpenDetails(); });
    actions->addWidget(m_details);
    body.column->addLayout(actions);

    setMaximumWidth(kMaxWidth);
    const QScreen* screen = context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    // Nine tenths of the usable screen height, for example 900 of 1000; without a screen the limit
    // is 800.
    const int maxHeight = screen ? static_cast<int>(screen->availableGeometry().height() * 0.9) : 800;
    setMaximumHeight(maxHeight);
    // Leaves 32 pixels of the window's width free, within 280 to 400: a window 1000 wide gives
    // 400, one of 360 gives 328 and one of 300 gives 280.
    const int width
        = std::max(280, std::min(kMaxWidth, context->window() ? context->window()->width() - 32 : kMaxWidth));
    // The body takes the height its content needs, up to what the screen leaves.
    ensurePolished();
    // The width is pinned just for measuring, as the height of wrapped content depends on it.
    // Afterwards the limits are opened again so that the body can follow the scroll area.
    body.content->setFixedWidth(width);
    body.content->adjustSize();
    const int bodyHeight = body.content->sizeHint().height();
    body.content->setMinimumWidth(0);
    body.content->setMaximumWidth(QWIDGETSIZE_MAX);
    const int headerHeight = column->itemAt(0)->widget()->sizeHint().height();
    // With 900 allowed and a header of 60, a body of 300 gives a dialog 360 high with nothing to
    // scroll. A body of 1000 gets 840, the dialog stops at 900 and the rest scrolls.
    body.area->setMinimumHeight(std::min(bodyHeight, maxHeight - headerHeight));
    resize(width, std::min(maxHeight, headerHeight + bodyHeight));
}

// QDialog calls this for Esc. The base version is left out, as it would close at once;
// handleClose() ends in done(), which does not come back here, so there is no loop.
void PushNotificationDialog::reject()
{
    handleClose();
}

// Returns true only when the store took the mark and the dialog still exists. On false, because
// another exit is under way, the store failed or the dialog is gone, the caller must not close or
// open anything.
QCoro::Task<bool> PushNotificationDialog::markRead()
{
    if (m_leaving)
        co_return false;
    m_leaving = true;
    // What is needed after the await is copied to locals first: the coroutine can outlive the
    // dialog, and its members could then no longer be read.
    QPointer<PushNotificationDialog> self(this);
    QPointer<QWidget> over = m_over;
    const QString uuid = m_message.uuid;
    bool marked = false;
    QString failure;
    try {
        // A missing scope is thrown as an error so that it takes the same route as a failing
        // store: logged, shown to the user, and the dialog stays open.
        AppScope* scope = AppScope::of(over);
        if (!scope)
            throw std::runtime_error("no application scope");
        // This shared pointer, held by the coroutine, keeps the store alive until the await is
        // over.
        std::shared_ptr<PushStore> pushes = scope->container().get<PushStore>();
        co_await pushes->markAsRead(uuid);
        marked = true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        devLog(QStringLiteral("PUSH"), QStringLiteral("markAsRead error: ") + failure);
    }
    // No member may be touched between the await and this test.
    if (!self)
        co_return false;
    // Released on both outcomes: after a failure the user can try again, after a success the
    // caller closes the dialog straight away.
    m_leaving = false;
    if (!marked)
        SnackBar::showError(over ? over.data() : this, currentAppLocalizations(this)->sync_unexpected_error(failure));
    co_return marked;
}

// A false result needs no action here, since markRead() has already shown any error that concerns
// a living dialog.
QCoro::Task<> PushNotificationDialog::handleClose()
{
    QPointer<PushNotificationDialog> self(this);
    const bool marked = co_await markRead();
    if (marked && self)
        done(QDialog::Rejected);
}

QCoro::Task<> PushNotificationDialog::handleOpenDetails()
{
    QPointer<PushNotificationDialog> self(this);
    const bool marked = co_await markRead();
    if (!marked || !self)
        co_return;
    // Copied before done(), so that nothing after it reads members of a dialog that the pop-up
    // sets to delete itself on close. The page stack is tested again afterwards.
    const PushEntity message = m_message;
    QPointer<QWidget> over = m_over;
    // The modal dialog closes before the page is pushed, so it does not block the new page.
    done(QDialog::Accepted);
    if (Navigator* navigator = over ? Navigator::of(over) : nullptr)
        navigator->push(navigator->makePage<PushDetailScreen>(message));
}

QCoro::Task<> PushNotificationDialog::handleOpenLink()
{
    QPointer<PushNotificationDialog> self(this);
    const bool marked = co_await markRead();
    if (!marked || !self)
        co_return;
    QPointer<QWidget> over = m_over;
    // Built before done() because it comes from m_message. Strict parsing makes a malformed link
    // an invalid address instead of repairing it; the dialog closes either way.
    const QUrl address(m_message.link().value_or(QString()), QUrl::StrictMode);
    done(QDialog::Accepted);
    // A link that cannot be opened from the pop-up is dropped without a word.
    AppScope* scope = over ? AppScope::of(over) : nullptr;
    if (scope && isWebUrl(address))
        scope->container().get<UrlLauncher>()->launchExternally(address);
}

void PushNotificationPopup::show(QWidget* over, const PushEntity& message)
{
    // No variable owns the dialog once this returns: open() does not wait, and WA_DeleteOnClose
    // frees it when it is closed.
    auto* dialog = new PushNotificationDialog(message, over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
