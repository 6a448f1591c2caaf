// Voice input of the works list: speak the works, tick the suggestions, add them.
#include "ui/screens/projects/room/works_list_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/services/speech_recognizer.h"
#include "domain/services/local_voice_suggestion_service.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/projects/room/room_line_form.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/type_ahead_field.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

namespace {

const QString kWorksListVoiceTag = QStringLiteral("WorksListWidget");

enum class Glyph { Microphone, Wave, Model, Information, AutoFix, Hearing, Snippet, Stop, Close };

// The small line icons of voice input, drawn in the given colour.
QIcon glyph(Glyph kind, const QColor& color, bool filled, qreal dpr)
{
    // Shapes are placed on a logical grid of 24 by 24, while the pixmap gets that size times dpr
    // in real pixels. At dpr 2 it is 48 by 48, and the ratio set on it lets the same coordinates
    // fill it; without the ratio the drawing would cover only a quarter.
    const int side = 24;
    QPixmap pixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
    switch (kind) {
    case Glyph::Microphone:
        p.drawRoundedRect(QRectF(8.5, 3, 7, 12), 3.5, 3.5);
        p.setBrush(Qt::NoBrush);
        // Arc angles are sixteenths of a degree, counted counter-clockwise from three o'clock.
        // Starting at 180 and running 180 more gives the lower half of the ellipse, whose lowest
        // point, y = 6 + 12 = 18, is where the stand begins.
        p.drawArc(QRectF(5, 6, 14, 12), 180 * 16, 180 * 16);
        p.drawLine(QPointF(12, 18), QPointF(12, 21));
        break;
    case Glyph::Wave:
        for (int i = 0; i < 5; ++i) {
            // The bars stand 4 apart and are centred on y = 12: the first, 6 high, runs from 9 to
            // 15 at x = 4, the middle one, 16 high, from 4 to 20 at x = 12.
            const qreal h = QList<qreal> {6, 12, 16, 12, 6}[i];
            p.drawLine(QPointF(4 + i * 4, 12 - h / 2), QPointF(4 + i * 4, 12 + h / 2));
        }
        break;
    case Glyph::Model:
        p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            // Gives 8.5, 12 and 15.5, so the pins lie evenly about the centre of the grid on all
            // four sides.
            const qreal at = 8.5 + i * 3.5;
            p.drawLine(QPointF(at, 2.5), QPointF(at, 5));
            p.drawLine(QPointF(at, 19), QPointF(at, 21.5));
            p.drawLine(QPointF(2.5, at), QPointF(5, at));
            p.drawLine(QPointF(19, at), QPointF(21.5, at));
        }
        break;
    case Glyph::Information:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.drawPoint(QPointF(12, 7.5));
        break;
    case Glyph::AutoFix: {
        QPainterPath star;
        star.moveTo(12, 3);
        star.quadTo(13, 11, 21, 12);
        star.quadTo(13, 13, 12, 21);
        star.quadTo(11, 13, 3, 12);
        star.quadTo(11, 11, 12, 3);
        p.drawPath(star);
        break;
    }
    case Glyph::Hearing:
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(6, 3, 12, 12), 0, 200 * 16);
        p.drawLine(QPointF(18, 9), QPointF(14, 17));
        p.drawArc(QRectF(9, 15, 5, 5), 180 * 16, 180 * 16);
        break;
    case Glyph::Snippet:
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(8, 8 + i * 4), QPointF(16, 8 + i * 4));
        break;
    case Glyph::Stop:
        // Set whatever `filled` says, so the stop square is solid in either case.
        p.setBrush(QBrush(color));
        p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
        break;
    case Glyph::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    // The painter lets go of the pixmap before the icon takes it over.
    p.end();
    return QIcon(pixmap);
}

// The training's progress: a tap outside or the back action does not close it.
class TrainingDialog : public QDialog {
public:
    // With CustomizeWindowHint only the named decorations are asked for, so the window gets a
    // title but no close button.
    TrainingDialog(QWidget* parent, const QString& title, const QString& message)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("voiceTrainingDialog"));
        setModal(true);
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        auto* heading = FormKit::heading(this);
        heading->setText(title);
        layout->addWidget(heading);
        auto* bar = new QProgressBar(this);
        // A range of 0 to 0 makes the bar move without end, as the training reports no progress to
        // the list.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        layout->addWidget(bar);
        auto* text = FormKit::textLabel(this, 14);
        text->setWordWrap(true);
        text->setText(message);
        layout->addWidget(text);
    }
    // Escape and a request to close the window both end in reject(), so the empty body keeps the
    // dialog open. handleVoiceModelTrain takes it away with hide() instead.
    void reject() override { }
};

} // namespace

BottomSheet* WorksListWidget::voiceSheet() const
{
    return m_voiceSheet.data();
}

// A page can be shown more than once, for example after being hidden; m_shown limits the voice
// set-up to the first time.
void WorksListWidget::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    setUpVoice();
}

// Builds the three places voice input appears in: the model button of the bar, the microphone
// inside the title field and the banner. They start hidden and without icons or texts, which
// renderVoice fills in, so calling this alone shows nothing.
void WorksListWidget::buildVoiceControls(QVBoxLayout* column, QWidget* content)
{
    m_voiceModelButton = new QToolButton(m_bar);
    m_voiceModelButton->setObjectName(QStringLiteral("voiceModel"));
    m_voiceModelButton->setAutoRaise(true);
    m_voiceModelButton->setIconSize(QSize(22, 22));
    m_voiceModelButton->hide();
    connect(m_voiceModelButton, &QToolButton::clicked, this, [this] { handleVoiceModelTrain(true); });
    m_bar->addAction(m_voiceModelButton);

    m_voiceAction = new QAction(this);
    m_voiceAction->setObjectName(QStringLiteral("voiceInput"));
    m_voiceAction->setVisible(false);
    m_form->title()->field()->addAction(m_voiceAction, QLineEdit::TrailingPosition);
    connect(m_voiceAction, &QAction::triggered, this, [this] { handleVoiceTap(); });

    m_voiceBanner = new QFrame(content);
    m_voiceBanner->setObjectName(QStringLiteral("voiceBanner"));
    m_voiceBanner->setProperty("card", true);
    auto* row = new QHBoxLayout(m_voiceBanner);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    m_voiceBannerIcon = new QLabel(m_voiceBanner);
    row->addWidget(m_voiceBannerIcon, 0, Qt::AlignTop);
    m_voiceBannerText = FormKit::textLabel(m_voiceBanner, 14);
    m_voiceBannerText->setObjectName(QStringLiteral("voiceBannerText"));
    m_voiceBannerText->setWordWrap(true);
    row->addWidget(m_voiceBannerText, 1);
    auto* busy = new QProgressBar(m_voiceBanner);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(36, 4);
    m_voiceBannerBusy = busy;
    row->addWidget(m_voiceBannerBusy);
    m_voiceBannerTrain = new QPushButton(m_voiceBanner);
    m_voiceBannerTrain->setObjectName(QStringLiteral("voiceBannerTrain"));
    m_voiceBannerTrain->setFlat(true);
    connect(m_voiceBannerTrain, &QPushButton::clicked, this, [this] { handleVoiceModelTrain(true); });
    row->addWidget(m_voiceBannerTrain);
    m_voiceBannerStop = new QToolButton(m_voiceBanner);
    m_voiceBannerStop->setObjectName(QStringLiteral("voiceBannerStop"));
    m_voiceBannerStop->setAutoRaise(true);
    // stopListening throws again after a failure and a click has no caller to catch it, so the
    // error is turned into a snack here. After the wait only `self` is used, as it is a local of
    // the coroutine, while the captured `this` lives in the lambda, which goes with its
    // connection.
    connect(m_voiceBannerStop, &QToolButton::clicked, this, [this]() -> QCoro::Task<> {
        QPointer<WorksListWidget> self(this);
        try {
            co_await stopListening();
        } catch (const std::exception&) {
            if (!gone(self))
                self->showVoiceSnack(self->l10n()->voice_input_error());
        }
    });
    row->addWidget(m_voiceBannerStop);
    m_voiceBannerClose = new QToolButton(m_voiceBanner);
    m_voiceBannerClose->setObjectName(QStringLiteral("voiceBannerClose"));
    m_voiceBannerClose->setAutoRaise(true);
    // With the text gone, a ready model and nothing running, renderVoice hides the banner.
    connect(m_voiceBannerClose, &QToolButton::clicked, this, [this] {
        m_voice.recognizedText.clear();
        renderVoice();
    });
    row->addWidget(m_voiceBannerClose);
    m_voiceBanner->hide();
    column->addWidget(m_voiceBanner);
}

// Voice input needs both services; if either is not registered, the members stay unset and the
// controls are not shown by this call. The first renderVoice draws what is known so far, and
// updateVoiceModelState, which is not awaited, draws again once the model has answered.
void WorksListWidget::setUpVoice()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    ServiceLocator& locator = scope->container().locator();
    if (!locator.isRegistered<SpeechRecognizer>() || !locator.isRegistered<LocalVoiceSuggestionService>())
        return;
    m_speech = locator.get<SpeechRecognizer>();
    m_voiceModel = locator.get<LocalVoiceSuggestionService>();
    renderVoice();
    updateVoiceModelState();
}

void WorksListWidget::stopVoiceOnClose()
{
    // What still runs of voice input stops touching the list from here on.
    m_closed = true;
    // Dismissing the sheet wakes the coroutine waiting in showVoiceSuggestionsSheet, which is why
    // m_closed is set before this.
    if (m_voiceSheet)
        m_voiceSheet->dismiss();
    if (!m_speech)
        return;
    // The service outlives the list; its own tasks end on their own.
    std::shared_ptr<SpeechRecognizer> speech = m_speech;
    // The service is a parameter and not a capture because parameters are copied into the
    // coroutine, whereas captures would die with this temporary lambda at its first suspension. A
    // failure is only logged, as the list is closing and has no one to tell.
    [](std::shared_ptr<SpeechRecognizer> service) -> QCoro::Task<> {
        try {
            co_await service->stop();
            co_await service->cancel();
        } catch (const std::exception& error) {
            devLog(kWorksListVoiceTag, QStringLiteral("speech not stopped: ") + QString::fromUtf8(error.what()));
        }
    }(speech);
}

// The one place that turns m_voice into visible controls. Code that changes a flag or the text in
// m_voice has to call it afterwards, or the screen keeps the old state. It does nothing before
// buildVoiceControls has made the action.
void WorksListWidget::renderVoice()
{
    if (!m_voiceAction)
        return;
    const bool available = voiceAvailable();
    m_voiceAction->setVisible(available);
    m_voiceModelButton->setVisible(available);
    if (!available) {
        m_voiceBanner->hide();
        return;
    }
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    const qreal dpr = devicePixelRatioF();

    if (m_voice.listening)
        m_voiceAction->setIcon(glyph(Glyph::Microphone, theme.danger, true, dpr));
    else if (m_voice.processing)
        m_voiceAction->setIcon(glyph(Glyph::Wave, theme.secondaryText, false, dpr));
    else
        m_voiceAction->setIcon(glyph(Glyph::Microphone, theme.bodyText, false, dpr));
    m_voiceAction->setToolTip(loc->voice_input());
    // Disabled while suggestions are being worked out, so a tap cannot start a new recording in
    // the middle.
    m_voiceAction->setEnabled(!m_voice.processing);

    m_voiceModelButton->setIcon(glyph(Glyph::Model, theme.onPrimary, m_voice.modelReady, dpr));
    m_voiceModelButton->setToolTip(m_voice.training ? loc->voice_model_training() : loc->voice_model_train());
    m_voiceModelButton->setEnabled(!m_voice.training);

    // The banner goes only when there is nothing to say. A model that is not ready keeps it
    // visible even when idle, since it then carries the button that starts the training.
    const bool hidden = !m_voice.training && m_voice.modelReady && !m_voice.listening && !m_voice.processing
        && m_voice.recognizedText.isEmpty();
    m_voiceBanner->setVisible(!hidden);
    if (hidden)
        return;
    // These values serve the last case, recognised text with a close button. The branches below
    // replace them in order of weight: training, then a missing model, then processing, then
    // listening. While training runs, for instance, the busy bar shows even if old text is still
    // held.
    Glyph icon = Glyph::Snippet;
    QString text = m_voice.recognizedText;
    QWidget* control = m_voiceBannerClose;
    if (m_voice.training) {
        icon = Glyph::Model;
        text = loc->voice_model_training();
        control = m_voiceBannerBusy;
    } else if (!m_voice.modelReady) {
        icon = Glyph::Information;
        text = loc->voice_model_not_ready();
        control = m_voiceBannerTrain;
    } else if (m_voice.processing) {
        icon = Glyph::AutoFix;
        text = loc->voice_input_processing();
        control = m_voiceBannerBusy;
    } else if (m_voice.listening) {
        icon = Glyph::Hearing;
        text = loc->voice_input_listening();
        control = m_voiceBannerStop;
    }
    m_voiceBannerIcon->setPixmap(glyph(icon, theme.primary, false, dpr).pixmap(QSize(22, 22)));
    // At most two lines, cut with an ellipsis.
    const QFontMetrics metrics(m_voiceBannerText->font());
    // The floor of 120 keeps some text visible while the label is still narrow. Two lines' width
    // less four average characters leaves room for what word wrap wastes at the end of the first
    // line: a width of 300 and characters of 7 give 600 - 28 = 572.
    const int width = std::max(120, m_voiceBannerText->width());
    QString shown = metrics.elidedText(text, Qt::ElideRight, width * 2 - metrics.averageCharWidth() * 4);
    m_voiceBannerText->setText(shown);
    m_voiceBannerText->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    m_voiceBannerTrain->setText(loc->voice_model_train());
    m_voiceBannerTrain->setEnabled(!m_voice.training);
    m_voiceBannerStop->setIcon(glyph(Glyph::Stop, theme.primary, true, dpr));
    m_voiceBannerClose->setIcon(glyph(Glyph::Close, theme.secondaryText, false, dpr));
    // Exactly one of the four controls stays visible, the one chosen above.
    for (QWidget* each : {m_voiceBannerBusy, static_cast<QWidget*>(m_voiceBannerTrain),
             static_cast<QWidget*>(m_voiceBannerStop), static_cast<QWidget*>(m_voiceBannerClose)})
        each->setVisible(each == control);
}

void WorksListWidget::showVoiceSnack(const QString& text)
{
    SnackBar::show(this, text, SnackBar::kLongMs);
}

// Asks the service whether its model is ready and stores the answer. A check that throws counts as
// not ready, so the user is offered training. The local shared pointer keeps the service alive
// through the wait even if the list goes meanwhile.
QCoro::Task<> WorksListWidget::updateVoiceModelState()
{
    QPointer<WorksListWidget> self(this);
    std::shared_ptr<LocalVoiceSuggestionService> model = m_voiceModel;
    if (!model)
        co_return;
    bool ready = false;
    try {
        ready = co_await model->isModelReady();
    } catch (const std::exception& error) {
        devLog(kWorksListVoiceTag, QStringLiteral("Voice model check failed: ") + QString::fromUtf8(error.what()));
    }
    if (gone(self))
        co_return;
    m_voice.modelReady = ready;
    renderVoice();
}

// Trains the model behind a dialog that cannot be dismissed and reports the outcome in a snack. It
// gives false when voice input is missing, a training already runs, the user declines, the
// training fails or the list has gone. ensureVoiceModelReady passes false for the question because
// it has just asked its own.
QCoro::Task<bool> WorksListWidget::handleVoiceModelTrain(bool confirmBeforeStart)
{
    QPointer<WorksListWidget> self(this);
    std::shared_ptr<LocalVoiceSuggestionService> model = m_voiceModel;
    if (!model || m_voice.training)
        co_return false;
    const auto loc = l10n();
    if (confirmBeforeStart
        && MessageBox::question(this, loc->voice_model_training_title(), loc->voice_model_train(), loc->cancel(),
               loc->voice_model_training_message())
            != MessageBox::Answer::Confirm)
        co_return false;
    // Set before the first wait, so a second call made during the training turns back at the check
    // above.
    m_voice.training = true;
    renderVoice();
    m_trainingDialog = new TrainingDialog(this, loc->voice_model_training(), loc->voice_model_training_message());
    m_trainingDialog->open();

    bool trained = false;
    QString failure;
    try {
        co_await model->trainModel();
        if (!gone(self)) {
            // Awaited so that m_voice.modelReady is up to date before a caller waiting for this
            // result goes on.
            co_await self->updateVoiceModelState();
            trained = true;
        }
    } catch (const VoiceWorkSuggestionException& error) {
        // The service's own exception carries a text that is shown to the user as it is; other
        // exceptions are logged and replaced by the general message.
        failure = error.message();
    } catch (const std::exception& error) {
        devLog(kWorksListVoiceTag, QStringLiteral("Voice model error: ") + QString::fromUtf8(error.what()));
        failure = loc->voice_model_error();
    }
    if (gone(self))
        co_return false;
    showVoiceSnack(trained ? loc->voice_model_trained() : failure);
    if (m_trainingDialog) {
        m_trainingDialog->hide();
        m_trainingDialog->deleteLater();
    }
    // Cleared only after the dialog is hidden; until then renderVoice keeps the model button
    // disabled.
    m_voice.training = false;
    renderVoice();
    co_return trained;
}

// Gives true at once for a ready model, otherwise offers training and waits for it. Both callers
// stop without a message on false: either the user has just declined, or handleVoiceModelTrain has
// already shown the failure.
QCoro::Task<bool> WorksListWidget::ensureVoiceModelReady()
{
    if (m_voice.modelReady)
        co_return true;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->voice_model_required_title(), loc->voice_model_train(), loc->cancel(),
            loc->voice_model_required())
        != MessageBox::Answer::Confirm)
        co_return false;
    const bool trained = co_await handleVoiceModelTrain(false);
    co_return trained;
}

// Works as a switch: a tap while listening stops, any other tap starts. Starting goes through the
// language, the model and the microphone in that order, and each step that fails ends it with its
// own message or question. The text itself arrives later through onSpeechResult.
QCoro::Task<> WorksListWidget::handleVoiceTap()
{
    QPointer<WorksListWidget> self(this);
    std::shared_ptr<SpeechRecognizer> speech = m_speech;
    if (!speech || !m_voiceModel || m_voice.training)
        co_return;
    // A language the recogniser cannot hear is said first: training the works model
    // for it would be asked for nothing.
    if (!m_voice.listening && !speech->supportsLocale(QLocale(l10n()->localeName()).bcp47Name())) {
        showVoiceSnack(l10n()->voice_input_unavailable());
        co_return;
    }
    if (!m_voice.modelReady) {
        const bool ready = co_await ensureVoiceModelReady();
        if (gone(self) || !ready)
            co_return;
    }
    const auto loc = l10n();
    bool failed = false;
    try {
        if (m_voice.listening) {
            co_await stopListening();
            co_return;
        }
        // The callbacks hold a guarded pointer, since the recogniser outlives the list and may
        // call after it has gone.
        SpeechRecognizer::ErrorCallback onError = [self](const QString& message) {
            if (!gone(self))
                self->onSpeechError(message);
        };
        SpeechRecognizer::StatusCallback onStatus = [self](const QString& status) {
            if (!gone(self))
                self->onSpeechStatus(status);
        };
        // The language is read again because the wait for the model may have been long; the
        // recogniser gets the same id that is checked here.
        const QString localeId = QLocale(loc->localeName()).bcp47Name();
        if (!speech->supportsLocale(localeId)) {
            showVoiceSnack(loc->voice_input_unavailable());
            co_return;
        }
        const bool usable = co_await speech->initialize(std::move(onError), std::move(onStatus));
        if (gone(self))
            co_return;
        // A plain false is reported as a missing microphone, while an exception from the same call
        // ends in the general error below.
        if (!usable) {
            showVoiceSnack(loc->voice_input_no_microphone());
            co_return;
        }
        // Set before listen() is called, so that a status or error arriving during that call can
        // clear it. Setting it afterwards could overwrite that and leave the banner listening for
        // ever.
        m_voice.listening = true;
        m_voice.recognizedText.clear();
        renderVoice();
        SpeechListenOptions options;
        options.listenForMs = 20000;
        options.pauseForMs = 5000;
        options.localeId = localeId;
        // Partial results let the banner follow the speech; onSpeechResult starts the search only
        // on the final one.
        options.partialResults = true;
        options.confirmationMode = true;
        options.cancelOnError = false;
        SpeechRecognizer::ResultCallback onResult = [self](const SpeechRecognitionResult& result) {
            if (!gone(self))
                self->onSpeechResult(result);
        };
        co_await speech->listen(options, std::move(onResult));
    } catch (const std::exception& error) {
        devLog(kWorksListVoiceTag, QStringLiteral("Voice input failed: ") + QString::fromUtf8(error.what()));
        failed = true;
    }
    // Also reached when stopListening above has thrown. The flag is cleared here so that the next
    // tap starts a recording and does not try to stop one.
    if (failed && !gone(self)) {
        m_voice.listening = false;
        renderVoice();
        showVoiceSnack(loc->voice_input_error());
    }
}

// Stops the recogniser and clears the listening flag even if that fails, so the banner cannot get
// stuck. The error is then thrown again as a runtime_error with the same text, and callers have to
// catch it: some show a snack, processVoiceText only logs it.
QCoro::Task<> WorksListWidget::stopListening()
{
    QPointer<WorksListWidget> self(this);
    std::shared_ptr<SpeechRecognizer> speech = m_speech;
    bool failed = false;
    std::string reason;
    try {
        if (speech)
            co_await speech->stop();
    } catch (const std::exception& error) {
        failed = true;
        reason = error.what();
    }
    if (!gone(self)) {
        m_voice.listening = false;
        renderVoice();
    }
    if (failed)
        throw std::runtime_error(reason);
}

void WorksListWidget::onSpeechStatus(const QString& status)
{
    // The recogniser can stop by itself, without a tap; these two statuses are how the list learns
    // of it. Others are ignored.
    if (status == QLatin1String("notListening") || status == QLatin1String("done")) {
        m_voice.listening = false;
        renderVoice();
    }
}

void WorksListWidget::onSpeechError(const QString& message)
{
    showVoiceSnack(l10n()->voice_input_error() + QStringLiteral(": ") + message);
    m_voice.listening = false;
    renderVoice();
}

// Called for partial and final results alike, each replacing the text before it. The coroutine
// started for the final one takes its text by value, because `result` need not live past this
// call.
void WorksListWidget::onSpeechResult(const SpeechRecognitionResult& result)
{
    m_voice.recognizedText = result.recognizedWords;
    renderVoice();
    if (result.finalResult)
        processVoiceText(result.recognizedWords);
}

std::optional<double> WorksListWidget::calculateAutoCountForWork(const SettingWorkEntity& work) const
{
    if (!work.measurement)
        return std::nullopt;
    return getCount(work.measurement, work);
}

// Builds the second line of a suggestion from up to three parts joined by dots. A work with a
// known unit, a count of 12.5 and a price shows all three; one with neither measurement nor price
// shows only the text for an automatic count.
QString WorksListWidget::formatSuggestionSubtitle(const SettingWorkEntity& work) const
{
    const auto loc = l10n();
    QStringList parts;
    const QStringList units = getMeasurementWork(*loc);
    // The measurement is an index into the unit names, so a stored value outside the list drops
    // this part and does not read past its end.
    if (work.measurement && *work.measurement >= 0 && *work.measurement < units.size())
        parts << loc->measurement_short() + QStringLiteral(": ") + units.at(static_cast<int>(*work.measurement));
    const std::optional<double> count = calculateAutoCountForWork(work);
    if (count && *count > 0)
        parts << loc->count_short() + QStringLiteral(": ") + NumberHelper::formatterDecimal().format(*count);
    else
        parts << loc->voice_input_preview_auto();
    if (work.price.value_or(0.0) > 0)
        parts << loc->price() + QStringLiteral(": ") + NumberHelper::formatterCurrency().format(*work.price);
    return parts.join(QStringLiteral(" · "));
}

// Takes the final text from recording to added works: stops listening, makes sure of the model,
// asks for suggestions, lets the user choose and sends one add event for each usable work. The
// messages of the later steps are gathered in `message`, so one snack at the end tells the
// outcome.
QCoro::Task<> WorksListWidget::processVoiceText(QString text)
{
    QPointer<WorksListWidget> self(this);
    const auto loc = l10n();
    try {
        co_await stopListening();
    } catch (const std::exception& error) {
        // Only logged, because the text is already here and can be used even if the recogniser did
        // not stop properly.
        devLog(kWorksListVoiceTag, QStringLiteral("Voice input not stopped: ") + QString::fromUtf8(error.what()));
    }
    // A second final result that comes while the first is being processed is dropped.
    if (gone(self) || m_voice.processing)
        co_return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        showVoiceSnack(loc->voice_input_nothing());
        co_return;
    }
    if (!m_room) {
        showVoiceSnack(loc->voice_input_error());
        co_return;
    }
    if (!m_voice.modelReady) {
        const bool ready = co_await ensureVoiceModelReady();
        if (gone(self) || !ready)
            co_return;
    }
    std::shared_ptr<LocalVoiceSuggestionService> model = m_voiceModel;
    // From here on each way out has to reach the reset at the end, unless the list is gone, or the
    // microphone would stay disabled. That is why the errors below are caught and not passed on.
    m_voice.processing = true;
    m_voice.recognizedText = trimmed;
    m_form->title()->suggestions()->hide();
    renderVoice();

    QString message;
    try {
        const QList<VoiceSuggestedWork> suggested
            = co_await model->suggestWorks(m_heading.applicability_uuid.value_or(QString()), m_type, trimmed);
        if (gone(self))
            co_return;
        if (suggested.isEmpty()) {
            message = loc->voice_input_nothing();
        } else {
            const std::optional<QList<VoiceSuggestedWork>> kept = co_await showVoiceSuggestionsSheet(suggested);
            if (gone(self))
                co_return;
            // No value means the sheet was closed without confirming. A confirmed list has at
            // least one work, since the button is disabled when nothing is ticked.
            if (!kept) {
                message = loc->voice_input_cancelled();
            } else {
                int added = 0;
                for (const VoiceSuggestedWork& suggestion : *kept) {
                    const SettingWorkEntity& work = suggestion.work;
                    if (!work.measurement)
                        continue;
                    const double count = getCount(work.measurement, work);
                    // Written as a negation so that a count that is not a number is skipped like
                    // zero and negative ones. Of three chosen works, one without a measurement and
                    // one with a count of 0 leave `added` at 1; if none is left, the message says
                    // that nothing was found.
                    if (!(count > 0))
                        continue;
                    m_bloc->add(RoomEditWorkAddEvent {work, *work.measurement, work.price.value_or(0.0), count});
                    ++added;
                }
                message = added > 0 ? loc->voice_input_added(added) : loc->voice_input_nothing();
            }
        }
    } catch (const VoiceWorkSuggestionException& error) {
        message = error.message();
    } catch (const std::exception& error) {
        devLog(kWorksListVoiceTag, QStringLiteral("Voice input failed: ") + QString::fromUtf8(error.what()));
        message = loc->voice_input_error();
    }
    if (gone(self))
        co_return;
    if (!message.isEmpty())
        showVoiceSnack(message);
    m_voice.processing = false;
    renderVoice();
}

// Shows the suggestions in a bottom sheet and waits until it is dismissed in whatever way. The
// result is the ticked works after a confirmation and no value otherwise, also when the list has
// gone during the wait.
QCoro::Task<std::optional<QList<VoiceSuggestedWork>>> WorksListWidget::showVoiceSuggestionsSheet(
    QList<VoiceSuggestedWork> works)
{
    QPointer<WorksListWidget> self(this);
    const auto loc = l10n();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("voiceSuggestions"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 8, 16, 16);
    auto* title = FormKit::heading(content);
    title->setText(loc->voice_input_preview_title());
    layout->addWidget(title);
    auto* subtitle = FormKit::textLabel(content, 13, false, true);
    subtitle->setText(loc->voice_input_preview_subtitle());
    layout->addWidget(subtitle);

    // The ticked rows in the order they were ticked.
    auto ticked = std::make_shared<QList<int>>();
    const ScrollColumn scroll = makeScrollColumn(content, QMargins(), -1);
    QWidget* rows = scroll.content;
    QVBoxLayout* rowsLayout = scroll.column;
    auto* confirm = new QPushButton(loc->voice_input_preview_confirm(), content);
    confirm->setObjectName(QStringLiteral("voiceConfirm"));
    for (int i = 0; i < works.size(); ++i) {
        // All rows start ticked, so confirming at once takes every suggestion in the order given.
        ticked->append(i);
        auto* row = new QWidget(rows);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        auto* box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("voiceSuggestion%1").arg(i));
        box->setChecked(true);
        rowLayout->addWidget(box, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* name = FormKit::textLabel(row, 15);
        name->setWordWrap(true);
        name->setText(works.at(i).work.title.value_or(QString()));
        auto* line = FormKit::textLabel(row, 13, false, true);
        line->setWordWrap(true);
        line->setText(formatSuggestionSubtitle(works.at(i).work));
        texts->addWidget(name);
        texts->addWidget(line);
        rowLayout->addLayout(texts, 1);
        rowsLayout->addWidget(row);
        connect(box, &QCheckBox::toggled, content, [ticked, i, confirm](bool on) {
            // Removing before adding keeps each row in the list at most once and moves a row
            // ticked again to the end: from 0, 1, 2, clearing and ticking 0 gives 1, 2, 0, the
            // order in which the works are then added.
            ticked->removeAll(i);
            if (on)
                ticked->append(i);
            confirm->setEnabled(!ticked->isEmpty());
        });
    }
    rowsLayout->addStretch();
    const int screenHeight = screen() ? screen()->availableGeometry().height() : 800;
    // Allows 88 pixels a row plus 24, up to 60 percent of the screen, after which the rows scroll.
    // On a height of 800 the limit is 480, so three works take 288, while six would need 552 and
    // are held to 480.
    scroll.area->setFixedHeight(
        std::min(static_cast<int>(screenHeight * 0.6), 88 * static_cast<int>(works.size()) + 24));
    layout->addWidget(scroll.area);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(loc->cancel(), content);
    cancel->setObjectName(QStringLiteral("voiceCancel"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    layout->addLayout(buttons);

    // Both buttons only dismiss the sheet; this flag tells them apart. It starts false, so a
    // dismissal by other means counts as cancelling, and confirm sets it before dismissing because
    // the waiting code reads it right afterwards.
    auto confirmed = std::make_shared<bool>(false);
    BottomSheet* sheet = BottomSheet::show(this, content);
    m_voiceSheet = sheet;
    connect(cancel, &QPushButton::clicked, sheet, &BottomSheet::dismiss);
    connect(confirm, &QPushButton::clicked, sheet, [sheet, confirmed] {
        *confirmed = true;
        sheet->dismiss();
    });
    // Copied before the sheet goes: the rows die with it.
    auto result = std::make_shared<QList<VoiceSuggestedWork>>();
    // Connected before the wait below, as slots run in the order of their connection: the result
    // is filled by the time the coroutine wakes.
    connect(sheet, &BottomSheet::dismissed, this, [result, ticked, works] {
        for (int index : *ticked)
            result->append(works.at(index));
    });
    co_await qCoro(sheet, &BottomSheet::dismissed);
    if (gone(self) || !*confirmed)
        co_return std::nullopt;
    co_return *result;
}
