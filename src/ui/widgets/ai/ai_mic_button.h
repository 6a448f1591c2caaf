#pragma once

#include "domain/entities/ai/ai_mode.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AiListeningPanel;
class QBoxLayout;
class QVariantAnimation;
class VoiceInputService;

// The assistant's entry point: a round button with the assistant's turning gradient
// and a pulsing glow. A tap opens the assistant's sheet (in the sheet itself it
// shows how to talk instead); a press held past the long-press time is the voice
// path (see longPressStart). On the host pages it is 56 pixels across, in the sheet
// 44.
class AiMicButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHostDiameter = 56;
    static constexpr int kSheetDiameter = 44;

    AiMicButton(AiMode mode, std::optional<QString> applicabilityUuid, std::function<void()> onApplied, int diameter,
        bool inSheet, QWidget* parent = nullptr);
    ~AiMicButton() override;

    // Whether the assistant exists in the widget's scope (a server address is
    // configured); without it the hosts show no button.
    static bool assistantAvailable(const QWidget* widget);
    // Whether speech in the interface language can be heard in the widget's scope;
    // where it cannot, nothing invites the user to hold the button and speak.
    static bool hearsSpeech(const QWidget* widget);
    // Puts a host-size button into `row` at `index` the first time `host` is shown,
    // when the assistant is available there. `onApplied` runs after each applied plan
    // while the host lives.
    static void offerOn(QWidget* host, QBoxLayout* row, int index, AiMode mode,
        std::optional<QString> applicabilityUuid, std::function<void()> onApplied);

    // The glow and scale of the look at this moment.
    struct Look {
        double glowOpacity = 0;
        double blur = 0;
        double spread = 0;
        double scale = 1;
    };
    static Look lookAt(bool listening, double pulse, double level);
    // A recogniser's sound level as the button shows it: (level + 2) / 12 in 0..1.
    static double shownLevel(double reported);

    AiMode mode() const { return m_mode; }
    const std::optional<QString>& applicabilityUuid() const { return m_applicabilityUuid; }
    int diameter() const { return m_diameter; }
    bool inSheet() const { return m_inSheet; }
    bool isPressed() const { return m_pressed; }
    bool isListening() const { return m_listening; }
    // The sound level shown, 0..1.
    double level() const { return m_level; }
    // The text recognised so far while listening.
    const QString& lastText() const { return m_lastText; }
    // The floating panel while listening, or none.
    AiListeningPanel* listeningPanel() const;
    bool animating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void tap();
    void longPressStart();
    void longPressEnd();
    void longPressCancel();
    // The voice path: start listening (the hold began), stop and submit (released).
    QCoro::Task<> startListening(QString locale);
    QCoro::Task<> finishListening();
    // The service of this button, made on the first hold; none without one.
    std::shared_ptr<VoiceInputService> voiceInput();
    void showPanel();
    void removePanel();
    // Ends a running voice input without waiting (the button leaves the screen).
    void dropVoiceInput();
    // Sends a recognised request: to the open conversation in the sheet, otherwise
    // into a newly opened sheet as its first message.
    void submit(const QString& text);
    void notice(const QString& text);
    void openSheet(const QString& initialText);

    AiMode m_mode;
    std::optional<QString> m_applicabilityUuid;
    std::function<void()> m_onApplied;
    int m_diameter;
    bool m_inSheet;

    QVariantAnimation* m_rotation = nullptr;
    QVariantAnimation* m_pulse = nullptr;
    QTimer m_holdTimer;
    bool m_down = false; // the finger is down and the press is not yet a hold
    bool m_pressed = false; // a hold is running (a voice start may still be pending)
    bool m_listening = false;
    double m_level = 0;
    QString m_lastText;
    std::shared_ptr<VoiceInputService> m_voice;
    QPointer<AiListeningPanel> m_panel;
};
