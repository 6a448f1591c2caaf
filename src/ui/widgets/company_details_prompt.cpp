/*
 * Decides whether a document may be written by reading the stored settings and, when they name no
 * contractor, asking the user. confirmWriting() is a coroutine that yields the answer; thenWrite()
 * starts it and runs the callback on a yes. Both hold the page through a QPointer, because it can
 * be destroyed while the settings load.
 */
#include "ui/widgets/company_details_prompt.h"

#include "core/helpers/generators/contract/contract_helpers.h"
#include "domain/entities/settings_entity.h"
#include "domain/repositories/main_data_provider.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/widgets/message_box.h"

#include <QPointer>
#include <QWidget>

namespace CompanyDetailsPrompt {

QCoro::Task<bool> confirmWriting(QWidget* page)
{
    QPointer<QWidget> self(page);
    AppScope* scope = AppScope::of(page);
    if (!scope || !scope->mainDataProvider())
        co_return true;
    // Stays false when the read throws, so a failed read leads to writing without a question.
    bool missing = false;
    try {
        const SettingsEntity settings = co_await scope->mainDataProvider()->getSettings();
        missing = ContractHelpers::contractorMissing(settings);
    } catch (const std::exception& e) {
        // The document is written as before; it shows what the details hold.
        devLog(QStringLiteral("CompanyDetailsPrompt"),
            QStringLiteral("company details not read: ") + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return false;
    if (!missing)
        co_return true;
    const auto loc = AppScope::of(self)->localizations();
    // Only Confirm leads to the company page and to false; every other answer means writing with
    // the blanks.
    if (MessageBox::question(self, loc->company_details_missing_title(), loc->company_details_fill(),
            loc->company_details_write_blank(), loc->company_details_missing_text())
        != MessageBox::Answer::Confirm)
        co_return true;
    if (Navigator* nav = Navigator::of(self))
        nav->pushNamed(QString::fromLatin1(Routes::settingsCompany));
    co_return false;
}

namespace {

QCoro::Task<> writeWhenConfirmed(QPointer<QWidget> page, std::function<void()> write)
{
    const bool go = co_await confirmWriting(page.data());
    if (page && go && write)
        write();
}

} // namespace

void thenWrite(QWidget* page, std::function<void()> write)
{
    // The task can be dropped: a QCoro task starts at once and runs on without its handle, keeping
    // the page pointer and `write` in its own frame.
    writeWhenConfirmed(QPointer<QWidget>(page), std::move(write));
}

} // namespace CompanyDetailsPrompt
