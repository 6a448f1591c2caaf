#include "ui/widgets/page.h"

#include "constants/constants.h"
#include "core/helpers/dev_log.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"

#include <QApplication>
#include <QEvent>

namespace {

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

void announceLanguageChange()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
}

Page::Page(QWidget* parent)
    : QWidget(parent)
{
}

QCoro::Task<bool> Page::willPop()
{
    co_return true;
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
