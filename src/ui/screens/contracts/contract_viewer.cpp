/*
 * Shows a written contract file and lets it be shared again from the app bar. The fields passed
 * with the file are kept, and each share sends them to the contract holder, which is taken from
 * the app scope when the page is shown. A tap locks the button, and the holder's next sent, error
 * or generated state unlocks it.
 */
#include "ui/screens/contracts/contract_viewer.h"

#include "bloc/contract/contract_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/share_origin.h"
#include "ui/widgets/svg_picture.h"

#include <QLabel>
#include <QToolButton>

ContractViewer::ContractViewer(QString file, ContractRequestFields fields, QWidget* parent)
    : DocumentViewerPage(parent)
    , m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("contractViewer"));
    appBar()->titleLabel()->setAlignment(Qt::AlignCenter);
    m_share = new QToolButton(appBar());
    m_share->setObjectName(QStringLiteral("shareContract"));
    m_share->setAutoRaise(true);
    m_share->setCursor(Qt::PointingHandCursor);
    m_share->setIcon(QIcon(
        SvgPicture::pixmap(QStringLiteral("assets/images/icons/white/share.svg"), QSize(24, 24), devicePixelRatioF())));
    m_share->setIconSize(QSize(24, 24));
    connect(m_share, &QToolButton::clicked, this, &ContractViewer::shareContract);
    appBar()->addAction(m_share);
    showFile(file);
}

void ContractViewer::showEvent(QShowEvent* event)
{
    DocumentViewerPage::showEvent(event);
    // Show events can come many times; without this guard each would add a connection and onState
    // would run repeatedly.
    if (m_bloc)
        return;
    if (AppScope* scope = AppScope::of(this)) {
        m_bloc = scope->holder<ContractBloc>();
        connect(m_bloc.get(), &StateHolder::changed, this, &ContractViewer::onState);
    }
}

void ContractViewer::retranslate()
{
    DocumentViewerPage::retranslate();
    setTitle(l10n()->contracts_viewer_title());
    m_share->setToolTip(l10n()->contracts_share());
}

void ContractViewer::shareContract()
{
    // Until a scope has been found there is no holder to ask, and a tap during a running request
    // is dropped.
    if (!m_bloc || m_busy)
        return;
    m_busy = true;
    m_share->setEnabled(false);
    ContractSendEvent request;
    request.shareOrigin = shareOrigin(this);
    request.fields = m_fields;
    m_bloc->add(request);
}

void ContractViewer::onState()
{
    const ContractState& state = m_bloc->state();
    // Other states leave the button locked.
    if (std::holds_alternative<ContractSentState>(state) || std::holds_alternative<ContractErrorState>(state)
        || std::holds_alternative<ContractGeneratedState>(state)) {
        m_busy = false;
        m_share->setEnabled(true);
    }
}
