/*
 * Builds the text of usage events and delivers them. The log methods format their arguments and go
 * through the service's reportEvent(), which hands the text to the sink and turns a std::exception
 * into a log line, so reporting does not disturb the caller. The HTTP sink writes the text to the
 * log, then posts it if it has a usable endpoint; the reply is dealt with later, from the event
 * loop. Activation should precede the first event, because the key is read as each request is
 * built.
 */
#include "core/services/analytics_service.h"

#include "core/helpers/web_url.h"
#include "core/services/app_config.h"
#include "ground/dev_log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace {
const QString kAnalyticsServiceTag = QStringLiteral("Analytics");
} // namespace

// ---- Real sink ------------------------------------------------------------------------

HttpAnalyticsSink::HttpAnalyticsSink(QString endpoint)
    : m_endpoint(std::move(endpoint))
{
}

// Defaulted here and not in the header, where QNetworkAccessManager is only forward-declared and
// the unique_ptr could not delete it.
HttpAnalyticsSink::~HttpAnalyticsSink() = default;

void HttpAnalyticsSink::activate(const QString& apiKey)
{
    // Only stores the key, with no network traffic; events posted before this carry no key header.
    m_apiKey = apiKey;
}

void HttpAnalyticsSink::reportEvent(const QString& eventText)
{
    // Logged before the endpoint checks, so the event is in the log even when nothing is posted.
    devLog(kAnalyticsServiceTag, eventText);
    if (m_endpoint.isEmpty())
        return;
    const QUrl url(m_endpoint);
    if (!isWebUrl(url))
        return;
    // Made at the first event that is really posted and then reused. A network manager belongs to
    // the thread that created it, so later events must come from that same thread.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Milliseconds: a transfer that makes no progress for 15 s is aborted, which still emits
    // finished, so the reply is logged and freed below.
    request.setTransferTimeout(15000);
    if (!m_apiKey.isEmpty())
        request.setRawHeader("X-Api-Key", m_apiKey.toUtf8());
    // Building the body through the JSON library escapes quotes and line breaks in the event text.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["event"] = eventText.toStdString();
    QNetworkReply* reply = m_network->post(request, QByteArray::fromStdString(body.dump()));
    // The lambda captures the reply and not the sink, so it touches no sink member when it runs
    // later.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() != QNetworkReply::NoError)
            devLog(kAnalyticsServiceTag, QStringLiteral("event not delivered: ") + reply->errorString());
        // Runs after success and failure alike; deferred because the reply is still emitting its
        // own signal here.
        reply->deleteLater();
    });
}

// ---- Service --------------------------------------------------------------------------

AnalyticsService::AnalyticsService(AnalyticsSink& sink)
    : m_sink(sink)
{
}

void AnalyticsService::activate(const QString& apiKey)
{
    m_sink.activate(apiKey);
}

void AnalyticsService::reportEvent(const QString& eventText)
{
    // The last stop for a sink's exceptions: a failed event is dropped, not retried.
    try {
        m_sink.reportEvent(eventText);
    } catch (const std::exception& e) {
        devLog(kAnalyticsServiceTag, QStringLiteral("event not reported: ") + QString::fromUtf8(e.what()));
    }
}

QString AnalyticsService::joinParams(const AnalyticsParams& params)
{
    QStringList parts;
    parts.reserve(params.size());
    // Pairs keep their list order and a repeated key appears twice; an empty list gives an empty
    // text.
    for (const auto& [key, value] : params)
        parts << key + QLatin1Char('=') + value;
    return parts.join(QStringLiteral(", "));
}

namespace {
// Plain digits whatever the interface language: 12345 gives "12345", with no group separator.
QString num(qint64 v)
{
    return QString::number(v);
}
} // namespace

void AnalyticsService::logScreenView(const QString& name)
{
    reportEvent(QStringLiteral("screen_view: ") + name);
}
void AnalyticsService::logProjectView(qint64 id)
{
    // The project events carry the bare id, so 42 gives "project_view: 42"; the room and estimate
    // events name it as project_id=.
    reportEvent(QStringLiteral("project_view: ") + num(id));
}
void AnalyticsService::logProjectEdit(qint64 id)
{
    reportEvent(QStringLiteral("project_edit: ") + num(id));
}
void AnalyticsService::logProjectCopy(qint64 id)
{
    reportEvent(QStringLiteral("project_copy: ") + num(id));
}
void AnalyticsService::logProjectDelete(qint64 id)
{
    reportEvent(QStringLiteral("project_delete: ") + num(id));
}
void AnalyticsService::logProjectSync(qint64 id)
{
    reportEvent(QStringLiteral("project_sync: ") + num(id));
}
void AnalyticsService::logRoomCreate(qint64 id)
{
    // The id is the project's; the new room's own id is not part of the event.
    reportEvent(QStringLiteral("room_create: project_id=") + num(id));
}

void AnalyticsService::logRoomView(qint64 projectId, qint64 roomId)
{
    reportEvent(QStringLiteral("room_view: project_id=") + num(projectId) + QStringLiteral(", room_id=") + num(roomId));
}

void AnalyticsService::logRoomEdit(qint64 projectId, qint64 roomId)
{
    reportEvent(QStringLiteral("room_edit: project_id=") + num(projectId) + QStringLiteral(", room_id=") + num(roomId));
}

void AnalyticsService::logRoomDelete(qint64 projectId, qint64 roomId)
{
    reportEvent(
        QStringLiteral("room_delete: project_id=") + num(projectId) + QStringLiteral(", room_id=") + num(roomId));
}

void AnalyticsService::logEstimateCreate(qint64 id)
{
    reportEvent(QStringLiteral("estimate_create: project_id=") + num(id));
}

void AnalyticsService::logEstimateExport(qint64 id)
{
    reportEvent(QStringLiteral("estimate_export: project_id=") + num(id) + QStringLiteral(", format=send"));
}

void AnalyticsService::logComplexShapeAdd(const QString& type)
{
    reportEvent(QStringLiteral("complex_shape_add: shape_type=") + type);
}
void AnalyticsService::logComplexShapeEdit(qint64 id)
{
    reportEvent(QStringLiteral("complex_shape_edit: shape_id=") + num(id));
}
void AnalyticsService::logComplexShapeDelete(qint64 id)
{
    reportEvent(QStringLiteral("complex_shape_delete: shape_id=") + num(id));
}
void AnalyticsService::logHoleAdd(const QString& title)
{
    reportEvent(QStringLiteral("hole_add: hole_type=") + title);
}

void AnalyticsService::logHoleEdit(qint64 holeId, const QString& title)
{
    reportEvent(QStringLiteral("hole_edit: hole_id=") + num(holeId) + QStringLiteral(", hole_type=") + title);
}

void AnalyticsService::logUserAction(const AnalyticsParams& details)
{
    // The action name is fixed; only the details vary between calls.
    QString text = QStringLiteral("user_action: hole_type_change");
    // A space joins the details here, as the colon already stands after the event name: one pair
    // a=1 gives "user_action: hole_type_change a=1". Without details no trailing space is left.
    if (!details.isEmpty())
        text += QLatin1Char(' ') + joinParams(details);
    reportEvent(text);
}

void AnalyticsService::logFilter(const QString& status)
{
    reportEvent(QStringLiteral("filter: project_status=") + status);
}
void AnalyticsService::logSearch(const QString& text)
{
    reportEvent(QStringLiteral("search: ") + text);
}
void AnalyticsService::logTutorialStart()
{
    reportEvent(QStringLiteral("tutorial_start: projects"));
}
void AnalyticsService::logTutorialSkip()
{
    reportEvent(QStringLiteral("tutorial_skip: projects"));
}
void AnalyticsService::logTutorialComplete()
{
    reportEvent(QStringLiteral("tutorial_complete: projects"));
}
void AnalyticsService::logSettingsChange()
{
    reportEvent(QStringLiteral("settings_change: details=saved"));
}

void AnalyticsService::logCustomEvent(const QString& eventName, const std::optional<AnalyticsParams>& parameters)
{
    // No parameters and an empty list are treated alike, so the name never ends in a dangling ":
    // ".
    if (!parameters || parameters->isEmpty()) {
        reportEvent(eventName);
        return;
    }
    reportEvent(eventName + QStringLiteral(": ") + joinParams(*parameters));
}
