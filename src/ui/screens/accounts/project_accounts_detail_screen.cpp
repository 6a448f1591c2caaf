/*
 * Shows one invoice as a heading, material tiles and a total, and lets the user take rows out or
 * open the send page. The account holder's states arrive in onState(), which keeps the matching
 * detail in m_detail and has rebuild() make the widgets anew from it. A language change goes
 * through the same rebuild(), without asking the holder again. Row removal just adds an event, so
 * the tiles change when a new detail state comes in.
 */
#include "ui/screens/accounts/project_accounts_detail_screen.h"

#include "bloc/account/account_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "ground/dev_log.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/accounts/account_parts.h"
#include "ui/screens/accounts/account_send.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/network_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The row's catalogue material decides the picture: the retailer's when it has a
// product link, our placeholder otherwise.
QCoro::Task<> loadPicture(QPointer<NetworkPicture> picture, std::shared_ptr<AccountBloc> bloc, MaterialGroupEntity row)
{
    // The parameters are taken by value because the coroutine can outlive the caller's frame:
    // references would dangle after the wait, and the shared pointer keeps the holder alive until
    // then.
    std::optional<SettingMaterialEntity> catalogue;
    try {
        catalogue = co_await bloc->settingMaterialOf(row);
    } catch (const std::exception& e) {
        // A failed lookup is only logged; the tile stays usable without its picture.
        devLog(QStringLiteral("AccountPicture"), QString::fromUtf8(e.what()));
    }
    // A rebuild may destroy the tile during the wait. QPointer then turns null, which ends the
    // load before the widget is touched.
    if (!picture || !catalogue)
        co_return;
    const QUrl url = materialPictureUrl(catalogue->code.value_or(QString()), catalogue->uri.value_or(QString()), false);
    if (!url.isEmpty())
        picture->setUrl(url);
}

} // namespace

ProjectAccountsDetailScreen::ProjectAccountsDetailScreen(qint64 accountId, QWidget* parent)
    : DocumentPage(QStringLiteral("projectAccountsDetailScreen"), QMargins(12, 10, 12, 12), 70, parent)
    , m_accountId(accountId)
{
    startWith([this](AppScope& scope) {
        // m_bloc is assigned before the event is added, since onState() reads the state through
        // it.
        m_bloc = watch<AccountBloc>(scope, &ProjectAccountsDetailScreen::onState);
        m_bloc->add(AccountDetailInitEvent {m_accountId});
    });
}

void ProjectAccountsDetailScreen::retranslate()
{
    bar()->setTitle(l10n()->account_title());
    sendButton()->setText(l10n()->account_send_title());
    rebuild();
}

void ProjectAccountsDetailScreen::onState()
{
    const AccountState& state = m_bloc->state();
    if (const auto* detail = std::get_if<AccountDetailListState>(&state)) {
        // A detail state for another invoice must not replace this one. An account without an id
        // also compares as different and is ignored.
        if (detail->account.id != m_accountId)
            return;
        m_detail = *detail;
        rebuild();
    } else if (const auto* error = std::get_if<AccountErrorState>(&state)) {
        showFailure(error->message, l10n()->account_title(), l10n()->cancel());
    }
}

void ProjectAccountsDetailScreen::rebuild()
{
    // A language change can come before the first detail state, when there is nothing to build
    // yet.
    if (!m_detail)
        return;
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    const AccountEntity& account = m_detail->account;
    QFrame* heading = headingCard(loc->account_purchase_title(), documentDate(account.dateCreate));

    // The rows.
    const qint64 percent = AccountParts::discount(m_detail->project);
    const QStringList units = getMeasurementMaterial(*loc);
    QVBoxLayout* rowsInner = nullptr;
    QFrame* rows = FormKit::card(this, &rowsInner);
    rows->setObjectName(QStringLiteral("rows"));
    // The list is refilled from scratch, so tiles() returns the tiles of the latest build and
    // their positions match the rows in m_detail.
    m_tiles.clear();
    for (int i = 0; i < m_detail->materialGroups.size(); ++i) {
        QFrame* t = tile(rows, i, m_detail->materialGroups.at(i), percent, units);
        rowsInner->addWidget(t);
        m_tiles << t;
    }

    const QString label = percent == 0 ? loc->materials_total() + QLatin1Char(':')
                                       : loc->materials_total_percent(static_cast<int>(percent)) + QStringLiteral(": ");
    // The total starts from the invoice's own sum and is not added up from the tiles. A sum of
    // 1000 with a 10 percent discount shows as 900.
    QFrame* total
        = totalCard(label, AccountParts::money(AccountParts::discounted(account.materialSum.value_or(0.0), percent)),
            percent == 0 ? theme.bodyText : theme.primary, true, QMargins(20, 10, 20, 10));
    showDocument({heading, rows, total});
}

QFrame* ProjectAccountsDetailScreen::tile(
    QWidget* parent, int index, const MaterialGroupEntity& group, qint64 percent, const QStringList& units)
{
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

    const auto loc = l10n();
    const double count = Rounding::ceilWhole(group.count);
    // The discount comes off the unit price first, and the amount multiplies that by the same
    // rounded count the row shows. A price of 100 at 10 percent with a rounded count of 3 gives 90
    // and 270.
    const double price = AccountParts::discounted(group.price, percent);
    auto* texts = new QVBoxLayout;
    addRowLines(t, texts,
        {group.title, loc->delete_from_account(),
            NumberHelper::formatter().format(count) + QLatin1Char(' ') + AccountParts::rowUnit(group, units),
            loc->price() + QStringLiteral(": ") + AccountParts::money(price), AccountParts::money(price * count)},
        [this, index] { removeRow(index); });
    line->addLayout(texts, 1);
    outer->addLayout(line);
    outer->addWidget(divider(t));
    return t;
}

void ProjectAccountsDetailScreen::removeRow(int row)
{
    // The index comes from outside the method, so it is checked against the current rows before
    // the question is asked.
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
