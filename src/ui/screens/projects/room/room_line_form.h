#pragma once

#include "ui/widgets/type_ahead_field.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class AppLocalizations;
class QAbstractScrollArea;
class QLabel;
class MeasureInputField;
class QComboBox;
class QPushButton;
class QVBoxLayout;

// The form above the room's work or material lines: the title with the catalogue's
// suggestions, the unit under its small label ("unitLabel"), the price and count with
// their calculators, and the add-or-save button. Enter in the title moves on to the
// price; Enter in the count, like the button, submits.
class RoomLineForm : public QFrame {
    Q_OBJECT
public:
    RoomLineForm(
        TypeAheadField::Suggest suggest, const QString& titleName, const QString& saveName, QWidget* parent = nullptr);

    TypeAheadField* title() const { return m_title; }
    QComboBox* unit() const { return m_unit; }
    MeasureInputField* price() const { return m_price; }
    MeasureInputField* count() const { return m_count; }
    QPushButton* saveButton() const { return m_save; }

    // The labels, and the units offered with the one shown (-1: none).
    void setTexts(const QString& titleLabel, const AppLocalizations& loc, const QStringList& units, int unit);
    // "Add" for a new line, "Save" for a changed one.
    void setEditing(bool editing, const AppLocalizations& loc);

    // The price and count as typed, read by the room's rule. Nothing when the count
    // is missing, 0, below 0.01 or unreadable, or the price unreadable: such a line
    // is refused, never stored with 0.
    struct Numbers {
        double price = 0;
        double count = 0;
    };
    std::optional<Numbers> numbers() const;
    // What keeps the line from being stored, in the user's words, or nothing. A line
    // typed by the user (`typedLine`, not from the catalogue) also needs a title, a
    // unit (`hasUnit`) and a price.
    QString missingInput(const AppLocalizations& loc, bool typedLine, bool hasUnit) const;
    // Empties the title, price and count.
    void clear();
    // Scrolls `scroll` back to its top, where the form stands.
    void scrollUpTo(QAbstractScrollArea* scroll);

Q_SIGNALS:
    void submitted();
    void chosen(const QVariant& value);
    void unitChosen(int index);

private:
    TypeAheadField* m_title = nullptr;
    QComboBox* m_unit = nullptr;
    QLabel* m_unitLabel = nullptr;
    MeasureInputField* m_price = nullptr;
    MeasureInputField* m_count = nullptr;
    QPushButton* m_save = nullptr;
};

// The cards of the room's lines under the form.
namespace RoomLineCards {

// The object names of a card and its parts, which tests look for.
struct Names {
    QString card;
    QString title;
    QString details;
    QString remove;
};

// A card of one line: `leading` (a picture, or nothing) before the title and its
// details line, `trailing` (a sum, or nothing) after them, then the delete button.
// A tap on the card runs `edit`. Both makers get the card as their parent.
QFrame* make(QWidget* parent, const Names& names, const QString& title, const QString& details,
    const std::function<QWidget*(QFrame*)>& leading, const std::function<QWidget*(QFrame*)>& trailing,
    std::function<void()> remove, std::function<void()> edit);

// Takes every card out of the layout; they go once the events in hand are done.
void clear(QVBoxLayout* layout);

} // namespace RoomLineCards
