/*
 * Shows a room's outlines as a column of cards and paints the small drawing on each of them. The
 * list is not patched in place: when the RoomEditBloc reports one of three states, or the language
 * or palette changes, render() sets the texts again and rebuilds the cards from
 * m_bloc->complexes(). Editing and adding leave through the navigator with an "index" argument,
 * while deleting posts an event to the bloc, so a card disappears once the bloc has answered and
 * not at the tap. ComplexPreview keeps an outline of its own and paints without asking the bloc.
 */
#include "ui/screens/projects/room/complex/room_data_complex_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "core/helpers/number_helper.h"
#include "core/services/analytics_service.h"
#include "core/sketch/v2_sketch.h"
#include "ground/dev_log.h"
#include "ground/plane_path.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/room/complex/complex_icons.h"
#include "ui/themes/outline_colours.h"
#include "ui/themes/theme.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Resolves the route with a null index, the same argument addNew() sends, and accepts it if the
// outcome is a screen whose route carries a factory. The factory is tested here but not called.
bool routeHasScreen(const char* name)
{
    const RouteResolution resolution
        = RouteGenerator::resolve(RouteSettings {QString::fromLatin1(name), QVariantMap {{"index", QVariant()}}});
    return resolution.outcome == RouteResolution::Outcome::Screen && resolution.route && resolution.route->factory;
}

// The "index" key is present even without a value: 2 gives {index: 2}, nullopt gives {index:
// invalid QVariant}. The receiver can therefore tell a new outline from the one at index 0.
QVariantMap indexArgument(std::optional<int> index)
{
    return QVariantMap {{QStringLiteral("index"), index ? QVariant(*index) : QVariant()}};
}

} // namespace

RoomDataComplexWidget::RoomDataComplexWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
    : QWidget(parent)
    , m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("roomDataComplex"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(this, &inner, 12);
    layout->addWidget(card);
    // Given more height than it needs, the card keeps its size at the top.
    layout->addStretch(1);
    m_heading = FormKit::heading(card);
    inner->addWidget(m_heading);

    m_add = new QPushButton(card);
    m_add->setObjectName(QStringLiteral("addComplex"));
    m_add->setFixedHeight(50);
    connect(m_add, &QPushButton::clicked, this, [this] { addNew(false); });
    inner->addWidget(m_add);

    m_addV2 = new QPushButton(card);
    m_addV2->setObjectName(QStringLiteral("addComplex2"));
    m_addV2->setFixedHeight(50);
    m_addV2->setIconSize(QSize(18, 18));
    connect(m_addV2, &QPushButton::clicked, this, [this] { addNew(true); });
    inner->addWidget(m_addV2);
    // The sketch editor's button shows only once that editor has a screen.
    m_addV2->setVisible(routeHasScreen(Routes::roomEditComplex2));

    m_list = new QWidget(card);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_list);

    // Other states leave the cards as they are, which spares a rebuild. With `this` as the context
    // the connection ends with the widget, although the shared bloc may live longer.
    connect(m_bloc.get(), &StateHolder::changed, this, [this] {
        const RoomEditState state = m_bloc->state();
        if (std::holds_alternative<RoomComplexRefreshState>(state) || std::holds_alternative<RoomInitState>(state)
            || std::holds_alternative<RoomEditRefreshState>(state))
            render();
    });
    // The bloc may hold its list already, so the first drawing does not wait for a signal.
    render();
}

void RoomDataComplexWidget::changeEvent(QEvent* event)
{
    // Texts depend on the language; the tinted icons and the button's style sheet have colours
    // fixed in them when they are made, so a new palette needs a new render too.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        render();
    QWidget::changeEvent(event);
}

QList<QWidget*> RoomDataComplexWidget::cards() const
{
    // Finds the cards by the object name that makeCard() gives them, looking no deeper than the
    // direct children of m_list.
    return m_list->findChildren<QWidget*>(QStringLiteral("complexCard"), Qt::FindDirectChildrenOnly);
}

QString RoomDataComplexWidget::editRoute(int index) const
{
    // The range test comes before at(), so a missing list or an index outside it falls through to
    // the wall-based editor's route instead of reading past the end.
    const auto& list = m_bloc->complexes();
    if (list && index >= 0 && index < list->size() && V2Sketch::dataHasV2(list->at(index).data))
        return QString::fromLatin1(Routes::roomEditComplex2);
    return QString::fromLatin1(Routes::roomEditComplex);
}

void RoomDataComplexWidget::edit(int index)
{
    if (Navigator* nav = Navigator::of(this))
        nav->pushNamed(editRoute(index), indexArgument(index));
}

void RoomDataComplexWidget::addNew(bool secondGeneration)
{
    // The flag picks the editor; the empty index tells it to start a new outline. Without a
    // navigator above the widget the tap has no effect.
    if (Navigator* nav = Navigator::of(this))
        nav->pushNamed(QString::fromLatin1(secondGeneration ? Routes::roomEditComplex2 : Routes::roomEditComplex),
            indexArgument(std::nullopt));
}

void RoomDataComplexWidget::remove(int index)
{
    const auto loc = currentAppLocalizations(this);
    if (MessageBox::question(this, loc->confirm_delete_form(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    // Logging depends on finding a scope, the deletion does not: the event below is sent either
    // way.
    if (AppScope* scope = AppScope::of(this))
        scope->container().analytics().logComplexShapeDelete(index);
    // No card is touched here. The bloc's answer runs render(), which also gives the remaining
    // cards their new numbers and indexes.
    m_bloc->add(RoomComplexDeleteEvent {index});
}

void RoomDataComplexWidget::render()
{
    const auto loc = currentAppLocalizations(this);
    const Theme theme = currentTheme(this);
    m_heading->setText(loc->complex_forms());
    m_add->setText(loc->add_form_drawing());
    m_addV2->setText(loc->add_form_drawing_v2());
    m_addV2->setIcon(ComplexIcons::tinted(ComplexIcons::sparkle, theme.onPrimary, devicePixelRatioF(), 18));
    m_addV2->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; }")
            .arg(Theme::css(theme.primary), Theme::css(theme.onPrimary)));
    // takeAt() hands over the layout item but not ownership of its widget, so both are disposed of
    // separately. The widget goes by deleteLater() because a rebuild can begin while a signal from
    // that card's own menu is still being delivered; hide() takes it off the screen until then.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // No list and an empty list look the same here: the old cards are gone and no new ones come.
    const auto& list = m_bloc->complexes();
    if (!list)
        return;
    for (int i = 0; i < list->size(); ++i)
        m_listLayout->addWidget(makeCard(i, list->at(i)));
}

// Builds one card as a child of m_list, and render() adds it to the layout. The index is fixed
// into the card's menu actions, which holds because a changed list is shown by making the cards
// anew, not by moving them.
QWidget* RoomDataComplexWidget::makeCard(int index, const ComplexEntity& outline)
{
    const auto loc = currentAppLocalizations(this);
    auto* card = new QWidget(m_list);
    card->setObjectName(QStringLiteral("complexCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 8, 0, 8);

    auto* top = new QHBoxLayout;
    top->addWidget(new ComplexPreview(outline, card), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    QLabel* title = FormKit::textLabel(card, 15, true);
    title->setObjectName(QStringLiteral("complexTitle"));
    // Shown numbers start at 1, so the outline at index 0 is shape 1, whereas the menu actions
    // below keep the index from 0.
    title->setText(loc->complex_shape_number(index + 1));
    titles->addWidget(title);
    auto* line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    titles->addWidget(line);
    QLabel* height = FormKit::textLabel(card, 12);
    height->setObjectName(QStringLiteral("complexHeight"));
    height->setText(loc->height_value(NumberHelper::formatterPerimeter().format(outline.height.value_or(0.0))));
    titles->addWidget(height);
    titles->addStretch(1);
    top->addLayout(titles, 1);
    QToolButton* menuButton = FormKit::menuButton(card);
    menuButton->setObjectName(QStringLiteral("complexMenu"));
    QMenu* menu = menuButton->menu();
    const Theme theme = currentTheme(this);
    const qreal ratio = devicePixelRatioF();
    QAction* editAction
        = menu->addAction(ComplexIcons::tinted(ComplexIcons::pencil, theme.bodyText, ratio), loc->edit());
    editAction->setData(QStringLiteral("edit"));
    QAction* deleteAction
        = menu->addAction(ComplexIcons::tinted(ComplexIcons::trash, theme.bodyText, ratio), loc->delete_());
    deleteAction->setData(QStringLiteral("delete"));
    connect(editAction, &QAction::triggered, this, [this, index] { edit(index); });
    connect(deleteAction, &QAction::triggered, this, [this, index] { remove(index); });
    top->addWidget(menuButton, 0, Qt::AlignTop);
    column->addLayout(top);

    // Captures by reference, so it must not outlive this call; it is used for the rows below and
    // then dropped.
    const auto addRow = [&](const QString& label, const QString& value, bool bold) {
        auto* row = new QHBoxLayout;
        QLabel* name = FormKit::textLabel(card, 13, bold);
        name->setText(label);
        QLabel* shown = FormKit::textLabel(card, 13, bold);
        shown->setText(value);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(name, 1);
        row->addWidget(shown);
        column->addLayout(row);
    };
    const NumberFormat square = NumberHelper::formatterSquare();
    const NumberFormat length = NumberHelper::formatterPerimeter();
    // A missing measure counts as 0, so the total can still be formed: walls 30, floor 12 and no
    // ceiling give 42.
    const double wall = outline.squareWall.value_or(0.0);
    const double floor = outline.squareFloor.value_or(0.0);
    const double ceiling = outline.squareCeiling.value_or(0.0);
    addRow(loc->measurement_wall_area(), square.format(wall), false);
    addRow(loc->measurement_floor_area(), square.format(floor), false);
    addRow(loc->measurement_ceil_area(), square.format(ceiling), false);
    addRow(loc->square_total(), square.format(wall + floor + ceiling), true);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    addRow(loc->measurement_floor_perimeter(), length.format(outline.perimeterFloor.value_or(0.0)), false);
    addRow(loc->measurement_ceil_perimeter(), length.format(outline.perimeterCeiling.value_or(0.0)), false);
    addRow(loc->measurement_wall_perimeter(), length.format(outline.perimeterWall.value_or(0.0)), true);
    return card;
}

// ---------------------------------------------------------------- preview

ComplexPreview::ComplexPreview(ComplexEntity outline, QWidget* parent)
    : QWidget(parent)
    , m_outline(std::move(outline))
{
    setObjectName(QStringLiteral("complexPreview"));
    setFixedSize(100, 100);
}

// Moves the path's top left corner to the origin, scales both axes by the longer side so that the
// proportions stay, then centres the result. With side 100 an outline of 400 by 200 has extent 400
// and scale 0.225, becomes 90 by 45, and ends up 5 from the left and 27.5 from the top.
QPainterPath ComplexPreview::placedPath(const ComplexEntity& outline, double side)
{
    PlanePath path;
    try {
        // Called from paintEvent(), which an exception must not leave, so a failure is logged and
        // turned into an empty path.
        path = outline.getPath();
    } catch (const std::exception& e) {
        devLog(QStringLiteral("RoomDataComplexWidget"), QString::fromUtf8(e.what()));
        return {};
    }
    const PlaneBounds b = path.bounds();
    const double extent = std::max(b.width(), b.height());
    // Written as a negated comparison so that an extent that is not a number is turned away along
    // with zero, which would otherwise be the divisor below.
    if (path.isEmpty() || !(extent > 0.0))
        return {}; // nothing to scale: the grey box alone
    const double scale = side / extent * 0.9;
    QPainterPath placed;
    for (const PlanePath::Contour& contour : path.contours()) {
        // front() on an empty contour would be undefined, so such a contour is passed over and the
        // others are still drawn.
        if (contour.empty())
            continue;
        placed.moveTo((contour.front().x - b.left) * scale, (contour.front().y - b.top) * scale);
        for (size_t i = 1; i < contour.size(); ++i)
            placed.lineTo((contour[i].x - b.left) * scale, (contour[i].y - b.top) * scale);
        placed.closeSubpath();
    }
    const QRectF bounds = placed.boundingRect();
    placed.translate(side / 2.0 - bounds.center().x(), side / 2.0 - bounds.center().y());
    return placed;
}

void ComplexPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const OutlineColours colours = OutlineColours::of(currentTheme(this));
    painter.fillRect(rect(), colours.previewBox);
    // The width can serve as the side for both directions because the constructor fixes the widget
    // at 100 by 100.
    const QPainterPath path = placedPath(m_outline, width());
    if (path.isEmpty())
        return;
    // The order matters, as later strokes cover earlier ones: the 3 wide core drawn over the
    // middle of the 5 wide edge leaves 1 of the edge colour showing on either side.
    painter.fillPath(path, colours.floor);
    painter.strokePath(path, QPen(colours.wallEdge, 5));
    painter.strokePath(path, QPen(colours.wallCore, 3));
}
