/*
 * Fetches the update feed, parses it as RSS and signals the newest entry that suits Linux and is
 * above the running version. The repeating timer and checkForUpdates() both go through checkNow(),
 * where m_checking lets one fetch run at a time. The body passes to newestFromAppcast(), which
 * ranks entries with compareVersions(), and a version other than the last one recorded goes on to
 * announce(). setFeedURL() has to come first: without a web address a check ends at once with
 * nothing.
 */
#include "core/services/update_checker.h"

#include "core/helpers/web_url.h"
#include "ground/dev_log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <QCoroNetworkReply>

namespace {
const QString kUpdateCheckerTag = QStringLiteral("UpdateChecker");
// Caps what is parsed; a longer feed is cut here, and entries completed before the cut still
// count.
constexpr qint64 kMaxFeedBytes = 2 * 1024 * 1024;

// Anything but a web address becomes an empty QUrl, which newestFromAppcast() later reads as "no
// page given".
QUrl webPage(const QString& text)
{
    const QUrl url(text.trimmed());
    return isWebUrl(url) ? url : QUrl();
}

// An entry that names no system is meant for all of them; "Linux" matches too, "windows" does not.
bool forThisPlatform(const QString& os)
{
    return os.isEmpty() || os.compare(QLatin1String("linux"), Qt::CaseInsensitive) == 0;
}
} // namespace

UpdateChecker::UpdateChecker(QString currentVersion, QObject* parent)
    : QObject(parent)
    , m_currentVersion(std::move(currentVersion))
{
    m_timer.setSingleShot(false);
    // The result of a scheduled check is dropped here; listeners learn of it through
    // updateAvailable.
    connect(&m_timer, &QTimer::timeout, this, [this] { checkNow(); });
}

// Defined here because the header only declares QNetworkAccessManager, and the unique_ptr needs
// the full type to delete it.
UpdateChecker::~UpdateChecker() = default;

QCoro::Task<> UpdateChecker::setFeedURL(QString url)
{
    m_feedUrl = QUrl(url);
    co_return;
}

QCoro::Task<> UpdateChecker::checkForUpdates()
{
    checkNow(); // runs on by itself; nobody waits for the answer
    co_return;
}

QCoro::Task<> UpdateChecker::setScheduledCheckInterval(int seconds)
{
    m_intervalSeconds = seconds;
    // Starting a running timer restarts its interval, so the next scheduled check comes one full
    // interval from now.
    if (seconds > 0)
        m_timer.start(seconds * 1000);
    else
        m_timer.stop();
    co_return;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateChecker::checkNow()
{
    const QUrl url = m_feedUrl;
    if (m_checking || !isWebUrl(url))
        co_return std::nullopt;
    // Set until the reply has finished, so a timer tick during a slow fetch returns nothing
    // instead of starting a second one.
    m_checking = true;
    QPointer<UpdateChecker> self(this);
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    // Without a timeout a stalled server would leave m_checking set and block every later check.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_network->get(request);
    co_await qCoro(reply).waitForFinished();
    // If the checker died during the wait, its network manager and the reply that belongs to it
    // are gone too, so neither may be touched.
    if (!self)
        co_return std::nullopt;
    // The deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    m_checking = false;
    if (reply->error() != QNetworkReply::NoError) {
        devLog(kUpdateCheckerTag, QStringLiteral("feed not read: ") + reply->errorString());
        co_return std::nullopt;
    }
    const QByteArray body = reply->read(kMaxFeedBytes);
    std::optional<UpdateInfo> newest = newestFromAppcast(body, m_currentVersion);
    if (!newest)
        co_return std::nullopt;
    // A repeated check that finds the same version again returns it but does not signal it twice.
    if (!m_lastAnnounced || m_lastAnnounced->version != newest->version)
        announce(*newest);
    co_return newest;
}

void UpdateChecker::announce(const UpdateInfo& info)
{
    // Stored before the signal, so a slot that calls lastAnnounced() already gets this version.
    m_lastAnnounced = info;
    devLog(kUpdateCheckerTag, QStringLiteral("a newer version is available: ") + info.version);
    Q_EMIT updateAvailable(info);
}

int UpdateChecker::compareVersions(const QString& a, const QString& b)
{
    static const QRegularExpression separators(QStringLiteral("[.\\-+_ ]"));
    const QStringList pa = a.trimmed().split(separators, Qt::SkipEmptyParts);
    const QStringList pb = b.trimmed().split(separators, Qt::SkipEmptyParts);
    const int n = std::max(pa.size(), pb.size());
    for (int i = 0; i < n; ++i) {
        // A missing part counts as zero: "1.2" against "1.2.1" compares 0 with 1 in the third
        // place and gives -1.
        const QString sa = i < pa.size() ? pa[i] : QStringLiteral("0");
        const QString sb = i < pb.size() ? pb[i] : QStringLiteral("0");
        bool okA = false;
        bool okB = false;
        const qlonglong na = sa.toLongLong(&okA);
        const qlonglong nb = sb.toLongLong(&okB);
        if (okA && okB) {
            if (na != nb)
                return na < nb ? -1 : 1;
            continue;
        }
        // When either part is not a whole number, both are compared as text without case, so
        // "1.2-RC1" equals "1.2-rc1".
        const int c = QString::compare(sa, sb, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateInfo> UpdateChecker::newestFromAppcast(const QByteArray& xml, const QString& currentVersion)
{
    QXmlStreamReader reader(xml);
    std::optional<UpdateInfo> best;
    QUrl channelLink;

    bool inItem = false;
    UpdateInfo item;
    QString itemVersion;
    QString itemShortVersion;
    QString itemOs;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // This is the name without its prefix, so "sparkle:version" arrives as "version".
            const QStringView name = reader.name();
            if (name == QLatin1String("item")) {
                inItem = true;
                item = {};
                itemVersion.clear();
                itemShortVersion.clear();
                itemOs.clear();
            } else if (name == QLatin1String("title") && inItem) {
                item.title = reader.readElementText().trimmed();
            } else if (name == QLatin1String("link")) {
                const QUrl link = webPage(reader.readElementText());
                if (inItem)
                    item.downloadPage = link;
                else
                    channelLink = link;
            } else if (name == QLatin1String("version") && inItem) {
                itemVersion = reader.readElementText().trimmed();
            } else if (name == QLatin1String("shortVersionString") && inItem) {
                itemShortVersion = reader.readElementText().trimmed();
            } else if (name == QLatin1String("os") && inItem) {
                itemOs = reader.readElementText().trimmed();
            } else if (name == QLatin1String("enclosure") && inItem) {
                // Attributes only fill what is still empty, while child elements overwrite, so a
                // non-empty child element wins in either order.
                for (const QXmlStreamAttribute& attr : reader.attributes()) {
                    if (attr.name() == QLatin1String("version") && itemVersion.isEmpty())
                        itemVersion = attr.value().toString().trimmed();
                    else if (attr.name() == QLatin1String("shortVersionString") && itemShortVersion.isEmpty())
                        itemShortVersion = attr.value().toString().trimmed();
                    else if (attr.name() == QLatin1String("os") && itemOs.isEmpty())
                        itemOs = attr.value().toString().trimmed();
                }
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item")) {
            inItem = false;
            // The short version is preferred: with "2.1" beside a build number of 2100, the entry
            // is compared and announced as "2.1".
            item.version = !itemShortVersion.isEmpty() ? itemShortVersion : itemVersion;
            if (item.version.isEmpty() || !forThisPlatform(itemOs))
                continue;
            if (compareVersions(item.version, currentVersion) <= 0)
                continue;
            // Strictly greater, so of two entries with equal versions the earlier one in the feed
            // stays.
            if (!best || compareVersions(item.version, best->version) > 0)
                best = item;
        }
    }
    if (reader.hasError() && !best)
        return std::nullopt;
    // Filled in after the loop, since the channel's link may follow its items.
    if (best && best->downloadPage.isEmpty())
        best->downloadPage = channelLink;
    return best;
}
