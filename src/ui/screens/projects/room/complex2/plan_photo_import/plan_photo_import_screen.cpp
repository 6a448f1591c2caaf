/*
 * Guides the user from raw picture bytes to a scaled sketch in one page. Worker threads decode the
 * picture and look for the outline; in between, the user frames the plan, and afterwards types the
 * length of the first wall so that the rest can be scaled. The visible step isn't stored:
 * refresh() derives it from m_photo, m_outline and m_busy, so methods change those fields and then
 * call it. The preview widget reports drags through callbacks, and the screen computes the new
 * crop and sends it back. The finished sketch leaves as the result of popping the page.
 */
#include "ui/screens/projects/room/complex2/plan_photo_import/plan_photo_import_screen.h"

#include "core/sketch/plan_photo_framing.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex/complex_icons.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxBodyWidth = 800;

// A prepared photo with its picture decoded for the screen.
struct Prepared {
    PlanPhoto photo;
    QImage image;
};

// Each a plain function, so no job is a temporary inside a co_await expression.
QFuture<std::optional<Prepared>> startPrepare(QByteArray bytes)
{
    // Runs on a pool thread with its own copy of the bytes, so it needs nothing from the screen.
    // Failures of any kind become an empty result, which _prepare() answers with its second
    // attempt.
    return QtConcurrent::run([bytes]() -> std::optional<Prepared> {
        try {
            std::optional<PlanPhoto> photo = PlanPhotoRecognizer::prepare(bytes);
            if (!photo)
                return std::nullopt;
            // The picture shown is decoded from the prepared JPEG, not from the user's bytes, so
            // the user frames the same picture that the recogniser receives.
            QImage image = QImage::fromData(photo->jpegBytes, "JPEG");
            if (image.isNull())
                return std::nullopt;
            return Prepared {std::move(*photo), std::move(image)};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

// The platform's codec: the first frame decoded to at most 1600 px on its longer
// side (height for a portrait picture, else width), encoded as PNG.
QFuture<std::optional<QByteArray>> _decodeWithPlatformCodec(QByteArray bytes)
{
    return QtConcurrent::run([bytes]() -> std::optional<QByteArray> {
        try {
            const QImage frame = PlanPhotoRecognizer::decodeBounded(bytes, PlanPhotoRecognizer::kPreparedSide);
            if (frame.isNull())
                return std::nullopt;
            // The frame is encoded again because startPrepare() takes the bytes of an image file,
            // not a QImage.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!QImageWriter(&buffer, "png").write(frame) || png.isEmpty())
                return std::nullopt;
            return png;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

// An empty result stands both for no outline and for a recogniser that threw; the screen shows the
// same notice for either.
QFuture<std::optional<std::vector<PlanePoint>>> startRecognize(PlanRecognitionRequest request)
{
    return QtConcurrent::run([request]() -> std::optional<std::vector<PlanePoint>> {
        try {
            return PlanPhotoRecognizer::recognize(request);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

// "0.###" in the locale of the current messages.
QString formatLength(double value, const QString& localeName)
{
    // With a decimal comma, 2.5 is first "2,500" and then "2,5", while 3 goes from "3,000" through
    // "3," to "3". Group separators are left out, so 1234.5 gives "1234,5".
    QLocale locale(localeName);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', 3);
    const QString point = locale.decimalPoint();
    // Zeros are trimmed only behind a decimal point; otherwise a whole number such as 100 would
    // lose its own.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

// A column no wider than the body's maximum, centred.
QWidget* centred(QWidget* content, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    content->setParent(holder);
    content->setMaximumWidth(kMaxBodyWidth);
    row->addWidget(content);
    return holder;
}

} // namespace

// --- overlay ---------------------------------------------------------------

void _PlanPhotoOverlay::paint(QPainter& painter, const QSizeF& size, const Theme& theme) const
{
    // Works in coordinates whose origin is the photo's top left corner; the caller translates the
    // painter there. Without `points` it draws the crop frame, with them the recognised outline.
    // The early returns restore the painter themselves to balance this save.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor white = theme.hues.onHue;
    const QColor blue = theme.gradientStart;
    const QColor violet = theme.gradientMiddle;
    if (!points) {
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), size));
        QPainterPath frame;
        frame.addRect(crop);
        QColor shade = theme.shadow;
        shade.setAlphaF(0.54);
        // Subtracting the frame leaves a hole in the path, so the photo inside the crop keeps its
        // full brightness.
        painter.fillPath(outside.subtracted(frame), shade);
        painter.setPen(QPen(white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(crop);
        painter.restore();
        return;
    }
    const std::vector<QPointF>& p = *points;
    if (p.empty()) {
        painter.restore();
        return;
    }
    QPolygonF polygon;
    for (const QPointF& point : p)
        polygon << point;
    QColor fill = blue;
    fill.setAlpha(45);
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(polygon);
    painter.setBrush(Qt::NoBrush);
    // The 5 px white line lies under the 3 px blue one, which leaves a 1 px white rim on both
    // sides to set the outline off from the photo.
    painter.setPen(QPen(white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolygon(polygon);
    painter.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolygon(polygon);
    // The first wall gets its own colour, as does its number below, because it is the one whose
    // length the user types.
    if (p.size() >= 2) {
        painter.setPen(QPen(violet, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(p[0], p[1]);
    }
    painter.setPen(Qt::NoPen);
    for (const QPointF& point : p) {
        painter.setBrush(white);
        painter.drawEllipse(point, 5, 5);
        painter.setBrush(blue);
        painter.drawEllipse(point, 3, 3);
    }
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    painter.setLayoutDirection(textDirection);
    for (size_t i = 0; i < p.size(); ++i) {
        // The modulo pairs the last corner with the first: with four points, i = 3 joins p[3] to
        // p[0], so the closing wall is numbered too.
        const QPointF middle = (p[i] + p[(i + 1) % p.size()]) / 2.0;
        const QString label = QString::number(i + 1);
        const double width = metrics.horizontalAdvance(label) + 12.0;
        const QRectF pill(middle.x() - width / 2.0, middle.y() - 11.0, width, 22.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(i == 0 ? violet : blue);
        painter.drawRoundedRect(pill, 11.0, 11.0);
        painter.setPen(white);
        painter.drawText(pill, Qt::AlignCenter, label);
    }
    painter.restore();
}

// --- preview ---------------------------------------------------------------

PlanPhotoPreview::PlanPhotoPreview(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the cursor couldn't
    // change on hovering.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(160);
}

void PlanPhotoPreview::setPhoto(const QImage& image)
{
    m_image = image;
    update();
}

void PlanPhotoPreview::setCrop(const PlanCrop& crop)
{
    m_crop = crop;
    update();
}

void PlanPhotoPreview::setOutline(const std::optional<std::vector<PlanePoint>>& outline)
{
    m_outline = outline;
    update();
}

void PlanPhotoPreview::setInteractive(bool interactive)
{
    m_interactive = interactive;
    // Dropping a running drag keeps later mouse moves from changing the crop once the preview is
    // locked, for instance while recognition runs.
    if (!interactive) {
        m_drag = Drag::none;
        unsetCursor();
    }
    update();
}

// The largest size with the photo's proportions that fits inside the margins: a 1600 x 1000 photo
// in a room of 400 x 300 gives 400 x 250. Empty without a photo or without room, which callers
// test before dividing or drawing.
QSizeF PlanPhotoPreview::displaySize() const
{
    if (m_image.isNull())
        return {};
    const QSizeF room(std::max(0, width() - 2 * kMargin), std::max(0, height() - 2 * kMargin));
    if (room.isEmpty())
        return {};
    return QSizeF(m_image.size()).scaled(room, Qt::KeepAspectRatio);
}

QRectF PlanPhotoPreview::photoRect() const
{
    const QSizeF d = displaySize();
    return QRectF(QPointF((width() - d.width()) / 2.0, (height() - d.height()) / 2.0), d);
}

// The crop is kept as fractions of the photo, so it survives resizing of the widget. With the
// photo at x = 16 and 400 px wide, a crop from 0.1 to 0.9 starts at 56 and is 320 px wide.
QRectF PlanPhotoPreview::cropRect() const
{
    const QRectF photo = photoRect();
    return QRectF(photo.left() + m_crop.left * photo.width(), photo.top() + m_crop.top * photo.height(),
        (m_crop.right - m_crop.left) * photo.width(), (m_crop.bottom - m_crop.top) * photo.height());
}

// A corner is a pair of signs: -1 means left or top, 1 means right or bottom. The same pair is
// passed on to onResize.
QRectF PlanPhotoPreview::handleRect(QPoint corner) const
{
    const QRectF crop = cropRect();
    const QPointF centre(corner.x() < 0 ? crop.left() : crop.right(), corner.y() < 0 ? crop.top() : crop.bottom());
    return QRectF(centre - QPointF(kHandle / 2.0, kHandle / 2.0), QSizeF(kHandle, kHandle));
}

std::optional<QPoint> PlanPhotoPreview::cornerAt(QPointF position) const
{
    // Where handles overlap on a small crop the first match wins, so the top left corner takes
    // precedence.
    for (const QPoint corner : {QPoint(-1, -1), QPoint(1, -1), QPoint(-1, 1), QPoint(1, 1)}) {
        if (handleRect(corner).contains(position))
            return corner;
    }
    return std::nullopt;
}

void PlanPhotoPreview::paintEvent(QPaintEvent*)
{
    const QSizeF d = displaySize();
    if (d.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF photo = photoRect();
    painter.drawImage(photo, m_image);
    // The overlay expects coordinates relative to the photo, so the crop and the points below are
    // computed without the photo's offset.
    painter.translate(photo.topLeft());
    _PlanPhotoOverlay overlay;
    overlay.crop = QRectF(m_crop.left * d.width(), m_crop.top * d.height(), (m_crop.right - m_crop.left) * d.width(),
        (m_crop.bottom - m_crop.top) * d.height());
    overlay.textDirection = layoutDirection();
    if (m_outline) {
        std::vector<QPointF> points;
        // Outline points are in pixels of the image and are scaled to the displayed size: x = 800
        // in a 1600 px wide image shown 400 px wide lands at 200.
        for (const PlanePoint& p : *m_outline)
            points.emplace_back(p.x * d.width() / m_image.width(), p.y * d.height() / m_image.height());
        overlay.points = std::move(points);
    }
    const Theme theme = currentTheme(this);
    overlay.paint(painter, d, theme);
    // handleRect() answers in widget coordinates, so the translation must be gone before the
    // handles are drawn.
    painter.resetTransform();
    if (!m_interactive)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPoint corner : {QPoint(-1, -1), QPoint(1, -1), QPoint(-1, 1), QPoint(1, 1)}) {
        const QPointF centre = handleRect(corner).center();
        QColor shadow = theme.shadow;
        shadow.setAlphaF(0.25);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(centre + QPointF(0, 1.5), 8.5, 8.5);
        painter.setBrush(theme.hues.onHue);
        painter.drawEllipse(centre, 7, 7);
    }
}

void PlanPhotoPreview::updateCursor(QPointF position)
{
    if (!m_interactive) {
        unsetCursor();
        return;
    }
    if (const std::optional<QPoint> corner = cornerAt(position)) {
        // Equal signs are the top left and bottom right corners, which share one diagonal; the
        // other two share the opposite one.
        setCursor(corner->x() == corner->y() ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        return;
    }
    if (cropRect().contains(position))
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void PlanPhotoPreview::mousePressEvent(QMouseEvent* event)
{
    if (!m_interactive || event->button() != Qt::LeftButton || displaySize().isEmpty())
        return QWidget::mousePressEvent(event);
    m_last = event->position();
    // Corners are tested before the interior because the inner part of a handle lies inside the
    // crop and would otherwise start a move.
    if (const std::optional<QPoint> corner = cornerAt(m_last)) {
        m_drag = Drag::resize;
        m_corner = *corner;
    } else if (cropRect().contains(m_last)) {
        m_drag = Drag::move;
    }
}

void PlanPhotoPreview::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    if (m_drag == Drag::none) {
        updateCursor(position);
        return;
    }
    // The delta counts from the previous event, not from the press, because the screen applies it
    // to a crop that already contains the earlier steps.
    const QPointF delta = position - m_last;
    m_last = position;
    const QSizeF d = displaySize();
    if (d.isEmpty())
        return;
    if (m_drag == Drag::resize && onResize)
        onResize(m_corner, delta, d);
    else if (m_drag == Drag::move && onMove)
        onMove(delta, d);
}

void PlanPhotoPreview::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag = Drag::none;
    updateCursor(event->position());
}

// --- screen ----------------------------------------------------------------

PlanPhotoImportScreen::PlanPhotoImportScreen(QByteArray bytes, QWidget* parent)
    : Page(parent)
    , m_bytes(std::move(bytes))
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    // The order of the addWidget() calls below fixes the page numbers refresh() uses: 0 loader, 1
    // unavailable, 2 framing, 3 calibration.
    m_steps = new QStackedWidget(this);
    layout->addWidget(m_steps, 1);

    m_loader = new LoaderWidget(QString(), m_steps);
    m_steps->addWidget(m_loader);
    m_unavailable = FormKit::textLabel(m_steps, 16);
    m_unavailable->setObjectName(QStringLiteral("imageUnavailable"));
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_steps->addWidget(m_unavailable);
    m_framing = buildFraming();
    m_steps->addWidget(centred(m_framing, m_steps));
    m_calibration = buildCalibration();
    m_steps->addWidget(m_calibration);

    refresh();
    // The task is dropped on purpose of nothing more than its result: it starts at once, continues
    // after the constructor returns and reports through refresh().
    _prepare();
}

PlanPhotoImportScreen::~PlanPhotoImportScreen() = default;

QWidget* PlanPhotoImportScreen::buildFraming()
{
    auto* framing = new QWidget(this);
    auto* column = new QVBoxLayout(framing);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);
    m_cropHint = FormKit::textLabel(framing, 14, false, true);
    m_cropHint->setObjectName(QStringLiteral("cropHint"));
    column->addWidget(m_cropHint);
    m_preview = new PlanPhotoPreview(framing);
    m_preview->setObjectName(QStringLiteral("framingPreview"));
    // The preview doesn't change its own crop. The screen works out the new one and returns it
    // through refresh(), so m_crop stays the one value that recognition uses.
    m_preview->onMove = [this](QPointF delta, QSizeF display) { _moveCrop(delta, display); };
    m_preview->onResize = [this](QPoint corner, QPointF delta, QSizeF display) { _resizeCrop(corner, delta, display); };
    column->addWidget(m_preview, 1);
    m_notFoundLabel = FormKit::textLabel(framing, 14);
    m_notFoundLabel->setObjectName(QStringLiteral("noOutline"));
    column->addWidget(m_notFoundLabel);

    m_recognizeButton = new QPushButton(framing);
    m_recognizeButton->setObjectName(QStringLiteral("recognize"));
    m_recognizeButton->setMinimumHeight(44);
    m_recognizeButton->setIconSize(QSize(20, 20));
    // A layout inside the button places the progress ring at its left edge, while the button goes
    // on drawing its own text.
    auto* inside = new QHBoxLayout(m_recognizeButton);
    inside->setContentsMargins(12, 0, 0, 0);
    m_recognizeProgress = new CircularProgress(18, 2.5, m_recognizeButton);
    inside->addWidget(m_recognizeProgress, 0, Qt::AlignLeft | Qt::AlignVCenter);
    inside->addStretch(1);
    connect(m_recognizeButton, &QPushButton::clicked, this, [this] { _recognize(); });
    column->addWidget(m_recognizeButton);
    return framing;
}

QWidget* PlanPhotoImportScreen::buildCalibration()
{
    ScrollColumn scroll = makeScrollColumn(this, QMargins(16, 12, 16, 16), 12);
    auto* body = new QWidget(scroll.content);
    body->setMaximumWidth(kMaxBodyWidth);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    // With stretch 100 against 1 and 1 the body takes nearly the whole width until it reaches its
    // maximum; beyond that the two side stretches share the rest and keep it centred.
    row->addWidget(body, 100);
    row->addStretch(1);
    scroll.column->addLayout(row);

    m_scaleHint = FormKit::textLabel(body, 14, false, true);
    m_scaleHint->setObjectName(QStringLiteral("scaleHint"));
    column->addWidget(m_scaleHint);
    m_calibrationPreview = new PlanPhotoPreview(body);
    m_calibrationPreview->setObjectName(QStringLiteral("calibrationPreview"));
    column->addWidget(m_calibrationPreview);

    QVBoxLayout* fieldColumn = nullptr;
    QFrame* card = FormKit::card(body, &fieldColumn, 12);
    auto* fieldRow = new QHBoxLayout();
    fieldRow->setSpacing(8);
    m_lengthController = FormKit::field(card, fieldColumn, &m_lengthLabel);
    m_lengthController->setObjectName(QStringLiteral("wallOneLength"));
    // This limits the characters, not the form: "1,2.3" passes. Whether the text is a usable
    // length is decided in _scaleOutline(), whose empty result disables the editor button.
    m_lengthController->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_lengthController));
    m_lengthController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // FormKit::field() has put the field into the card's column. Taking it out of that layout
    // leaves the widget alive, ready to share a row with the unit.
    fieldColumn->removeWidget(m_lengthController);
    fieldRow->addWidget(m_lengthController, 1);
    m_unitSuffix = FormKit::textLabel(card, 14, false, true);
    m_unitSuffix->setWordWrap(false);
    fieldRow->addWidget(m_unitSuffix);
    fieldColumn->addLayout(fieldRow);
    connect(m_lengthController, &QLineEdit::textChanged, this, [this] { _calibration(); });
    // Enter works even while the button is disabled, so openEditor() checks the sketch itself.
    connect(m_lengthController, &QLineEdit::returnPressed, this, [this] { openEditor(); });
    column->addWidget(card);

    m_chips = new QWidget(body);
    m_chips->setObjectName(QStringLiteral("wallChips"));
    m_chipsLayout = new FlowLayout(m_chips, 8);
    column->addWidget(m_chips);

    m_openEditor = new QPushButton(body);
    m_openEditor->setObjectName(QStringLiteral("openEditor"));
    m_openEditor->setMinimumHeight(44);
    connect(m_openEditor, &QPushButton::clicked, this, [this] { openEditor(); });
    column->addWidget(m_openEditor);

    m_back = new QPushButton(body);
    m_back->setObjectName(QStringLiteral("backToFraming"));
    m_back->setProperty("buttonStyle", QStringLiteral("text"));
    connect(m_back, &QPushButton::clicked, this, [this] { backToFraming(); });
    column->addWidget(m_back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return scroll.area;
}

void PlanPhotoImportScreen::retranslate()
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    m_bar->setTitle(loc->plan_photo_recognize());
    m_unavailable->setText(loc->error_image_unavailable());
    m_cropHint->setText(loc->plan_photo_crop_hint());
    m_notFoundLabel->setText(loc->plan_photo_no_outline());
    m_notFoundLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.danger)));
    m_scaleHint->setText(loc->plan_photo_scale_hint());
    m_lengthLabel->setText(loc->complex2_wall_index(1));
    m_openEditor->setText(loc->plan_photo_open_editor());
    m_back->setText(loc->back());
    m_back->setIcon(ComplexIcons::tinted(ComplexIcons::crop, theme.primary, devicePixelRatioF(), 18));
    // The recognise button's text depends on m_busy and the chips contain translated words, so
    // both are renewed here.
    refresh();
}

// The multiplier is the number of units in a metre, as the chips' arithmetic shows. A missing,
// unparsable or non-positive preference falls back to metres, since a multiplier of zero would
// show every length as 0.
LengthUnit PlanPhotoImportScreen::unit() const
{
    LengthUnit fallback {QString(), l10n()->unit_meters_short(), 1};
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return fallback;
    const std::optional<QString> text = scope->container().get<PreferenceStorage>()->value(PreferenceKeys::unit);
    if (const std::optional<LengthUnit> u = text ? parseUnitText(*text) : std::nullopt; u && u->multiplier > 0)
        return *u;
    return fallback;
}

// Safe to call at any time after construction, as it sets the current step's widgets from the
// fields and keeps nothing of its own. The tests run in the order of the steps: no photo, then no
// outline, then calibration.
void PlanPhotoImportScreen::refresh()
{
    const auto loc = l10n();
    if (!m_photo) {
        // Without a photo, busy means that preparing still runs; not busy means that it failed.
        m_steps->setCurrentIndex(m_busy ? 0 : 1);
        return;
    }
    if (!m_outline) {
        m_steps->setCurrentIndex(2);
        m_preview->setPhoto(m_image);
        m_preview->setCrop(m_crop);
        m_preview->setOutline(std::nullopt);
        // Locking the preview during recognition keeps the crop on screen equal to the one that
        // was handed to the worker.
        m_preview->setInteractive(!m_busy);
        m_notFoundLabel->setVisible(m_notFound);
        m_recognizeButton->setEnabled(!m_busy);
        m_recognizeProgress->setVisible(m_busy);
        m_recognizeButton->setText(m_busy ? loc->plan_photo_recognizing() : loc->plan_photo_recognize());
        m_recognizeButton->setIcon(m_busy ? QIcon()
                                          : ComplexIcons::tinted(ComplexIcons::sparkle,
                                              currentTheme(this).raisedButtonText, devicePixelRatioF(), 20));
        return;
    }
    m_steps->setCurrentIndex(3);
    m_calibrationPreview->setPhoto(m_image);
    m_calibrationPreview->setCrop(m_crop);
    m_calibrationPreview->setOutline(m_outline);
    m_calibrationPreview->setInteractive(false);
    // The stack has no height until it is first laid out; the screen's own height stands in for
    // it.
    const int available = m_steps->height() > 0 ? m_steps->height() : height();
    // About half of the height, within limits: 750 px gives 382, 200 px is raised to 160 and 1300
    // px is held at 610.
    m_calibrationPreview->setFixedHeight(std::clamp(static_cast<int>(available * 0.51), 160, 610));
    _calibration();
}

void PlanPhotoImportScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // The preview's height is fixed, so it has to be recomputed when the window changes; before
    // calibration refresh() will set it anyway.
    if (m_outline)
        m_calibrationPreview->setFixedHeight(std::clamp(static_cast<int>(m_steps->height() * 0.51), 160, 610));
}

QCoro::Task<> PlanPhotoImportScreen::_prepare()
{
    // The user may leave while a worker runs. `self` turns null when the screen is destroyed, and
    // members are touched only after it has been checked.
    QPointer<PlanPhotoImportScreen> self(this);
    const QByteArray bytes = m_bytes;
    std::optional<Prepared> prepared;
    try {
        QFuture<std::optional<Prepared>> first = startPrepare(bytes);
        prepared = co_await first;
        if (!prepared && self) {
            // Second attempt for pictures that prepare() refuses: Qt decodes them and the
            // resulting PNG goes through the same preparation.
            QFuture<std::optional<QByteArray>> decoding = _decodeWithPlatformCodec(bytes);
            const std::optional<QByteArray> png = co_await decoding;
            if (png && self) {
                QFuture<std::optional<Prepared>> second = startPrepare(*png);
                prepared = co_await second;
            }
        }
    } catch (...) {
        prepared.reset();
    }
    if (!self)
        co_return;
    if (prepared) {
        m_photo = prepared->photo;
        m_image = prepared->image;
    }
    // Cleared after failure as well, which moves refresh() from the loader to the unavailable
    // page.
    m_busy = false;
    refresh();
}

void PlanPhotoImportScreen::_setCrop(const PlanCrop& crop)
{
    m_crop = crop;
    // The notice about a missing outline belonged to the previous crop, so changing the frame
    // removes it.
    m_notFound = false;
    refresh();
}

void PlanPhotoImportScreen::_moveCrop(QPointF delta, QSizeF display)
{
    _setCrop(PlanPhotoFraming::_moveCrop(m_crop, delta, display));
}

void PlanPhotoImportScreen::_resizeCrop(QPoint corner, QPointF delta, QSizeF display)
{
    if (!m_photo)
        return;
    // The photo's pixel size goes along with the displayed size, hence the check for a photo
    // above.
    _setCrop(PlanPhotoFraming::_resizeCrop(m_crop, corner, delta, display, QSizeF(m_photo->width, m_photo->height)));
}

QCoro::Task<> PlanPhotoImportScreen::_recognize()
{
    if (m_busy || !m_photo)
        co_return;
    // Set before the first suspension, so a second click returns at the check above instead of
    // starting another job.
    m_busy = true;
    m_notFound = false;
    refresh();
    QPointer<PlanPhotoImportScreen> self(this);
    std::optional<std::vector<PlanePoint>> result;
    try {
        // The request holds copies of the crop and the photo, so the worker doesn't read the
        // screen's members.
        QFuture<std::optional<std::vector<PlanePoint>>> job = startRecognize(PlanRecognitionRequest {m_crop, *m_photo});
        result = co_await job;
    } catch (...) {
        result.reset();
    }
    if (!self)
        co_return;
    // A found outline makes refresh() go on to calibration; an empty one keeps the framing step
    // and shows the notice.
    m_outline = result;
    m_notFound = !result.has_value();
    m_busy = false;
    refresh();
}

std::optional<V2Sketch> PlanPhotoImportScreen::_scaleOutline() const
{
    if (!m_outline)
        return std::nullopt;
    return PlanPhotoFraming::_scaleOutline(*m_outline, m_lengthController->text(), unit().multiplier);
}

// Runs from refresh() and on each change of the length text, and rebuilds the chips from scratch,
// so they match the current text, unit and language.
void PlanPhotoImportScreen::_calibration()
{
    const auto loc = l10n();
    const LengthUnit u = unit();
    m_unitSuffix->setText(u.shortName);
    // takeAt() hands over the layout item, which doesn't own its widget, so both are deleted. The
    // loop ends when the layout returns null.
    while (QLayoutItem* item = m_chipsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<V2Sketch> sketch = _scaleOutline();
    m_openEditor->setEnabled(sketch.has_value());
    m_chips->setVisible(sketch.has_value());
    if (!sketch)
        return;
    const Theme theme = currentTheme(this);
    // Starts at 1 because edge 0 is the wall whose length was typed. Relies on _scaleOutline()
    // having given the other edges a length.
    for (size_t i = 1; i < sketch->edges.size(); ++i) {
        // Centimetres to metres, then to the chosen unit: 325 cm shows as 3.25 with multiplier 1
        // and as 325 with multiplier 100.
        const double shown = *sketch->edges[i].lengthCm / 100.0 * u.multiplier;
        auto* chip = new QLabel(loc->complex2_wall_index(static_cast<int>(i) + 1) + QStringLiteral("  ≈ ")
                + formatLength(shown, loc->localeName()) + QLatin1Char(' ') + u.shortName,
            m_chips);
        chip->setObjectName(QStringLiteral("wallChip"));
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; "
                                           "border-radius: 14px; padding: 4px 10px; }")
                                .arg(Theme::css(theme.card), Theme::css(theme.bodyText), Theme::css(theme.divider)));
        m_chipsLayout->addWidget(chip);
    }
    m_chips->updateGeometry();
}

QStringList PlanPhotoImportScreen::chipTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_chipsLayout->count(); ++i) {
        if (auto* chip = qobject_cast<QLabel*>(m_chipsLayout->itemAt(i)->widget()))
            texts << chip->text();
    }
    return texts;
}

void PlanPhotoImportScreen::openEditor()
{
    // Scaled again from the current text rather than kept from _calibration(), so the sketch
    // returned matches what the field says now.
    const std::optional<V2Sketch> sketch = _scaleOutline();
    if (!sketch)
        return;
    Navigator* nav = navigator();
    // Once another page is on top, or this one has been popped, a repeated click or Enter must not
    // pop a different page.
    if (nav && nav->currentPage() == this)
        nav->pop(QVariant::fromValue(*sketch));
}

void PlanPhotoImportScreen::backToFraming()
{
    // The length field is about to be hidden and shouldn't keep the keyboard focus.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // Dropping the outline is what leads refresh() back to framing. The photo, the crop and the
    // typed length stay, so nothing is decoded again.
    m_outline.reset();
    refresh();
}
