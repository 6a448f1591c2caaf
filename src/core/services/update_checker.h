#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// A newer version announced by the update feed.
struct UpdateInfo {
    QString version;
    QString title;
    QUrl downloadPage; // http(s) page where the user can get it; may be empty
};
Q_DECLARE_METATYPE(UpdateInfo)

// Reads the appcast feed (RSS with Sparkle attributes) and tells the program when
// it announces a version newer than the running one. It only informs: nothing is
// downloaded or run; the user opens the download page if they wish.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QString currentVersion, QObject* parent = nullptr);
    ~UpdateChecker() override;

    QCoro::Task<> setFeedURL(QString url);
    // Starts one check in the background and returns at once.
    QCoro::Task<> checkForUpdates();
    // Checks again every `seconds` seconds (0 stops the schedule).
    QCoro::Task<> setScheduledCheckInterval(int seconds);

    // One check: fetches the feed and gives the newest entry above the running
    // version, or nothing (also when the feed cannot be read). Emits updateAvailable
    // the first time a given version is found.
    QCoro::Task<std::optional<UpdateInfo>> checkNow();

    // Records a newer version and emits updateAvailable. The record stays, so a window
    // that opens after the check can still tell the user (lastAnnounced()).
    void announce(const UpdateInfo& info);
    std::optional<UpdateInfo> lastAnnounced() const { return m_lastAnnounced; }

    QUrl feedUrl() const { return m_feedUrl; }
    int scheduledIntervalSeconds() const { return m_intervalSeconds; }

    // The newest entry of an appcast that is newer than currentVersion.
    static std::optional<UpdateInfo> newestFromAppcast(const QByteArray& xml, const QString& currentVersion);
    // Compares dotted versions number by number ("1.10" > "1.9"; "1.2" == "1.2.0").
    static int compareVersions(const QString& a, const QString& b);

Q_SIGNALS:
    void updateAvailable(const UpdateInfo& info);

private:
    QString m_currentVersion;
    QUrl m_feedUrl;
    std::optional<UpdateInfo> m_lastAnnounced;
    int m_intervalSeconds = 0;
    bool m_checking = false;
    QTimer m_timer;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
