/*
 * Lays out a bar above one centred message that takes all the remaining height; the reason is kept
 * for reason() and is not put on the page.
 */
#include "ui/router/error_page.h"

#include "ui/widgets/app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

ErrorPage::ErrorPage(const QString& reason, QWidget* parent)
    : Page(parent)
    , m_reason(reason)
    , m_appBar(new AppBar(QStringLiteral("Error"), this))
    , m_message(new QLabel(QStringLiteral("ERROR"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    m_message->setObjectName(QStringLiteral("ErrorPageText"));
    m_message->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_message, 1);
}
