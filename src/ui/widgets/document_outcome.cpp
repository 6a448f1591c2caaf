/*
 * Tells the user where an export was saved, in a passing snack bar, or that the file could not be
 * opened, in a message box. Both show the path with the platform's own separators.
 */
#include "ui/widgets/document_outcome.h"

#include "l10n/app_localizations.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page.h"
#include "ui/widgets/snack_bar.h"

#include <QDir>

void DocumentExportNotices::saved(QWidget* anchor, const QString& file)
{
    SnackBar::show(anchor, currentAppLocalizations(anchor)->document_saved_to(QDir::toNativeSeparators(file)), 6000);
}

void DocumentExportNotices::notShared(QWidget* anchor, const QString& file)
{
    const auto l10n = currentAppLocalizations(anchor);
    MessageBox::information(anchor, l10n->document_open_failed_title(),
        l10n->document_open_failed(QDir::toNativeSeparators(file)), l10n->ok());
}
