#pragma once

#include <QFrame>

#include <functional>

class QLabel;

// A document format to choose on a send screen: the format's picture, its bold title
// and, when chosen, a check mark at the end; a tap chooses it.
class FormatCard : public QFrame {
    Q_OBJECT
public:
    // `picture`: the asset path of the format's picture.
    FormatCard(const QString& picture, std::function<void()> chosen, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setChecked(bool checked);
    bool isChecked() const;
    void click();

private:
    std::function<void()> m_chosen;
    QLabel* m_title = nullptr;
    QLabel* m_check = nullptr;
};
