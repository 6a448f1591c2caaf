#pragma once

#include <QPointer>
#include <QWidget>

// A modal sheet over the bottom of a window: the window is dimmed, a tap on the dim
// part closes the sheet, and a panel with a drag handle holds the content. It lives
// inside the window (no nested event loop), so tests click into it directly.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    // Shows `content` in a sheet over the window of `anchor`; the sheet takes the
    // content and deletes itself when closed.
    static BottomSheet* show(QWidget* anchor, QWidget* content);

    QWidget* panel() const { return m_panel; }
    // The width of a sheet's panel in a window `windowWidth` wide: all of it, up to
    // the readable column's width on a wide window (the panel stands centred).
    static int panelWidth(int windowWidth);
    // Closes the sheet.
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    BottomSheet(QWidget* window, QWidget* content);
    void place();

    QWidget* m_panel = nullptr;
    QColor m_dim;
};
