#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QLabel;
class QToolButton;

// One line of the estimate: a work, a group of works or a group of materials. A tap
// on an enabled line toggles its selection; its menu button offers the line's entries.
class EstimateLine : public QFrame {
    Q_OBJECT
public:
    explicit EstimateLine(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& quantity, const QString& price, const QString& amount);
    void setSelectable(bool selectable);
    bool isSelectable() const { return m_selectable; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Entries of the line menu as (value, text); none hides the button.
    void setMenu(const QList<std::pair<QString, QString>>& entries, std::function<void(const QString&)> choose);
    QToolButton* menuButton() const { return m_menuButton; }
    void setOnTap(std::function<void()> tap) { m_tap = std::move(tap); }

    QString title() const;
    QString quantity() const;
    QString price() const;
    QString amount() const;
    // Taps the line as a user would (a line that is not selectable ignores it).
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyLook();

    QLabel* m_title = nullptr;
    QLabel* m_quantity = nullptr;
    QLabel* m_price = nullptr;
    QLabel* m_amount = nullptr;
    QToolButton* m_menuButton = nullptr;
    std::function<void()> m_tap;
    bool m_selectable = true;
    bool m_selected = false;
};
