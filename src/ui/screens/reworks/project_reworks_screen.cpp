#include "ui/screens/reworks/project_reworks_screen.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/rework/rework_bloc.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ProjectReworksScreen::ProjectReworksScreen(qint64 projectId, QWidget* parent)
    : Page(parent)
    , m_projectId(projectId)
{
    setObjectName(QStringLiteral("projectReworksScreen"));
    m_frame = makePageFrame(this, new AppBar(this), QMargins(12, 12, 12, 80), 10);
    m_frame.bar->titleLabel()->setAlignment(Qt::AlignCenter);

    // The hint of an empty list, centred.
    m_empty = new QWidget(m_frame.body.content);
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
    m_empty->hide();
    m_frame.body.column->addWidget(m_empty);
    m_frame.body.column->addStretch();
    m_frame.showLoading(true);

    m_add = new MyFloatButton(QStringLiteral("+"), [this] { this->add(); });
    m_add->setObjectName(QStringLiteral("add"));
    setFloatingButton(m_add);
}

void ProjectReworksScreen::retranslate()
{
    const auto loc = l10n();
    m_frame.bar->setTitle(loc->rework_list_title());
    m_emptyTitle->setText(loc->rework_list_empty());
    m_emptyHint->setText(loc->rework_list_add_hint());
    m_add->setToolTip(loc->rework_add());
    if (m_reworks)
        rebuild();
}

void ProjectReworksScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<ReworkBloc>();
    m_estimate = scope->holder<EstimateBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &ProjectReworksScreen::onState);
    m_bloc->add(ReworkInitEvent {m_projectId});
}

void ProjectReworksScreen::onState()
{
    const ReworkState& state = m_bloc->state();
    if (const auto* list = std::get_if<ReworkListState>(&state)) {
        // The estimate below reloads the works' rework links.
        if (m_estimate)
            m_estimate->add(EstimateInitEvent {m_projectId});
        m_reworks = list->reworks;
        rebuild();
    } else if (const auto* error = std::get_if<ReworkErrorState>(&state)) {
        if (!isVisible())
            return;
        if (m_reworks) {
            SnackBar::showError(this, error->message);
            return;
        }
        // Nothing to show: the reason in place of the loader.
        m_frame.showError(this, m_error, l10n()->rework_list_title(), l10n()->back(), error->message);
    }
}

void ProjectReworksScreen::rebuild()
{
    QVBoxLayout* column = m_frame.body.column;
    for (QFrame* old : m_cards)
        old->deleteLater();
    m_cards.clear();
    const QList<ReworkEntity> reworks = m_reworks.value_or(QList<ReworkEntity>());
    int at = 0;
    for (const ReworkEntity& rework : reworks) {
        QFrame* c = card(rework, at);
        column->insertWidget(at++, c);
        m_cards << c;
    }
    m_empty->setVisible(reworks.isEmpty());
    m_frame.showLoading(false);
}

QFrame* ProjectReworksScreen::card(const ReworkEntity& rework, int index)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    QVBoxLayout* inner = nullptr;
    QFrame* c = FormKit::card(this, &inner);
    c->setObjectName(QStringLiteral("reworkCard"));
    c->setCursor(Qt::PointingHandCursor);

    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    QLabel* open = FormKit::textLabel(c, 12);
    open->setText(loc->rework_open());
    open->setStyleSheet(QStringLiteral("color: %1;").arg(theme.open.name()));
    QLabel* number = FormKit::textLabel(c, 16, true);
    number->setObjectName(QStringLiteral("number"));
    number->setText(loc->rework_number_title(QString::number(rework.number)));
    names->addWidget(open);
    names->addWidget(number);
    top->addLayout(names, 1);
    QToolButton* menu = FormKit::menuButton(c);
    connect(menu->menu()->addAction(loc->delete_()), &QAction::triggered, this,
        [this, index] { chooseMenu(index, QStringLiteral("delete")); });
    top->addWidget(menu, 0, Qt::AlignTop);
    inner->addLayout(top);

    QLabel* count = FormKit::textLabel(c, 13);
    count->setObjectName(QStringLiteral("workCount"));
    count->setText(loc->works_count_label(static_cast<int>(rework.workCount.value_or(0))));
    QLabel* sum = FormKit::textLabel(c, 13);
    sum->setObjectName(QStringLiteral("workSum"));
    sum->setText(loc->rework_sum(NumberHelper::formatterCurrency().format(rework.workSum.value_or(0.0))));
    QLabel* date = FormKit::textLabel(c, 12, false, true);
    date->setText(loc->rework_created(
        rework.dateCreate ? rework.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy")) : QString()));
    inner->addWidget(count);
    inner->addWidget(sum);
    inner->addWidget(date);
    onClick(c, [this, index] { openCard(index); });
    return c;
}

void ProjectReworksScreen::add()
{
    if (m_bloc)
        m_bloc->add(ReworkAddEvent {});
}

void ProjectReworksScreen::openCard(int card)
{
    if (!m_reworks || card < 0 || card >= m_reworks->size())
        return;
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::reworksDetail),
            QVariantMap {{QStringLiteral("reworkId"), m_reworks->at(card).id.value_or(0)},
                {QStringLiteral("projectId"), m_projectId}});
}

void ProjectReworksScreen::chooseMenu(int card, const QString& value)
{
    if (!m_reworks || card < 0 || card >= m_reworks->size() || !m_bloc || value != QLatin1String("delete"))
        return;
    const ReworkEntity rework = m_reworks->at(card);
    const auto loc = l10n();
    if (MessageBox::question(this, loc->rework_delete_title(), loc->delete_(), loc->cancel(),
            loc->rework_delete_question(QString::number(rework.number)))
        != MessageBox::Answer::Confirm)
        return;
    m_bloc->add(ReworkRemoveEvent {rework.id.value_or(0)});
}
