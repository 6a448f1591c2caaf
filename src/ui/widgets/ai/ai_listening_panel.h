#pragma once

#include <QWidget>

class QLabel;

// The floating panel of the assistant's microphone while it listens: a rounded,
// raised card across the window (16 pixels from each side) above the button, with a
// red microphone, "listening", the release hint at the right and, below, the text
// recognised so far. It lets every pointer event through to what lies beneath.
class AiListeningPanel : public QWidget {
    Q_OBJECT
public:
    // Laid over `window`; its bottom edge stays `bottomGap` pixels above the window's.
    AiListeningPanel(QWidget* window, int bottomGap);

    void setRecognizedText(const QString& text);
    QString recognizedText() const;
    // Follows the window's size and language.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    int m_bottomGap;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_text = nullptr;
};
