#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

// A labelled numeric field of the room editor: its whole text is selected when it is
// tapped, Enter moves the focus on, and the callback runs on every typed change
// (never on a text set by code, the calculator's result included). It may carry a
// calculator button bound to the field and an error line under it.
class MeasureInputField : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const QString&)>;

    MeasureInputField(const QString& objectName, Changed onChanged, bool withCalculator, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;
    void setText(const QString& text);
    QString text() const;
    QLineEdit* field() const { return m_field; }
    QToolButton* calculatorButton() const { return m_calculator; }

    // The field's check: a text that reads as a number; otherwise the error word.
    static QString isNumber(const QString& text, const QString& errorWord);
    // Shows (or, for an empty text, hides) the error line under the field.
    void setError(const QString& error);
    QString error() const;

private:
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    QToolButton* m_calculator = nullptr;
    QLabel* m_error = nullptr;
};

// Selects the whole text of the field each time it is tapped.
void selectAllOnTap(QLineEdit* field);
