/*
 * Turns typed text into a list of suggestions through an asynchronous source handed to the
 * constructor. An edit by the user goes to ask(), which awaits the source, keeps the answer in
 * m_current and rebuilds the list from it. A click goes to choose(), which reads the same
 * m_current by row number, so the two must stay in step. Both raise m_generation, and an answer
 * whose number is no longer the current one is thrown away.
 */
#include "ui/widgets/type_ahead_field.h"

#include "ground/dev_log.h"
#include "ui/widgets/network_picture.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

TypeAheadField::TypeAheadField(Suggest suggest, QWidget* parent)
    : QWidget(parent)
    , m_suggest(std::move(suggest))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_field = new QLineEdit(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("typeAheadSuggestions"));
    m_list->hide();
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    layout->addWidget(m_list);
    m_field->installEventFilter(this);
    // QLineEdit emits textEdited for the user's typing only, so setText() and the assignment in
    // choose() start no request.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        Q_EMIT textEdited(text);
        ask(text);
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
}

void TypeAheadField::setLabel(const QString& label)
{
    m_label->setText(label);
}
void TypeAheadField::setPlaceholder(const QString& hint)
{
    m_field->setPlaceholderText(hint);
}
void TypeAheadField::setNotFoundText(const QString& text)
{
    m_notFound = text;
}
void TypeAheadField::setErrorText(const QString& text)
{
    m_errorText = text;
}

void TypeAheadField::setText(const QString& text)
{
    m_field->setText(text);
}
QString TypeAheadField::text() const
{
    return m_field->text();
}

QCoro::Task<> TypeAheadField::ask(QString text)
{
    // The number is taken before the wait. Typing "a" and then "ab" makes requests 1 and 2; if 1
    // answers late, 1 != 2 drops it.
    const int generation = ++m_generation;
    // The field may be destroyed during the wait, so this is tested before a member is read again.
    QPointer<TypeAheadField> self(this);
    QList<Suggestion> found;
    bool failed = false;
    try {
        found = co_await m_suggest(text);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("TypeAheadField"), QString::fromUtf8(e.what()));
        failed = true;
    }
    // A later text has been typed, or the field is gone: this answer is stale.
    if (!self || generation != m_generation)
        co_return;
    m_current = found;
    m_list->clear();
    const QString emptyText = failed && !m_errorText.isEmpty() ? m_errorText : m_notFound;
    if (found.isEmpty() && emptyText.isEmpty()) {
        // Nothing to say about an empty answer: no list at all.
        m_list->hide();
        co_return;
    }
    if (found.isEmpty()) {
        auto* row = new QListWidgetItem(emptyText, m_list);
        // The row can still be clicked, but m_current is empty then and the range check in
        // choose() ignores it.
        row->setFlags(Qt::ItemIsEnabled);
    }
    for (const Suggestion& s : found) {
        m_list->addItem(s.text);
        if (s.hasPicture)
            showPicture(m_list->item(m_list->count() - 1), s);
    }
    // As tall as its rows, up to six.
    const int rows = std::min<int>(std::max<int>(m_list->count(), 1), 6);
    // A row counts for at least 20 pixels: three rows with a hint of 18 and a frame of 1 give 3 *
    // 20 + 2 + 4 = 66.
    m_list->setFixedHeight(rows * std::max(m_list->sizeHintForRow(0), 20) + 2 * m_list->frameWidth() + 4);
    m_list->setVisible(m_field->hasFocus() || !isActiveWindow());
}

void TypeAheadField::showPicture(QListWidgetItem* item, const Suggestion& suggestion)
{
    auto* row = new QWidget(m_list);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* picture = new NetworkPicture(row);
    picture->setFixedSize(40, 40);
    if (!suggestion.picture.isEmpty())
        picture->setUrl(suggestion.picture);
    auto* text = new QLabel(suggestion.text, row);
    text->setWordWrap(true);
    layout->addWidget(picture);
    layout->addWidget(text, 1);
    // The row widget covers the item; its own text stays for readers of the list.
    item->setForeground(Qt::transparent);
    // The item would otherwise be sized for its plain text and cut off the picture.
    item->setSizeHint(row->sizeHint());
    m_list->setItemWidget(item, row);
}

void TypeAheadField::choose(int row)
{
    if (row < 0 || row >= m_current.size())
        return;
    // A copy stays valid even if a slot run by the calls below replaces m_current.
    const Suggestion picked = m_current[row];
    ++m_generation; // an answer still on its way must not reopen the list
    m_field->setText(picked.text);
    m_list->hide();
    Q_EMIT chosen(picked.text, picked.value);
}

bool TypeAheadField::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the list takes the focus from the field first; hiding the list then would lose
    // the click that picks a row.
    if (watched == m_field && event->type() == QEvent::FocusOut && !m_list->underMouse())
        m_list->hide();
    // Esc with the list open closes the list and nothing else: the page's own Esc
    // (leaving it) waits for the next press.
    const bool escape = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (watched == m_field && escape && m_list->isVisible()) {
        // Accepting the ShortcutOverride makes Qt send Esc on as a plain KeyPress instead of a
        // shortcut, and that KeyPress hides the list.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_list->hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
