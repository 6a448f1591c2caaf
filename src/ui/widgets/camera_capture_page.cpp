/*
 * Lets the user take a picture, working from frames and failures that other code feeds in. The
 * page switches a stack between a loader, the live preview and a problem view, and setMode keeps
 * the stack and the Take button in step. A click on Take emits takeRequested and holds back
 * further shots until setTaking releases them, as showProblem does on a failure. The page closes
 * through finish, which hands a path to the navigator, or through cancel, which hands over none.
 */
#include "ui/widgets/camera_capture_page.h"

#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/problem_view.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

CameraPreview::CameraPreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cameraPreview"));
    setMinimumSize(160, 120);
}

void CameraPreview::setFrame(const QImage& frame)
{
    m_frame = frame;
    // This only schedules a repaint, so frames that arrive before it are replaced and just the
    // latest is drawn.
    update();
}

void CameraPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), currentTheme(this).divider);
    if (m_frame.isNull())
        return;
    // A 640 × 480 frame in a 400 × 400 widget is shown at 400 × 300, 50 pixels from the top; the
    // strips above and below keep the background.
    const QSize shown = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}

CameraCapturePage::CameraCapturePage(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    const Theme theme = currentTheme(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);

    m_stack = new QStackedWidget(this);
    // QStackedWidget shows the first page added to it, so the loader is visible before any frame
    // arrives.
    m_loader = new LoaderWidget({}, m_stack);
    m_stack->addWidget(m_loader);
    m_preview = new CameraPreview(m_stack);
    m_stack->addWidget(m_preview);

    auto* problem = new ProblemView(m_stack);
    problem->setObjectName(QStringLiteral("cameraProblem"));
    m_problemView = problem;
    m_problemTitle = problem->title();
    m_problemHint = problem->text();
    m_problemReason = new QLabel(m_problemView);
    m_problemReason->setObjectName(QStringLiteral("cameraProblemReason"));
    m_problemReason->setWordWrap(true);
    m_problemReason->setAlignment(Qt::AlignCenter);
    m_problemReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problemReason->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name(QColor::HexArgb)));
    problem->addWidget(m_problemReason);
    m_stack->addWidget(m_problemView);
    layout->addWidget(m_stack, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 12, 16, 12);
    buttons->setSpacing(16);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("cameraCancel"));
    m_cancel->setProperty("buttonStyle", QStringLiteral("outlined"));
    QFont cancelFont = m_cancel->font();
    cancelFont.setPixelSize(16); // as Take's label
    m_cancel->setFont(cancelFont);
    m_cancel->setMinimumHeight(48);
    m_cancel->setCursor(Qt::PointingHandCursor);
    connect(m_cancel, &QPushButton::clicked, this, &CameraCapturePage::cancel);
    buttons->addWidget(m_cancel, 1);
    m_take = new MyButton(this);
    m_take->setObjectName(QStringLiteral("cameraTake"));
    buttons->addWidget(m_take, 2);
    layout->addLayout(buttons);
    refreshTake();
}

// The constructor leaves these texts unset, so they come from here. The failure reason is passed
// in as finished text and stays as it is.
void CameraCapturePage::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->camera_title());
    m_loader->setText(loc->camera_starting());
    m_problemTitle->setText(loc->camera_unavailable());
    m_problemHint->setText(loc->camera_unavailable_hint());
    m_cancel->setText(loc->cancel());
    m_take->setLabel(loc->camera_take());
}

void CameraCapturePage::showFrame(const QImage& frame)
{
    // A frame still under way when the camera fails must not bring the preview back, and a null
    // frame does not end the loader.
    if (m_mode == Mode::Unavailable || frame.isNull())
        return;
    m_preview->setFrame(frame);
    if (m_mode == Mode::Starting)
        setMode(Mode::Preview);
}

void CameraCapturePage::showProblem(Problem problem, const QString& reason)
{
    // The shot is over whatever failed, so Take is released first. A camera failure switches to
    // the problem view, which later frames do not replace; a failed shot or save shows a snack bar
    // and leaves the mode alone, so the user can try again.
    setTaking(false);
    if (problem == Problem::Camera) {
        m_reason = reason;
        m_problemReason->setText(reason);
        m_problemReason->setVisible(!reason.isEmpty());
        setMode(Mode::Unavailable);
        return;
    }
    const auto loc = l10n();
    QString text = problem == Problem::Shot ? loc->camera_shot_failed() : loc->camera_save_failed();
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    SnackBar::show(this, text, SnackBar::kLongMs);
}

void CameraCapturePage::setTaking(bool taking)
{
    m_taking = taking;
    refreshTake();
}

void CameraCapturePage::finish(const QString& path)
{
    // Another page may be on top when the result arrives, and popping then would close that one
    // instead.
    if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
        nav->pop(path);
}

void CameraCapturePage::cancel()
{
    if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
        nav->pop();
}

void CameraCapturePage::take()
{
    if (m_mode != Mode::Preview || m_taking)
        return;
    // The flag is set before the signal so that a listener that fails at once can clear it through
    // showProblem; set afterwards, it would stay on and block Take.
    setTaking(true);
    Q_EMIT takeRequested();
}

QString CameraCapturePage::problemText() const
{
    if (m_mode != Mode::Unavailable)
        return {};
    QStringList lines {m_problemTitle->text(), m_problemHint->text()};
    if (!m_reason.isEmpty())
        lines << m_reason;
    return lines.join(QLatin1Char('\n'));
}

void CameraCapturePage::setMode(Mode mode)
{
    m_mode = mode;
    switch (mode) {
    case Mode::Starting:
        m_stack->setCurrentWidget(m_loader);
        break;
    case Mode::Preview:
        m_stack->setCurrentWidget(m_preview);
        break;
    case Mode::Unavailable:
        m_stack->setCurrentWidget(m_problemView);
        break;
    }
    refreshTake();
}

// Take gets an action only in preview with no shot running. Both setMode and setTaking end here,
// since either can change the answer, and take checks the same two conditions again.
void CameraCapturePage::refreshTake()
{
    m_take->setLoading(m_taking);
    if (m_mode == Mode::Preview && !m_taking)
        m_take->setAction([this] { take(); });
    else
        m_take->setAction({});
}
