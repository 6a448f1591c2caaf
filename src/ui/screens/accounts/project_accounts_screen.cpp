/*
 * Lists a project's invoices as cards and handles opening and deleting them. The account holder's
 * states arrive in onState(), which stores the project and the invoices; card() then builds a card
 * from both. Opening passes the invoice id to the detail route, while deletion asks for
 * confirmation and adds an event to the holder.
 */
#include "ui/screens/accounts/project_accounts_screen.h"

#include "bloc/account/account_bloc.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/accounts/account_parts.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/message_box.h"

#include <QLabel>

ProjectAccountsScreen::ProjectAccountsScreen(qint64 projectId, QWidget* parent)
    : DocumentListPage(projectId, QStringLiteral("projectAccountsScreen"), QMargins(12, 12, 12, 12), parent)
{
    bar()->titleLabel()->setAlignment(Qt::AlignCenter);
    startWith([this](AppScope& scope) {
        m_bloc = watch<AccountBloc>(scope, &ProjectAccountsScreen::onState);
        // The constructor's parameter hides the base method of the same name, hence the explicit
        // this.
        m_bloc->add(AccountInitEvent {this->projectId()});
    });
}

void ProjectAccountsScreen::retranslate()
{
    bar()->setTitle(l10n()->accounts());
    refreshDocuments();
}

void ProjectAccountsScreen::onState()
{
    const AccountState& state = m_bloc->state();
    if (const auto* project = std::get_if<account::GetProjectState>(&state)) {
        // The project is just stored here; card() reads its discount when a card is built.
        m_project = project->project;
    } else if (const auto* list = std::get_if<AccountListState>(&state)) {
        // card() indexes m_accounts, so the new list has to be in place before its size is handed
        // on.
        m_accounts = list->accounts;
        showDocuments(static_cast<int>(m_accounts.size()));
    } else if (const auto* error = std::get_if<AccountErrorState>(&state)) {
        showFailure(error->message, l10n()->accounts(), l10n()->cancel());
    }
}

QFrame* ProjectAccountsScreen::card(int index)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    const AccountEntity& account = m_accounts.at(index);
    QVBoxLayout* inner = nullptr;
    // The actions capture the id by value. An index or a reference into m_accounts could point to
    // another invoice, or to nothing, once a new list replaces the old one.
    const qint64 id = account.id.value_or(0);
    QFrame* c = documentCard({QStringLiteral("accountCard"), loc->open(), theme.open,
                                 loc->account_materials_number(static_cast<int>(account.number)),
                                 [this, id] {
                                     if (Navigator* nav = navigator())
                                         nav->pushNamed(QString::fromLatin1(Routes::accountsDetail),
                                             QVariantMap {{QStringLiteral("accountId"), id}});
                                 },
                                 {{loc->delete_(), QStringLiteral("delete"), [this, id] { remove(id); }}}},
        &inner);
    // The discount applies to the whole material sum: 5000 at 15 percent shows as 4250, and the
    // accent colour marks a total with a discount of at least 1 percent.
    const qint64 percent = AccountParts::discount(m_project);
    addSummary(c, inner, loc->materials_count_label(static_cast<int>(account.materialCount.value_or(0))),
        loc->total_upper() + QStringLiteral(": ")
            + NumberHelper::formatterCurrency().format(
                AccountParts::discounted(account.materialSum.value_or(0.0), percent)),
        documentDate(account.dateCreate), percent >= 1 ? theme.primary : theme.bodyText);
    return c;
}

void ProjectAccountsScreen::remove(qint64 id)
{
    // Confirming only adds the event. The card stays until the holder reports a new list.
    const auto loc = l10n();
    if (MessageBox::question(this, loc->account_delete_question(), loc->yes(), loc->cancel())
        == MessageBox::Answer::Confirm)
        m_bloc->add(AccountRemoveEvent {id});
}
