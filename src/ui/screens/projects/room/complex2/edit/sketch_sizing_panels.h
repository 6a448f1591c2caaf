#pragma once

#include "core/sketch/v2_sketch.h"

#include <QAbstractButton>
#include <QColor>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class PageController;
class PagedCarousel;
class QLabel;
class RoomDataComplex2EditWidget;

// The sizing panels of the sketch editor: the walls carousel (one length card per
// wall; Enter stores a length and hands the keyboard on to the next wall) and the
// diagonals carousel of a corner (one card per corner a diagonal may reach; a typed
// length is stored as a measurement, nothing is solved from it).

// What the sizing panels keep with the editor between their panels: the walls
// pager (its page survives a trip to the diagonals and back) and the focus
// hand-over between wall cards.
class SketchSizingState : public QObject {
    Q_OBJECT
public:
    explicit SketchSizingState(QObject* parent)
        : QObject(parent)
    {
    }
    // The editor's state, made on first use.
    static SketchSizingState& of(RoomDataComplex2EditWidget& editor);

    PageController* wallsPager = nullptr;
    int wallFocusIndex = -1; // the wall card to take the keyboard; -1 none
    int wallFocusToken = 0; // raised on every hand-over
    // The panel shown last; one replaced lingers until deleted and follows nothing.
    QPointer<QWidget> livePanel;
};

// The compact bold "Done" inside a length field while it has focus.
class InlineDoneButton : public QAbstractButton {
    Q_OBJECT
public:
    InlineDoneButton(QColor color, QWidget* parent);
    void setColor(QColor color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A one-line length field: only digits, "." and "," get in (a pasted text is
// reduced to them); Enter or the inline Done applies the text.
class SketchLengthField : public QLineEdit {
    Q_OBJECT
public:
    SketchLengthField(QColor doneColor, QWidget* parent);
    InlineDoneButton* doneButton() const { return m_done; }
    // Keeps only the characters a length may hold.
    static QString filtered(const QString& text);

signals:
    void applied();
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeDone();
    InlineDoneButton* m_done;
};

// The length card of one wall. Its text is made from the wall's typed length and
// kept as typed until that length changes from elsewhere (an undo, another edit).
class WallLengthCard : public QWidget {
    Q_OBJECT
public:
    struct Config {
        V2Edge edge;
        int edgeIndex = 0;
        bool isActive = false;
        double unitMultiplier = 1.0;
        QString unitShort;
        std::optional<int> focusToken;
    };
    enum class Status { active, missing, measured };

    // Texts come from the catalogue of `scope`'s window (the card's own without).
    explicit WallLengthCard(Config config, const QWidget* scope = nullptr, QWidget* parent = nullptr);
    ~WallLengthCard() override;

    // The card with a new configuration (the editor changed).
    void setConfig(Config config);
    const Config& config() const { return m_config; }
    Status status() const;
    QColor statusColor() const;
    SketchLengthField* field() const { return m_field; }
    std::optional<double> shownLengthCm() const { return m_shownLengthCm; }
    // The field's text for the wall's length: empty without one.
    QString initialText() const;
    // Stores what is typed (Enter or Done).
    void applySubmitted();

    std::function<void()> onTap;
    std::function<void(const QString& text)> onSubmitted;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handleFocusRequest(std::optional<int> previousToken);
    void restyle();
    void retranslate();
    void elideTitle();

    const QWidget* m_scope;
    QString m_titleText;
    Config m_config;
    std::optional<double> m_shownLengthCm;
    bool m_submitting = false;
    std::optional<Status> m_styledAs;
    QLabel* m_badge;
    QLabel* m_title;
    QLabel* m_angle;
    QLabel* m_label;
    SketchLengthField* m_field;
};

// The card of one diagonal from the open corner: the drawn distance and the
// measured length, if any.
class DiagonalLengthCard : public QWidget {
    Q_OBJECT
public:
    struct Config {
        int fromIndex = 0;
        int toIndex = 0;
        std::optional<double> storedLengthCm;
        double currentLengthCm = 0.0;
        double unitMultiplier = 1.0;
        QString unitShort;
    };

    explicit DiagonalLengthCard(Config config, const QWidget* scope = nullptr, QWidget* parent = nullptr);
    void setConfig(Config config);
    const Config& config() const { return m_config; }
    SketchLengthField* field() const { return m_field; }
    QString initialText() const;
    // Stores what is typed and lets go of the keyboard.
    void applySubmitted();
    QString drawnText() const;

    std::function<void(const QString& text)> onSubmitted;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    const QWidget* m_scope;
    Config m_config;
    std::optional<double> m_shownLengthCm;
    bool m_justSubmitted = false;
    QLabel* m_title;
    QLabel* m_drawn;
    QLabel* m_label;
    SketchLengthField* m_field;
};

// The walls carousel of sizing mode: a header with the count of walls with a
// length, and one card per wall, made once and updated with the editor.
class WallsCarouselPanel : public QWidget {
    Q_OBJECT
public:
    explicit WallsCarouselPanel(RoomDataComplex2EditWidget& editor, QWidget* parent = nullptr);

    // Follows the editor: cards added or dropped with the walls, each updated.
    void refresh();
    // A typed length for wall `index`: stored (no number clears it), and the
    // keyboard moves on to the next wall, or lets go after the last.
    void submitWallLength(int index, const QString& text);

    PagedCarousel* carousel() const { return m_carousel; }
    WallLengthCard* card(int index) const;
    QLabel* heading() const { return m_heading; }
    QLabel* countLabel() const { return m_count; }

protected:
    void changeEvent(QEvent* event) override;

private:
    WallLengthCard::Config configOf(int index) const;

    RoomDataComplex2EditWidget& m_editor;
    SketchSizingState& m_state;
    QLabel* m_heading;
    QLabel* m_count;
    PagedCarousel* m_carousel;
    std::vector<WallLengthCard*> m_cards;
    bool m_shown = false; // the first refresh places the carousel at once
};

// The diagonals carousel of the open corner (diagonal mode).
class DiagonalsCarouselPanel : public QWidget {
    Q_OBJECT
public:
    explicit DiagonalsCarouselPanel(RoomDataComplex2EditWidget& editor, QWidget* parent = nullptr);
    ~DiagonalsCarouselPanel() override;

    void refresh();
    // Stores, updates or (no number) removes the diagonal to `target`, in whichever
    // direction it was stored.
    void storeDiagonal(int target, const QString& text);
    // Back to the walls, on their kept page.
    void closeDiagonalMode();

    PagedCarousel* carousel() const { return m_carousel; }
    DiagonalLengthCard* card(int index) const;
    QLabel* heading() const { return m_heading; }
    QAbstractButton* closeButton() const { return m_close; }
    const std::vector<int>& targets() const { return m_targets; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void tintClose();
    DiagonalLengthCard::Config configOf(int target) const;

    RoomDataComplex2EditWidget& m_editor;
    SketchSizingState& m_state;
    QLabel* m_heading;
    QAbstractButton* m_close;
    PageController* m_pager = nullptr;
    PagedCarousel* m_carousel = nullptr;
    std::optional<int> m_from;
    std::vector<int> m_targets;
    std::vector<DiagonalLengthCard*> m_cards;
};

// The panels of sizing and diagonal mode (none for the other modes).
QWidget* buildWallsCarousel(RoomDataComplex2EditWidget& editor);
QWidget* buildDiagonalsCarousel(RoomDataComplex2EditWidget& editor);
