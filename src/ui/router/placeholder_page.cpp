/*
 * Shows a screen's name in the bar, a fixed sentence, and the route with its arguments below. The
 * constructor builds the widgets without texts; retranslate() fills them from the stored fields,
 * so nothing can be read until it has run. describeValue() shortens each argument for that list.
 */
#include "ui/router/placeholder_page.h"

#include "ui/widgets/app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(
    const QString& screen, const QString& route, const QVariantMap& arguments, QWidget* parent)
    : Page(parent)
    , m_screen(screen)
    , m_route(route)
    , m_arguments(arguments)
    , m_appBar(new AppBar(this))
    , m_message(new QLabel(this))
    , m_details(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    body->setSpacing(12);
    m_message->setObjectName(QStringLiteral("PlaceholderText"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Plain text, so that a title or an argument containing angle brackets is shown as it is and
    // not read as markup.
    m_message->setTextFormat(Qt::PlainText);
    QFont font = m_message->font();
    font.setPixelSize(18);
    font.setBold(true);
    m_message->setFont(font);
    m_details->setObjectName(QStringLiteral("PlaceholderDetails"));
    m_details->setAlignment(Qt::AlignCenter);
    m_details->setWordWrap(true);
    m_details->setTextFormat(Qt::PlainText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setForegroundRole(QPalette::PlaceholderText);
    m_details->setProperty("textRole", QStringLiteral("secondary"));
    // The spare height is shared 1 to 2: of 300 pixels, 100 go above the texts and 200 below.
    body->addStretch(1);
    body->addWidget(m_message);
    body->addWidget(m_details);
    body->addStretch(2);
    layout->addLayout(body, 1);
}

QString PlaceholderPage::describeValue(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("none");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toString();
    case QMetaType::QString:
        // The quotes tell the text "5" from the number 5 and keep an empty string visible.
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    case QMetaType::QByteArray:
        return QStringLiteral("%1 bytes").arg(value.toByteArray().size());
    default:
        // Other types show only their type name, not their content.
        return QString::fromLatin1(value.metaType().name());
    }
}

void PlaceholderPage::retranslate()
{
    // The screen itself arrives with its own issue; until then this page says so in
    // plain words rather than in the catalogue's languages.
    m_appBar->setTitle(m_screen);
    m_message->setText(QStringLiteral("This screen is not available yet"));
    QStringList lines;
    lines << QStringLiteral("Route: %1").arg(m_route);
    // The map is walked in key order, so the same arguments give the same list.
    for (auto it = m_arguments.begin(); it != m_arguments.end(); ++it)
        lines << QStringLiteral("%1 = %2").arg(it.key(), describeValue(it.value()));
    m_details->setText(lines.join(QLatin1Char('\n')));
}
