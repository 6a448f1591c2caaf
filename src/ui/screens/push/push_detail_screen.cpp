/*
 * Shows one push notification in full and reports once that it was opened. build lays out the page
 * from m_push and runs again on each retranslate, so it first removes what it made before. The
 * body decides the lower part: a JSON object is split into description, picture and video, while
 * other text is shown raw. Separately, a timer set in the constructor starts reportOpened, which
 * sends the push's uuid with the user's token and keeps failures away from the user.
 */
#include "ui/screens/push/push_detail_screen.h"

#include "core/helpers/web_url.h"
#include "core/services/url_launcher.h"
#include "domain/internet_storage/sync_push_api.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/outside_json.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/push/push_look.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/push_video_view.h"
#include "ui/widgets/snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

// The body as a JSON object, or nothing.
std::optional<OutsideJson::Json> bodyObject(const std::optional<QString>& data)
{
    // Absent data, malformed text and valid JSON of another kind, such as [1, 2], all give
    // nothing; build then falls back to the raw text if there is any.
    if (!data)
        return std::nullopt;
    OutsideJson::Json json = OutsideJson::tryParse(*data);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

// A text value of the body; other kinds of value are shown as their JSON text.
std::optional<QString> bodyText(const OutsideJson::Json& body, const char* key)
{
    // A missing key and a null value are treated alike. A string comes back without its quotes,
    // while the number 5 becomes "5" and an object its compact JSON.
    auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

QLabel* caption(const QString& text, const Theme& theme, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(Theme::css(theme.secondaryText)));
    return label;
}

// A framed text that wraps and can be selected for copying. The style is bound to the object name,
// so the border and padding apply to this label alone.
QLabel* box(const QString& text, const QColor& background, const QColor& border, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("pushBox"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("QLabel#pushBox { background: %1; border: 1px solid %2; border-radius: 8px;"
                                        " padding: 12px; color: %3; }")
                             .arg(Theme::css(background), Theme::css(border), Theme::css(colour)));
    return label;
}

} // namespace

// Prepares only the frame; the content comes from build when retranslate is called.
PushDetailScreen::PushDetailScreen(PushEntity push, QWidget* parent)
    : Page(parent)
    , m_push(std::move(push))
{
    m_bar = new AppBar(this);
    const PageFrame frame = makePageFrame(this, m_bar, QMargins(16, 16, 16, 16), 0);
    frame.showLoading(false);
    m_content = frame.body.content;
    // This stretch stays the last item of the column for good. It keeps the content at the top,
    // and build counts on it when clearing and inserting.
    frame.body.column->addStretch();
    // The report goes out once the page is in a window (its container is found then).
    QTimer::singleShot(0, this, [this] { reportOpened(); });
}

PushDetailScreen::~PushDetailScreen() = default;

void PushDetailScreen::retranslate()
{
    build();
}

// Rebuilds the whole content from m_push, in the order in which the parts are added. A part whose
// value is absent leaves out its caption too.
void PushDetailScreen::build()
{
    auto* column = qobject_cast<QVBoxLayout*>(m_content->layout());
    // Removes everything but the closing stretch. Taking an item from a layout does not delete its
    // widget, so both are deleted; for a spacer the widget is null and deleting it does nothing.
    while (column->count() > 1) {
        QLayoutItem* item = column->takeAt(0);
        delete item->widget();
        delete item;
    }
    // The old button was deleted with the other widgets, so the pointer must not outlive it when
    // the push has no link.
    m_link = nullptr;
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    m_bar->setTitle(m_push.title.value_or(loc->notification()));
    int at = 0;
    // Inserts before the stretch and counts spacings as items too. A caption with a gap of 4 takes
    // positions 0 and 1, so the next widget goes to position 2.
    auto add = [&](QWidget* widget, int gapAfter) {
        column->insertWidget(at++, widget);
        if (gapAfter > 0)
            column->insertSpacing(at++, gapAfter);
    };
    auto addCaption = [&](const QString& text, int gapAfter = 4) { add(caption(text, theme, m_content), gapAfter); };

    if (m_push.title) {
        addCaption(loc->title());
        auto* title = new QLabel(*m_push.title, m_content);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("font-size: 20px; color: %1;").arg(Theme::css(theme.titleText)));
        add(title, 16);
    }
    addCaption(loc->receipt_date());
    add(new QLabel(PushLook::dateText(m_push), m_content), 16);

    if (m_push.type) {
        addCaption(loc->type());
        // Lower case makes the match independent of spelling, so "Warning" and "WARNING" look the
        // same. An unknown type keeps the general name and the blue-grey colour.
        const QString kind = m_push.type->toLower();
        QString name = loc->notification();
        QColor colour = theme.hues.blueGrey;
        if (kind == QLatin1String("info")) {
            name = loc->information();
            colour = theme.hues.blue;
        } else if (kind == QLatin1String("warning")) {
            name = loc->warning();
            colour = theme.hues.orange;
        } else if (kind == QLatin1String("error")) {
            name = loc->calc_error();
            colour = theme.hues.red;
        }
        auto* chip = new QLabel(name, m_content);
        chip->setObjectName(QStringLiteral("pushTypeChip"));
        QColor background = colour;
        // 60 of 255 is about 24 percent opacity, a light tint of the same colour behind the normal
        // text colour.
        background.setAlpha(60);
        chip->setStyleSheet(QStringLiteral("QLabel#pushTypeChip { background: %1; border-radius: 8px;"
                                           " padding: 4px 12px; color: %2; }")
                                .arg(Theme::css(background), Theme::css(theme.bodyText)));
        // Holds the chip to the width of its text; otherwise the column would stretch it across
        // the page.
        chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        add(chip, 16);
    }

    if (m_push.link()) {
        m_link = new QPushButton(QStringLiteral("↗  ") + loc->go_to_community(), m_content);
        m_link->setObjectName(QStringLiteral("pushLinkButton"));
        connect(m_link, &QPushButton::clicked, this, &PushDetailScreen::openLink);
        add(m_link, 16);
    }

    if (const std::optional<OutsideJson::Json> body = bodyObject(m_push.data)) {
        addCaption(loc->details(), 8);
        // An empty description still gets its box, whereas an empty image value is passed over
        // below.
        if (const std::optional<QString> desc = bodyText(*body, "desc"))
            add(box(*desc, theme.infoBackground, theme.infoBorder, theme.infoText, m_content), 12);
        if (const std::optional<QString> image = bodyText(*body, "image"); image && !image->isEmpty()) {
            const QUrl address(image->trimmed());
            // An address that is not a web URL is never loaded; the box tells the user that the
            // picture is unavailable.
            if (isWebUrl(address)) {
                auto* picture = new NetworkPicture(m_content);
                // Reserves room for the picture, so the page has space for it before it has
                // loaded.
                picture->setMinimumHeight(200);
                picture->setUrl(address);
                add(picture, 12);
            } else {
                add(box(loc->error_image_unavailable(), theme.inputFill, theme.divider, theme.secondaryText, m_content),
                    12);
            }
        }
        if (const std::optional<QString> video = m_push.video())
            add(new PushVideoView(*video, m_content), 12);
    } else if (m_push.data) {
        // Reached when there is data but it is not a JSON object; the text is shown unchanged.
        addCaption(loc->data());
        add(box(*m_push.data, theme.inputFill, theme.divider, theme.bodyText, m_content), 16);
    }
}

// Checks the link at the click and opens it outside the app. A bad link and a failed launch give
// different messages.
void PushDetailScreen::openLink()
{
    const std::optional<QString> link = m_push.link();
    const auto loc = l10n();
    // Strict mode makes a malformed address invalid, where the default mode would try to correct
    // it.
    const QUrl address(link.value_or(QString()), QUrl::StrictMode);
    AppScope* scope = AppScope::of(this);
    // A missing scope ends here as well, since the launcher is fetched from its container.
    if (!link || !isWebUrl(address) || !scope) {
        SnackBar::showError(this, loc->invalid_link_format());
        return;
    }
    if (!scope->container().get<UrlLauncher>()->launchExternally(address))
        SnackBar::showError(this, loc->cannot_open_link());
}

// Tells the server that the push was opened. It makes one attempt per screen.
QCoro::Task<> PushDetailScreen::reportOpened()
{
    if (m_reported)
        co_return;
    // Set before the first wait, so that a second call cannot start another report while this one
    // is under way. It stays set if the report fails.
    m_reported = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return;
    try {
        std::shared_ptr<PreferenceStorage> preferences = scope->container().get<PreferenceStorage>();
        std::shared_ptr<SyncPushApi> api = scope->container().get<SyncPushApi>();
        // The uuid is copied and both services are held as shared pointers, so nothing after the
        // waits reads the screen, which may be closed by then.
        const QString uuid = m_push.uuid;
        const std::optional<UserEntity> user = co_await preferences->getUser();
        // Without a user or a token there is no one to report for, and the task ends quietly.
        if (!user || user->api_token.isEmpty())
            co_return;
        co_await api->pushOpened(user->api_token, uuid);
    } catch (const std::exception&) {
        // The report never disturbs the screen; the client logs its outcome.
    }
}
