#pragma once

#include "core/helpers/typed_number.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;
class QToolButton;
class QVBoxLayout;

// The form kit every form and settings page builds on: cards, headings, tappable
// entry rows, labelled text fields, error lines and the reading of typed numbers,
// all coloured by the theme.
namespace FormKit {

// A card (the theme's card colour, rounded) with a vertical layout inside.
QFrame* card(QWidget* parent, QVBoxLayout** layout, int margin = 12);
// A bold section heading.
QLabel* heading(QWidget* parent);
// A wrapping text of the given pixel size, bold or plain, in the secondary text
// colour when `secondary`.
QLabel* textLabel(QWidget* parent, int pixelSize, bool bold = false, bool secondary = false);
// A card's "⋮" button in the theme's body text colour, with an empty menu to fill.
QToolButton* menuButton(QWidget* parent);
// A labelled one-line field; the label sits above the field.
QLineEdit* field(QWidget* parent, QVBoxLayout* layout, QLabel** label);
// The field's whole text is selected when it takes the focus, so that typing replaces it.
void selectAllOnFocus(QLineEdit* field);
// The field takes whole numbers only, of at most `digits` digits (no sign, no
// decimals), with the digit keyboard where there is one.
void wholeNumbers(QLineEdit* field, int digits);
// Whether the field's own rule takes the whole text: a stored value that could not be
// typed into the field is not put into it as though it were one.
bool takes(const QLineEdit* field, const QString& text);
// Return in one field moves the focus on to the next.
void chainFocus(const QList<QWidget*>& fields);
// A field's error line: small wrapped text in the theme's danger colour, hidden
// until shown.
QLabel* errorLine(QWidget* parent);
// The field's text read as a number by the shared reader (TypedNumber::read:
// "12,5", "1 200") under the field's own rule; when it is none, nothing, with
// `error` shown (it is hidden otherwise).
std::optional<double> readNumber(const QLineEdit* field, QLabel* error, TypedNumberRule rule = {});

} // namespace FormKit

// What a form holds unsaved: the values of its fields (one-line and multi-line text
// fields, checkable buttons) and any further values the form names, compared with
// what they were when the form was last filled. The page of the form hands it to
// Page::askToSaveOnLeave, so that a back action asks before input is lost.
class FormChanges {
public:
    // The fields compared, in a fixed order; `more` gives values kept outside them
    // (a chosen picture's name).
    void watch(QList<QWidget*> fields, std::function<QStringList()> more = {});
    // Takes what the form holds now as its filled state; changes count from here.
    void markFilled();
    // Whether anything differs from the filled state; false until the form is filled.
    bool hasChanges() const;

private:
    QStringList values() const;

    QList<QWidget*> m_fields;
    std::function<QStringList()> m_more;
    std::optional<QStringList> m_filled;
};

// A tappable row: an optional grey picture, the title with an optional subtitle
// under it, an optional value at the end, then a chevron.
class EntryRow : public QFrame {
    Q_OBJECT
public:
    EntryRow(const QString& picture, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setValue(const QString& value);
    QString value() const;
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_action;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_value = nullptr;
};

// A card holding a one-line text, for the choice lists; a tap chooses it.
class ChoiceEntry : public QFrame {
    Q_OBJECT
public:
    ChoiceEntry(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_action;
    QLabel* m_text = nullptr;
};
