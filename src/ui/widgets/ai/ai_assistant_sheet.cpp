/*
 * Shows the assistant's conversation in a bottom sheet and passes the user's input to a bloc as
 * events. show() opens the bloc, builds the sheet and attaches it. From then on control runs in a
 * circle: send(), confirm() and reject() only add events, the bloc answers with a new state, and
 * onState() rebuilds the list through render() and carries out the state's side effects. An apply
 * counter kept by the sheet tells a newly applied plan from a repeated state. The window's resizes
 * come in through an event filter and set the height.
 */
#include "ui/widgets/ai/ai_assistant_sheet.h"

#include "bloc/ai/ai_assistant_bloc.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "ground/ai_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/ai/ai_icons.h"
#include "ui/widgets/ai/ai_mic_button.h"
#include "ui/widgets/ai/ai_plan_preview.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

constexpr double kHeightShare = 0.82;
constexpr double kBubbleWidthShare = 0.8;

// The sparkle painted with the assistant's left-to-right gradient.
QPixmap gradientSparkle(int side, qreal ratio)
{
    // Black is only a stencil: the SourceIn fill below keeps the icon's opacity and replaces its
    // colour with the gradient.
    QPixmap pixmap = aiIconPixmap(AiIcon::sparkle, side, Qt::black, ratio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient gradient(0, 0, side, 0);
    gradient.setColorAt(0.0, AiColours::first());
    gradient.setColorAt(0.5, AiColours::second());
    gradient.setColorAt(1.0, AiColours::third());
    painter.fillRect(QRectF(0, 0, side, side), gradient);
    return pixmap;
}

// Blends each channel in a straight line and returns an opaque colour. The accent #DB4432 at a
// share of 0.18 on white gives a red of 219 * 0.18 + 255 * 0.82, about 248, and with green near
// 221 and blue near 218 a pale pink.
QColor mixed(const QColor& a, const QColor& b, double shareOfA)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() * shareOfA + b.redF() * (1 - shareOfA)),
        static_cast<float>(a.greenF() * shareOfA + b.greenF() * (1 - shareOfA)),
        static_cast<float>(a.blueF() * shareOfA + b.blueF() * (1 - shareOfA)));
}

// One message of the conversation: a note as a centred italic line, the user's
// text right in the accent's container colour, the assistant's left on a neutral
// surface; the corner at the bottom of its own side is the sharp one.
QWidget* bubble(QWidget* parent, const AiChatMessage& message, int maxWidth, const Theme& theme)
{
    auto* label = new QLabel(message.text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A note returns as the bare label, without the row used below, so it takes the list's full
    // width and can centre its text.
    if (message.role == AiChatRole::note) {
        label->setObjectName(QStringLiteral("aiNote"));
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPixelSize(12);
        font.setItalic(true);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.secondaryText)));
        return label;
    }
    const bool mine = message.role == AiChatRole::user;
    label->setObjectName(mine ? QStringLiteral("aiUserBubble") : QStringLiteral("aiAssistantBubble"));
    const QColor back = mine ? mixed(theme.primary, theme.card, theme.dark ? 0.35 : 0.18)
                             : mixed(theme.secondaryText, theme.card, theme.dark ? 0.3 : 0.14);
    // The first arg() fills both colours in one go, the next two the radii: the user's message
    // gets 16 left and 4 right, the assistant's the reverse.
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 10px 12px; "
                                        "border-top-left-radius: 16px; border-top-right-radius: 16px; "
                                        "border-bottom-left-radius: %3px; border-bottom-right-radius: %4px; }")
                             .arg(Theme::css(back), Theme::css(theme.bodyText))
                             .arg(mine ? 16 : 4)
                             .arg(mine ? 4 : 16));
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    // As wide as the longest line needs, at most maxWidth; longer text wraps.
    int natural = 0;
    // Measured with the 14-pixel font set just above; another font here would give a width that
    // does not fit the text.
    const QFontMetrics metrics(font);
    for (const QString& line : message.text.split(QLatin1Char('\n')))
        natural = std::max(natural, metrics.horizontalAdvance(line));
    // The 26 covers the 12 px of padding on each side plus 2 to spare. With a limit of 400, a line
    // of 100 gives a minimum of 126, while one of 600 is held to 400 and wraps. Without a minimum,
    // a wrapping label could settle for a narrower, taller shape.
    label->setMinimumWidth(std::min(natural + 26, maxWidth));
    label->setMaximumWidth(maxWidth);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (mine)
        layout->addStretch(1);
    layout->addWidget(label);
    if (!mine)
        layout->addStretch(1);
    return row;
}

QWidget* hintCard(QWidget* parent, AiIcon picture, const QString& title, const QString& example, const Theme& theme)
{
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("aiHintCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 32, 24, 16);
    layout->setSpacing(10);
    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("aiHintIcon"));
    icon->setPixmap(aiIconPixmap(picture, 56, theme.secondaryText, card->devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* heading = FormKit::textLabel(card, 16, true);
    heading->setObjectName(QStringLiteral("aiHintTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setText(title);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.secondaryText)));
    layout->addWidget(heading);
    QLabel* text = FormKit::textLabel(card, 14);
    text->setObjectName(QStringLiteral("aiHintText"));
    text->setAlignment(Qt::AlignCenter);
    text->setText(example);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.secondaryText)));
    layout->addWidget(text);
    return card;
}

QWidget* statusRow(QWidget* parent, const QString& text, const Theme& theme)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("aiStatusRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(10);
    auto* spinner = new CircularProgress(16, 2.0, row);
    spinner->setColour(theme.primary);
    layout->addWidget(spinner);
    QLabel* label = FormKit::textLabel(row, 13, false, true);
    label->setObjectName(QStringLiteral("aiStatusText"));
    label->setText(text);
    layout->addWidget(label, 1);
    return row;
}

QWidget* errorBanner(QWidget* parent, const QString& text, const Theme& theme)
{
    auto* banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("aiErrorBanner"));
    // A copy is made translucent, so css() writes it as rgba; the icon below uses the full colour.
    QColor back = theme.danger;
    back.setAlphaF(theme.dark ? 0.3f : 0.12f);
    // Bound to the object name, so the icon and text inside do not take the background and radius
    // too.
    banner->setStyleSheet(
        QStringLiteral("#aiErrorBanner { background: %1; border-radius: 10px; }").arg(Theme::css(back)));
    auto* layout = new QHBoxLayout(banner);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    auto* icon = new QLabel(banner);
    icon->setPixmap(aiIconPixmap(AiIcon::error, 20, theme.danger, banner->devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);
    QLabel* label = FormKit::textLabel(banner, 14);
    label->setObjectName(QStringLiteral("aiErrorText"));
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.bodyText)));
    layout->addWidget(label, 1);
    return banner;
}

QToolButton* iconButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    // A 24 px icon in a 40 px square leaves 8 px to press around it on each side.
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Turns the assistant's request into route arguments, with flags as 0 or 1. Missing choices read
// as false: no byRooms gives type 1, no withMaterials gives 0, and any format other than excel
// gives sendFormat 0.
QVariantMap aiEstimateSendArguments(const AiOpenEstimateSend& send)
{
    return {{QStringLiteral("projectId"), static_cast<int>(send.projectId)},
        {QStringLiteral("type"), send.byRooms.value_or(false) ? 0 : 1}, {QStringLiteral("autoOpenSend"), 1},
        {QStringLiteral("sendFormat"), send.format == QLatin1String("excel") ? 1 : 0},
        {QStringLiteral("sendWithMaterials"), send.withMaterials.value_or(false) ? 1 : 0}};
}

AiAssistantSheet* AiAssistantSheet::show(QWidget* anchor, Options options)
{
    AppScope* scope = anchor ? AppScope::of(anchor) : nullptr;
    QWidget* window = anchor ? anchor->window() : nullptr;
    // Returns null before anything is logged or created when the anchor is null, has no scope, or
    // the assistant is not available to it, so callers must test the result.
    if (!scope || !window || !AiMicButton::assistantAvailable(anchor))
        return nullptr;
    aiLog(QStringLiteral("ui.sheet.show"),
        Json {{"mode", aiModeWireText(options.mode).toStdString()},
            {"applicability", options.applicabilityUuid ? Json(options.applicabilityUuid->toStdString()) : Json()},
            {"initialText", options.initialText.toStdString()}});
    std::shared_ptr<AiAssistantBloc> bloc = scope->holder<AiAssistantBloc>();
    // Added before the first message, which carries no mode or uuid of its own.
    bloc->add(AiOpenEvent {options.mode, options.applicabilityUuid});
    if (!options.initialText.trimmed().isEmpty())
        bloc->add(AiSendMessageEvent {options.initialText, currentAppLocalizations(anchor)});
    // The options are moved away here, so the events above have to read them first.
    auto* content = new AiAssistantSheet(window, bloc, std::move(options));
    BottomSheet* sheet = BottomSheet::show(anchor, content);
    content->m_sheet = sheet;
    if (!sheet)
        return nullptr;
    connect(sheet, &BottomSheet::dismissed, content, &AiAssistantSheet::closed);
    // Installed after the sheet's own filter: filters run newest first, so a resized
    // window is fitted here before the sheet places its panel.
    window->installEventFilter(content);
    content->fitHeight();
    content->m_input->setFocus();
    return content;
}

// The counter is taken over from the present state, so an apply that finished before this sheet
// was opened is not handled again: opened at 3, the sheet reacts from 4 on.
AiAssistantSheet::AiAssistantSheet(QWidget* window, std::shared_ptr<AiAssistantBloc> bloc, Options options)
    : QWidget(window)
    , m_bloc(std::move(bloc))
    , m_options(std::move(options))
    , m_window(window)
    , m_seenApplyCounter(m_bloc->state().applyCounter)
{
    setObjectName(QStringLiteral("aiAssistantSheet"));
    const Theme theme = currentTheme(window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 8, 8);
    header->setSpacing(10);
    auto* sparkle = new QLabel(this);
    sparkle->setPixmap(gradientSparkle(24, devicePixelRatioF()));
    header->addWidget(sparkle);
    m_title = FormKit::textLabel(this, 18, true);
    m_title->setObjectName(QStringLiteral("aiSheetTitle"));
    header->addWidget(m_title, 1);
    m_newDialog = iconButton(this, QStringLiteral("aiNewDialog"));
    m_newDialog->setIcon(QIcon(aiIconPixmap(AiIcon::refresh, 24, theme.bodyText, devicePixelRatioF())));
    connect(m_newDialog, &QToolButton::clicked, this, [this] { m_bloc->add(AiResetEvent {}); });
    header->addWidget(m_newDialog);
    layout->addLayout(header);

    auto divider = [this, &theme] {
        auto* line = new QFrame(this);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(theme.divider)));
        return line;
    };
    layout->addWidget(divider());

    // Messages.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("aiMessages"));
    // The list follows the viewport's width, so long messages wrap; with the horizontal bar off,
    // an overhanging part would have no bar to reach it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(m_scroll);
    m_list->setObjectName(QStringLiteral("aiMessageList"));
    m_list->setStyleSheet(QStringLiteral("#aiMessageList { background: %1; }").arg(Theme::css(theme.card)));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(12, 12, 12, 12);
    m_listLayout->setSpacing(8);
    m_scroll->setWidget(m_list);
    // The only item with a vertical stretch, so the messages take whatever height the header and
    // input leave.
    layout->addWidget(m_scroll, 1);
    layout->addWidget(divider());

    // Input row.
    auto* input = new QHBoxLayout;
    input->setContentsMargins(12, 8, 4, 0);
    input->setSpacing(4);
    m_input = new QPlainTextEdit(this);
    m_input->setObjectName(QStringLiteral("aiInput"));
    m_input->setTabChangesFocus(true);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This margin, and the padding and border in the style below, are counted again in
    // adjustInputHeight(); change them together.
    m_input->document()->setDocumentMargin(2);
    m_input->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 18px; padding: 6px 10px; font-size: 13px; }")
            .arg(Theme::css(theme.inputFill), Theme::css(theme.bodyText), Theme::css(theme.divider)));
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, &AiAssistantSheet::adjustInputHeight);
    input->addWidget(m_input, 1, Qt::AlignVCenter);
    m_send = iconButton(this, QStringLiteral("aiSend"));
    m_send->setIcon(QIcon(aiIconPixmap(AiIcon::send, 24, theme.primary, devicePixelRatioF())));
    connect(m_send, &QToolButton::clicked, this, &AiAssistantSheet::send);
    input->addWidget(m_send, 0, Qt::AlignVCenter);
    m_mic = new AiMicButton(
        m_options.mode, m_options.applicabilityUuid, m_options.onApplied, AiMicButton::kSheetDiameter, true, this);
    input->addWidget(m_mic, 0, Qt::AlignVCenter);
    layout->addLayout(input);

    // The sheet is the receiver, so the connection ends with it even if the shared bloc lives on.
    connect(m_bloc.get(), &StateHolder::changed, this, &AiAssistantSheet::onState);
    // Comes after every widget exists, since it fills in their texts and then renders the bloc's
    // present state, which may already hold a conversation.
    retranslate();
    adjustInputHeight();
    fitHeight();
}

AiAssistantSheet::~AiAssistantSheet()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void AiAssistantSheet::dismiss()
{
    if (m_sheet)
        m_sheet->dismiss();
}

void AiAssistantSheet::retranslate()
{
    const std::shared_ptr<AppLocalizations> loc = currentAppLocalizations(this);
    m_title->setText(loc->ai_assistant());
    m_newDialog->setToolTip(loc->ai_new_dialog());
    m_send->setToolTip(loc->send());
    // The hint is set before the height is worked out, because an empty field is sized to show it.
    m_input->setPlaceholderText(AiMicButton::hearsSpeech(this) ? loc->ai_input_hint() : loc->ai_type_request());
    adjustInputHeight();
    render();
}

void AiAssistantSheet::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// The body is 82 % of the window's height.
void AiAssistantSheet::fitHeight()
{
    // A window 900 px high gives 738.
    if (m_window)
        setFixedHeight(static_cast<int>(std::lround(m_window->height() * kHeightShare)));
}

bool AiAssistantSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        fitHeight();
    } else if (watched == m_input && event->type() == QEvent::Resize) {
        // A new width wraps the text differently. The height set in answer raises another resize,
        // which comes to rest once the height stays the same.
        adjustInputHeight();
    } else if (watched == m_input && event->type() == QEvent::KeyPress) {
        // Enter sends, as the keyboard's send key does; Shift+Enter starts a new line.
        auto* key = static_cast<QKeyEvent*>(event);
        // Both the main and the keypad key count. Returning true swallows the key, so no line
        // break gets into the field after sending.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// One to four lines high, growing with the text.
void AiAssistantSheet::adjustInputHeight()
{
    // Applies the style sheet's 13 px font first; without it the metrics could be those of the
    // default font.
    m_input->ensurePolished();
    const QFontMetrics metrics(m_input->font());
    int lines = 0;
    // Each paragraph counts with its wrapped lines, and as one line while it has none laid out
    // yet.
    for (QTextBlock block = m_input->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // An empty field shows its whole hint.
    const int textWidth = m_input->contentsRect().width() - 2 * 2;
    // The hint is not part of the document, so its wrapped height is measured apart; a width of
    // zero or less leaves nothing to wrap in.
    if (m_input->document()->isEmpty() && textWidth > 0) {
        const QRect hint
            = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, m_input->placeholderText());
        // Rounds up to whole lines: with a spacing of 15, a hint 31 px high needs (31 + 14) / 15 =
        // 3.
        lines = std::max(1, (hint.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
    }
    // Beyond four lines the field scrolls.
    m_input->setVerticalScrollBarPolicy(lines > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Clamped only after the scroll bar was decided on the full count, which could not exceed 4
    // from here on.
    lines = std::clamp(lines, 1, 4);
    // Adds the document margin (4), padding (12), border (2) and 4 to spare: two lines at a
    // spacing of 15 give 30 + 22 = 52 px.
    m_input->setFixedHeight(lines * metrics.lineSpacing() + 2 * 2 + 2 * 6 + 2 + 4);
}

QString AiAssistantSheet::errorText(const std::optional<QString>& code) const
{
    // A missing code equals none of the texts below, so it ends as the generic message, as does a
    // code not listed.
    const std::shared_ptr<AppLocalizations> loc = currentAppLocalizations(this);
    if (code == QLatin1String("network"))
        return loc->ai_error_network();
    if (code == QLatin1String("conversation_not_found"))
        return loc->ai_error_conversation();
    if (code == QLatin1String("apply_failed"))
        return loc->ai_error_apply();
    if (code == QLatin1String("too_many_requests"))
        return loc->ai_error_too_many();
    // A server without an assistant: trying later does not help.
    if (code == QLatin1String("ai_unavailable"))
        return loc->ai_error_unavailable();
    return loc->ai_error_generic();
}

void AiAssistantSheet::render()
{
    const AiAssistantState& state = m_bloc->state();
    const std::shared_ptr<AppLocalizations> loc = currentAppLocalizations(this);
    const Theme theme = currentTheme(this);
    const bool busy = state.busy();
    m_newDialog->setEnabled(!busy);
    m_send->setEnabled(!busy);

    // A state can arrive while a button of the old list is still reporting its click
    // (a confirm answered at once), so the old rows go when control is back in the loop.
    m_preview = nullptr;
    // Taking an item passes its ownership here, so it is deleted by hand. Its widget stays a child
    // of the list until the deferred delete and is therefore hidden at once, or it would show
    // among the new rows. The closing stretch has no widget.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Worked out from the window, because the first render runs in the constructor, before this
    // widget has its final width. A panel of 500 gives messages up to 400.
    const int sheetWidth = m_window ? BottomSheet::panelWidth(m_window->width()) : width();
    const int bubbleWidth = static_cast<int>(sheetWidth * kBubbleWidthShare);
    if (state.messages.isEmpty()) {
        // Where nothing can be heard, the card invites typing, not speech.
        const bool hears = AiMicButton::hearsSpeech(this);
        m_listLayout->addWidget(hintCard(m_list, hears ? AiIcon::micOutline : AiIcon::keyboard,
            hears ? loc->ai_hold_to_talk() : loc->ai_type_request(),
            m_options.mode == AiMode::works ? loc->ai_works_hint() : loc->ai_estimate_hint(), theme));
    }
    for (const AiChatMessage& message : state.messages)
        m_listLayout->addWidget(bubble(m_list, message, bubbleWidth, theme));
    if (busy)
        m_listLayout->addWidget(statusRow(
            m_list, state.status == AiAssistantStatus::thinking ? loc->ai_thinking() : loc->ai_applying(), theme));
    if (state.status == AiAssistantStatus::error)
        m_listLayout->addWidget(errorBanner(m_list, errorText(state.errorCode), theme));
    if (state.plan) {
        // The callbacks hold a guarded pointer, so a press that arrives after the sheet is gone
        // does nothing.
        QPointer<AiAssistantSheet> self(this);
        m_preview = new AiPlanPreview(
            *state.plan, busy,
            [self] {
                if (self)
                    self->confirm();
            },
            [self] {
                if (self)
                    self->reject();
            },
            m_list);
        m_listLayout->addWidget(m_preview);
    }
    // Takes the spare height below the last row, keeping a short conversation at the top.
    m_listLayout->addStretch(1);
}

void AiAssistantSheet::onState()
{
    render();
    const AiAssistantState& state = m_bloc->state();
    // Later states can repeat the same counter; only a changed one means a plan was applied, so
    // the syncs and the refresh run once for it.
    if (state.applyCounter != m_seenApplyCounter) {
        // Noted before the work below, so that a state raised during it is not taken for a new
        // apply.
        m_seenApplyCounter = state.applyCounter;
        // Without a result the list is empty: no work is synced, but the session is still
        // refreshed and the callback still called.
        const QStringList works = state.lastApply ? state.lastApply->changedSettingWorks : QStringList();
        Json worksJson = Json::array();
        for (const QString& uuid : works)
            worksJson.push_back(uuid.toStdString());
        Json projectsJson = Json::array();
        if (state.lastApply)
            for (qint64 id : state.lastApply->changedProjects)
                projectsJson.push_back(id);
        aiLog(QStringLiteral("ui.sheet.applied"),
            Json {{"syncSettingWorks", worksJson}, {"changedProjects", projectsJson},
                {"refreshScreen", static_cast<bool>(m_options.onApplied)}});
        if (AppScope* scope = AppScope::of(this)) {
            std::shared_ptr<SyncEngine> sync = scope->holder<SyncEngine>();
            for (const QString& uuid : works)
                sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingWork),
                    {{QString::fromLatin1(SyncEvents::uuidKey), uuid}}});
            scope->container().get<UserSession>()->refresh();
        }
        if (m_options.onApplied)
            m_options.onApplied();
    }
    if (!state.postActions.isEmpty()) {
        // Copied, because state refers into the bloc, and the handled event below may change what
        // it holds.
        const AiPostAction action = state.postActions.first();
        if (const auto* send = std::get_if<AiOpenEstimateSend>(&action)) {
            const AiOpenEstimateSend open = *send;
            m_bloc->add(AiPostActionsHandledEvent {});
            aiLog(QStringLiteral("ui.sheet.openEstimateSend"),
                Json {{"projectId", open.projectId}, {"format", open.format.toStdString()},
                    {"byRooms", open.byRooms ? Json(*open.byRooms) : Json()},
                    {"withMaterials", open.withMaterials ? Json(*open.withMaterials) : Json()}});
            // Looked up before the sheet is dismissed, and guarded in case the navigator goes
            // meanwhile. The push comes after the dismissal and uses only local values.
            QPointer<Navigator> navigator = m_window ? m_window->findChild<Navigator*>() : nullptr;
            dismiss();
            if (navigator)
                navigator->pushNamed(QString::fromLatin1(Routes::estimate), aiEstimateSendArguments(open));
            return;
        }
    }
    // Waits for the event loop, so the new rows are laid out and the scroll bar knows its new
    // maximum; as receiver, the sheet cancels the call if it is deleted first.
    QTimer::singleShot(0, this, &AiAssistantSheet::scrollToEnd);
}

void AiAssistantSheet::send()
{
    const QString text = m_input->toPlainText().trimmed();
    aiLog(QStringLiteral("ui.sheet.sendText"), text);
    if (text.isEmpty())
        return;
    // Only the trimmed text is sent; the message appears in the list when the bloc's state comes
    // back, not here.
    m_bloc->add(AiSendMessageEvent {text, currentAppLocalizations(this)});
    m_input->clear();
}

void AiAssistantSheet::confirm()
{
    // The plan's card stays as it is until the bloc's next state arrives.
    m_bloc->add(AiConfirmPlanEvent {currentAppLocalizations(this)});
}

void AiAssistantSheet::reject()
{
    m_bloc->add(AiRejectPlanEvent {currentAppLocalizations(this)});
}

void AiAssistantSheet::scrollToEnd()
{
    if (!m_scroll->isVisible())
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Start and end are fixed now, so rows added during the 250 ms are followed by the next call,
    // not this one.
    animation->setStartValue(bar->value());
    animation->setEndValue(bar->maximum());
    // The animation deletes itself at the end, so each call makes its own and none is kept.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
