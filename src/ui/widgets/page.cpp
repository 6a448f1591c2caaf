#include "ui/widgets/page.h"

#include "ui/widgets/double_back_guard.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page_nursery.h"

#include "constants/constants.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/scroll_column.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>
#include <utility>

namespace {

// The widget of the innermost living nursery (the interface thread's only).
QWidget* g_nurseryHome = nullptr;

// The catalogue of the process-wide language (pages outside a root scope: tests, tools).
std::shared_ptr<AppLocalizations> processLanguageCatalogue()
{
    try {
        return loadAppLocalizations(languageShortening());
    } catch (const AppLocalizationsError& e) {
        devLog(QStringLiteral("Page"), e.message());
        return std::make_shared<AppLocalizationsEn>();
    }
}

} // namespace

std::shared_ptr<AppLocalizations> currentAppLocalizations(const QWidget* widget)
{
    if (AppScope* scope = AppScope::of(widget))
        return scope->localizations();
    return processLanguageCatalogue();
}

Theme currentTheme(const QWidget* widget)
{
    if (AppScope* scope = AppScope::of(widget))
        if (ThemeNotifier* notifier = scope->themeNotifier())
            return notifier->effectiveTheme();
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? Theme::makeDark() : Theme::makeLight();
}

void announceLanguageChange()
{
    // A page that rebuilds its rows on the change deletes their pop-up menus, which
    // are windows of their own: each is told only while it still lives.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget>& window : windows) {
        if (!window)
            continue;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
}

PageNursery::PageNursery(QWidget* home)
    : m_previous(g_nurseryHome)
{
    g_nurseryHome = home;
}

PageNursery::~PageNursery()
{
    g_nurseryHome = m_previous;
}

QWidget* PageNursery::takeHome()
{
    return std::exchange(g_nurseryHome, nullptr);
}

Page::Page(QWidget* parent)
    : QWidget(parent ? parent : PageNursery::takeHome())
{
}

Page::~Page() = default;

QCoro::Task<bool> Page::willPop()
{
    if (m_formChanges)
        co_return confirmLeavingForm();
    if (m_backGuard)
        co_return m_backGuard->tryLeave(this);
    co_return true;
}

void Page::askToSaveOnLeave(const FormChanges* changes, std::function<void()> save, std::function<void()> discard)
{
    m_formChanges = changes;
    m_saveForm = std::move(save);
    m_discardForm = std::move(discard);
}

bool Page::confirmLeavingForm()
{
    if (!m_formChanges || !m_formChanges->hasChanges())
        return true;
    const auto loc = l10n();
    const MessageBox::Answer answer
        = MessageBox::askToSave(this, loc->save_changes_question(), loc->yes(), loc->no(), loc->cancel());
    if (answer == MessageBox::Answer::Decline) {
        if (!m_discardForm)
            return true;
        m_discardForm();
        return false;
    }
    if (answer == MessageBox::Answer::Confirm && m_saveForm)
        m_saveForm();
    return false;
}

void Page::guardAgainstStrayBack()
{
    m_backGuard = std::make_unique<DoubleBackGuard>();
}

void Page::ensureTranslated()
{
    if (m_translated)
        return;
    m_translated = true;
    retranslate();
}

Navigator* Page::navigator() const
{
    return Navigator::of(this);
}

bool Page::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        ensureTranslated();
    // A widget added after the floating button (a page that builds its content once
    // data arrived) would lie over it and take its clicks: the button stays on top.
    if (event->type() == QEvent::ChildAdded && m_floating && static_cast<QChildEvent*>(event)->child() != m_floating
        && static_cast<QChildEvent*>(event)->child()->isWidgetType())
        m_floating->raise();
    return QWidget::event(event);
}

void Page::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_translated = true;
        retranslate();
    }
    QWidget::changeEvent(event);
}

namespace {

// Places the page's floating button again when its content changes its size (a
// button added to the floating row after the page was shown).
class FloatingRelayout : public QObject {
public:
    FloatingRelayout(QWidget* floating, std::function<void()> place)
        : QObject(floating)
        , m_place(std::move(place))
    {
        floating->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::LayoutRequest)
            m_place();
        return false;
    }

private:
    std::function<void()> m_place;
};

} // namespace

void Page::setFloatingButton(QWidget* button)
{
    if (m_floating == button)
        return;
    delete m_floating;
    m_floating = button;
    if (button) {
        button->setParent(this);
        button->show();
        new FloatingRelayout(button, [this] { placeFloatingButton(); });
        placeFloatingButton();
    }
}

void Page::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFloatingButton();
}

void Page::reserveRoomForFloatingButton(int room)
{
    // Each scrolling column of the page ends with room for the button, so that its
    // last item can be scrolled out from under it.
    static const char* const kBaseBottom = "tarvikBaseBottomMargin";
    for (QScrollArea* area : findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        QLayout* layout = content ? content->layout() : nullptr;
        if (!layout || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        // Only the page's own columns: a list scrolling inside a card keeps its end.
        bool nested = false;
        for (QWidget* up = area->parentWidget(); up && up != this && !nested; up = up->parentWidget())
            nested = qobject_cast<QScrollArea*>(up) != nullptr;
        if (nested)
            continue;
        if (!content->property(kBaseBottom).isValid())
            content->setProperty(kBaseBottom, layout->contentsMargins().bottom());
        QMargins margins = layout->contentsMargins();
        margins.setBottom(content->property(kBaseBottom).toInt() + room);
        if (margins != layout->contentsMargins())
            layout->setContentsMargins(margins);
    }
}

void Page::placeFloatingButton()
{
    if (!m_floating)
        return;
    // Across the width (of the readable column on a wide window), 30 from its left
    // edge, above the bottom edge.
    constexpr int kLeft = 30;
    constexpr int kMargin = 16;
    const int height = m_floating->sizeHint().height();
    const int columnWidth = std::min(width(), ScrollColumn::kReadableWidth);
    const int columnLeft = (width() - columnWidth) / 2;
    m_floating->setGeometry(
        columnLeft + kLeft, this->height() - kMargin - height, columnWidth - kLeft - kMargin, height);
    m_floating->raise();
    reserveRoomForFloatingButton(height + 2 * kMargin);
}
