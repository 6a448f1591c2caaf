#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>

class PreferenceStorage;

// Named haptic feedback, gated by the preference "vibrationEnabled". The desktop
// has no haptic device: the calls return at once and play nothing. The container
// owns the one instance.
class HapticService {
public:
    enum class Kind { SelectionClick, LightImpact, MediumImpact };

    // Reads "vibrationEnabled" once; an absent value or a failed read means on.
    // Called by start-up only; later changes count from the next start. The service
    // must outlive the call (the container's does).
    QCoro::Task<> init(std::shared_ptr<PreferenceStorage> storage);

    void snap(); // "snap": a selection click
    void buttonTap(); // "buttonTap": a light impact
    void longPress(); // "longPress": a medium impact

    bool isEnabled() const { return m_enabled; }
    // The number of feedbacks actually played (always 0 on the desktop).
    int playedCount() const { return m_played; }

private:
    void play(const QString& name, Kind kind);

    bool m_enabled = true;
    int m_played = 0;
};
