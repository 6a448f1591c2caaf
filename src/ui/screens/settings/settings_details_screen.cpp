/*
 * Shows nine text fields in two cards, fills them from the stored settings record and writes them
 * back on save. The constructor builds the fields, the first show starts load(), and load() puts
 * the values in and makes them the baseline for m_changes. save(), reached from the floating
 * button or the leave prompt, gathers the fields, hands them to saveDetailsThenSync and closes the
 * page. Fields are told apart by index alone, so the orders used for labels, loading and saving
 * must agree.
 */
#include "ui/screens/settings/settings_details_screen.h"

#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "domain/repositories/main_data_provider.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings/company_save.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

SettingsDetailsScreen::SettingsDetailsScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
    , m_save(new MyFloatButton)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(12, 12, 12, 0), 8);
    QWidget* content = scroll.content;
    auto* list = scroll.column;
    QVBoxLayout* first = nullptr;
    list->addWidget(FormKit::card(content, &first));
    m_heading = FormKit::heading(content);
    list->addWidget(m_heading);
    QVBoxLayout* second = nullptr;
    list->addWidget(FormKit::card(content, &second));
    list->addSpacing(70); // the floating button never covers the last field
    list->addStretch();
    layout->addWidget(scroll.area);

    QList<QWidget*> chain;
    for (int i = 0; i < kFieldCount; ++i) {
        // Indexes 0 to 6 land in the first card, 7 and 8 in the second one below the heading.
        m_fields[i] = FormKit::field(content, i < 7 ? first : second, &m_labels[i]);
        chain << m_fields[i];
    }
    FormKit::chainFocus(chain);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAction([this] { save(); });
    setFloatingButton(m_save);
    m_changes.watch(QList<QWidget*>(m_fields.begin(), m_fields.end()));
    // The empty fields are the first baseline, so an untouched page counts as unchanged before
    // load() marks again.
    m_changes.markFilled();
    askToSaveOnLeave(&m_changes, [this] { save(); });
}

void SettingsDetailsScreen::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->requisites());
    m_heading->setText(l->lumora_settings());
    const QString labels[kFieldCount] = {l->inn(), l->kpp(), l->ogrn(), l->payment(), l->bank(), l->corr(), l->bik(),
        l->lumora_title(), l->lumora_subtitle()};
    for (int i = 0; i < kFieldCount; ++i)
        m_labels[i]->setText(labels[i]);
    m_save->setText(l->save());
}

void SettingsDetailsScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page gets another show event after being hidden; a second load would overwrite what the
    // user has typed.
    if (m_started)
        return;
    m_started = true;
    if (AppScope* scope = AppScope::of(this)) {
        load();
        scope->container().analytics().logScreenView(QStringLiteral("settings_details"));
    }
}

QCoro::Task<> SettingsDetailsScreen::load()
{
    // The page may be destroyed during the read; the pointer then turns null and the fields are
    // left alone.
    QPointer<SettingsDetailsScreen> self(this);
    MainDataProvider* provider = AppScope::of(this)->mainDataProvider();
    try {
        const SettingsEntity record = co_await provider->getSettings();
        if (!self)
            co_return;
        const std::optional<QString> values[kFieldCount] = {record.inn, record.kpp, record.ogrn, record.payment,
            record.bank, record.corr, record.bik, record.estimateTitle, record.estimateSubTitle};
        for (int i = 0; i < kFieldCount; ++i)
            m_fields[i]->setText(values[i].value_or(QString()));
        // Marked after the loop, or the loaded values would themselves count as changes.
        m_changes.markFilled();
    } catch (const std::exception& e) {
        // Nothing awaits this task, so a failure ends here in the log. No member is touched, as
        // the page may be gone.
        devLog(QStringLiteral("SettingsDetailsScreen"),
            QStringLiteral("details not read: ") + QString::fromUtf8(e.what()));
    }
}

void SettingsDetailsScreen::save()
{
    // A second call while the page closes does nothing. The flag is set after the scope check, so
    // a call without a scope does not block a later save.
    if (m_saved)
        return;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_saved = true;
    DetailsValues values;
    values.inn = m_fields[0]->text();
    values.kpp = m_fields[1]->text();
    values.ogrn = m_fields[2]->text();
    values.payment = m_fields[3]->text();
    values.bank = m_fields[4]->text();
    values.corr = m_fields[5]->text();
    values.bik = m_fields[6]->text();
    values.estimateTitle = m_fields[7]->text();
    values.estimateSubTitle = m_fields[8]->text();
    // Stored, then synced, without this page, which closes at once.
    saveDetailsThenSync(scope->mainDataProvider(), scope->holder<SyncEngine>(), std::move(values), window());
    scope->container().analytics().logSettingsChange();
    if (Navigator* navigator = this->navigator())
        navigator->pop();
}
