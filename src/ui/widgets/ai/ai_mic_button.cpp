/*
 * Turns presses on the assistant's round button into an opened sheet or spoken text. A left press
 * starts the hold timer: a release before it fires is a tap, while the timer firing makes the
 * press a hold that starts voice input. Starting and stopping the recogniser are coroutines, so
 * the button may be released, hidden or destroyed while they wait, and they look at its state
 * again before going on. m_down, m_pressed and m_listening mark the stages of a press, and hiding
 * or destroying the button resets them and cancels a running input. Two endless animations drive
 * the repaints while it is shown.
 */
#include "ui/widgets/ai/ai_mic_button.h"

#include "bloc/ai/ai_assistant_bloc.h"
#include "core/services/haptic_service.h"
#include "core/services/timings.h"
#include "core/services/voice_input_service.h"
#include "ground/ai_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/widgets/ai/ai_assistant_sheet.h"
#include "ui/widgets/ai/ai_icons.h"
#include "ui/widgets/ai/ai_listening_panel.h"
#include "ui/widgets/page.h"
#include "ui/widgets/snack_bar.h"

#include <QBoxLayout>
#include <QConicalGradient>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// Room around the circle for the glow and the grown scale while listening.
int glowMargin(int diameter)
{
    // Integer division: 56 gives 18 and 44 gives 15. The margin is added on both sides, and the
    // circle at its largest scale, 1.24, still fits: 56 grows to a radius of 34.72 within a half
    // side of 46.
    return diameter / 4 + 4;
}

std::string modeText(AiMode mode)
{
    return aiModeWireText(mode).toStdString();
}

// Shows the widget-owned child of `host` made later on its first show.
class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget* host, std::function<void()> onFirstShow)
        : QObject(host)
        , m_onFirstShow(std::move(onFirstShow))
    {
        // The host is also the parent of this object, so the filter goes away with the host if it
        // is never shown.
        host->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            // The callback is moved out before it runs, and the filter is already removed, so a
            // second Show cannot run it again. deleteLater leaves this object alive until control
            // is back in the event loop.
            auto run = std::move(m_onFirstShow);
            deleteLater();
            if (run)
                run();
        }
        // False lets the host handle its own Show event as usual.
        return false;
    }

private:
    std::function<void()> m_onFirstShow;
};

} // namespace

AiMicButton::AiMicButton(AiMode mode, std::optional<QString> applicabilityUuid, std::function<void()> onApplied,
    int diameter, bool inSheet, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_applicabilityUuid(std::move(applicabilityUuid))
    , m_onApplied(std::move(onApplied))
    , m_diameter(diameter)
    , m_inSheet(inSheet)
{
    setObjectName(inSheet ? QStringLiteral("aiMicButtonInSheet") : QStringLiteral("aiMicButton"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // sizeHint needs m_diameter, which the initialiser list has set by now.
    setFixedSize(sizeHint());

    m_rotation = new QVariantAnimation(this);
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(1.0);
    m_rotation->setDuration(4000);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Forth in 1400 ms and back in 1400 ms.
    m_pulse = new QVariantAnimation(this);
    m_pulse->setDuration(2800);
    m_pulse->setKeyValueAt(0.0, 0.0);
    m_pulse->setKeyValueAt(0.5, 1.0);
    m_pulse->setKeyValueAt(1.0, 0.0);
    m_pulse->setEasingCurve(QEasingCurve::Linear);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });

    m_holdTimer.setSingleShot(true);
    // Clearing m_down hands the press over from tap to hold: the release that follows then reaches
    // longPressEnd instead of tap.
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        if (!m_down)
            return;
        m_down = false;
        longPressStart();
    });
    retranslate();
}

AiMicButton::~AiMicButton()
{
    // The panel is laid over the window rather than inside the button, so it has to be taken down
    // here along with the running input.
    dropVoiceInput();
}

bool AiMicButton::assistantAvailable(const QWidget* widget)
{
    AppScope* scope = AppScope::of(widget);
    return scope && scope->container().locator().isRegistered<AiAssistantBloc>();
}

void AiMicButton::offerOn(QWidget* host, QBoxLayout* row, int index, AiMode mode,
    std::optional<QString> applicabilityUuid, std::function<void()> onApplied)
{
    QPointer<QWidget> guardedHost(host);
    QPointer<QBoxLayout> guardedRow(row);
    // The sheet can outlive the page that opened it, so the page's callback is skipped once the
    // host is gone.
    auto whileHostLives = [guardedHost, onApplied = std::move(onApplied)] {
        if (guardedHost && onApplied)
            onApplied();
    };
    // Availability is looked up when the host is shown, not when offerOn is called, and `index`
    // counts the items the row has at that moment. The row is guarded apart from the host because
    // it can be deleted or replaced earlier.
    new FirstShowWatcher(host, [guardedHost, guardedRow, index, mode, applicabilityUuid, whileHostLives] {
        if (!guardedHost || !guardedRow || !assistantAvailable(guardedHost))
            return;
        auto* button = new AiMicButton(mode, applicabilityUuid, whileHostLives, kHostDiameter, false, guardedHost);
        guardedRow->insertWidget(index, button, 0, Qt::AlignVCenter);
        // The host is already being shown, and Qt does not show a child added that late by itself.
        button->show();
    });
}

AiMicButton::Look AiMicButton::lookAt(bool listening, double pulse, double level)
{
    // Order of the values: glow opacity, blur, spread, scale. While listening the pulse is ignored
    // and the sound level drives the look: level 0.5 gives opacity 0.775 and scale 1.18. At rest,
    // pulse 0.5 gives 0.35 and 1.02.
    if (listening)
        return {0.55 + 0.45 * level, 24, 4, 1.12 + 0.12 * level};
    return {0.25 + 0.2 * pulse, 14, 1, 1 + 0.04 * pulse};
}

double AiMicButton::shownLevel(double reported)
{
    // A reported -2 or less shows as 0, 4 as 0.5, and 10 or more as 1.
    return std::clamp((reported + 2) / 12, 0.0, 1.0);
}

bool AiMicButton::animating() const
{
    return m_rotation->state() == QAbstractAnimation::Running && m_pulse->state() == QAbstractAnimation::Running;
}

QSize AiMicButton::sizeHint() const
{
    // A diameter of 56 gives 56 + 2 * 18 = 92 pixels, 44 gives 74.
    const int side = m_diameter + 2 * glowMargin(m_diameter);
    return {side, side};
}

void AiMicButton::retranslate()
{
    const std::shared_ptr<AppLocalizations> loc = currentAppLocalizations(this);
    // The hint depends on the scope and its language, so it is worked out again on each show and
    // language change. Without a scope or a voice service it says that voice input is unavailable.
    const QString hint = hearsSpeech(this) ? loc->ai_hold_to_talk() : loc->voice_input_unavailable();
    setToolTip(hint);
    setAccessibleName(loc->ai_assistant() + QStringLiteral(". ") + hint);
}

void AiMicButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void AiMicButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    retranslate();
    m_rotation->start();
    m_pulse->start();
}

void AiMicButton::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_rotation->stop();
    m_pulse->stop();
    // A press still waiting to become a hold is dropped too; otherwise the timer could start a
    // recording for a hidden button.
    m_holdTimer.stop();
    m_down = false;
    dropVoiceInput();
}

void AiMicButton::dropVoiceInput()
{
    // Read before the flags are cleared. m_pressed covers a start that is still pending,
    // m_listening a recording that runs or is being stopped; either one has to be cancelled.
    const bool running = m_pressed || m_listening;
    m_pressed = false;
    m_listening = false;
    m_level = 0;
    removePanel();
    if (running && m_voice)
        m_voice->cancel();
}

void AiMicButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pulse = m_pulse->currentValue().toDouble();
    const Look look = lookAt(m_listening, pulse, m_level);
    const QPointF centre = QRectF(rect()).center();
    const double radius = m_diameter / 2.0 * look.scale;

    // The glow: the circle grown by the spread, fading out over the blur.
    QColor glow = AiColours::second();
    const double glowRadius = radius + look.spread + look.blur;
    QRadialGradient halo(centre, glowRadius);
    // The colour stays solid up to half a blur inside the spread edge, then fades to the rim. At
    // rest with pulse 0 and diameter 56 this is (28 + 1 - 7) / 43, about 0.51 of the glow radius.
    const double solidUntil = (radius + look.spread - look.blur / 2) / glowRadius;
    QColor strong = glow;
    strong.setAlphaF(static_cast<float>(std::clamp(look.glowOpacity, 0.0, 1.0)));
    QColor clear = glow;
    clear.setAlphaF(0);
    halo.setColorAt(std::clamp(solidUntil, 0.0, 1.0), strong);
    halo.setColorAt(1.0, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(centre, glowRadius, glowRadius);

    // The circle: a sweep of the assistant's colours, one turn per rotation cycle.
    QConicalGradient sweep(centre, -360.0 * m_rotation->currentValue().toDouble());
    sweep.setColorAt(0.0, AiColours::first());
    sweep.setColorAt(1.0 / 3, AiColours::second());
    sweep.setColorAt(2.0 / 3, AiColours::third());
    sweep.setColorAt(1.0, AiColours::first());
    painter.setBrush(sweep);
    painter.drawEllipse(centre, radius, radius);

    const double iconSide = 0.46 * m_diameter * look.scale;
    paintAiIcon(painter, m_listening ? AiIcon::mic : AiIcon::sparkle,
        QRectF(centre.x() - iconSide / 2, centre.y() - iconSide / 2, iconSide, iconSide), Qt::white);

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(currentTheme(this).primary, 2));
        painter.drawEllipse(centre, radius + 3, radius + 3);
    }
}

void AiMicButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The event stays accepted, so Qt keeps sending the moves and the release here even when the
    // pointer leaves the button.
    m_down = true;
    m_holdTimer.start(AppScope::timingsOf(this).longPressMs);
}

void AiMicButton::mouseMoveEvent(QMouseEvent* event)
{
    // A press that moves off the button before it became a hold is no press.
    if (m_down && !rect().contains(event->position().toPoint())) {
        // Once the hold has begun m_down is false, so sliding off no longer cancels: the recording
        // goes on until the release.
        m_down = false;
        m_holdTimer.stop();
        longPressCancel();
    }
    QWidget::mouseMoveEvent(event);
}

void AiMicButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_down) {
        m_down = false;
        m_holdTimer.stop();
        if (rect().contains(event->position().toPoint()))
            tap();
        return;
    }
    // Reached after a hold, or after a press that was dropped by moving off; the latter has
    // normally left both flags false, and nothing happens.
    if (m_pressed || m_listening)
        longPressEnd();
}

void AiMicButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The keyboard has no hold: these keys act as a tap at once.
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AiMicButton::tap()
{
    aiLog(QStringLiteral("ui.mic.tap"), Json {{"mode", modeText(m_mode)}, {"inSheet", m_inSheet}});
    if (m_inSheet) {
        const std::shared_ptr<AppLocalizations> loc = currentAppLocalizations(this);
        notice(hearsSpeech(this) ? loc->ai_hold_to_talk() : loc->voice_input_unavailable());
        return;
    }
    openSheet(QString());
}

void AiMicButton::longPressStart()
{
    // Set before startListening, which reads it after its wait to learn whether the button is
    // still held.
    m_pressed = true;
    const QString locale = AppScope::of(this) ? AppScope::of(this)->localeCode() : QString();
    aiLog(QStringLiteral("ui.mic.longPressStart"),
        Json {{"mode", modeText(m_mode)}, {"inSheet", m_inSheet}, {"locale", locale.toStdString()}});
    if (AppScope* scope = AppScope::of(this))
        scope->container().haptics().longPress();
    // The returned task is not kept: a QCoro coroutine runs at once up to its first wait and then
    // finishes on its own.
    startListening(locale);
}

AiListeningPanel* AiMicButton::listeningPanel() const
{
    return m_panel.data();
}

bool AiMicButton::hearsSpeech(const QWidget* widget)
{
    AppScope* scope = AppScope::of(widget);
    if (!scope || !scope->container().locator().isRegistered<VoiceInputService>())
        return false;
    return scope->container().locator().get<VoiceInputService>()->hears(scope->localeCode());
}

std::shared_ptr<VoiceInputService> AiMicButton::voiceInput()
{
    // Kept after the first lookup so that start, stop and cancel reach the same service object.
    if (m_voice)
        return m_voice;
    AppScope* scope = AppScope::of(this);
    if (!scope || !scope->container().locator().isRegistered<VoiceInputService>())
        return nullptr;
    m_voice = scope->container().locator().get<VoiceInputService>();
    return m_voice;
}

QCoro::Task<> AiMicButton::startListening(QString locale)
{
    // The button can be destroyed during the wait, so this pointer is tested before any member is
    // used. The local `voice` keeps the service alive even then, and `locale` is taken by value
    // for the same reason.
    QPointer<AiMicButton> self(this);
    std::shared_ptr<VoiceInputService> voice = voiceInput();
    // This value stands when there is no service to ask.
    VoiceStartResult result = VoiceStartResult::failed;
    if (voice) {
        VoiceInputService::PartialCallback onPartial = [self](const QString& text) {
            if (!self)
                return;
            self->m_lastText = text;
            if (self->m_panel)
                self->m_panel->setRecognizedText(text);
        };
        VoiceInputService::LevelCallback onLevel = [self](double level) {
            if (!self || !self->isVisible())
                return;
            self->m_level = shownLevel(level);
            self->update();
        };
        result = co_await voice->start(locale, std::move(onPartial), std::move(onLevel));
    }
    // `self` has to be tested first, since isVisible would touch a destroyed button.
    if (!self || !isVisible()) {
        // The button left the screen while the start ran: nothing listens for it.
        if (voice && result == VoiceStartResult::started)
            voice->cancel();
        co_return;
    }
    if (result != VoiceStartResult::started) {
        m_pressed = false;
        const std::shared_ptr<AppLocalizations> loc = currentAppLocalizations(this);
        if (result == VoiceStartResult::unavailable) {
            aiLog(QStringLiteral("ui.mic: распознавание недоступно для языка, показываем сообщение"));
            notice(loc->voice_input_unavailable());
        } else {
            // On this desktop a recording that does not start means the capture device
            // will not open: there is no permission to ask for.
            aiLog(QStringLiteral("ui.mic: запись не началась, микрофон не найден"));
            notice(loc->voice_input_no_microphone());
        }
        co_return;
    }
    // The release came while the start was pending. longPressEnd found m_listening false and only
    // cleared m_pressed, so the recording that has now begun is ended here.
    if (!m_pressed) {
        aiLog(QStringLiteral("ui.mic: кнопку отпустили до старта записи, отменяем"));
        voice->cancel();
        co_return;
    }
    m_listening = true;
    // Cleared before showPanel, which copies m_lastText into the new panel; otherwise the words of
    // the previous hold would appear.
    m_lastText.clear();
    showPanel();
    update();
}

void AiMicButton::showPanel()
{
    // Keeps at most one panel per button. A button that is itself the window gets none.
    removePanel();
    QWidget* window = this->window();
    if (!window || window == this)
        return;
    // The gap is 96 pixels for a diameter of 56 and 84 for 44.
    m_panel = new AiListeningPanel(window, m_diameter + 40);
    m_panel->setRecognizedText(m_lastText);
    m_panel->show();
}

void AiMicButton::removePanel()
{
    if (m_panel) {
        // Hidden at once, while the deletion waits for the event loop. Clearing the pointer keeps
        // later partial texts away from the dying panel.
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = nullptr;
}

void AiMicButton::longPressEnd()
{
    aiLog(QStringLiteral("ui.mic.longPressEnd"), Json {{"listening", m_listening}});
    m_pressed = false;
    if (!m_listening)
        return;
    finishListening();
}

QCoro::Task<> AiMicButton::finishListening()
{
    QPointer<AiMicButton> self(this);
    // m_listening stays true during the wait, so hiding the button meanwhile still cancels the
    // input through dropVoiceInput.
    std::shared_ptr<VoiceInputService> voice = m_voice;
    QString text;
    if (voice)
        text = co_await voice->stop();
    if (!self)
        co_return;
    removePanel();
    // hideEvent has already reset the flags, and text that arrives for a hidden button is not
    // submitted.
    if (!isVisible())
        co_return;
    m_listening = false;
    m_level = 0;
    update();
    if (AppScope* scope = AppScope::of(this))
        scope->container().haptics().buttonTap();
    // Blank text counts as nothing heard: the user gets the hint about holding instead of an empty
    // message.
    if (!text.trimmed().isEmpty()) {
        submit(text.trimmed());
        co_return;
    }
    aiLog(QStringLiteral("ui.mic: распознан пустой текст, ничего не отправляем"));
    notice(currentAppLocalizations(this)->ai_hold_to_talk());
}

void AiMicButton::longPressCancel()
{
    aiLog(QStringLiteral("ui.mic.longPressCancel"), Json {{"listening", m_listening}});
    m_pressed = false;
    if (!m_listening)
        return;
    // Cancel rather than stop: no text is awaited, so nothing is submitted.
    if (m_voice)
        m_voice->cancel();
    removePanel();
    m_listening = false;
    m_level = 0;
    update();
}

void AiMicButton::submit(const QString& text)
{
    aiLog(QStringLiteral("ui.mic.submit"),
        Json {{"text", text.toStdString()}, {"target", m_inSheet ? "текущий диалог" : "открыть шторку"}});
    if (!m_inSheet) {
        openSheet(text);
        return;
    }
    if (AppScope* scope = AppScope::of(this))
        scope->holder<AiAssistantBloc>()->add(AiSendMessageEvent {text, currentAppLocalizations(this)});
}

void AiMicButton::notice(const QString& text)
{
    QWidget* window = this->window();
    if (!window)
        return;
    // Notices already on the window are removed before the new one is made, so they do not pile up
    // and this loop cannot catch the new one.
    for (QWidget* bar : window->findChildren<QWidget*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly))
        bar->deleteLater();
    SnackBar::show(this, text, 2000);
}

void AiMicButton::openSheet(const QString& initialText)
{
    // A tap passes an empty text; a recognised request passes its words as the first message.
    AiAssistantSheet::show(this, {m_mode, m_applicabilityUuid, m_onApplied, initialText});
}
