/*
 * Shows one rework as a heading, room cards and a total, and sends the bloc events that remove a
 * work or export a PDF. A detail state for this rework is copied into m_detail, and rebuild makes
 * the cards afresh from that copy, after a new state as well as after a language change. Removing
 * a work leaves the cards alone: the row goes when a later detail state arrives without it.
 */
#include "ui/screens/reworks/project_reworks_detail_screen.h"

#include "bloc/rework/rework_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/generators/document_texts.h"
#include "core/helpers/number_helper.h"
#include "ground/string_extension.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/reworks/rework_send.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/share_origin.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An amount in the number locale's money format with the currency's sign.
QString rubles(double value)
{
    return NumberHelper::formatterCurrency().format(value);
}

} // namespace

ProjectReworksDetailScreen::ProjectReworksDetailScreen(qint64 reworkId, qint64 projectId, QWidget* parent)
    : DocumentPage(QStringLiteral("projectReworksDetailScreen"), QMargins(12, 10, 12, 12), 80, parent)
    , m_reworkId(reworkId)
    , m_projectId(projectId)
{
    QToolButton* menu = bar()->addMenuButton();
    // The action starts without text; retranslate supplies it.
    m_pdf = menu->menu()->addAction(QString());
    // The pixel ratio is passed along so that the icon can be drawn sharply on high-density
    // screens.
    m_pdf->setIcon(QIcon(
        SvgPicture::pixmap(QStringLiteral("assets/images/icons/colored/pdf.svg"), QSize(24, 24), devicePixelRatioF())));
    connect(m_pdf, &QAction::triggered, this, &ProjectReworksDetailScreen::exportPdf);
    startWith([this](AppScope& scope) {
        m_bloc = watch<ReworkBloc>(scope, &ProjectReworksDetailScreen::onState);
        m_bloc->add(ReworkDetailInitEvent {m_reworkId});
    });
}

void ProjectReworksDetailScreen::retranslate()
{
    const auto loc = l10n();
    bar()->setTitle(pageTitle());
    m_pdf->setText(loc->rework_export_pdf());
    sendButton()->setText(loc->send());
    // Does nothing until a rework is loaded, so retranslating earlier is harmless to the page.
    rebuild();
}

void ProjectReworksDetailScreen::onState()
{
    const ReworkState& state = m_bloc->state();
    if (const auto* detail = std::get_if<ReworkDetailListState>(&state)) {
        // The bloc may report on another rework, whose details must not replace this page's.
        if (detail->rework.id != m_reworkId)
            return;
        m_detail = *detail;
        // Follows the assignment because pageTitle takes the number from m_detail.
        bar()->setTitle(pageTitle());
        rebuild();
    } else if (const auto* failed = std::get_if<ReworkExportFailedState>(&state)) {
        // The page's own export: a cancel ends quietly, a failure says why.
        if (failed->fromPage && !failed->cancelled && isVisible())
            SnackBar::showError(this, failed->message);
    } else if (const auto* error = std::get_if<ReworkErrorState>(&state)) {
        showFailure(error->message, pageTitle(), l10n()->back());
    }
}

void ProjectReworksDetailScreen::rebuild()
{
    if (!m_detail)
        return;
    const auto loc = l10n();
    const ReworkEntity& rework = m_detail->rework;
    // Emptied first, so the list holds just the cards of this build. The heading and the total are
    // not added to it.
    m_rooms.clear();
    QList<QWidget*> cards {
        headingCard(loc->rework_number_title(QString::number(rework.number)), documentDate(rework.dateCreate))};
    for (const RoomEntity& room : m_detail->rooms) {
        QList<WorkEntity> works;
        // Works are picked per room and keep their order: for rooms 1 and 2 and works in rooms 2,
        // 1, 2, the first card gets one work and the second gets two. Testing w.room first keeps a
        // work without a room from matching a room without an id.
        for (const WorkEntity& w : m_detail->works)
            if (w.room && w.room == room.id)
                works << w;
        // A room without works gets no card.
        if (works.isEmpty())
            continue;
        QFrame* c = roomCard(room, works);
        m_rooms << c;
        cards << c;
    }
    // The total is the rework's own stored sum, not an addition of the rows above; a missing sum
    // is shown as 0.
    QFrame* total
        = totalCard(loc->general_total(), rubles(rework.workSum.value_or(0.0)), currentTheme(this).bodyText, false);
    cards << total;
    showDocument(cards);
}

QFrame* ProjectReworksDetailScreen::roomCard(const RoomEntity& room, const QList<WorkEntity>& works)
{
    const Theme theme = currentTheme(this);
    QVBoxLayout* inner = nullptr;
    QFrame* c = FormKit::card(this, &inner);
    c->setObjectName(QStringLiteral("roomCard"));
    // An expandable tile, open at first: a tap on the title folds the works away.
    auto* header = new QPushButton(c);
    header->setObjectName(QStringLiteral("roomTitle"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; border: none; background: transparent; font-size: 16px; "
                       "font-weight: bold; color: %1; padding: 4px 0; }")
            .arg(theme.bodyText.name()));
    auto* worksBox = new QWidget(c);
    worksBox->setObjectName(QStringLiteral("roomWorks"));
    auto* list = new QVBoxLayout(worksBox);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(6);
    for (const WorkEntity& work : works)
        list->addWidget(workTile(worksBox, work));
    const QString name = room.title.value_or(QString());
    // Sets the visibility and the arrow together so they cannot disagree. The captures are by
    // value because the click handler keeps a copy after this method has returned.
    auto setOpen = [header, worksBox, name](bool open) {
        worksBox->setVisible(open);
        header->setText((open ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + name);
    };
    setOpen(true);
    // isHidden() tells whether the box itself was folded, whereas isVisible() would also be false
    // while a parent is not shown. With the card as context, the connection ends when the card is
    // destroyed.
    connect(header, &QPushButton::clicked, c, [worksBox, setOpen] { setOpen(worksBox->isHidden()); });
    inner->addWidget(header);
    inner->addWidget(worksBox);
    return c;
}

QWidget* ProjectReworksDetailScreen::workTile(QWidget* parent, const WorkEntity& work)
{
    const Theme theme = currentTheme(this);
    // Maps a section's uuid to its title for workName. Entries without a uuid are skipped, and a
    // repeated uuid keeps the last title.
    QHash<QString, QString> sections;
    for (const SettingApplicabilityEntity& s : m_detail->applicabilities)
        if (s.uuid)
            sections.insert(*s.uuid, s.title.value_or(QString()));
    const QStringList units = getMeasurementWork(*l10n());
    const double count = work.count.value_or(0.0);
    const double price = work.price.value_or(0.0);

    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("workTile"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = FormKit::textLabel(tile, 13);
    title->setText(DocumentTexts::workName(sections, work));
    QLabel* subtitle = FormKit::textLabel(tile, 12, false, true);
    subtitle->setObjectName(QStringLiteral("workLine"));
    // value() yields an empty unit for a measurement outside the list, where at() would require a
    // valid index.
    subtitle->setText(NumberHelper::formatterDecimal().format(count) + QLatin1Char(' ')
        + units.value(int(work.measurement.value_or(0))) + QStringLiteral(" × ") + rubles(price));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // The stretch gives the texts the spare width, which pushes the amount and the remove button
    // to the right edge.
    row->addLayout(texts, 1);
    QLabel* amount = FormKit::textLabel(tile, 13, true);
    amount->setObjectName(QStringLiteral("workAmount"));
    amount->setWordWrap(false);
    // Worked out here from count and price: 2.5 at 100 gives 250. If either is missing it counts
    // as 0, and so does the amount.
    amount->setText(rubles(count * price));
    row->addWidget(amount);
    auto* remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("removeWork"));
    remove->setText(QStringLiteral("🗑"));
    remove->setToolTip(l10n()->rework_delete_work());
    remove->setAutoRaise(true);
    remove->setStyleSheet(
        QStringLiteral("QToolButton { border: none; color: %1; font-size: 18px; }").arg(theme.danger.name()));
    // Copied because work refers to a list local to rebuild, which is gone by the time of a click.
    const qint64 id = work.id.value_or(0);
    connect(remove, &QToolButton::clicked, this, [this, id] { removeWork(id); });
    row->addWidget(remove);
    return tile;
}

void ProjectReworksDetailScreen::removeWork(qint64 workId)
{
    // The bloc is set in the startWith callback, so a call made before that has nowhere to send
    // the event.
    if (!m_bloc)
        return;
    const auto loc = l10n();
    if (MessageBox::question(
            this, loc->rework_delete_work_title(), loc->delete_(), loc->cancel(), loc->rework_delete_work_question())
        != MessageBox::Answer::Confirm)
        return;
    m_bloc->add(ReworkDetailRemoveWorkEvent {workId});
}

QString ProjectReworksDetailScreen::pageTitle() const
{
    // The number joins once the rework is loaded.
    return l10n()->rework_number_title(m_detail ? QString::number(m_detail->rework.number) : QString());
}

void ProjectReworksDetailScreen::exportPdf()
{
    if (!m_bloc)
        return;
    ReworkGeneratePdfEvent event;
    event.shareOrigin = shareOrigin(this);
    // A failed export comes back through onState, which shows the message if the page is visible.
    m_bloc->add(event);
}

void ProjectReworksDetailScreen::openSend()
{
    // No rework id or detail is passed on to the send page here.
    if (Navigator* nav = navigator())
        nav->push(nav->makePage<ReworkSend>());
}
