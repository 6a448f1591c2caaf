#include "ui/screens/accounts/project_accounts_screen.h"

#include "bloc/account/account_bloc.h"
#include "bloc/estimate/estimate_bloc.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/accounts/account_parts.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ProjectAccountsScreen::ProjectAccountsScreen(qint64 projectId, QWidget* parent)
    : Page(parent)
    , m_projectId(projectId)
{
    setObjectName(QStringLiteral("projectAccountsScreen"));
    m_frame = makePageFrame(this, new AppBar(this), QMargins(12, 12, 12, 12), 10);
    m_frame.bar->titleLabel()->setAlignment(Qt::AlignCenter);
    m_frame.body.column->addStretch();
    m_frame.showLoading(true);
}

void ProjectAccountsScreen::retranslate()
{
    m_frame.bar->setTitle(l10n()->accounts());
    if (m_accounts)
        rebuild();
}

void ProjectAccountsScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<AccountBloc>();
    m_estimate = scope->holder<EstimateBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &ProjectAccountsScreen::onState);
    m_bloc->add(AccountInitEvent {m_projectId});
}

void ProjectAccountsScreen::onState()
{
    const AccountState& state = m_bloc->state();
    if (const auto* project = std::get_if<account::GetProjectState>(&state)) {
        m_project = project->project;
    } else if (const auto* list = std::get_if<AccountListState>(&state)) {
        // The estimate below reloads its materials' invoice links and the totals.
        if (m_estimate)
            m_estimate->add(EstimateInitEvent {m_projectId});
        m_accounts = list->accounts;
        rebuild();
    } else if (const auto* error = std::get_if<AccountErrorState>(&state)) {
        if (!isVisible())
            return;
        if (m_accounts) {
            SnackBar::showError(this, error->message);
            return;
        }
        // Nothing to show: the reason in place of the loader.
        m_frame.showError(this, m_error, l10n()->accounts(), l10n()->cancel(), error->message);
    }
}

void ProjectAccountsScreen::rebuild()
{
    QVBoxLayout* column = m_frame.body.column;
    for (QFrame* old : m_cards)
        old->deleteLater();
    m_cards.clear();
    int at = 0;
    for (const AccountEntity& account : m_accounts.value_or(QList<AccountEntity>())) {
        QFrame* c = card(account);
        column->insertWidget(at++, c);
        m_cards << c;
    }
    m_frame.showLoading(false);
}

QFrame* ProjectAccountsScreen::card(const AccountEntity& account)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    QVBoxLayout* inner = nullptr;
    QFrame* c = FormKit::card(this, &inner);
    c->setObjectName(QStringLiteral("accountCard"));
    c->setCursor(Qt::PointingHandCursor);

    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    QLabel* open = FormKit::textLabel(c, 12);
    open->setText(loc->open());
    open->setStyleSheet(QStringLiteral("color: %1;").arg(theme.open.name()));
    QLabel* number = FormKit::textLabel(c, 16, true);
    number->setObjectName(QStringLiteral("number"));
    number->setText(loc->account_materials_number(static_cast<int>(account.number)));
    names->addWidget(open);
    names->addWidget(number);
    top->addLayout(names, 1);
    QToolButton* menu = FormKit::menuButton(c);
    const int index = static_cast<int>(m_cards.size());
    connect(menu->menu()->addAction(loc->delete_()), &QAction::triggered, this,
        [this, index] { chooseMenu(index, QStringLiteral("delete")); });
    top->addWidget(menu, 0, Qt::AlignTop);
    inner->addLayout(top);

    QLabel* count = FormKit::textLabel(c, 14);
    count->setText(loc->materials_count_label(static_cast<int>(account.materialCount.value_or(0))));
    inner->addWidget(count);
    auto* divider = new QFrame(c);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.divider.name()));
    inner->addWidget(divider);

    const qint64 percent = AccountParts::discount(m_project);
    auto* bottom = new QHBoxLayout;
    QLabel* total = FormKit::textLabel(c, 14, true);
    total->setObjectName(QStringLiteral("total"));
    total->setText(loc->total_upper() + QStringLiteral(": ")
        + NumberHelper::formatterCurrency().format(
            AccountParts::discounted(account.materialSum.value_or(0.0), percent)));
    QLabel* date = FormKit::textLabel(c, 14, true);
    date->setObjectName(QStringLiteral("date"));
    date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    date->setText(
        account.dateCreate ? account.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy")) : QString());
    const QColor colour = percent >= 1 ? theme.primary : theme.bodyText;
    for (QLabel* l : {total, date})
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    bottom->addWidget(total, 1);
    bottom->addWidget(date);
    inner->addLayout(bottom);
    onClick(c, [this, index] { openCard(index); });
    return c;
}

void ProjectAccountsScreen::openCard(int card)
{
    if (!m_accounts || card < 0 || card >= m_accounts->size())
        return;
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::accountsDetail),
            QVariantMap {{QStringLiteral("accountId"), m_accounts->at(card).id.value_or(0)}});
}

void ProjectAccountsScreen::chooseMenu(int card, const QString& value)
{
    if (!m_accounts || card < 0 || card >= m_accounts->size() || !m_bloc || value != QLatin1String("delete"))
        return;
    const qint64 id = m_accounts->at(card).id.value_or(0);
    const auto loc = l10n();
    if (MessageBox::question(this, loc->account_delete_question(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    m_bloc->add(AccountRemoveEvent {id});
}
