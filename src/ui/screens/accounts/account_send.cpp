#include "ui/screens/accounts/account_send.h"

#include "bloc/account/account_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/estimate_viewer.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/format_card.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/share_origin.h"
#include "ui/widgets/snack_bar.h"

#include <QLabel>
#include <QVBoxLayout>

AccountSend::AccountSend(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    setObjectName(QStringLiteral("accountSend"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar->titleLabel()->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_bar);
    ScrollColumn body = makeScrollColumn(this, QMargins(10, 6, 10, 80));
    layout->addWidget(body.area, 1);
    QVBoxLayout* column = body.column;

    m_formatHeading = FormKit::heading(body.content);
    m_formatHeading->setContentsMargins(0, 14, 0, 4);
    column->addWidget(m_formatHeading);
    m_pdf = new FormatCard(
        QStringLiteral("assets/images/icons/colored/pdf.svg"), [this] { setFormat(QStringLiteral("pdf")); },
        body.content);
    m_pdf->setObjectName(QStringLiteral("pdfChoice"));
    m_excel = new FormatCard(
        QStringLiteral("assets/images/icons/colored/excel.svg"), [this] { setFormat(QStringLiteral("excel")); },
        body.content);
    m_excel->setObjectName(QStringLiteral("excelChoice"));
    column->addWidget(m_pdf);
    column->addWidget(m_excel);
    column->addStretch();

    m_send = new MyFloatButton(QString(), [this] { submit(); });
    m_send->setObjectName(QStringLiteral("send"));
    setFloatingButton(m_send);
    update();
}

void AccountSend::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->account_send_title());
    m_formatHeading->setText(loc->account_format());
    m_pdf->setTitle(loc->pdf_format());
    m_excel->setTitle(loc->excel_format());
    m_send->setText(loc->send());
}

void AccountSend::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (AppScope* scope = AppScope::of(this)) {
        m_bloc = scope->holder<AccountBloc>();
        connect(m_bloc.get(), &StateHolder::changed, this, &AccountSend::onState);
    }
}

void AccountSend::setFormat(const QString& format)
{
    m_format = format;
    update();
}

void AccountSend::update()
{
    m_pdf->setChecked(m_format == QLatin1String("pdf"));
    m_excel->setChecked(m_format == QLatin1String("excel"));
}

void AccountSend::submit()
{
    if (m_format == QLatin1String("pdf")) {
        if (Navigator* nav = navigator())
            nav->pushNamed(QString::fromLatin1(Routes::accountsViewer), QVariant());
        return;
    }
    if (m_bloc)
        m_bloc->add(AccountSendEvent {shareOrigin(this), QStringLiteral("excel")});
}

void AccountSend::onState()
{
    // Only the spreadsheet's results: the viewer answers for the PDF.
    if (!isVisible())
        return;
    const AccountState& state = m_bloc->state();
    if (const auto* sent = std::get_if<AccountSentState>(&state)) {
        if (sent->format == QLatin1String("excel"))
            EstimateExportNotices::saved(this, sent->file);
    } else if (const auto* failed = std::get_if<AccountExportFailedState>(&state)) {
        if (failed->format == QLatin1String("excel") && !failed->cancelled)
            SnackBar::showError(this, failed->message);
    } else if (const auto* error = std::get_if<AccountErrorState>(&state)) {
        SnackBar::showError(this, error->message);
    }
}
