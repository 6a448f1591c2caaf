/*
 * Shows the room's section headings as cards and keeps them in step with the shared RoomEditBloc.
 * The constructor asks the bloc for the headings, onState stores each list that arrives, and
 * render rebuilds the cards from it, or shows the loader while there is no list. A tap leads
 * through openSection to a new page that gets the same bloc and the tapped heading.
 */
#include "ui/screens/projects/room/room_works_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/works_list_widget.h"
#include "ui/themes/theme.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

RoomWorksWidget::RoomWorksWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
    : QWidget(parent)
    , m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("roomWorks"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_loader = new LoaderWidget({}, this);
    outer->addWidget(m_loader);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(10, 10, 10, 10));
    m_scroll = scroll.area;
    m_list = scroll.content;
    m_listLayout = new QVBoxLayout;
    m_listLayout->setSpacing(8);
    scroll.column->addLayout(m_listLayout);
    scroll.column->addStretch();
    outer->addWidget(m_scroll, 1);
    // Connected before the init event is added, so that a state sent in answer to it is not
    // missed.
    connect(m_bloc.get(), &StateHolder::changed, this, &RoomWorksWidget::onState);
    // If the bloc already stands in the refresh state, its headings are taken at once and the
    // loader is not shown while the new request runs.
    if (std::holds_alternative<RoomApplicabilitiesRefreshState>(m_bloc->state()))
        m_headings = m_bloc->applicabilities();
    m_bloc->add(RoomEditWorksInitEvent {});
    render();
}

QList<QWidget*> RoomWorksWidget::sectionCards() const
{
    return m_list->findChildren<QWidget*>(QStringLiteral("sectionCard"), Qt::FindDirectChildrenOnly);
}

void RoomWorksWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void RoomWorksWidget::onState()
{
    const RoomEditState state = m_bloc->state();
    // Other states of the editor leave the last headings and their cards as they are.
    if (const auto* headings = std::get_if<RoomApplicabilitiesRefreshState>(&state)) {
        m_headings = headings->applicabilities;
        render();
    }
}

void RoomWorksWidget::render()
{
    m_loader->setVisible(!m_headings);
    m_scroll->setVisible(bool(m_headings));
    // takeAt hands over the layout item, which is deleted here, while its widget goes only when
    // control is back in the event loop. Hiding it first keeps old cards from showing among the
    // new ones until then.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!m_headings)
        return;
    // Section sums in the money style of the interface language.
    const NumberFormat money = NumberHelper::formatterCurrency();
    for (int i = 0; i < m_headings->size(); ++i) {
        const ApplicabilityEntity& heading = m_headings->at(i);
        QVBoxLayout* inner = nullptr;
        QFrame* card = FormKit::card(m_list, &inner, 12);
        card->setObjectName(QStringLiteral("sectionCard"));
        card->setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout;
        auto* title = new QLabel(heading.title.value_or(QString()), card);
        title->setObjectName(QStringLiteral("sectionTitle"));
        title->setWordWrap(true);
        row->addWidget(title, 1);
        auto* badge = new QLabel(QString::number(heading.count.value_or(0)), card);
        badge->setObjectName(QStringLiteral("sectionCount"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setMinimumSize(22, 22);
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 0 4px;")
                                 .arg(currentTheme(this).primary.name(), currentTheme(this).onPrimary.name()));
        row->addWidget(badge);
        auto* sum = new QLabel(money.format(heading.sum.value_or(0)), card);
        sum->setObjectName(QStringLiteral("sectionSum"));
        sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sum->setMinimumWidth(110);
        row->addWidget(sum);
        row->addWidget(new QLabel(QStringLiteral("›"), card));
        inner->addLayout(row);
        // The card keeps its position, not the heading. That holds because each new list rebuilds
        // all cards, so position i and m_headings change together.
        onClick(card, [this, i] { openSection(i); });
        m_listLayout->addWidget(card);
    }
}

void RoomWorksWidget::openSection(int index)
{
    // Callers may pass any index: without headings, or outside 0 to size - 1, nothing opens.
    if (!m_headings || index < 0 || index >= m_headings->size())
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(nav->makePage<WorksListWidget>(m_bloc, m_headings->at(index)));
}
