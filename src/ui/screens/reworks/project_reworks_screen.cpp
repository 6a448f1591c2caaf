/*
 * Shows a project's reworks as a list of cards fed by a ReworkBloc. The constructor builds the
 * empty hint and the add button, then hands startWith a callback that subscribes onState and sends
 * the first event. From then on data comes in through onState, which copies the list into
 * m_reworks, and the cards are built from that copy by index. Adding and deleting change nothing
 * here directly: they send events, and the page waits for the next state.
 */
#include "ui/screens/reworks/project_reworks_screen.h"

#include "bloc/rework/rework_bloc.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/svg_picture.h"

#include <QLabel>
#include <QVBoxLayout>

ProjectReworksScreen::ProjectReworksScreen(qint64 projectId, QWidget* parent)
    : DocumentListPage(projectId, QStringLiteral("projectReworksScreen"), QMargins(12, 12, 12, 80), parent)
{
    bar()->titleLabel()->setAlignment(Qt::AlignCenter);

    // The hint of an empty list, centred.
    m_empty = new QWidget(content());
    m_empty->setObjectName(QStringLiteral("emptyHint"));
    auto* hint = new QVBoxLayout(m_empty);
    hint->setContentsMargins(0, 80, 0, 0);
    hint->setSpacing(8);
    auto* icon = new QLabel(m_empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(SvgPicture::pixmap(
        QStringLiteral("assets/images/icons/grey/construction.svg"), QSize(64, 64), devicePixelRatioF()));
    m_emptyTitle = FormKit::textLabel(m_empty, 18, false, true);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyHint = FormKit::textLabel(m_empty, 14, false, true);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    hint->addWidget(icon);
    hint->addWidget(m_emptyTitle);
    hint->addWidget(m_emptyHint);
    setEmptyHint(m_empty);

    m_add = new MyFloatButton(QStringLiteral("+"), [this] { this->add(); });
    m_add->setObjectName(QStringLiteral("add"));
    setFloatingButton(m_add);
    startWith([this](AppScope& scope) {
        // Subscribed before the event goes out, so that the state it leads to reaches onState.
        m_bloc = watch<ReworkBloc>(scope, &ProjectReworksScreen::onState);
        m_bloc->add(ReworkInitEvent {this->projectId()});
    });
}

void ProjectReworksScreen::retranslate()
{
    const auto loc = l10n();
    bar()->setTitle(loc->rework_list_title());
    m_emptyTitle->setText(loc->rework_list_empty());
    m_emptyHint->setText(loc->rework_list_add_hint());
    m_add->setToolTip(loc->rework_add());
    // Card texts are set in card() only, so the setters above do not reach them.
    refreshDocuments();
}

void ProjectReworksScreen::onState()
{
    const ReworkState& state = m_bloc->state();
    if (const auto* list = std::get_if<ReworkListState>(&state)) {
        // Stored before showDocuments, since card() reads m_reworks by index. With 3 reworks the
        // valid indexes are 0 to 2.
        m_reworks = list->reworks;
        showDocuments(static_cast<int>(m_reworks.size()));
    } else if (const auto* error = std::get_if<ReworkErrorState>(&state)) {
        showFailure(error->message, l10n()->rework_list_title(), l10n()->back());
    }
}

QFrame* ProjectReworksScreen::card(int index)
{
    const auto loc = l10n();
    const ReworkEntity& rework = m_reworks.at(index);
    QVBoxLayout* inner = nullptr;
    const qint64 id = rework.id.value_or(0);
    // The handlers hold copies of id and rework, not the reference: onState replaces m_reworks,
    // which would leave a reference dangling while the card still stands. documentCard hands back
    // the layout for the lines below through inner.
    QFrame* c = documentCard(
        {QStringLiteral("reworkCard"), loc->rework_open(), currentTheme(this).open,
            loc->rework_number_title(QString::number(rework.number)),
            [this, id] {
                if (Navigator* nav = navigator())
                    nav->pushNamed(QString::fromLatin1(Routes::reworksDetail),
                        QVariantMap {{QStringLiteral("reworkId"), id}, {QStringLiteral("projectId"), projectId()}});
            },
            {{loc->delete_(), QStringLiteral("delete"), [this, rework] { remove(rework); }}}},
        &inner);
    QLabel* count = FormKit::textLabel(c, 13);
    count->setObjectName(QStringLiteral("workCount"));
    // A missing count or sum is shown as zero rather than leaving its line out.
    count->setText(loc->works_count_label(static_cast<int>(rework.workCount.value_or(0))));
    QLabel* sum = FormKit::textLabel(c, 13);
    sum->setObjectName(QStringLiteral("workSum"));
    sum->setText(loc->rework_sum(NumberHelper::formatterCurrency().format(rework.workSum.value_or(0.0))));
    QLabel* date = FormKit::textLabel(c, 12, false, true);
    date->setText(loc->rework_created(documentDate(rework.dateCreate)));
    inner->addWidget(count);
    inner->addWidget(sum);
    inner->addWidget(date);
    return c;
}

void ProjectReworksScreen::add()
{
    // m_bloc stays null until the startWith callback has run.
    if (m_bloc)
        m_bloc->add(ReworkAddEvent {});
}

void ProjectReworksScreen::remove(const ReworkEntity& rework)
{
    // Any answer but Confirm sends nothing. The question names the rework by its number, while the
    // event carries its id.
    const auto loc = l10n();
    if (MessageBox::question(this, loc->rework_delete_title(), loc->delete_(), loc->cancel(),
            loc->rework_delete_question(QString::number(rework.number)))
        == MessageBox::Answer::Confirm)
        m_bloc->add(ReworkRemoveEvent {rework.id.value_or(0)});
}
