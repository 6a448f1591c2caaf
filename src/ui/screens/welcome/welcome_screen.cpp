/*
 * Runs the introduction in two phases, told apart by whether m_slide exists. Until the region
 * check ends there is only the loader and a button without action; after it, either the login
 * route replaces the page or buildSlides() makes the slide widgets. From then on next() and
 * willPop() move m_step, and each change is followed by showStep() for the look and retranslate()
 * for the texts, while paintEvent() draws the picture of the same step.
 */
#include "ui/screens/welcome/welcome_screen.h"

#include "core/services/country_service.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/svg_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Takes the pointer by value, so the coroutine holds the storage itself while the write is
// pending. Nobody awaits the result, so a failure is caught and logged here; the slides go on
// without the flag.
QCoro::Task<> storeWelcome(std::shared_ptr<PreferenceStorage> storage)
{
    try {
        co_await storage->set(PreferenceKeys::welcome, true);
    } catch (const std::exception& e) {
        devLog(
            QStringLiteral("WelcomeScreen"), QStringLiteral("welcome flag not stored: ") + QString::fromUtf8(e.what()));
    }
}

QString slidePicture(int step)
{
    return QStringLiteral("assets/images/welcome/welcome_%1.svg").arg(step);
}

} // namespace

WelcomeScreen::WelcomeScreen(std::shared_ptr<CountryService> countries, QWidget* parent)
    : Page(parent)
    , m_countries(std::move(countries))
    , m_loader(new LoaderWidget({}, this))
    , m_next(new MyFloatButton)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_loader);

    m_next->setObjectName(QStringLiteral("nextButton"));
    setFloatingButton(m_next);
    // With no slides yet this shows the loader and leaves the button without an action.
    showStep();
}

void WelcomeScreen::buildSlides()
{
    // The slides are built once; a second pass would append five more bars to m_bars.
    if (m_slide)
        return;
    m_slide = new QWidget(this);
    m_title = new QLabel(m_slide);
    m_subtitle = new QLabel(m_slide);
    m_text = new QLabel(m_slide);
    layout()->addWidget(m_slide);

    auto* slideLayout = new QVBoxLayout(m_slide);
    slideLayout->setContentsMargins(20, 20, 20, 0);
    slideLayout->setSpacing(8);
    auto* bars = new QHBoxLayout;
    bars->setSpacing(6);
    for (int i = 0; i < kSteps; ++i) {
        auto* bar = new QWidget(m_slide);
        bar->setFixedHeight(3);
        // A plain widget does not paint its background unless told to; the bar's colour comes from
        // the palette that showStep() sets.
        bar->setAutoFillBackground(true);
        m_bars << bar;
        bars->addWidget(bar);
    }
    slideLayout->addLayout(bars);
    slideLayout->addSpacing(12);
    for (QLabel* label : {m_title, m_subtitle, m_text})
        label->setWordWrap(true);
    slideLayout->addWidget(m_title);
    slideLayout->addWidget(m_subtitle);
    slideLayout->addWidget(m_text);
    slideLayout->addStretch();
}

void WelcomeScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Later show events must not store the flag or look up the region again.
    if (m_started)
        return;
    m_started = true;
    if (AppScope* scope = AppScope::of(this)) {
        // Not awaited: the flag is stored while the region is looked up.
        storeWelcome(scope->container().get<PreferenceStorage>());
        // A service handed to the constructor takes precedence over the container's.
        if (!m_countries)
            m_countries = scope->container().get<CountryService>();
    }
    // From the event loop: the screen is not replaced while it is being shown.
    QPointer<WelcomeScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->checkUserCountry();
    });
}

QCoro::Task<> WelcomeScreen::checkUserCountry()
{
    QPointer<WelcomeScreen> self(this);
    bool inRussia = true;
    try {
        if (!m_countries)
            throw std::runtime_error("no country service");
        inRussia = co_await m_countries->isUserInRussia();
    } catch (const std::exception& e) {
        // An error that escapes the check keeps the slides.
        devLog(QStringLiteral("WelcomeScreen"), QStringLiteral("region unknown: ") + QString::fromUtf8(e.what()));
        inRussia = true;
    }
    if (!self)
        co_return;
    // Set after a failed lookup too: it says that the check has ended, not that it succeeded.
    m_regionKnown = true;
    // Without a navigator the login route cannot be opened, and control falls through to the
    // slides.
    if (!inRussia) {
        // Outside Russia the slides are never shown: the login screen takes this one's place.
        if (Navigator* navigator = this->navigator()) {
            navigator->pushReplacementNamed(QString::fromLatin1(Routes::userLogin));
            co_return;
        }
    }
    // The order matters: showStep() and retranslate() skip the slide widgets until buildSlides()
    // has made them.
    buildSlides();
    showStep();
    retranslate();
}

void WelcomeScreen::next()
{
    if (!m_slide)
        return;
    // Steps run from 1 to kSteps, so pressing the button on step 5 leaves for the city choice
    // instead of counting on to 6.
    if (m_step >= kSteps) {
        if (Navigator* navigator = this->navigator())
            navigator->pushReplacementNamed(QString::fromLatin1(Routes::cityFirstTimeChoice));
        return;
    }
    ++m_step;
    showStep();
    retranslate();
}

QCoro::Task<bool> WelcomeScreen::willPop()
{
    // On the first step the pop is allowed. Later ones turn it into a step back: from step 3 the
    // page shows step 2 and answers false, so it stays.
    if (m_step <= 1)
        co_return true;
    --m_step;
    showStep();
    retranslate();
    co_return false;
}

void WelcomeScreen::showStep()
{
    // The slides are made once the region is known.
    const bool slides = m_slide != nullptr;
    m_loader->setVisible(!slides);
    // The button has no action until the slides are there.
    if (slides)
        m_next->setAction([this] { next(); });
    else
        m_next->setAction({});
    if (!slides)
        return;
    m_slide->setVisible(true);
    const Theme theme = currentTheme(this);
    for (int i = 0; i < m_bars.size(); ++i) {
        QPalette palette = m_bars[i]->palette();
        // Bars count from 0 and steps from 1: on step 3 the bar at index 2 gets the primary colour
        // and the other four the divider colour.
        palette.setColor(QPalette::Window, i + 1 == m_step ? theme.primary : theme.divider);
        m_bars[i]->setPalette(palette);
    }
    // The size in the title's own sheet: a font set beside a sheet gives way to the
    // application's sheet when the label is styled after it was shown.
    m_title->setStyleSheet(QStringLiteral("color: %1; font-size: 28px;").arg(theme.primary.name()));
    m_title->setVisible(m_step == 1);
    QFont subtitle = m_subtitle->font();
    subtitle.setPixelSize(18);
    m_subtitle->setFont(subtitle);
    // The title is visible on step 1 only; on the others a top margin of 10 sets the subtitle off
    // from the bars.
    m_subtitle->setContentsMargins(0, m_step == 1 ? 0 : 10, 0, 0);
    QFont text = m_text->font();
    text.setPixelSize(16);
    m_text->setFont(text);
    // The picture is painted by the page, not held by a child widget, so a new step needs a
    // repaint.
    update();
}

void WelcomeScreen::retranslate()
{
    const auto l = l10n();
    m_loader->setText(l->message_determining_region());
    m_loader->label()->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px;").arg(currentTheme(this).secondaryText.name()));
    m_next->setText(l->button_next());
    if (!m_slide)
        return;
    m_title->setText(l->welcome_title());
    const QString subtitles[] = {l->welcome_subtitle_1(), l->welcome_subtitle_2(), l->welcome_subtitle_3(),
        l->welcome_subtitle_4(), l->welcome_subtitle_5()};
    const QString texts[]
        = {l->welcome_desc_1(), l->welcome_desc_2(), l->welcome_desc_3(), l->welcome_desc_4(), l->welcome_desc_5()};
    // Needs m_step within 1 to 5, which next() and willPop() keep; step 1 reads index 0.
    m_subtitle->setText(subtitles[m_step - 1]);
    m_text->setText(texts[m_step - 1]);
}

void WelcomeScreen::paintEvent(QPaintEvent* event)
{
    Page::paintEvent(event);
    if (!m_slide)
        return;
    // The slide's picture sits behind its texts, 40 above the bottom edge.
    QPainter p(this);
    // A page 800 high gives a picture area of 560 that starts at 200. Below a height of 240 the
    // area is held at 0 rather than turning negative.
    const qreal areaHeight = std::max(0, height() - 240);
    SvgPicture::paint(p, slidePicture(m_step), QRectF(0, height() - 40 - areaHeight, width(), areaHeight));
}
