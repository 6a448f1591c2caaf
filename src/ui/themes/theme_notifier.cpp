/*
 * Chooses between two prebuilt themes from a night record and the current hour. The constructor
 * starts load(), which reads the stored record and hands it to apply(); saveSettings() goes
 * through the same apply() before it writes. apply() alone sets the record and the current theme,
 * and emits changed() afterwards, so listeners read both already updated.
 */
#include "ui/themes/theme_notifier.h"

#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTime>

ThemeNotifier::ThemeNotifier(
    std::shared_ptr<PreferenceStorage> storage, std::function<int()> currentHour, QObject* parent)
    : QObject(parent)
    , m_storage(std::move(storage))
    , m_currentHour(std::move(currentHour))
    , m_light(Theme::makeLight())
    , m_dark(Theme::makeDark())
{
    if (!m_storage || !m_currentHour)
        throw std::invalid_argument("ThemeNotifier needs a preference storage and a clock");
    load();
}

ThemeNotifier::~ThemeNotifier() = default;

bool ThemeNotifier::isWithinNightWindow(int hour, int from, int to)
{
    if (from <= to)
        return hour >= from && hour <= to;
    return hour >= from || hour <= to;
}

bool ThemeNotifier::recordWantsDark(const NightThemeEntity& record, int hour)
{
    if (record.isNight.value_or(false))
        return true;
    // The manual flag was tested first and wins over the window. With both hours missing the
    // window is 0 to 23, dark all day.
    if (record.isAutoNight.value_or(false))
        return isWithinNightWindow(hour, record.from.value_or(0), record.to.value_or(23));
    return false;
}

void ThemeNotifier::apply(const NightThemeEntity& record)
{
    m_record = record;
    m_current = recordWantsDark(record, m_currentHour()) ? m_dark : m_light;
    Q_EMIT changed();
}

QCoro::Task<> ThemeNotifier::load()
{
    // The notifier can be destroyed while the read is pending, so this guard is checked after the
    // await; the local copy of the storage pointer keeps the storage alive until then.
    QPointer<ThemeNotifier> self(this);
    auto storage = m_storage;
    NightThemeEntity record = NightThemeEntity::defaults();
    try {
        record = co_await storage->getNightTheme();
    } catch (const std::exception& e) {
        devLog(
            QStringLiteral("ThemeNotifier"), QStringLiteral("night theme unreadable: ") + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    m_loaded = true;
    apply(record);
}

QCoro::Task<> ThemeNotifier::ready()
{
    if (!m_loaded)
        co_await qCoro(this, &ThemeNotifier::changed);
}

void ThemeNotifier::saveSettings(const NightThemeEntity& record)
{
    apply(record);
    auto storage = m_storage;
    // Storage and record are parameters rather than captures: the coroutine's frame keeps its
    // parameters, while the lambda object is gone at the end of this statement.
    [](std::shared_ptr<PreferenceStorage> s, NightThemeEntity r) -> QCoro::Task<> {
        try {
            co_await s->setNightTheme(r);
        } catch (const std::exception& e) {
            devLog(QStringLiteral("ThemeNotifier"),
                QStringLiteral("night theme not stored: ") + QString::fromUtf8(e.what()));
        }
    }(storage, record);
}
