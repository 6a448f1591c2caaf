/*
 * Shows a pop-up calculator over a window and can write its result into a line edit.
 * CalculatorService creates a dimming overlay with a CalculatorWidget as its child, remembers the
 * panel's position between openings and closes both together. Key clicks go through press to the
 * engine, and refresh then copies the engine's state to the display and the Apply button. The
 * panel does not close itself: it calls the function it was given, which leads back to
 * hideCalculator. The overlay holds a reference to the service, whose destructor therefore closes
 * it.
 */
#include "ui/widgets/calculator_widget.h"

#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDivide = QStringLiteral("÷");
const QString kTimes = QStringLiteral("×");

// The two colours are filled in by one call and the numbers after them, in placeholder order.
// HexArgb keeps a colour's alpha. The grey disabled look is for Apply, which refresh can disable.
QString roundKeyStyle(const QColor& background, const QColor& text, int radius, int fontPx)
{
    return QStringLiteral(
        "QPushButton { background: %1; color: %2; border: none; border-radius: %3px; font-size: %4px; }"
        "QPushButton:disabled { background: #9E9E9E; color: #EEEEEE; }")
        .arg(background.name(QColor::HexArgb), text.name(QColor::HexArgb))
        .arg(radius)
        .arg(fontPx);
}

// The dimmed layer over the window; a tap on it closes the calculator.
class CalculatorOverlay : public QWidget {
public:
    CalculatorOverlay(QWidget* window, CalculatorService& service)
        : QWidget(window)
        , m_service(service)
    {
        setGeometry(window->rect());
        // The overlay is not in a layout, so it learns of window resizes through this filter; Qt
        // drops the filter when the overlay is destroyed.
        window->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 128));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on the panel's own surface stops there, since CalculatorWidget accepts it, so
        // this one fell on the dimmed area.
        if (event->button() == Qt::LeftButton)
            m_service.hideCalculator();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

private:
    CalculatorService& m_service;
};

} // namespace

CalculatorWidget::CalculatorWidget(QLineEdit* field, std::function<void()> close, QWidget* parent)
    : QFrame(parent)
    , m_field(field)
    , m_closeAction(std::move(close))
    , m_title(new QLabel(this))
    , m_display(new QLabel(this))
    , m_close(new QPushButton(QStringLiteral("✕"), this))
    , m_apply(new QPushButton(this))
{
    setObjectName(QStringLiteral("calculatorPanel"));
    setFixedWidth(300);
    const Theme theme = currentTheme(parent ? parent : this);
    const QColor secondary(0x30, 0x5F, 0xFC);
    setStyleSheet(
        QStringLiteral("QFrame#calculatorPanel { background: %1; border-radius: 8px; }").arg(theme.card.name()));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 5);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("calculatorHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#calculatorHeader { background: %1; border-top-left-radius: 8px;"
                                         " border-top-right-radius: 8px; } QLabel { color: white; }")
                              .arg(secondary.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 8, 8);
    auto* handle = new QLabel(QStringLiteral("⠿"), header);
    QFont handleFont = handle->font();
    handleFont.setPixelSize(20);
    handle->setFont(handleFont);
    headerRow->addWidget(handle);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setParent(header);
    headerRow->addWidget(m_title, 1);
    m_close->setParent(header);
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: transparent; border: none; font-size: 18px; }"));
    connect(m_close, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a panel made without a close action just
        // ignores the click.
        if (m_closeAction)
            m_closeAction();
    });
    headerRow->addWidget(m_close);
    layout->addWidget(header);

    QFont displayFont = m_display->font();
    displayFont.setPixelSize(28);
    displayFont.setBold(true);
    m_display->setFont(displayFont);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setObjectName(QStringLiteral("calculatorDisplay"));
    auto* displayBox = new QVBoxLayout;
    displayBox->setContentsMargins(16, 16, 16, 16);
    displayBox->addWidget(m_display);
    layout->addLayout(displayBox);

    auto* pad = new QGridLayout;
    pad->setContentsMargins(8, 0, 8, 0);
    pad->setVerticalSpacing(8);
    // Each label serves as the button's text, as the string handed to the engine and as the lookup
    // key in m_keys. Column 3 holds the operators, which is what the styling below tests.
    const QStringList rows[]
        = {{"7", "8", "9", kDivide}, {"4", "5", "6", kTimes}, {"1", "2", "3", "-"}, {"0", ".", "C", "+"}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QString label = rows[r][c];
            auto* key = new QPushButton(label, this);
            key->setMinimumSize(60, 60);
            key->setCursor(Qt::PointingHandCursor);
            const bool operation = c == 3;
            if (operation)
                key->setStyleSheet(roundKeyStyle(secondary, Qt::white, 30, 20));
            else if (label == QLatin1String("C"))
                key->setStyleSheet(roundKeyStyle(QColor(0xE5, 0x39, 0x35), Qt::white, 30, 20));
            else
                key->setStyleSheet(
                    roundKeyStyle(theme.dark ? theme.card.lighter(180) : theme.inputFill, theme.bodyText, 30, 20));
            connect(key, &QPushButton::clicked, this, [this, label] { press(label); });
            pad->addWidget(key, r, c, Qt::AlignCenter);
            m_keys.insert(label, key);
        }
    }
    auto* equals = new QPushButton(QStringLiteral("="), this);
    equals->setMinimumSize(130, 60);
    equals->setStyleSheet(roundKeyStyle(secondary, Qt::white, 30, 28));
    connect(equals, &QPushButton::clicked, this, [this] { press(QStringLiteral("=")); });
    m_keys.insert(QStringLiteral("="), equals);
    m_apply->setMinimumSize(130, 60);
    m_apply->setStyleSheet(roundKeyStyle(QColor(0x27, 0xAE, 0x60), Qt::white, 30, 16));
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    pad->addWidget(equals, 4, 0, 1, 2, Qt::AlignCenter);
    pad->addWidget(m_apply, 4, 2, 1, 2, Qt::AlignCenter);
    layout->addLayout(pad);

    retranslate();
    refresh();
}

void CalculatorWidget::press(const QString& key)
{
    m_engine.press(key);
    refresh();
}

QString CalculatorWidget::displayText() const
{
    return m_display->text();
}

void CalculatorWidget::apply()
{
    // While the error shows nothing is applied (the key is disabled too).
    if (m_engine.isError() || !m_field)
        return;
    // The field is written before the close action runs, since closing schedules this panel for
    // deletion. The QPointer checked above turns null if the field is destroyed while the
    // calculator is open.
    m_field->setText(m_engine.display());
    if (m_closeAction)
        m_closeAction();
}

// Without a field, as in the standalone calculator, Apply stays disabled. An engine error shows a
// translated text in place of the number, which is why retranslate ends here too.
void CalculatorWidget::refresh()
{
    const auto l = currentAppLocalizations(this);
    m_display->setText(m_engine.isError() ? l->calc_error() : m_engine.display());
    m_apply->setEnabled(!m_field.isNull() && !m_engine.isError());
}

void CalculatorWidget::retranslate()
{
    const auto l = currentAppLocalizations(this);
    m_title->setText(l->calculator());
    m_apply->setText(l->button_apply());
    refresh();
}

void CalculatorWidget::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void CalculatorWidget::mousePressEvent(QMouseEvent* event)
{
    // Global coordinates are needed because the panel moves under the cursor during a drag, which
    // would shift local ones. Accepting the press keeps it from reaching the overlay, which would
    // close the calculator.
    m_dragStart = event->globalPosition().toPoint();
    event->accept();
}

void CalculatorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint now = event->globalPosition().toPoint();
    // Each step reports the distance since the last one: from (200, 150) to (210, 145) gives (10,
    // -5), and the start then moves to (210, 145) so that no distance is counted twice.
    Q_EMIT dragged(now - m_dragStart);
    m_dragStart = now;
}

CalculatorService::~CalculatorService()
{
    hideCalculator();
}

void CalculatorService::showCalculator(QWidget* context, QLineEdit* field)
{
    open(context, field);
}

void CalculatorService::showStandaloneCalculator(QWidget* context)
{
    open(context, nullptr);
}

void CalculatorService::open(QWidget* context, QLineEdit* field)
{
    // Closing first keeps it to one panel at a time; with a null context the open panel is closed
    // and no new one appears.
    hideCalculator();
    if (!context)
        return;
    QWidget* window = context->window();
    auto* overlay = new CalculatorOverlay(window, *this);
    auto* panel = new CalculatorWidget(
        field, [this] { hideCalculator(); }, overlay);
    panel->move(m_position);
    // The panel only reports drags; the position is kept in the service so that the next panel
    // opens there. With the panel as context object the connection ends when it is destroyed.
    QObject::connect(panel, &CalculatorWidget::dragged, panel, [this, panel](QPoint delta) {
        m_position += delta;
        panel->move(m_position);
    });
    m_overlay = overlay;
    overlay->show();
    overlay->raise();
    panel->show();
}

void CalculatorService::hideCalculator()
{
    if (m_overlay) {
        QWidget* overlay = m_overlay;
        // Clearing the pointer first makes isOpen false at once. The deletion is deferred because
        // this can run inside a click handler of the panel or the overlay itself, and those must
        // return before their widgets go.
        m_overlay.clear();
        overlay->hide();
        overlay->deleteLater();
    }
}

CalculatorWidget* CalculatorService::panel() const
{
    return m_overlay ? m_overlay->findChild<CalculatorWidget*>() : nullptr;
}
