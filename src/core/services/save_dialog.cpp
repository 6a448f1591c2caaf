#include "core/services/save_dialog.h"

namespace {
std::shared_ptr<SaveDialog>& slot()
{
    static std::shared_ptr<SaveDialog> dialog;
    return dialog;
}
} // namespace

std::shared_ptr<SaveDialog> SaveDialog::instance()
{
    return slot();
}

void SaveDialog::setInstance(std::shared_ptr<SaveDialog> dialog)
{
    slot() = std::move(dialog);
}
