/*
 * Keeps a list of openings on screen in step with the room editor's bloc. The bloc's refresh state
 * replaces m_holes, and render() then rebuilds the rows from it. The actions never change m_holes
 * themselves: copy and delete send an event with the row's index, edit and add push the opening
 * editor's route, and the list moves on only when the next refresh state comes in. Row indexes are
 * positions in m_holes, so the rows and the list must be replaced together.
 */
#include "ui/screens/projects/room/room_data_holes_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants_localized.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page.h"
#include "ui/widgets/svg_picture.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTimes = QStringLiteral(" × ");

// The range is checked before the narrowing to int, so a negative type or one past the end of the
// list gives an empty title instead of an out-of-range access.
QString kindName(const QStringList& kinds, qint64 type)
{
    return type >= 0 && type < kinds.size() ? kinds.at(int(type)) : QString();
}

} // namespace

RoomDataHolesWidget::RoomDataHolesWidget(std::shared_ptr<RoomEditBloc> bloc, double roomHeight, QWidget* parent)
    : QWidget(parent)
    , m_bloc(std::move(bloc))
    , m_roomHeight(roomHeight)
{
    setObjectName(QStringLiteral("roomDataHoles"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_heading = FormKit::heading(this);
    column->addWidget(m_heading);
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(this, &inner, 10);
    column->addWidget(card);
    m_list = new QWidget(card);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_list);
    m_add = new QPushButton(card);
    m_add->setObjectName(QStringLiteral("addOpening"));
    m_add->setFixedHeight(50);
    connect(m_add, &QPushButton::clicked, this, &RoomDataHolesWidget::addHole);
    inner->addWidget(m_add);

    // Openings the bloc already holds are taken now, so the first render() has rows to show
    // without waiting for the answer to the refresh event.
    if (m_bloc->holes())
        m_holes = *m_bloc->holes();
    // Connected before the refresh event is added, so that the state it leads to cannot slip past
    // onState().
    connect(m_bloc.get(), &StateHolder::changed, this, &RoomDataHolesWidget::onState);
    m_bloc->add(RoomHolesRefreshEvent {});
    render();
}

// Sizes are printed as held, in metres with no conversion, and a missing one counts as 0. An
// ordinary opening of width 1.2, height 1.4 and length 0.25 gives one line with the three in that
// order.
QString RoomDataHolesWidget::sizeLine(const HoleEntity& hole, double roomHeight, const AppLocalizations& loc)
{
    // A no-break space before the unit, as every measure shows it.
    const QString m = QChar(0x00A0) + loc.unit_meters_short();
    auto f = [&m](const std::optional<double>& v) { return RoomNumbers::format(v.value_or(0)) + m; };
    const qint64 type = hole.type.value_or(0);
    // Type 2 is the window-door block and takes two lines, window first. Both end with the same
    // hole.length, as the block has a single depth: window 1.2 by 1.4 and door 0.8 by 2.1 with
    // length 0.25 show 0.25 twice.
    if (type == 2) {
        return loc.hole_type_window() + QStringLiteral(": ") + f(hole.width) + kTimes + f(hole.height) + kTimes
            + f(hole.length) + QLatin1Char('\n') + loc.hole_type_door() + QStringLiteral(": ") + f(hole.doorWidth)
            + kTimes + f(hole.doorHeight) + kTimes + f(hole.length);
    }
    // For types 8 and 9 the room height stands in for the length, which is then not shown at all:
    // with a room height of 2.7 the third size is 2.7 whatever hole.length holds.
    const std::optional<double> third = type == 8 || type == 9 ? std::optional<double>(roomHeight) : hole.length;
    return f(hole.width) + kTimes + f(hole.height) + kTimes + f(third);
}

// Rows are found by the object name render() gives them, so the two strings must stay equal.
// Searching direct children only keeps the search out of the rows' own labels and buttons.
QList<QWidget*> RoomDataHolesWidget::entries() const
{
    return m_list->findChildren<QWidget*>(QStringLiteral("holeEntry"), Qt::FindDirectChildrenOnly);
}

// The row texts are fixed when a row is made, so a language change needs the whole list rebuilt
// and not just the heading and button.
void RoomDataHolesWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void RoomDataHolesWidget::onState()
{
    // A copy, so that the pointer taken from it below stays valid even if the bloc moves to
    // another state meanwhile. States other than the refresh leave the list alone; a refresh
    // without openings empties it.
    const RoomEditState state = m_bloc->state();
    if (const auto* refresh = std::get_if<RoomHolesRefreshState>(&state)) {
        m_holes = refresh->holes ? *refresh->holes : QList<HoleEntity> {};
        render();
    }
}

void RoomDataHolesWidget::render()
{
    const auto loc = currentAppLocalizations(this);
    m_heading->setText(loc->openings());
    m_add->setText(loc->add_opening());
    // takeAt() hands the layout item to the caller but does not delete its widget, so each is
    // disposed of separately. The widget goes through deleteLater() because a rebuild may start
    // from a click on a button inside that very row; hiding it first takes it off the screen until
    // then.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QStringList kinds = getHoleTypes(*loc);
    for (int i = 0; i < m_holes.size(); ++i) {
        const HoleEntity& hole = m_holes.at(i);
        auto* entry = new QWidget(m_list);
        entry->setObjectName(QStringLiteral("holeEntry"));
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 4, 0, 0);
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(kindName(kinds, hole.type.value_or(0)), entry);
        title->setObjectName(QStringLiteral("holeTitle"));
        QFont big = title->font();
        big.setPixelSize(16);
        title->setFont(big);
        auto* sizes = new QLabel(sizeLine(hole, m_roomHeight, *loc), entry);
        sizes->setObjectName(QStringLiteral("holeSizes"));
        sizes->setProperty("textRole", QStringLiteral("secondary"));
        texts->addWidget(title);
        texts->addWidget(sizes);
        // A missing sill counts as 0 and adds no line.
        if (hole.sill.value_or(0) >= 1) {
            auto* sill = new QLabel(loc->windowsill_yes(), entry);
            sill->setObjectName(QStringLiteral("holeSill"));
            sill->setProperty("textRole", QStringLiteral("secondary"));
            texts->addWidget(sill);
        }
        row->addLayout(texts, 1);
        auto* copy = new QToolButton(entry);
        copy->setObjectName(QStringLiteral("holeCopy"));
        copy->setIcon(QIcon(SvgPicture::pixmap(
            QStringLiteral("assets/images/icons/grey/copy.svg"), QSize(20, 20), devicePixelRatioF())));
        copy->setToolTip(loc->copy());
        copy->setAutoRaise(true);
        // The index is captured by value and belongs to this build of the list; a later render()
        // makes new buttons with new indexes.
        connect(copy, &QToolButton::clicked, this, [this, i] { copyHole(i); });
        row->addWidget(copy);
        auto* menuButton = new QToolButton(entry);
        menuButton->setObjectName(QStringLiteral("holeMenu"));
        menuButton->setText(QStringLiteral("⋮"));
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setStyleSheet(
            QStringLiteral("QToolButton { color: palette(text); } QToolButton::menu-indicator { image: none; }"));
        // setMenu() does not take ownership, so the button is made the parent and the menu is
        // deleted with its row.
        auto* menu = new QMenu(menuButton);
        const QList<std::pair<QString, QString>> items {{QStringLiteral("edit"), QStringLiteral("✎  ") + loc->edit()},
            {QStringLiteral("copy"), loc->copy()},
            {QStringLiteral("delete"), QStringLiteral("🗑  ") + loc->delete_()}};
        for (const auto& [value, text] : items) {
            QAction* action = menu->addAction(text);
            action->setData(value);
            // The init-capture gives the lambda its own copy of the structured binding's string,
            // which is needed because the action fires long after the loop has ended.
            connect(action, &QAction::triggered, this, [this, i, value = value] {
                // After the menu has closed.
                QTimer::singleShot(0, this, [this, i, value] {
                    // Whatever is neither edit nor copy ends in the delete branch, so a new menu
                    // item needs its own test before it.
                    if (value == QLatin1String("edit"))
                        editHole(i);
                    else if (value == QLatin1String("copy"))
                        copyHole(i);
                    else
                        deleteHole(i);
                });
            });
        }
        menuButton->setMenu(menu);
        row->addWidget(menuButton);
        column->addLayout(row);
        auto* line = new QFrame(entry);
        line->setFrameShape(QFrame::HLine);
        line->setProperty("role", QStringLiteral("divider"));
        column->addWidget(line);
        m_listLayout->addWidget(entry);
    }
}

void RoomDataHolesWidget::copyHole(int index)
{
    m_bloc->add(RoomHolesCopyEvent {index});
}

// The index is checked because the menu calls this a turn of the event loop after the click. With
// three openings, 0 to 2 open the editor and 3 does nothing. The route gets the opening by value
// along with its index.
void RoomDataHolesWidget::editHole(int index)
{
    if (index < 0 || index >= m_holes.size())
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->pushNamed(QString::fromLatin1(Routes::roomEditHole),
            QVariantMap {
                {QStringLiteral("index"), index}, {QStringLiteral("hole"), QVariant::fromValue(m_holes.at(index))}});
}

// The event goes out only on an explicit confirm; any other answer leaves the room as it is.
void RoomDataHolesWidget::deleteHole(int index)
{
    const auto loc = currentAppLocalizations(this);
    if (MessageBox::question(this, loc->confirm_delete_opening(), loc->yes(), loc->cancel())
        == MessageBox::Answer::Confirm)
        m_bloc->add(RoomHolesDeleteEvent {index});
}

// The route arguments carry no index, which sets a new opening apart from an edited one. Sizes
// start as 0 rather than unset, and nothing joins the list here.
void RoomDataHolesWidget::addHole()
{
    HoleFields fields;
    fields.room = 0;
    fields.type = 0;
    fields.doorType = 0;
    fields.length = 0.0;
    fields.width = 0.0;
    fields.height = 0.0;
    fields.doorWidth = 0.0;
    fields.doorHeight = 0.0;
    fields.sill = 0;
    fields.uuid = QString();
    if (Navigator* nav = Navigator::of(this))
        nav->pushNamed(QString::fromLatin1(Routes::roomEditHole),
            QVariantMap {{QStringLiteral("hole"), QVariant::fromValue(HoleEntity(fields))}});
}
