#pragma once

#include <QString>

class Navigator;
class Page;

// A project that another device deleted and a sync removed here: the pages that show
// or edit it close, with the pages opened above them, and a notice says why. A form
// among them with unsaved edits first offers to keep them as a new project.
namespace ProjectRemoval {
// Whether the page is the project page or the project form of the project of `uuid`.
bool belongs(const Page* page, const QString& uuid);
// Closes the project's pages as above; nothing when none is open.
void closePages(Navigator* navigator, const QString& uuid);
} // namespace ProjectRemoval
