#include "ui/screens/projects/project_removal.h"

#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/project_detail_screen.h"
#include "ui/screens/projects/project_edit_screen.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page.h"
#include "ui/widgets/snack_bar.h"

namespace {
// Set on the navigator while the question is open: the same removal told again
// meanwhile asks nothing more.
const char kAsking[] = "projectRemovalAsking";
} // namespace

bool ProjectRemoval::belongs(const Page* page, const QString& uuid)
{
    if (uuid.isEmpty())
        return false;
    if (const auto* detail = qobject_cast<const ProjectDetailScreen*>(page))
        return detail->projectUuid().compare(uuid, Qt::CaseInsensitive) == 0;
    if (const auto* form = qobject_cast<const ProjectEditScreen*>(page))
        return form->projectUuid().compare(uuid, Qt::CaseInsensitive) == 0;
    return false;
}

namespace {
struct Open {
    QList<Page*> pages;
    qsizetype lowest = -1; // the lowest page of the project on the stack
    ProjectEditScreen* edited = nullptr; // a form of it with unsaved edits
    bool keeping = false; // a form of it stores its edits as a new project
};

Open openPages(Navigator* navigator, const QString& uuid)
{
    Open open;
    open.pages = navigator->pages();
    for (qsizetype i = 0; i < open.pages.size(); ++i) {
        if (!ProjectRemoval::belongs(open.pages[i], uuid))
            continue;
        if (open.lowest < 0)
            open.lowest = i;
        if (auto* form = qobject_cast<ProjectEditScreen*>(open.pages[i])) {
            open.keeping = open.keeping || form->keepsEditsAsNew();
            if (form->hasChanges())
                open.edited = form;
        }
    }
    return open;
}
} // namespace

void ProjectRemoval::closePages(Navigator* navigator, const QString& uuid)
{
    if (!navigator || navigator->property(kAsking).toBool())
        return;
    Open open = openPages(navigator, uuid);
    // A form that stores its edits as a new project closes the pages itself then.
    if (open.lowest < 0 || open.keeping)
        return;
    const auto loc = open.pages[open.lowest]->l10n();
    if (open.edited) {
        navigator->setProperty(kAsking, true);
        // The body says it all: a window title is easily overlooked.
        const MessageBox::Answer answer = MessageBox::question(open.edited, loc->project_deleted_elsewhere(),
            loc->project_save_as_new(), loc->project_discard_edits(),
            loc->project_deleted_elsewhere() + QLatin1Char('\n') + loc->project_keep_edits_text());
        navigator->setProperty(kAsking, false);
        if (answer == MessageBox::Answer::Confirm) {
            open.edited->saveAsNew();
            return;
        }
        // The stack may have changed while the question was open.
        open = openPages(navigator, uuid);
        if (open.lowest < 0)
            return;
    }
    // The notice outlives the pages: it is anchored on the navigator.
    SnackBar::show(navigator, loc->project_deleted_elsewhere(), SnackBar::kLongMs);
    if (open.lowest > 0) {
        const Page* below = open.pages[open.lowest - 1];
        navigator->popUntil([below](const Page* page) { return page == below; });
    } else {
        navigator->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::projects), Navigator::removeAll());
    }
}
