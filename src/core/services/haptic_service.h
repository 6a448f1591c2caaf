#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>

class PreferenceStorage;

// Named haptic feedback, gated by the preference "vibrationEnabled". The desktop
// has no haptic device: the calls return at once and play nothing.
class HapticService {
public:
    enum class Kind { SelectionClick, LightImpact, MediumImpact };

    // Holds the store and reads "vibrationEnabled" once; an absent value or a failed
    // read means on. Called by start-up only; later changes count from the next start.
    static QCoro::Task<> init(std::shared_ptr<PreferenceStorage> storage);

    static void snap();      // "snap": a selection click
    static void buttonTap(); // "buttonTap": a light impact
    static void longPress(); // "longPress": a medium impact

    static bool isEnabled();
    // The number of feedbacks actually played (always 0 on the desktop).
    static int playedCount();
    // Back to the state before init (tests).
    static void resetForTests();

private:
    static void play(const QString& name, Kind kind);
};
