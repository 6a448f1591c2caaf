/*
 * Reads the vibration switch once and offers named feedback calls that all end in play(), which
 * does nothing here. playedCount() therefore stays at 0.
 */
#include "core/services/haptic_service.h"

#include "domain/repositories/preference_storage/preference_storage.h"

QCoro::Task<> HapticService::init(std::shared_ptr<PreferenceStorage> storage)
{
    // A null storage leaves this default in place.
    bool enabled = true;
    try {
        if (storage) {
            enabled = co_await storage->getVibrationEnabled();
        }
    } catch (...) {
        enabled = true;
    }
    // Set only after the read has finished; until then isEnabled() gives the initial true.
    m_enabled = enabled;
}

void HapticService::snap()
{
    play(QStringLiteral("snap"), Kind::SelectionClick);
}
void HapticService::buttonTap()
{
    play(QStringLiteral("buttonTap"), Kind::LightImpact);
}
void HapticService::longPress()
{
    play(QStringLiteral("longPress"), Kind::MediumImpact);
}

void HapticService::play(const QString& name, Kind kind)
{
    // No haptic device on the desktop: nothing is played, whatever the switch holds.
    Q_UNUSED(name);
    Q_UNUSED(kind);
}
