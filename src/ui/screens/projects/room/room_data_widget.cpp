/*
 * Hosts the title, the form switch and the measure cards of one room, and shows a loader until the
 * bloc delivers that room. Bloc states enter through onState(): an init state hands over the room,
 * a measures state may switch the form, and a refused save marks the title. Title edits go back as
 * events. The simple, thickness and openings cards take their starting values when made, so
 * buildCards() replaces the whole set whenever the room or the form changes.
 */
#include "ui/screens/projects/room/room_data_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_data_holes_widget.h"
#include "ui/screens/projects/room/room_data_simple_widget.h"
#include "ui/screens/projects/room/room_data_thickness_widget.h"
#include "ui/screens/projects/room/room_editor_parts.h"
#include "ui/themes/theme.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/page.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/type_ahead_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

namespace {

constexpr int kSuggestDelayMs = 200;

// Presets whose title begins with the text, asked once typing pauses; none for an
// empty text.
QCoro::Task<QList<TypeAheadField::Suggestion>> suggestPresets(
    QPointer<QWidget> owner, std::shared_ptr<RoomEditBloc> bloc, QString text)
{
    QList<TypeAheadField::Suggestion> found;
    if (text.isEmpty())
        co_return found;
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(kSuggestDelayMs);
    co_await pause;
    // The widget may be destroyed during the pause, in which case the search is skipped. The
    // coroutine keeps its by-value parameters in its own frame, so the shared pointer holds the
    // bloc alive across both waits.
    if (!owner)
        co_return found;
    const QList<SettingRoomEntity> presets = co_await bloc->searchRoomPresets(text);
    // The title serves as both the shown text and the value, and the chosen handler puts that
    // value into the field. A preset without a title gives an empty suggestion.
    for (const SettingRoomEntity& preset : presets)
        found << TypeAheadField::Suggestion {preset.title.value_or(QString()), preset.title.value_or(QString())};
    co_return found;
}

} // namespace

RoomDataWidget::RoomDataWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
    : QWidget(parent)
    , m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("roomData"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_loader = new LoaderWidget({}, this);
    outer->addWidget(m_loader);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(10, 10, 10, 0), 8);
    m_scroll = scroll.area;
    m_content = scroll.content;
    outer->addWidget(m_scroll, 1);
    // Stays hidden until takeRoom() has a room to show in place of the loader.
    m_scroll->hide();
    QVBoxLayout* column = scroll.column;

    m_heading = FormKit::heading(m_content);
    column->addWidget(m_heading);
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(m_content, &inner, 12);
    column->addWidget(card);
    std::shared_ptr<RoomEditBloc> holder = m_bloc;
    QPointer<QWidget> self(this);
    // A plain lambda that passes copies on to the coroutine, so a suspended search does not depend
    // on the lambda's captures. The weak pointer lets the search notice that the widget has gone.
    m_title = new TypeAheadField(
        [self, holder](QString text) { return suggestPresets(self, holder, std::move(text)); }, card);
    m_title->setObjectName(QStringLiteral("roomTitle"));
    selectAllOnTap(m_title->field());
    inner->addWidget(m_title);
    m_error = new QLabel(card);
    m_error->setObjectName(QStringLiteral("roomTitleError"));
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(currentTheme(this).primary.name()));
    m_error->hide();
    inner->addWidget(m_error);
    // textChanged, unlike textEdited, also fires when code changes the text, so the bloc hears of
    // such changes too. The error goes away at the first text that is not blank; typing only
    // spaces leaves it up.
    connect(m_title->field(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_bloc->add(RoomEditTitleEvent {text});
        if (m_titleError && !text.trimmed().isEmpty()) {
            m_titleError = false;
            m_error->hide();
        }
    });
    connect(m_title, &TypeAheadField::chosen, this,
        [this](const QString&, const QVariant& value) { m_title->setText(value.toString()); });
    auto* buttons = new QHBoxLayout;
    m_simple = new QPushButton(card);
    m_simple->setObjectName(QStringLiteral("formSimple"));
    m_complex = new QPushButton(card);
    m_complex->setObjectName(QStringLiteral("formComplex"));
    // Both buttons call the same toggle. This works because buildCards() disables the button of
    // the current form, leaving only the other one to click.
    for (QPushButton* b : {m_simple, m_complex}) {
        b->setMinimumHeight(40);
        connect(b, &QPushButton::clicked, this, &RoomDataWidget::chageForm);
        buttons->addWidget(b, 1);
    }
    inner->addLayout(buttons);
    // The callback may come after this widget is gone, so the weak pointer is tested before
    // anything touches this.
    column->addWidget(RoomEditorParts::makePlanPhotoButton(m_content, [self, this](QVariant sketch) {
        if (self)
            Q_EMIT sketchRecognised(sketch);
    }));
    m_cards = new QWidget(m_content);
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(8);
    column->addWidget(m_cards);
    column->addSpacing(70);
    column->addStretch();

    retranslate();
    connect(m_bloc.get(), &StateHolder::changed, this, &RoomDataWidget::onState);
    // An init state already current would not be announced again: take the held room.
    if (std::holds_alternative<RoomInitState>(m_bloc->state()) && m_bloc->room())
        takeRoom(m_bloc->room());
    // Made by the editor in answer to a refused save: mark the title at once.
    if (const auto* refused = std::get_if<RoomEditValidationErrorState>(&m_bloc->state());
        refused && refused->code == QLatin1String("title_empty"))
        QTimer::singleShot(0, this, &RoomDataWidget::showTitleError);
    // Sent last, when the connection is in place. If a held room was already taken above and the
    // answer brings the same one, takeRoom() keeps the cards just built.
    m_bloc->add(RoomInitEvent {});
}

RoomDataWidget::~RoomDataWidget() = default;

void RoomDataWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void RoomDataWidget::retranslate()
{
    const auto loc = currentAppLocalizations(this);
    m_heading->setText(loc->room_name());
    m_title->setLabel(loc->room_name());
    m_error->setText(loc->room_name_empty());
    m_simple->setText(loc->simple());
    m_complex->setText(loc->complex());
}

// Works on a copy of the state, so the pointers taken from it stay valid while the handlers run.
void RoomDataWidget::onState()
{
    const RoomEditState state = m_bloc->state();
    if (const auto* init = std::get_if<RoomInitState>(&state)) {
        takeRoom(init->room);
    } else if (const auto* measures = std::get_if<RoomMeasuresChangedState>(&state)) {
        // Only a change from simple to complex is followed here, when the room's type has become
        // 1; a measures state never switches the form back.
        if (measures->room && measures->room->type.value_or(0) == 1 && !isComplex()) {
            m_form = QStringLiteral("complex");
            buildCards();
        }
    } else if (const auto* refused = std::get_if<RoomEditValidationErrorState>(&state)) {
        if (refused->code == QLatin1String("title_empty"))
            showTitleError();
    }
}

// Compares the room by pointer. A different room object needs new cards, since they are filled
// when made, while the same room in the same form keeps its cards and whatever has been typed into
// them. A null room changes nothing, so the loader stays if it is still showing.
void RoomDataWidget::takeRoom(const RoomPtr& room)
{
    if (!room)
        return;
    const bool fresh = room != m_room;
    m_room = room;
    m_title->setText(room->title.value_or(QString()));
    // A missing type counts as 0 and gives the simple form; 1 and above give the complex one.
    const QString form = room->type.value_or(0) < 1 ? QStringLiteral("simple") : QStringLiteral("complex");
    if (fresh || form != m_form || !m_cardsLayout->count()) {
        m_form = form;
        buildCards();
    }
    m_loader->hide();
    m_scroll->show();
}

// Disables the button of the current form, then swaps the cards. Old cards are hidden and deleted
// later, since the rebuild may start from a signal still being delivered. m_simpleCard is cleared
// first so that it never points at a card on its way out.
void RoomDataWidget::buildCards()
{
    m_simple->setEnabled(isComplex());
    m_complex->setEnabled(!isComplex());
    m_simpleCard = nullptr;
    while (QLayoutItem* item = m_cardsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!m_room)
        return;
    if (isComplex()) {
        m_cardsLayout->addWidget(RoomEditorParts::makeComplexList(m_bloc, m_cards));
    } else {
        m_simpleCard = new RoomDataSimpleWidget(m_bloc, m_cards);
        m_cardsLayout->addWidget(m_simpleCard);
    }
    m_cardsLayout->addWidget(new RoomDataThicknessWidget(m_bloc, m_cards));
    // The openings card keeps the height it is given here, so a height changed later shows in it
    // only after the next rebuild. A missing height is passed as 0.
    m_cardsLayout->addWidget(new RoomDataHolesWidget(m_bloc, m_room->height.value_or(0), m_cards));
}

// The order matters: m_form is switched first, because the room's type is then derived from
// isComplex(). Going from simple to complex sets type 1 and has the bloc update the complex
// measures before the new cards are built.
void RoomDataWidget::chageForm()
{
    if (!m_room)
        return;
    m_form = isComplex() ? QStringLiteral("simple") : QStringLiteral("complex");
    m_room->type = isComplex() ? 1 : 0;
    if (m_room->type == 1)
        m_bloc->updateComplexMeasures();
    buildCards();
}

// The flag tells the title's textChanged handler that there is an error to take down once some
// text is entered.
void RoomDataWidget::showTitleError()
{
    m_titleError = true;
    m_error->show();
    m_title->field()->setFocus();
}
