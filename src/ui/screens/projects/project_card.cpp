// A project card of the projects list and the wizard banner above the list.
#include "ui/screens/projects/projects_parts.h"
#include "ui/screens/projects/projects_screen.h"

#include "bloc/project/project_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/project_address_helper.h"
#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/ai_log.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/tour_overlay.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ProjectsParts;

namespace {

// The picture of a project without a photo, drawn once per pixel ratio.
QPixmap projectPicture(qreal devicePixelRatio)
{
    // The cache lives as long as the program, so cards on screens with the same ratio share one
    // pixmap, and ratios 1 and 2 give two entries.
    static QHash<qreal, QPixmap> drawn;
    auto found = drawn.constFind(devicePixelRatio);
    if (found == drawn.cend())
        found = drawn.insert(
            devicePixelRatio, SvgPicture::pixmap(kProjectPicture, QSize(kPhotoSide, kPhotoSide), devicePixelRatio));
    return *found;
}

} // namespace

// Construction fills in only what showProject() covers: date, status colour and photo. Title,
// address, client, status text and menu labels are set by retranslate(), so the creator has to
// call that, or setProject(), before the card is complete.
ProjectCard::ProjectCard(ProjectEntity project, QWidget* parent)
    : QFrame(parent)
    , m_project(std::move(project))
{
    setObjectName(QStringLiteral("projectCard"));
    setProperty("card", true);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    const Theme theme = currentTheme(parent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, theme.card);
    setPalette(pal);

    // No taller than its content: the texts' stretch keeps them at the top of the
    // row, but must not make a lone card in a short list take the spare height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_photo = new QLabel(this);
    m_photo->setFixedSize(kPhotoSide, kPhotoSide);
    m_photo->setAlignment(Qt::AlignCenter);
    row->addWidget(m_photo, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeLabel(this, 16);
    m_address = makeLabel(this, 14, false, true);
    m_client = makeLabel(this, 14, false, true);
    texts->addWidget(m_title);
    texts->addWidget(m_address);
    texts->addWidget(m_client);
    texts->addStretch();
    row->addLayout(texts, 1);
    m_menu = new QToolButton(this);
    m_menu->setObjectName(QStringLiteral("cardMenu"));
    m_menu->setAutoRaise(true);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setIcon(lineIcon(QStringLiteral("more"), theme.bodyText));
    m_menu->setIconSize(QSize(22, 22));
    m_menu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(m_menu);
    // The order matters: retranslate() assigns the labels to these actions by position. Each value
    // is also the icon's name and the argument of menuChosen().
    for (const char* value : {"sync", "edit", "copy", "delete"}) {
        const QString v = QString::fromLatin1(value);
        QAction* action = menu->addAction(lineIcon(v, theme.bodyText), QString());
        action->setData(v);
        // The snapshot is cleared after the signal, so that a directly connected slot still finds
        // the project the menu was opened for.
        connect(action, &QAction::triggered, this, [this, v] {
            Q_EMIT menuChosen(v);
            m_menuProject.reset();
        });
    }
    // The card can be given another project while its menu is open. The copy taken here keeps the
    // choice tied to the project the user saw when opening it.
    connect(menu, &QMenu::aboutToShow, this, [this] { m_menuProject = m_project; });
    m_menu->setMenu(menu);
    row->addWidget(m_menu, 0, Qt::AlignTop);
    outer->addLayout(row);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(25);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).secondaryText.name()));
    outer->addWidget(divider);
    auto* footer = new QHBoxLayout;
    m_status = makeLabel(this, 14);
    m_status->setObjectName(QStringLiteral("status"));
    m_date = makeLabel(this, 14);
    m_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer->addWidget(m_status, 1);
    footer->addWidget(m_date, 1);
    outer->addLayout(footer);
    showProject();
}

void ProjectCard::setProject(ProjectEntity project, const AppLocalizations& loc)
{
    // An open menu keeps its snapshot across the change of project; only a leftover from a closed
    // menu is dropped.
    if (!m_menu->menu()->isVisible())
        m_menuProject.reset(); // a menu closed without a choice
    m_project = std::move(project);
    showProject();
    retranslate(loc);
}

// Updates the parts that need no translations, which is why the constructor can call it without an
// AppLocalizations.
void ProjectCard::showProject()
{
    m_date->setText(dateText(m_project));
    // A style sheet of its own costs the label a new style: set only when it changes.
    const QColor colour = getProjectStatusColor(int(m_project.status.value_or(0)));
    if (colour != m_statusColour) {
        m_statusColour = colour;
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    }
    // Nothing to do when the wanted photo is already displayed. For a project without a photo both
    // names are empty, so the stock picture stays after the first call. A photo that failed to
    // load never reached m_shownPhoto, so the next call tries it again.
    if (m_project.photo == m_shownPhoto && !m_photo->pixmap().isNull())
        return;
    // The stock picture replaces the previous project's photo before loading starts; otherwise
    // that photo would stay on this card during the load, or for good if the load fails.
    if (!m_shownPhoto.isEmpty() || m_photo->pixmap().isNull()) {
        m_shownPhoto.clear();
        m_photo->setPixmap(projectPicture(devicePixelRatioF()));
    }
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and carries on
    // after its task object is gone.
    loadPhoto();
}

QString ProjectCard::addressLine(const ProjectEntity& project, const AppLocalizations& loc)
{
    return ProjectAddressHelper::formatForScreen(project, loc);
}

void ProjectCard::retranslate(const AppLocalizations& loc)
{
    m_title->setText(m_project.title.value_or(QString()));
    m_address->setText(addressLine(m_project, loc));
    m_client->setText(m_project.clientName.value_or(QString()));
    const QStringList statuses = getProjectStatusList(loc);
    const int status = int(m_project.status.value_or(0));
    // A status outside the list shows the dot alone. With four names, 3 takes the last one, and 4
    // or -1 gives no name.
    m_status->setText(
        QStringLiteral("⬤ ") + (status >= 0 && status < statuses.size() ? statuses.at(status) : QString()));
    const QList<QAction*> actions = m_menu->menu()->actions();
    const QStringList labels {loc.sync(), loc.edit(), loc.copy(), loc.delete_()};
    // Labels and actions are paired by index, so a new menu entry needs its label at the same
    // place in this list.
    for (int i = 0; i < actions.size() && i < labels.size(); ++i)
        actions[i]->setText(labels.at(i));
}

// The card can be destroyed or given another project during the wait, hence the QPointer and the
// local copy of the photo name. If the card goes from photo A to B while A is being looked up, A's
// result no longer matches m_project.photo and is discarded. When the same photo was requested
// twice, the later run ends once the first has shown it.
QCoro::Task<> ProjectCard::loadPhoto()
{
    QPointer<ProjectCard> self(this);
    const QString photo = m_project.photo;
    if (photo.isEmpty())
        co_return;
    const QString path = co_await PhotoFile::existingPath(photo);
    // The card may show another project by now.
    if (!self || path.isEmpty() || m_project.photo != photo || m_shownPhoto == photo)
        co_return;
    // Nothing suspends from here on, so the checks just made still hold when the label is changed.
    const QPixmap picture(path);
    if (picture.isNull())
        co_return; // an unreadable file keeps the picture asset
    // The proportions are kept: a picture twice as wide as high fills the width of the square and
    // half its height, centred by the label's alignment. The name is recorded only after the
    // picture is set, since showProject() takes it as proof that the photo is on display.
    m_photo->setPixmap(picture.scaled(kPhotoSide, kPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_shownPhoto = photo;
}

void ProjectCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed, even if the pointer has left it. The
    // position test lets the user cancel a click by dragging off the card.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT opened();
}

// The prominent form differs in its fill and in the texts chosen by retranslate(). Unlike the
// card, the banner sets its texts during construction, so it is complete at once.
WizardBanner::WizardBanner(bool prominent, QWidget* parent)
    : QFrame(parent)
    , m_prominent(prominent)
{
    setObjectName(QStringLiteral("wizardBanner"));
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    const Theme theme = currentTheme(parent);
    QPalette pal = palette();
    QColor fill = theme.card;
    if (prominent) {
        fill = theme.primary;
        fill.setAlpha(40);
        // Mixes the tint into the background by hand to get an opaque colour. Alpha 40 of 255
        // gives the primary colour a weight of about 0.16 and the background 0.84, so a channel of
        // 0.2 over 1.0 becomes about 0.87.
        fill = QColor::fromRgbF(fill.redF() * fill.alphaF() + theme.background.redF() * (1 - fill.alphaF()),
            fill.greenF() * fill.alphaF() + theme.background.greenF() * (1 - fill.alphaF()),
            fill.blueF() * fill.alphaF() + theme.background.blueF() * (1 - fill.alphaF()));
    }
    pal.setColor(QPalette::Window, fill);
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(lineIcon(QStringLiteral("sparkle"), theme.primary).pixmap(28, 28));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeLabel(this, 15, true);
    m_subtitle = makeLabel(this, 13, false, true);
    // This has to come after both labels are created, because retranslate() writes to them without
    // a test.
    retranslate(*currentAppLocalizations(parent));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(lineIcon(QStringLiteral("chevron"), theme.secondaryText).pixmap(20, 20));
    row->addWidget(chevron);
}

void WizardBanner::retranslate(const AppLocalizations& loc)
{
    m_title->setText(m_prominent ? loc.projects_wizard_banner_start_title() : loc.projects_wizard_banner_steps_title());
    m_subtitle->setText(
        m_prominent ? loc.projects_wizard_banner_start_subtitle() : loc.projects_wizard_banner_steps_subtitle());
}

void WizardBanner::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // As on the card, a release outside the banner or with another button doesn't count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}
