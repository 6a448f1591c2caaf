/*
 * Builds a form around a single name and leaves its wording and storage to a subclass. The
 * constructor creates the widgets and registers the field for change tracking, while retranslate()
 * fills in the texts. Saving, from the button or when leaving with changes, goes through save(),
 * which closes the page only after store() succeeds.
 */
#include "ui/widgets/name_form_page.h"

#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NameFormPage::NameFormPage(const QString& openedName, QWidget* parent)
    : Page(parent)
    , m_openedName(openedName)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(this);
    // Ignored lets a long name be squeezed into the bar instead of widening the page.
    m_bar->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_save = m_bar->addTextAction();
    layout->addWidget(m_bar);
    layout->addSpacing(20);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("formCard"));
    card->setStyleSheet(
        QStringLiteral("#formCard { background: %1; border-radius: 4px; }").arg(currentTheme(this).card.name()));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(10, 10, 10, 10);
    m_nameLabel = new QLabel(card);
    m_name = new QLineEdit(m_openedName, card);
    m_nameError = new QLabel(card);
    m_nameError->setStyleSheet(QStringLiteral("color: #F44336; font-size: 12px;"));
    m_nameError->hide();
    cardLayout->addWidget(m_nameLabel);
    cardLayout->addWidget(m_name);
    cardLayout->addWidget(m_nameError);
    auto* margin = new QHBoxLayout;
    margin->setContentsMargins(10, 0, 10, 0);
    margin->addWidget(card);
    layout->addLayout(margin);
    layout->addStretch(1);
    connect(m_save, &QPushButton::clicked, this, &NameFormPage::save);
    // Enter moves the focus on; it does not save.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    m_changes.watch({m_name});
    // The field already holds the opened name, so that name becomes the state later edits are
    // compared with.
    m_changes.markFilled();
    askToSaveOnLeave(&m_changes, [this] { save(); });
}

void NameFormPage::retranslate()
{
    // texts() is pure virtual and cannot be reached from the constructor, so the labels stay blank
    // until this runs.
    const Texts t = texts();
    // The title keeps the opened name while the field is being edited.
    m_bar->setTitle(m_openedName.isEmpty() ? t.addTitle : m_openedName);
    m_save->setText(l10n()->save());
    m_nameLabel->setText(t.label);
    m_nameError->setText(t.emptyError);
}

void NameFormPage::save()
{
    if (m_name->text().isEmpty()) {
        m_nameError->show();
        return;
    }
    // The subclass refused the name, so the page stays open with the input intact.
    if (!store(m_name->text()))
        return;
    if (Navigator* nav = navigator())
        nav->pop();
}
