/*
 * Switches a three-page stack between a progress indicator, a message and a list of cards.
 * setCards and setFailed each store their own state and clear the other's failure or list, then
 * render chooses the page from what is left. Choosing a card emits its uuid and then closes the
 * page. Card texts arrive ready-made from the caller, so a language change rewrites just the title
 * and the message.
 */
#include "ui/screens/estimate/estimate_pick_page.h"

#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* text(QWidget* parent, int pixelSize, bool bold = false)
{
    auto* l = new QLabel(parent);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

} // namespace

EstimatePickPage::EstimatePickPage(Kind kind, QWidget* parent)
    : Page(parent)
    , m_kind(kind)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_stack = new QStackedWidget(this);
    // The order of adding fixes the indexes used in the rest of the class: 0 for the progress
    // indicator, 1 for the message, 2 for the cards. The first page added is the current one, so a
    // new page starts as waiting.
    m_stack->addWidget(new LoaderWidget({}, m_stack));
    m_empty = new QLabel(m_stack);
    m_empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_empty);
    auto* scroll = makeScrollArea(m_stack);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(10, 10, 10, 10);
    scroll->setWidget(m_list);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);
}

void EstimatePickPage::retranslate()
{
    m_bar->setTitle(m_kind == Kind::Report ? l10n()->choose_report_to_add() : l10n()->estimate_rework_choose());
    // The message is written even while hidden. A failure shows the general text, a blank line and
    // then the reason.
    if (m_failure)
        m_empty->setText(l10n()->list_read_failed() + QStringLiteral("\n\n") + *m_failure);
    else
        m_empty->setText(m_kind == Kind::Report ? l10n()->not_found() : l10n()->estimate_rework_none());
}

void EstimatePickPage::setCards(const std::optional<QList<Card>>& cards)
{
    m_cards = cards;
    // An earlier failure must be dropped, because render tests it before the cards and would keep
    // showing it.
    m_failure.reset();
    render();
}

void EstimatePickPage::setFailed(const QString& reason)
{
    m_cards.reset();
    m_failure = reason;
    render();
}

bool EstimatePickPage::isWaiting() const
{
    return m_stack->currentIndex() == 0;
}

QString EstimatePickPage::emptyText() const
{
    // A failure shares index 1 with the empty list, so its text is returned here as well.
    return m_stack->currentIndex() == 1 ? m_empty->text() : QString();
}

QList<QWidget*> EstimatePickPage::cardWidgets() const
{
    return m_list->findChildren<QWidget*>(QStringLiteral("pickCard"), Qt::FindDirectChildrenOnly);
}

void EstimatePickPage::choose(int index)
{
    if (!m_cards || index < 0 || index >= m_cards->size())
        return;
    // Copied before the signal, since a connected slot may replace m_cards and leave a reference
    // into the old list dangling.
    const QString uuid = m_cards->at(index).uuid;
    Q_EMIT chosen(uuid);
    // A connected slot may already have moved to another page, so this pops only while this page
    // is still the current one.
    if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
        nav->pop();
}

void EstimatePickPage::render()
{
    // An empty list and a missing list differ: the empty one shows the message here, the missing
    // one goes on to the progress indicator below.
    if (m_failure || (m_cards && m_cards->isEmpty())) {
        retranslate();
        m_stack->setCurrentIndex(1);
        return;
    }
    if (!m_cards) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // Takes out everything from the last fill, including the stretch at the end, which has no
    // widget. takeAt hands over the item, so it is deleted here, while deleteLater lets a card
    // finish an event it may still be handling.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_cards->size(); ++i) {
        const Card& c = m_cards->at(i);
        auto* card = new QFrame(m_list);
        card->setObjectName(QStringLiteral("pickCard"));
        card->setProperty("card", true);
        card->setCursor(Qt::PointingHandCursor);
        // The captured index stays right because the cards are rebuilt whenever a new list is
        // shown, and choose checks it against the current list.
        onClick(card, [this, i] { choose(i); });
        // The look of the shared settings cards.
        QVBoxLayout* inner = nullptr;
        QFrame* look = FormKit::card(card, &inner);
        auto* outer = new QVBoxLayout(card);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(look);
        // The inner frame and its labels cover the card, so they must let mouse events through for
        // the click handler on the outer frame.
        look->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* status = text(look, 12);
        status->setObjectName(QStringLiteral("status"));
        status->setText(c.status);
        status->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).open.name(QColor::HexArgb)));
        auto* title = text(look, 16);
        title->setObjectName(QStringLiteral("title"));
        title->setText(c.title);
        auto* count = text(look, 14);
        count->setObjectName(QStringLiteral("count"));
        count->setText(c.count);
        auto* line = new QFrame(look);
        line->setFrameShape(QFrame::HLine);
        auto* row = new QHBoxLayout;
        auto* total = text(look, 14, true);
        total->setObjectName(QStringLiteral("total"));
        total->setText(c.total);
        auto* date = text(look, 14, true);
        date->setObjectName(QStringLiteral("date"));
        date->setText(c.date);
        row->addWidget(total, 1);
        row->addWidget(date);
        inner->addWidget(status);
        inner->addWidget(title);
        inner->addWidget(count);
        inner->addWidget(line);
        inner->addLayout(row);
        m_listLayout->addWidget(card);
    }
    // Keeps a short list at the top instead of spreading the cards over the full height.
    m_listLayout->addStretch();
    m_stack->setCurrentIndex(2);
}
