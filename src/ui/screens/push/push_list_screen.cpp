/*
 * Shows the stored messages as a column of rows fed by PushBloc. Taps and scrolling become events
 * for the holder. Its changed signal reaches onState, which copies a loaded or failed state into
 * the members, and showMessages then rebuilds the column from those copies. A row knows its
 * message by its index in m_pushes, so the list and the rows have to change together. The column
 * must keep its trailing stretch, before which the rows are inserted.
 */
#include "ui/screens/push/push_list_screen.h"

#include "bloc/push/push_bloc.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/push/push_detail_screen.h"
#include "ui/screens/push/push_look.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The second value of each LoadPushEvent. The first is 0 at the start and later the number of
// messages loaded, so after ten messages the next request is {10, 10}.
constexpr int kPageSize = 10;

// The mark of a row: the kind is compared exactly as stored.
QLabel* rowMark(const PushEntity& push, const Theme& theme, QWidget* parent)
{
    // A message without a type becomes an empty string here, matches none of the kinds below and
    // ends with the bell, as would "Info" with a capital.
    const QString type = push.type.value_or(QString());
    if (type == QLatin1String("info"))
        return PushLook::kindMark(QStringLiteral("i"), theme.hues.blue, 40, parent);
    if (type == QLatin1String("warning"))
        return PushLook::kindMark(QStringLiteral("!"), theme.hues.orange, 40, parent);
    if (type == QLatin1String("error"))
        return PushLook::kindMark(QStringLiteral("×"), theme.hues.red, 40, parent);
    QLabel* mark = PushLook::kindMark(QString(), theme.hues.blueGrey, 40, parent);
    // The bell is painted for the pixel ratio of the parent: at 2.0 its side of 24 gets 48 real
    // pixels and stays sharp.
    mark->setPixmap(PushLook::bellPicture(theme.hues.onHue, 24, parent ? parent->devicePixelRatioF() : 1.0));
    return mark;
}

// Half the side as radius turns the square label into a circle: 12 gives 6px, 8 gives 4px. An
// unread row holds two of these under the same object name, so a search by name finds both.
QLabel* dot(const QColor& colour, int side, QWidget* parent)
{
    auto* mark = new QLabel(parent);
    mark->setObjectName(QStringLiteral("unreadDot"));
    mark->setFixedSize(side, side);
    mark->setStyleSheet(QStringLiteral("QLabel#unreadDot { background: %1; border-radius: %2px; }")
                            .arg(Theme::css(colour))
                            .arg(side / 2));
    return mark;
}
} // namespace

PushListScreen::PushListScreen(std::shared_ptr<PushBloc> bloc, QWidget* parent)
    : ListPage(QString::fromLatin1(Routes::pushList), std::function<void()>(), parent)
    , m_bloc(std::move(bloc))
{
    auto* action = new QWidget(bar());
    auto* actionRow = new QHBoxLayout(action);
    actionRow->setContentsMargins(0, 0, 0, 0);
    m_sync = new QToolButton(action);
    m_sync->setObjectName(QStringLiteral("syncNotifications"));
    m_sync->setText(QStringLiteral("⟳"));
    m_sync->setAutoRaise(true);
    m_sync->setCursor(Qt::PointingHandCursor);
    // The button and the ring share this colour, as they take turns in the same place of the bar:
    // onState shows one and hides the other.
    const QColor onBar = bar()->palette().color(QPalette::HighlightedText);
    m_sync->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; font-size: 24px; padding: 0 10px; }").arg(Theme::css(onBar)));
    m_syncProgress = new CircularProgress(20, 2.0, action);
    m_syncProgress->setColour(onBar);
    m_syncProgress->hide();
    actionRow->addWidget(m_syncProgress);
    actionRow->addWidget(m_sync);
    bar()->addAction(action);
    connect(m_sync, &QToolButton::clicked, this, [this] {
        // The holder is tested at the click, as it may be obtained later than the button is made;
        // until then a click does nothing.
        if (m_bloc)
            m_bloc->add(SyncPushFromServerEvent {});
    });

    m_views = new QStackedWidget(this);
    m_list = makeScrollColumn(m_views, QMargins(0, 0, 0, 16), 0);
    // The stretch stays the last item. It takes up the spare height, so that a few rows keep to
    // the top instead of spreading out.
    m_list.column->addStretch();
    m_views->addWidget(m_list.area);
    m_notice = new QLabel(m_views);
    m_notice->setObjectName(QStringLiteral("pushNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setMargin(24);
    m_views->addWidget(m_notice);
    setBody(m_views);
    connect(m_list.area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { askForMoreWhenNearTheEnd(); });
    // The range can change without any scrolling, when rows are rebuilt or the window is resized,
    // and the end may then be near although the value stayed the same.
    connect(m_list.area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { askForMoreWhenNearTheEnd(); });
    // Comes last: once the holder is connected, onState uses the button, the ring, the list and
    // the notice, which must exist by then.
    connectWhenReady();
}

PushListScreen::~PushListScreen() = default;

// Returns false when there is neither a given holder nor an AppScope to take one from; nothing is
// connected or requested in that case.
bool PushListScreen::connectHolders()
{
    if (!m_bloc) {
        AppScope* scope = AppScope::of(this);
        if (!scope)
            return false;
        m_bloc = scope->container().get<PushBloc>();
    }
    // Connected before the first page is requested, so that no change caused by the request is
    // missed.
    connect(m_bloc.get(), &StateHolder::changed, this, &PushListScreen::onState);
    m_bloc->add(LoadPushEvent {0, kPageSize});
    return true;
}

void PushListScreen::retranslate()
{
    const auto loc = l10n();
    bar()->setTitle(loc->notifications());
    m_sync->setToolTip(loc->sync_notifications());
    // Works from the copied members, so the rows and the notice are renewed in the new language
    // without a new state, or even without a holder.
    showMessages();
}

// Reads the copied list and not the labels, so after an error state, which empties that list, the
// result is empty. An untitled message gives an empty string and keeps its place.
QStringList PushListScreen::rowTitles() const
{
    QStringList titles;
    for (const PushEntity& push : m_pushes)
        titles << push.title.value_or(QString());
    return titles;
}

void PushListScreen::onState()
{
    const PushState& state = m_bloc->state();
    const bool syncing = std::holds_alternative<PushLoadedState>(state) && std::get<PushLoadedState>(state).isSyncing;
    m_sync->setVisible(!syncing);
    m_syncProgress->setVisible(syncing);
    // These states leave the copied members as they are, so the messages and rows built earlier
    // remain until a loaded or an error state replaces them.
    if (std::holds_alternative<PushInitialState>(state) || std::holds_alternative<PushLoadingState>(state)) {
        showLoaded(false);
        return;
    }
    if (const auto* error = std::get_if<PushErrorState>(&state)) {
        m_error = error->message;
        // With the list emptied and m_hasMore off, no old row can be opened by its index and no
        // further page is requested after the error.
        m_pushes.clear();
        m_hasMore = false;
    } else if (const auto* loaded = std::get_if<PushLoadedState>(&state)) {
        m_error.clear();
        m_pushes = loaded->pushes;
        m_hasMore = loaded->hasMore;
        // A failed download is said once, when it ends; the stored messages stay.
        if (loaded->downloadFailed && !m_downloadFailed && !m_pushes.isEmpty())
            SnackBar::showError(this, l10n()->notification_download_failed());
        // Stored after the comparison above, which needs the previous value: two failed states in
        // a row show one snack bar. With no messages stored, the notice carries the text instead.
        m_downloadFailed = loaded->downloadFailed;
    }
    showLoaded(true);
    showMessages();
}

void PushListScreen::showMessages()
{
    // takeAt gives up the item without deleting it or its widget, so both are deleted here. The
    // loop stops at one item, which is the trailing stretch.
    while (m_list.column->count() > 1) {
        QLayoutItem* item = m_list.column->takeAt(0);
        delete item->widget();
        delete item;
    }
    const auto loc = l10n();
    // The error is tested before the empty list, because onState empties the list on an error too;
    // the other way round the notice would claim that there are no messages.
    if (!m_error.isEmpty()) {
        m_notice->setText(loc->calc_error() + QStringLiteral(": ") + m_error);
        m_views->setCurrentWidget(m_notice);
        return;
    }
    if (m_pushes.isEmpty()) {
        m_notice->setText(m_downloadFailed ? loc->notification_download_failed() : loc->notification_empty());
        m_views->setCurrentWidget(m_notice);
        return;
    }
    m_views->setCurrentWidget(m_list.area);
    const Theme theme = currentTheme(this);
    for (int i = 0; i < m_pushes.size(); ++i) {
        if (i > 0) {
            auto* line = new QFrame(m_list.content);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(theme.divider)));
            // count() - 1 is the place just before the stretch, so items keep the order they are
            // made in: three messages give row, line, row, line, row, stretch.
            m_list.column->insertWidget(m_list.column->count() - 1, line);
        }
        m_list.column->insertWidget(m_list.column->count() - 1, makeMessageRow(m_pushes[i], i));
    }
    // The ring stands where the next page will continue; the rebuild for a state without more
    // messages leaves it out.
    if (m_hasMore) {
        auto* more = new QWidget(m_list.content);
        auto* centre = new QHBoxLayout(more);
        centre->setContentsMargins(0, 12, 0, 12);
        centre->addStretch();
        centre->addWidget(new CircularProgress(24, 2.0, more));
        centre->addStretch();
        m_list.column->insertWidget(m_list.column->count() - 1, more);
    }
    // A list shorter than its view cannot be scrolled to its end: ask at once.
    QTimer::singleShot(0, this, [this] { askForMoreWhenNearTheEnd(); });
}

QWidget* PushListScreen::makeMessageRow(const PushEntity& push, int index)
{
    const Theme theme = currentTheme(this);
    auto* row = new QFrame(m_list.content);
    row->setObjectName(QStringLiteral("pushRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(16);

    // The host has no layout, so that the unread dot can be placed over the mark. The dot is
    // created after the mark and therefore lies on top of it.
    auto* markHost = new QWidget(row);
    markHost->setFixedSize(40, 40);
    QLabel* mark = rowMark(push, theme, markHost);
    mark->move(0, 0);
    // 40 wide less 12 for the dot gives x = 28, which puts the dot flush in the upper right
    // corner.
    if (!push.isRead)
        dot(theme.hues.blue, 12, markHost)->move(28, 0);
    line->addWidget(markHost, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(push.title.value_or(QString()), row);
    title->setObjectName(QStringLiteral("pushTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(
        QStringLiteral("font-weight: %1; color: %2;").arg(push.isRead ? 400 : 700).arg(Theme::css(theme.bodyText)));
    texts->addWidget(title);
    if (const std::optional<QString> shown = push.displayData()) {
        auto* body = new QLabel(*shown, row);
        body->setWordWrap(true);
        body->setStyleSheet(
            QStringLiteral("color: %1;").arg(Theme::css(push.isRead ? theme.secondaryText : theme.bodyText)));
        texts->addWidget(body);
    }
    auto* date = new QLabel(PushLook::dateText(push), row);
    date->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Theme::css(theme.secondaryText)));
    texts->addWidget(date);
    line->addLayout(texts, 1);
    if (!push.isRead)
        line->addWidget(dot(theme.hues.blue, 8, row), 0, Qt::AlignVCenter);
    // The row keeps an index, not the message, and openMessage looks it up at the click; a rebuild
    // makes new rows with new indexes.
    onClick(row, [this, index] { openMessage(index); });
    return row;
}

void PushListScreen::openMessage(int index)
{
    if (index < 0 || index >= m_pushes.size())
        return;
    // A copy, since the event below may lead to onState replacing m_pushes while the message is
    // still needed. The detail page thus gets isRead as it was at the click.
    const PushEntity push = m_pushes[index];
    if (!push.isRead && m_bloc)
        m_bloc->add(MarkPushAsReadEvent {push.uuid});
    if (Navigator* nav = navigator())
        nav->push(nav->makePage<PushDetailScreen>(push));
}

void PushListScreen::askForMoreWhenNearTheEnd()
{
    if (!m_bloc || !m_hasMore || !m_error.isEmpty())
        return;
    // m_hasMore is a copy and stays set while the holder is loading. Looking at the state itself
    // holds back a further request until it is a loaded one again.
    const auto* loaded = std::get_if<PushLoadedState>(&m_bloc->state());
    if (!loaded || !loaded->hasMore)
        return;
    // Asks from 80 % of the range on: with a maximum of 1000, from 800. A list that fits its view
    // has value and maximum 0, and 0 >= 0 asks as well.
    const QScrollBar* scroll = m_list.area->verticalScrollBar();
    if (scroll->value() >= 0.8 * scroll->maximum())
        m_bloc->add(LoadPushEvent {int(loaded->pushes.size()), kPageSize});
}
