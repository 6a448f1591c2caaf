#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// Where usage events end up. The service hands every event over at once; a sink
// keeps no queue and reports no error back.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Called once at start-up with the build's analytics key; not awaited.
    virtual void activate(const QString& apiKey) { Q_UNUSED(apiKey); }
    virtual void reportEvent(const QString& eventText) = 0;
};

// The real sink: every event goes to the developer log ("[Analytics] <event>") and,
// when an endpoint is configured, is posted there as JSON {"event": …} with the key
// in the "X-Api-Key" header. Failures are logged, never raised.
class HttpAnalyticsSink : public AnalyticsSink {
public:
    explicit HttpAnalyticsSink(QString endpoint);
    ~HttpAnalyticsSink() override;

    void activate(const QString& apiKey) override;
    void reportEvent(const QString& eventText) override;

private:
    QString m_endpoint;
    QString m_apiKey;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// Ordered key-value details of an event.
using AnalyticsParams = QList<std::pair<QString, QString>>;

// Turns user actions into single text events: the event name, then, when the event
// has details, ": " and the details (key=value pairs joined by ", "). The container
// owns the one of the program, over its sink.
class AnalyticsService {
public:
    explicit AnalyticsService(AnalyticsSink& sink);
    // Starts the activation of the analytics sink with the key; returns at once.
    void activate(const QString& apiKey);

    void logScreenView(const QString& screenName);
    void logProjectView(qint64 projectId);
    void logProjectEdit(qint64 projectId);
    void logProjectCopy(qint64 projectId);
    void logProjectDelete(qint64 projectId);
    void logProjectSync(qint64 projectId);
    void logRoomCreate(qint64 projectId);
    void logRoomView(qint64 projectId, qint64 roomId);
    void logRoomEdit(qint64 projectId, qint64 roomId);
    void logRoomDelete(qint64 projectId, qint64 roomId);
    void logEstimateCreate(qint64 projectId);
    void logEstimateExport(qint64 projectId);
    void logComplexShapeAdd(const QString& shapeType);
    void logComplexShapeEdit(qint64 shapeId);
    void logComplexShapeDelete(qint64 shapeId);
    void logHoleAdd(const QString& holeTypeTitle);
    void logHoleEdit(qint64 holeId, const QString& holeTypeTitle);
    void logUserAction(const AnalyticsParams& details);
    void logFilter(const QString& status);
    void logSearch(const QString& searchText);
    void logTutorialStart();
    void logTutorialSkip();
    void logTutorialComplete();
    void logSettingsChange();
    void logCustomEvent(const QString& eventName, const std::optional<AnalyticsParams>& parameters = std::nullopt);

    // A bare event, for features that report one without details ("user_login").
    void reportEvent(const QString& eventText);

    // "k1=v1, k2=v2".
    static QString joinParams(const AnalyticsParams& params);

private:
    AnalyticsSink& m_sink;
};
