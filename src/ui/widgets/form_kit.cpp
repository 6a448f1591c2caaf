/*
 * Builds the small widgets that forms share, and tracks whether a form holds unsaved input. The
 * FormKit functions create their widgets under the given parent, which owns them, and leave texts
 * to the caller. EntryRow and ChoiceEntry funnel every tap through click(), which runs the action
 * set on them. FormChanges works by snapshots: watch() names the fields, markFilled() stores their
 * values, and hasChanges() reads them again and compares.
 */
#include "ui/widgets/form_kit.h"

#include "core/helpers/typed_number.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/wrapping_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace FormKit {

QFrame* card(QWidget* parent, QVBoxLayout** layout, int margin)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("card", true);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(margin, margin, margin, margin);
    inner->setSpacing(8);
    // The inner layout belongs to the frame, so a caller that passes null can still reach it with
    // frame->layout().
    if (layout)
        *layout = inner;
    return frame;
}

QToolButton* menuButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("menu"));
    button->setText(QStringLiteral("⋮"));
    // The menu opens on the press itself, so the button needs no click handler; callers only add
    // actions to button->menu().
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 20px; color: %1; }"
                                         "QToolButton::menu-indicator { image: none; }")
                              .arg(currentTheme(parent).bodyText.name()));
    button->setMenu(new QMenu(button));
    return button;
}

QLabel* textLabel(QWidget* parent, int pixelSize, bool bold, bool secondary)
{
    auto* label = new WrappingLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    if (secondary)
        label->setProperty("textRole", QStringLiteral("secondary"));
    return label;
}

QLabel* heading(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(4, 12, 4, 4);
    return label;
}

// Appends the caption and then the edit to `layout`, which must not be null; `label` may be null
// when the caption is not needed. The caption starts without text.
QLineEdit* field(QWidget* parent, QVBoxLayout* layout, QLabel** label)
{
    auto* caption = new QLabel(parent);
    caption->setProperty("textRole", QStringLiteral("secondary"));
    auto* edit = new QLineEdit(parent);
    edit->setMinimumHeight(36);
    layout->addWidget(caption);
    layout->addWidget(edit);
    if (label)
        *label = caption;
    return edit;
}

void chainFocus(const QList<QWidget*>& fields)
{
    // The bound i + 1 leaves the last field unlinked and makes an empty list do nothing. Only a
    // QLineEdit is given a link onward, but any widget can be the one that receives the focus.
    for (int i = 0; i + 1 < fields.size(); ++i) {
        if (auto* edit = qobject_cast<QLineEdit*>(fields[i])) {
            QWidget* next = fields[i + 1];
            // With `next` as the context object, the connection ends when that widget is
            // destroyed, so the captured pointer is not used after that.
            QObject::connect(edit, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
        }
    }
}

QLabel* errorLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(currentTheme(parent).danger.name()));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// Changes only the visibility of `error`, whose text is the caller's to set; the label is used
// unchecked and must be given.
std::optional<double> readNumber(const QLineEdit* field, QLabel* error, TypedNumberRule rule)
{
    const std::optional<double> value = TypedNumber::read(field->text(), rule);
    error->setVisible(!value);
    return value;
}

namespace {

// Watches a field from outside, so that a plain QLineEdit gains the behaviour without a subclass.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto* field = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, field, [field] { field->selectAll(); });
        // The event goes on to the field, which still needs it to show its cursor.
        return false;
    }
};

} // namespace

void selectAllOnFocus(QLineEdit* field)
{
    // The field is the filter's parent, so the two are deleted together.
    field->installEventFilter(new SelectAllOnFocus(field));
}

void wholeNumbers(QLineEdit* field, int digits)
{
    // For 3 digits the pattern is [0-9]{0,3}: "120" passes, while "1200" and "-5" cannot be typed.
    // The lower bound of 0 makes an empty field acceptable too, so a required number needs its own
    // check.
    const QRegularExpression whole(QStringLiteral("[0-9]{0,%1}").arg(digits));
    field->setValidator(new QRegularExpressionValidator(whole, field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
}

bool takes(const QLineEdit* field, const QString& text)
{
    const QValidator* rule = field->validator();
    if (!rule)
        return true;
    // validate() takes its arguments by reference and may alter them, so it works on a copy. A
    // text that is only a possible beginning (Intermediate) counts as not taken.
    QString checked = text;
    int position = 0;
    return rule->validate(checked, position) == QValidator::Acceptable;
}

} // namespace FormKit

// Creates the subtitle and value labels hidden; their setters show them once they have text. An
// empty `picture` leaves the icon out, and the texts then start at the left margin.
EntryRow::EntryRow(const QString& picture, QWidget* parent)
    : QFrame(parent)
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
    , m_value(new QLabel(this))
{
    setCursor(Qt::PointingHandCursor);
    // The row must be able to hold the focus for keyPressEvent() to receive Return and Space.
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    if (!picture.isEmpty()) {
        auto* icon = new QLabel(this);
        icon->setPixmap(SvgPicture::pixmap(picture, QSize(28, 28), devicePixelRatioF()));
        icon->setFixedSize(28, 28);
        row->addWidget(icon);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(16);
    m_title->setFont(titleFont);
    m_subtitle->setProperty("textRole", QStringLiteral("secondary"));
    m_subtitle->setWordWrap(true);
    m_subtitle->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The stretch gives the texts all spare width, which pushes the value and the chevron to the
    // end.
    row->addLayout(texts, 1);
    m_value->setProperty("textRole", QStringLiteral("secondary"));
    m_value->hide();
    row->addWidget(m_value);
    auto* chevron = new QLabel(QStringLiteral("›"), this);
    QFont chevronFont = chevron->font();
    chevronFont.setPixelSize(22);
    chevron->setFont(chevronFont);
    chevron->setProperty("textRole", QStringLiteral("secondary"));
    row->addWidget(chevron);
}

void EntryRow::setTitle(const QString& title)
{
    m_title->setText(title);
}

void EntryRow::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // Hiding the empty label also removes its line and spacing, so that the title stays centred in
    // the row.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void EntryRow::setValue(const QString& value)
{
    m_value->setText(value);
    m_value->setVisible(!value.isEmpty());
}

QString EntryRow::value() const
{
    return m_value->text();
}

void EntryRow::click()
{
    if (m_action)
        m_action();
}

void EntryRow::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A press dragged off the row and released outside does not count, so a tap can still be
    // cancelled.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

void EntryRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        click();
    else
        QFrame::keyPressEvent(event);
}

ChoiceEntry::ChoiceEntry(QWidget* parent)
    : QFrame(parent)
    , m_text(new QLabel(this))
{
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    QFont font = m_text->font();
    font.setPixelSize(16);
    m_text->setFont(font);
    row->addWidget(m_text);
}

void ChoiceEntry::setText(const QString& text)
{
    m_text->setText(text);
}
QString ChoiceEntry::text() const
{
    return m_text->text();
}

void ChoiceEntry::click()
{
    // Without an action set, a tap does nothing.
    if (m_action)
        m_action();
}

void ChoiceEntry::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

// Only stores the fields, as plain pointers that must outlive their use here. Call it before
// markFilled(), since a snapshot of other fields would not compare with the new ones.
void FormChanges::watch(QList<QWidget*> fields, std::function<QStringList()> more)
{
    m_fields = std::move(fields);
    m_more = std::move(more);
}

void FormChanges::markFilled()
{
    m_filled = values();
}

bool FormChanges::hasChanges() const
{
    // Before the first markFilled() there is no snapshot, and the answer is false whatever the
    // fields hold.
    return m_filled && values() != *m_filled;
}

// Gives one string per supported field, in watch order, then those of `more`. A line "Milk" and a
// ticked box give {"Milk", "1"}; unticking gives {"Milk", "0"}, a change, and ticking again undoes
// it. Widgets of other kinds add nothing, so their values must come through `more`.
QStringList FormChanges::values() const
{
    QStringList values;
    for (const QWidget* field : m_fields) {
        if (const auto* line = qobject_cast<const QLineEdit*>(field))
            values << line->text();
        else if (const auto* multi = qobject_cast<const QPlainTextEdit*>(field))
            values << multi->toPlainText();
        else if (const auto* choice = qobject_cast<const QAbstractButton*>(field))
            values << (choice->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (m_more)
        values << m_more();
    return values;
}
