#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QColor;
class QHBoxLayout;
class QIcon;
class QLabel;
class QToolButton;

// The top bar of a page: a leading control, the title and trailing actions, on the
// theme's primary colour (palette role Highlight, text in HighlightedText).
//
// Without a leading control of its own the bar shows a back button whenever the
// navigator holding it can pop; the button asks the navigator to maybe-pop (the page
// may veto).
class QPushButton;

class AppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit AppBar(QWidget* parent = nullptr);
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    // Replaces the automatic back button (for example by the side menu's button);
    // null restores it. The bar takes ownership.
    void setLeading(QWidget* leading);
    // Adds a trailing action; the bar takes ownership.
    void addAction(QWidget* action);
    // Adds a trailing text button ("Save", "Add"): bold white text on the bar's colour.
    QPushButton* addTextAction();
    // Adds the trailing "⋮" button that opens its menu (already attached and empty).
    QToolButton* addMenuButton();

    QToolButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateBackButton();
    void connectNavigator();

    QHBoxLayout* m_layout = nullptr;
    QToolButton* m_back = nullptr;
    QPointer<QWidget> m_leading;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_actions = nullptr;
    QPointer<QObject> m_watchedNavigator;
};

// An arrow pointing left in the given colour (the back button's icon).
QIcon backArrowIcon(const QColor& colour);
