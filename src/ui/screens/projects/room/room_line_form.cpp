/*
 * Builds the shared entry form for a room's lines, checks what was typed into it, and lays out the
 * cards shown below it. The form stores no line itself: it passes a button press or Enter in the
 * count on as a signal, and its owner then asks for the numbers and the refusal text. The owner
 * also supplies the texts, the units and the edit mode, and sets them again when they change. The
 * card helpers are free functions that rebuild a layout from nothing, so they keep no state
 * between calls.
 */
#include "ui/screens/projects/room/room_line_form.h"

#include "constants/constants.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

RoomLineForm::RoomLineForm(
    TypeAheadField::Suggest suggest, const QString& titleName, const QString& saveName, QWidget* parent)
    : QFrame(parent)
{
    setProperty("card", true);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(12, 12, 12, 12);
    form->setSpacing(8);
    m_title = new TypeAheadField(std::move(suggest), this);
    m_title->setObjectName(titleName);
    selectAllOnTap(m_title->field());
    form->addWidget(m_title);
    // Only the suggestion's value is passed on; the owner uses it as a key to find the full
    // record, so the displayed text may carry extra words.
    connect(m_title, &TypeAheadField::chosen, this,
        [this](const QString&, const QVariant& value) { Q_EMIT chosen(value); });

    auto* row = new QHBoxLayout;
    auto* unitColumn = new QVBoxLayout;
    m_unitLabel = new QLabel(this);
    m_unitLabel->setObjectName(QStringLiteral("unitLabel"));
    QFont small = m_unitLabel->font();
    small.setPixelSize(12);
    m_unitLabel->setFont(small);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("unit"));
    unitColumn->addWidget(m_unitLabel);
    unitColumn->addWidget(m_unit);
    unitColumn->setAlignment(Qt::AlignTop);
    row->addLayout(unitColumn, 1);
    m_price = new MeasureInputField(QStringLiteral("price"), {}, true, this);
    m_count = new MeasureInputField(QStringLiteral("count"), {}, true, this);
    row->addWidget(m_price, 1);
    row->addWidget(m_count, 1);
    // Enter in the count field submits the form instead of moving the focus on.
    disconnect(m_count->field(), &QLineEdit::returnPressed, nullptr, nullptr);
    // Must come after the disconnect above, which drops every connection of this signal and would
    // take this one with it.
    connect(m_count->field(), &QLineEdit::returnPressed, this, &RoomLineForm::submitted);
    // QComboBox emits activated only when the user picks an entry, so refilling the box in
    // setTexts does not come back to the owner as a choice.
    connect(m_unit, &QComboBox::activated, this, &RoomLineForm::unitChosen);
    form->addLayout(row);
    connect(m_title->field(), &QLineEdit::returnPressed, this, [this] { m_price->field()->setFocus(); });

    m_save = new QPushButton(this);
    m_save->setObjectName(saveName);
    connect(m_save, &QPushButton::clicked, this, &RoomLineForm::submitted);
    form->addWidget(m_save);
}

void RoomLineForm::setTexts(const QString& titleLabel, const AppLocalizations& loc, const QStringList& units, int unit)
{
    m_title->setLabel(titleLabel);
    m_unitLabel->setText(loc.measurement_short());
    // The units are translated words, so the box is refilled as a whole; clearing it loses the
    // selection, which is why the caller passes the index each time.
    m_unit->clear();
    m_unit->addItems(units);
    m_unit->setCurrentIndex(unit);
    m_price->setLabel(loc.price() + QStringLiteral(", ") + currencySymbol());
    m_count->setLabel(loc.count_short());
}

void RoomLineForm::setEditing(bool editing, const AppLocalizations& loc)
{
    m_save->setText(editing ? loc.save() : loc.add());
}

// Reads both fields afresh on each call. The limit is inclusive: a count of 0.01 passes, while
// 0.005 gives nothing, just like an unreadable one.
std::optional<RoomLineForm::Numbers> RoomLineForm::numbers() const
{
    const QString countText = m_count->text();
    const std::optional<double> count = RoomNumbers::read(countText);
    const std::optional<double> price = RoomNumbers::read(m_price->text());
    if (countText.isEmpty() || countText == QLatin1String("0") || !count || *count < 0.01 || !price)
        return std::nullopt;
    return Numbers {*price, *count};
}

// Checks run from the top of the form down and stop at the first failure, so the user hears about
// one thing at a time. The count limit matches the one in numbers(); change both together, or a
// line could be refused without its specific reason.
QString RoomLineForm::missingInput(const AppLocalizations& loc, bool typedLine, bool hasUnit) const
{
    if (typedLine && m_title->text().trimmed().isEmpty())
        return loc.room_line_title_missing();
    if (typedLine && !hasUnit)
        return loc.room_line_unit_missing();
    if ((typedLine && m_price->text().isEmpty()) || !RoomNumbers::read(m_price->text()))
        return loc.room_line_price_missing();
    const QString countText = m_count->text();
    const std::optional<double> count = RoomNumbers::read(countText);
    if (countText.isEmpty() || !count || *count < 0.01)
        return loc.validation_amount_positive();
    return {};
}

void RoomLineForm::clear()
{
    m_title->setText(QString());
    m_count->setText(QString());
    m_price->setText(QString());
}

void RoomLineForm::scrollUpTo(QAbstractScrollArea* scroll)
{
    // No start value is set, so the animation begins wherever the bar stands. The form is its
    // parent, so it cannot outlive the form, and it deletes itself when it stops.
    auto* animation = new QPropertyAnimation(scroll->verticalScrollBar(), "value", this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace RoomLineCards {

// The two makers are called before this returns, so they may capture the caller's locals by
// reference. The remove and edit callbacks run later, on a click, and must own or copy what they
// use.
QFrame* make(QWidget* parent, const Names& names, const QString& title, const QString& details,
    const std::function<QWidget*(QFrame*)>& leading, const std::function<QWidget*(QFrame*)>& trailing,
    std::function<void()> remove, std::function<void()> edit)
{
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(parent, &inner, 8);
    card->setObjectName(names.card);
    card->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout;
    if (leading)
        row->addWidget(leading(card));
    auto* texts = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(names.title);
    titleLabel->setWordWrap(true);
    auto* detailsLabel = new QLabel(details, card);
    detailsLabel->setObjectName(names.details);
    detailsLabel->setProperty("textRole", QStringLiteral("secondary"));
    texts->addWidget(titleLabel);
    texts->addWidget(detailsLabel);
    // The stretch gives the texts all spare width, which pushes the trailing widget and the delete
    // button to the right edge.
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing(card));
    auto* removeButton = new QToolButton(card);
    removeButton->setObjectName(names.remove);
    removeButton->setText(QStringLiteral("🗑"));
    removeButton->setStyleSheet(QStringLiteral("QToolButton { color: palette(text); }"));
    removeButton->setAutoRaise(true);
    // The card is the context object, so the callback is dropped together with the card.
    QObject::connect(removeButton, &QToolButton::clicked, card, std::move(remove));
    row->addWidget(removeButton);
    inner->addLayout(row);
    onClick(card, std::move(edit));
    return card;
}

void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Taking the item out of the layout leaves the widget a visible child of its parent,
            // so it is hidden at once. Deletion is deferred because a rebuild can start inside a
            // click on this very card.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller; deleting it does not delete the widget it
        // wrapped.
        delete item;
    }
}

} // namespace RoomLineCards
