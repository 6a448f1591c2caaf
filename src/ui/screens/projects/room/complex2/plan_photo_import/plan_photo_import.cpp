/*
 * Takes a floor plan picture from the user to a recognised sketch, and supplies the button that
 * starts this. The picker yields a path, the file is read into memory, and its bytes go as the
 * argument of a pushed route whose result is the sketch. The button wraps that in a busy state and
 * passes the sketch to its callback. Widgets may be destroyed at each co_await, so they are held
 * through QPointer and checked again after it.
 */
#include "ui/screens/projects/room/complex2/plan_photo_import/plan_photo_import.h"

#include "core/services/image_picker.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/room/complex/complex_icons.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"
#include "ui/widgets/snack_bar.h"

#include <QEvent>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <stdexcept>

namespace {

const QString kPlanPhotoImportTag = QStringLiteral("PlanPhotoImport");
constexpr int kButtonHeight = 50;

// A file that won't open becomes an exception, which importPlanPhoto() catches to show the snack
// bar.
QByteArray readPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    return file.readAll();
}

} // namespace

QCoro::Task<std::optional<V2Sketch>> importPlanPhoto(QWidget* context, PlanPhotoSource source)
{
    QPointer<QWidget> guard(context);
    try {
        AppScope* scope = context ? AppScope::of(context) : nullptr;
        Navigator* nav = context ? Navigator::of(context) : nullptr;
        if (!scope || !nav)
            co_return std::nullopt;
        std::shared_ptr<ImagePicker> picker = scope->container().get<ImagePicker>();
        std::optional<QString> path;
        // A camera request on a device without one falls through to the gallery.
        if (source == PlanPhotoSource::camera && picker->hasCamera())
            path = co_await picker->takePhoto();
        else
            path = co_await picker->pickImage();
        if (!path || !guard)
            co_return std::nullopt;
        const QByteArray bytes = readPicture(*path);
        if (!guard)
            co_return std::nullopt;
        // Looked up afresh rather than reusing `nav`, which was found before the picker ran and
        // may no longer be valid.
        QPointer<Navigator> navigator(Navigator::of(guard));
        if (!navigator)
            co_return std::nullopt;
        QString route = QString::fromLatin1(Routes::roomRecognizeDrawing);
        QVariant argument(bytes);
        std::optional<V2Sketch> sketch = co_await navigator->pushNamedForResult<V2Sketch>(route, argument);
        co_return sketch;
    } catch (const std::exception& e) {
        // Exceptions from the picker or the route end here too, not just those of readPicture().
        devLog(kPlanPhotoImportTag, QStringLiteral("the picture cannot be read: %1").arg(QString::fromUtf8(e.what())));
        if (guard) {
            Navigator* nav = Navigator::of(guard);
            SnackBar::showError(nav ? static_cast<QWidget*>(nav) : guard.data(),
                currentAppLocalizations(guard)->error_image_unavailable(), SnackBar::kLongMs);
        }
    }
    co_return std::nullopt;
}

PlanPhotoImportButton::PlanPhotoImportButton(Callback onRecognized, QWidget* parent)
    : QAbstractButton(parent)
    , m_onRecognized(std::move(onRecognized))
{
    setObjectName(QStringLiteral("planPhotoImport"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(currentAppLocalizations(this)->plan_photo_recognize());
    // The returned task is dropped: a QCoro task starts at once and runs on without an owner.
    connect(this, &QAbstractButton::clicked, this, [this] { run(); });
}

QSize PlanPhotoImportButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 80, kButtonHeight};
}

void PlanPhotoImportButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setText(currentAppLocalizations(this)->plan_photo_recognize());
    QAbstractButton::changeEvent(event);
}

void PlanPhotoImportButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    update();
}

QCoro::Task<> PlanPhotoImportButton::run()
{
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer<PlanPhotoImportButton> self(this);
    try {
        std::optional<V2Sketch> sketch = co_await importPlanPhoto(this, PlanPhotoSource::gallery);
        if (self && sketch && m_onRecognized) {
            // The copy lives in the coroutine frame, so the callable outlasts the button if that
            // is destroyed while the callback is suspended.
            Callback callback = m_onRecognized;
            co_await callback(*sketch);
        }
    } catch (const std::exception& e) {
        devLog(kPlanPhotoImportTag,
            QStringLiteral("the recognised sketch was not taken: %1").arg(QString::fromUtf8(e.what())));
    }
    // Reached after success, cancellation and a caught exception alike, so the button doesn't stay
    // disabled.
    if (self)
        setBusy(false);
}

void PlanPhotoImportButton::paintEvent(QPaintEvent*)
{
    const Theme theme = currentTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.6);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0.0, theme.gradientMiddle);
    gradient.setColorAt(1.0, theme.gradientStart);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, gradient);
    if (isDown()) {
        QColor pressed = theme.shadow;
        pressed.setAlphaF(0.12);
        painter.fillPath(shape, pressed);
    }

    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    const int iconSide = 22;
    const int gap = 10;
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // Icon, gap and text are centred as one group with at least 12 px on either side. At width 300
    // with 120 px of text, total is 152 and left is 74; at width 200 with 250 px of text, total is
    // capped at 176 and left is 12.
    const int total = std::min(width() - 24, iconSide + gap + textWidth);
    const int left = (width() - total) / 2;
    const QIcon icon = ComplexIcons::tinted(ComplexIcons::sparkle, theme.hues.onHue, devicePixelRatioF(), iconSide);
    icon.paint(&painter, QRect(left, (height() - iconSide) / 2, iconSide, iconSide));
    painter.setPen(theme.hues.onHue);
    // In the capped case above this leaves 200 - 12 - 22 - 10 - 12 = 144 px, to which the text is
    // elided.
    const QRect textBox(left + iconSide + gap, 0, width() - left - iconSide - gap - 12, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(font).elidedText(text(), Qt::ElideRight, textBox.width()));
}
