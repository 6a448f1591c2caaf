#include "ui/screens/accounts/project_accounts_detail_screen.h"

#include "bloc/account/account_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "ground/dev_log.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/accounts/account_parts.h"
#include "ui/screens/accounts/account_send.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The row's catalogue material decides the picture: the retailer's when it has a
// product link, our placeholder otherwise.
QCoro::Task<> loadPicture(QPointer<NetworkPicture> picture, std::shared_ptr<AccountBloc> bloc, MaterialGroupEntity row)
{
    std::optional<SettingMaterialEntity> catalogue;
    try {
        catalogue = co_await bloc->settingMaterialOf(row);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("AccountPicture"), QString::fromUtf8(e.what()));
    }
    if (!picture || !catalogue)
        co_return;
    const QUrl url = materialPictureUrl(catalogue->code.value_or(QString()), catalogue->uri.value_or(QString()), false);
    if (!url.isEmpty())
        picture->setUrl(url);
}

} // namespace

ProjectAccountsDetailScreen::ProjectAccountsDetailScreen(qint64 accountId, QWidget* parent)
    : Page(parent)
    , m_accountId(accountId)
{
    setObjectName(QStringLiteral("projectAccountsDetailScreen"));
    m_frame = makePageFrame(this, new AppBar(this), QMargins(12, 10, 12, 12), 10);
    m_frame.body.column->addStretch();
    m_frame.showLoading(true);
    auto* send = new MyFloatButton(QString(), [this] { openSend(); });
    send->setObjectName(QStringLiteral("send"));
    setFloatingButton(send);
}

void ProjectAccountsDetailScreen::retranslate()
{
    m_frame.bar->setTitle(l10n()->account_title());
    static_cast<MyFloatButton*>(floatingButton())->setText(l10n()->account_send_title());
    if (m_detail)
        rebuild();
}

void ProjectAccountsDetailScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<AccountBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &ProjectAccountsDetailScreen::onState);
    m_bloc->add(AccountDetailInitEvent {m_accountId});
}

void ProjectAccountsDetailScreen::onState()
{
    const AccountState& state = m_bloc->state();
    if (const auto* detail = std::get_if<AccountDetailListState>(&state)) {
        if (detail->account.id != m_accountId)
            return;
        m_detail = *detail;
        rebuild();
    } else if (const auto* error = std::get_if<AccountErrorState>(&state)) {
        if (!isVisible())
            return;
        if (m_detail) {
            SnackBar::showError(this, error->message);
            return;
        }
        m_frame.showError(this, m_error, l10n()->account_title(), l10n()->cancel(), error->message);
    }
}

void ProjectAccountsDetailScreen::rebuild()
{
    if (!m_detail)
        return;
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    QVBoxLayout* column = m_frame.body.column;
    for (QWidget* old : m_content)
        old->deleteLater();
    m_content.clear();
    m_tiles.clear();
    int at = 0;
    auto add = [&](QWidget* w) {
        column->insertWidget(at++, w);
        m_content << w;
    };

    // Heading.
    QVBoxLayout* inner = nullptr;
    QFrame* heading = FormKit::card(this, &inner);
    heading->setObjectName(QStringLiteral("heading"));
    QLabel* title = FormKit::textLabel(heading, 16, true);
    title->setText(loc->account_purchase_title());
    QLabel* date = FormKit::textLabel(heading, 13, false, true);
    date->setObjectName(QStringLiteral("date"));
    const AccountEntity& account = m_detail->account;
    date->setText(loc->from_short() + QLatin1Char(' ')
        + (account.dateCreate ? account.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy")) : QString()));
    inner->addWidget(title);
    inner->addWidget(date);
    add(heading);

    // The rows.
    const qint64 percent = AccountParts::discount(m_detail->project);
    const QStringList units = getMeasurementMaterial(*loc);
    QVBoxLayout* rowsInner = nullptr;
    QFrame* rows = FormKit::card(this, &rowsInner);
    rows->setObjectName(QStringLiteral("rows"));
    for (int i = 0; i < m_detail->materialGroups.size(); ++i) {
        QFrame* t = tile(rows, i, m_detail->materialGroups.at(i), percent, units);
        rowsInner->addWidget(t);
        m_tiles << t;
    }
    add(rows);

    // Total.
    QVBoxLayout* totalInner = nullptr;
    QFrame* total = FormKit::card(this, &totalInner, 0);
    total->setObjectName(QStringLiteral("totalCard"));
    totalInner->setContentsMargins(20, 10, 20, 10);
    auto* row = new QHBoxLayout;
    m_totalLabel = FormKit::textLabel(total, 15, true);
    m_totalValue = FormKit::textLabel(total, 15, true);
    m_totalValue->setWordWrap(false);
    m_totalValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const double sum = account.materialSum.value_or(0.0);
    if (percent == 0) {
        m_totalLabel->setText(loc->materials_total() + QLatin1Char(':'));
        m_totalValue->setText(AccountParts::money(sum));
    } else {
        m_totalLabel->setText(loc->materials_total_percent(static_cast<int>(percent)) + QStringLiteral(": "));
        m_totalValue->setText(AccountParts::money(AccountParts::discounted(sum, percent)));
    }
    for (QLabel* l : {m_totalLabel, m_totalValue})
        l->setStyleSheet(QStringLiteral("color: %1;").arg((percent == 0 ? theme.bodyText : theme.primary).name()));
    row->addWidget(m_totalLabel, 1);
    row->addWidget(m_totalValue);
    totalInner->addLayout(row);
    add(total);
    // Room under the floating button.
    auto* space = new QWidget(this);
    space->setFixedHeight(70);
    add(space);
    m_frame.showLoading(false);
}

QFrame* ProjectAccountsDetailScreen::tile(
    QWidget* parent, int index, const MaterialGroupEntity& group, qint64 percent, const QStringList& units)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    auto* t = new QFrame(parent);
    t->setObjectName(QStringLiteral("rowTile"));
    auto* outer = new QVBoxLayout(t);
    outer->setContentsMargins(0, 5, 0, 0);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);

    auto* picture = new NetworkPicture(t);
    picture->setObjectName(QStringLiteral("materialPicture"));
    picture->setFixedSize(56, 56);
    picture->setShowsProgress(true);
    if (m_bloc)
        loadPicture(picture, m_bloc, group);
    line->addWidget(picture, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    auto* first = new QHBoxLayout;
    QLabel* name = FormKit::textLabel(t, 13);
    name->setObjectName(QStringLiteral("title"));
    name->setText(group.title);
    first->addWidget(name, 1);
    QToolButton* menu = FormKit::menuButton(t);
    connect(menu->menu()->addAction(loc->delete_from_account()), &QAction::triggered, this,
        [this, index] { removeRow(index); });
    first->addWidget(menu, 0, Qt::AlignTop);
    texts->addLayout(first);

    const double count = Rounding::ceilWhole(group.count);
    const double price = AccountParts::discounted(group.price, percent);
    QLabel* countLabel = FormKit::textLabel(t, 11);
    countLabel->setObjectName(QStringLiteral("count"));
    countLabel->setText(
        NumberHelper::formatter().format(count) + QLatin1Char(' ') + AccountParts::rowUnit(group, units));
    texts->addWidget(countLabel);
    auto* third = new QHBoxLayout;
    QLabel* priceLabel = FormKit::textLabel(t, 11);
    priceLabel->setObjectName(QStringLiteral("price"));
    priceLabel->setText(loc->price() + QStringLiteral(": ") + AccountParts::money(price));
    QLabel* amount = FormKit::textLabel(t, 13, true);
    amount->setObjectName(QStringLiteral("amount"));
    amount->setWordWrap(false);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setText(AccountParts::money(price * count));
    third->addWidget(priceLabel, 1);
    third->addWidget(amount);
    texts->addLayout(third);
    line->addLayout(texts, 1);
    outer->addLayout(line);

    auto* divider = new QFrame(t);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.divider.name()));
    outer->addWidget(divider);
    return t;
}

void ProjectAccountsDetailScreen::removeRow(int row)
{
    if (!m_detail || !m_bloc || row < 0 || row >= m_detail->materialGroups.size())
        return;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->delete_from_account(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    m_bloc->add(AccountDetailRemoveMaterialEvent {m_detail->materialGroups.at(row)});
}

void ProjectAccountsDetailScreen::openSend()
{
    if (Navigator* nav = navigator())
        nav->push(nav->makePage<AccountSend>());
}
