#include "ui/screens/settings/settings_choice_screen.h"

#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/settings/settings_widgets.h"
#include "ui/widgets/app_bar.h"

#include <QScrollArea>
#include <QVBoxLayout>

SettingsChoiceScreen::SettingsChoiceScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(12, 12, 12, 12);
    m_list->setSpacing(8);
    m_list->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll);
}

void SettingsChoiceScreen::setEntries(const QString& title, const QStringList& texts)
{
    m_bar->setTitle(title);
    while (m_entries.size() < texts.size()) {
        auto* entry = new ChoiceEntry(this);
        const int index = int(m_entries.size());
        entry->setAction([this, index] { choose(index); });
        m_list->insertWidget(m_list->count() - 1, entry);
        m_entries << entry;
    }
    for (int i = 0; i < texts.size(); ++i)
        m_entries[i]->setText(texts[i]);
}

void SettingsChoiceScreen::choose(int index)
{
    if (index >= 0 && index < m_entries.size())
        chosen(index);
}

void SettingsChoiceScreen::backToSettings()
{
    if (Navigator* navigator = this->navigator())
        navigator->pushReplacementNamed(QString::fromLatin1(Routes::settings));
}
