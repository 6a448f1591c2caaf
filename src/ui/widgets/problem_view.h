#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// What a page shows instead of its content when it cannot show it: the warning sign
// in the accent colour, a bold title and a wrapped text, centred; callers add what
// goes under them (a detail, a button back).
class ProblemView : public QWidget {
    Q_OBJECT
public:
    explicit ProblemView(QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QLabel* text() const { return m_text; }
    // Adds a widget under the text.
    void addWidget(QWidget* widget, Qt::Alignment alignment = {});

private:
    QVBoxLayout* m_column = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
};
