/*
 * Builds a labelled line edit for numbers, with an optional calculator button beside it and an
 * error line below. Typed text goes straight to the caller's callback, unchecked; the number check
 * is a separate static function, and its result reaches the error line only through setError. The
 * tap behaviour is an event filter that can also be put on a line edit outside this widget.
 */
#include "ui/screens/projects/room/measure_input_field.h"

#include "ui/app_scope.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/themes/theme.h"
#include "ui/widgets/calculator_widget.h"
#include "ui/widgets/page.h"
#include "ui/widgets/svg_picture.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The cast in the filter relies on the watched object being a QLineEdit, so install it on nothing
// else.
class SelectAllOnTap : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* field = static_cast<QLineEdit*>(watched);
            // A part the user has just marked by dragging is kept. The selection waits for the
            // next event loop turn because the line edit has yet to handle this release itself;
            // with the field as context, the timer is dropped if the field is destroyed.
            if (!field->hasSelectedText())
                QTimer::singleShot(0, field, [field] { field->selectAll(); });
        }
        return false;
    }
};

} // namespace

void selectAllOnTap(QLineEdit* field)
{
    // The filter is a child of the field and is deleted with it.
    field->installEventFilter(new SelectAllOnTap(field));
}

MeasureInputField::MeasureInputField(const QString& objectName, Changed onChanged, bool withCalculator, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    QFont small = m_label->font();
    small.setPixelSize(12);
    m_label->setFont(small);
    column->addWidget(m_label);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_field = new QLineEdit(this);
    m_field->setObjectName(objectName + QStringLiteral("Field"));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setMinimumWidth(40);
    selectAllOnTap(m_field);
    row->addWidget(m_field, 1);
    if (withCalculator) {
        m_calculator = new QToolButton(this);
        m_calculator->setObjectName(objectName + QStringLiteral("Calculator"));
        m_calculator->setIcon(QIcon(SvgPicture::pixmap(
            QStringLiteral("assets/images/icons/grey/calculator.svg"), QSize(20, 20), devicePixelRatioF())));
        m_calculator->setAutoRaise(true);
        connect(m_calculator, &QToolButton::clicked, this, [this] {
            if (AppScope* scope = AppScope::of(this))
                scope->calculator().showCalculator(this, m_field);
        });
        row->addWidget(m_calculator);
    }
    column->addLayout(row);
    m_error = new QLabel(this);
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(currentTheme(this).primary.name()));
    m_error->hide();
    column->addWidget(m_error);
    // textEdited, unlike textChanged, is not emitted by setText, so filling the field from code
    // does not call back.
    connect(m_field, &QLineEdit::textEdited, this, [onChanged](const QString& text) {
        if (onChanged)
            onChanged(text);
    });
    // "Next" on the keyboard: on to the following field.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_field->nextInFocusChain()->setFocus(); });
}

void MeasureInputField::setLabel(const QString& label)
{
    m_label->setText(label);
}

QString MeasureInputField::label() const
{
    return m_label->text();
}

void MeasureInputField::setText(const QString& text)
{
    m_field->setText(text);
}

QString MeasureInputField::text() const
{
    return m_field->text();
}

// Returns an empty string for a valid number. Plain and no-break spaces are removed first, so "1
// 250" is read as "1250", while a text of spaces alone gives the error word.
QString MeasureInputField::isNumber(const QString& text, const QString& errorWord)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QChar(0x00A0));
    if (cleaned.isEmpty() || !RoomNumbers::read(cleaned))
        return errorWord;
    return {};
}

void MeasureInputField::setError(const QString& error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

QString MeasureInputField::error() const
{
    // isVisible also needs the ancestors to be shown, so the result is empty while the field is
    // off screen.
    return m_error->isVisible() ? m_error->text() : QString();
}
