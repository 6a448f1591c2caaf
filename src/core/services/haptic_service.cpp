#include "core/services/haptic_service.h"

#include "domain/repositories/preference_storage/preference_storage.h"

namespace {
struct HapticState {
    bool enabled = true;
    int played = 0;
};

HapticState& state()
{
    static HapticState s;
    return s;
}
} // namespace

QCoro::Task<> HapticService::init(std::shared_ptr<PreferenceStorage> storage)
{
    bool enabled = true;
    try {
        if (storage) {
            const std::optional<bool> stored = co_await storage->getVibrationEnabled();
            enabled = stored.value_or(true);
        }
    } catch (...) {
        enabled = true;
    }
    state().enabled = enabled;
}

void HapticService::snap() { play(QStringLiteral("snap"), Kind::SelectionClick); }
void HapticService::buttonTap() { play(QStringLiteral("buttonTap"), Kind::LightImpact); }
void HapticService::longPress() { play(QStringLiteral("longPress"), Kind::MediumImpact); }

bool HapticService::isEnabled() { return state().enabled; }
int HapticService::playedCount() { return state().played; }

void HapticService::resetForTests()
{
    state() = HapticState{};
}

void HapticService::play(const QString& name, Kind kind)
{
    // No haptic device on the desktop: nothing is played, whatever the switch holds.
    Q_UNUSED(name);
    Q_UNUSED(kind);
}
