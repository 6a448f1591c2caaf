/*
 * Keeps a scrolling list of choice cards for subclasses, which supply the texts through
 * setEntries() and receive the picked index in chosen(). Cards are reused between calls, so a
 * retranslation changes their text and not the cards themselves.
 */
#include "ui/screens/settings/settings_choice_screen.h"

#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/scroll_column.h"

#include <QVBoxLayout>

SettingsChoiceScreen::SettingsChoiceScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(12, 12, 12, 12), 8);
    m_list = scroll.column;
    m_list->addStretch();
    layout->addWidget(scroll.area);
}

void SettingsChoiceScreen::setEntries(const QString& title, const QStringList& texts)
{
    m_bar->setTitle(title);
    while (m_entries.size() < texts.size()) {
        auto* entry = new ChoiceEntry(this);
        const int index = int(m_entries.size());
        entry->setAction([this, index] { choose(index); });
        // Inserted ahead of the stretch, which stays last: with only the stretch present count()
        // is 1 and the card goes to 0, the next one to 1.
        m_list->insertWidget(m_list->count() - 1, entry);
        m_entries << entry;
    }
    for (int i = 0; i < texts.size(); ++i)
        m_entries[i]->setText(texts[i]);
}

void SettingsChoiceScreen::choose(int index)
{
    // Subclasses use the index without a check of their own, so it is bounded here.
    if (index >= 0 && index < m_entries.size())
        chosen(index);
}

void SettingsChoiceScreen::backToSettings()
{
    if (Navigator* navigator = this->navigator())
        navigator->pushReplacementNamed(QString::fromLatin1(Routes::settings));
}
