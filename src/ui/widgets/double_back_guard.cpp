/*
 * Uses the snack bar itself as the memory of the first back: while the tracked label exists, the
 * next back leaves.
 */
#include "ui/widgets/double_back_guard.h"

#include "l10n/app_localizations.h"
#include "ui/widgets/page.h"
#include "ui/widgets/snack_bar.h"

bool DoubleBackGuard::tryLeave(QWidget* anchor)
{
    if (m_shown) {
        m_shown->deleteLater();
        m_shown = nullptr;
        return true;
    }
    m_shown = SnackBar::show(anchor, currentAppLocalizations(anchor)->tap_to_exit(), kShowMs);
    return false;
}
