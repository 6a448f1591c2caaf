// The project page's photo, surveyor mode and the partner export.
#include "ui/screens/projects/project_detail_parts.h"
#include "ui/screens/projects/project_detail_screen.h"

#include "bloc/project/project_bloc.h"
#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/services/analytics_service.h"
#include "core/services/image_picker.h"
#include "core/services/lumora_pro_exporter.h"
#include "core/services/sync_engine.h"
#include "core/services/url_launcher.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ProjectDetailParts;

// Reads the stored setting without blocking the page. It runs on the first show and again whenever
// the page comes back, since the setting can change in between.
QCoro::Task<> ProjectDetailScreen::loadSurveyorMode()
{
    // The page can be deleted while the coroutine waits. This pointer turns null then, and it is
    // tested after the wait before a member is touched.
    QPointer<ProjectDetailScreen> self(this);
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return;
    // Held in the coroutine's frame, so the storage stays alive across the wait even if the
    // container lets go of it.
    std::shared_ptr<PreferenceStorage> storage = scope->container().get<PreferenceStorage>();
    bool on = false;
    try {
        on = co_await storage->getSurveyorMode();
    } catch (const std::exception& e) {
        // A failed read keeps the mode the page already had. This branch uses no member of the
        // page, so it needs no test of self.
        devLog(kProjectDetailTag, QStringLiteral("surveyor mode not read: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    // An unchanged value needs no redraw.
    if (on != m_surveyorMode) {
        m_surveyorMode = on;
        render();
    }
}

// Shows the project's picture, or the placeholder when there is no name, no file or no readable
// image. It is started without being awaited, after a fetch and after a new photo was stored.
QCoro::Task<> ProjectDetailScreen::loadPhoto()
{
    QPointer<ProjectDetailScreen> self(this);
    // Copied before the wait, because m_project may be replaced or changed meanwhile.
    const QString photo = m_project ? m_project->photo : QString();
    QString path;
    if (!photo.isEmpty())
        path = co_await PhotoFile::existingPath(photo);
    if (!self)
        co_return;
    const Theme theme = currentTheme(this);
    QPalette pal = m_photo->palette();
    // The label fills its own background (see buildPhoto()), so this colour shows wherever the
    // placeholder does not reach.
    pal.setColor(QPalette::Window, theme.divider);
    m_photo->setPalette(pal);
    // An empty path or a file that cannot be decoded gives a null pixmap, which leads to the
    // placeholder below.
    const QPixmap picture(path);
    if (!path.isEmpty() && !picture.isNull()) {
        // The picture covers the area and the label cuts off the excess: a square of 1000 pixels
        // in a label 600 wide becomes 600 by 600, of which the middle 400 rows show. The lower
        // bound of 1 keeps the width positive before the first layout.
        m_photo->setPixmap(picture.scaled(
            QSize(std::max(1, m_photo->width()), 400), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        // Rendered for the screen's pixel ratio, so it stays sharp on dense displays.
        m_photo->setPixmap(SvgPicture::pixmap(kPlaceholderPicture, QSize(160, 160), devicePixelRatioF()));
    }
}

void ProjectDetailScreen::showPhotoChoice()
{
    AppScope* scope = AppScope::of(this);
    if (!scope || !m_project)
        return;
    std::shared_ptr<ImagePicker> picker = scope->container().get<ImagePicker>();
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    // Has no parent while it is filled; it is handed to the snack bar at the end.
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("photoChoice"));
    bar->setFixedHeight(80);
    auto* sources = new QHBoxLayout(bar);
    sources->setContentsMargins(0, 4, 0, 4);
    // Captures by reference, which holds because it is called just within this method. The click
    // handler inside captures by value, since it runs after the method has returned.
    auto addSource = [&](const QString& name, const QString& icon, const QString& text, bool camera) {
        auto* source = new QWidget(bar);
        auto* column = new QVBoxLayout(source);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* button = new QToolButton(source);
        button->setObjectName(name);
        button->setText(icon);
        button->setFixedSize(48, 48);
        button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 24px; background: %1; color: %2; }")
                                  .arg(theme.primary.name(QColor::HexArgb), theme.onPrimary.name()));
        auto* caption = new QLabel(text, source);
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(button, 0, Qt::AlignHCenter);
        column->addWidget(caption);
        // The clicked button is a child of the bar, so the bar is hidden at once but deleted
        // later, after the button's signal has been handled.
        connect(button, &QToolButton::clicked, this, [this, bar, camera] {
            bar->hide();
            bar->deleteLater();
            selectPhoto(camera);
        });
        // One stretch before each source and one after the last: with two sources the free width
        // falls into three equal parts.
        sources->addStretch();
        sources->addWidget(source);
    };
    addSource(QStringLiteral("gallery"), QStringLiteral("🖼"), loc->project_select_from_gallery(), false);
    // This build takes pictures from files; a camera source only where the picker has one.
    if (picker->hasCamera())
        addSource(QStringLiteral("camera"), QStringLiteral("📷"), loc->project_make_photo(), true);
    sources->addStretch();
    SnackBar::showContent(this, bar, 4000, theme.background);
}

// Takes a picture from the camera or the file picker, copies it into the documents folder and
// makes the copy the project's photo. A cancelled choice ends silently; a file that is not an
// image and a failed write each get a message.
QCoro::Task<> ProjectDetailScreen::selectPhoto(bool camera)
{
    QPointer<ProjectDetailScreen> self(this);
    AppScope* scope = AppScope::of(this);
    if (!scope || !m_project)
        co_return;
    std::shared_ptr<ImagePicker> picker = scope->container().get<ImagePicker>();
    auto picking = camera ? picker->takePhoto() : picker->pickImage();
    const std::optional<QString> picked = co_await std::move(picking);
    // The page or its project may be gone after the wait, and an empty result means nothing was
    // picked.
    if (!self || !picked || !m_project)
        co_return;
    // Never under the picked file's own name: check it is an image, write a
    // temporary file beside the others and give it a name of its own.
    QImageReader reader(*picked);
    // Empty when no image plugin can read the file.
    const QByteArray format = reader.format();
    // The file is read once into memory, so the bytes tested below are exactly those written, even
    // if the picked file changes meanwhile.
    QFile source(*picked);
    QByteArray bytes;
    if (!format.isEmpty() && source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    const auto loc = l10n();
    // Recognising a format is not enough: an empty or unreadable file, or bytes that do not decode
    // to an image, are refused too.
    if (format.isEmpty() || bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        MessageBox::information(this, loc->warning(), loc->project_photo_not_image(), loc->ok());
        co_return;
    }
    const QString folder = PhotoFile::documentsFolder();
    QDir().mkpath(folder);
    // "jpeg" becomes "jpg"; other formats, such as "png", serve as the extension unchanged.
    const QString extension = QString::fromLatin1(format == "jpeg" ? QByteArray("jpg") : format);
    // The project's uuid, a dash, the current milliseconds and the extension, so photos taken one
    // after another get different names.
    const QString name = QStringLiteral("%1 - %2.%3")
                             .arg(m_project->uuid, QString::number(QDateTime::currentMSecsSinceEpoch()), extension);
    const QString target = QDir(folder).filePath(name);
    // QSaveFile writes to a temporary file and renames it in commit(), so a write that breaks off
    // leaves no half picture under the target name.
    QSaveFile out(target);
    // Comparing the written count with the size catches a short write, for example on a full disk.
    bool written = !QFileInfo::exists(target) && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    if (written && QFileInfo::exists(target))
        written = false; // a file of that name appeared meanwhile: never replace it
    if (written)
        written = out.commit();
    else
        out.cancelWriting();
    // Up to here m_project is unchanged, so after a failure the earlier photo remains set.
    if (!written) {
        MessageBox::information(this, loc->warning(), loc->project_photo_not_stored(), loc->ok());
        co_return;
    }
    // Set first, because both the reload and the save event below read the path from the project.
    m_project->photo = target;
    loadPhoto();
    scope->holder<ProjectBloc>()->add(SaveProjectPhotoEvent {*m_project});
}

// Opens a web address in the external browser. Surrounding blanks are dropped; a relative address,
// one without a host, or another scheme such as file: or mailto: is refused. False means that
// nothing was opened, which the export reports to the user.
bool ProjectDetailScreen::openDraft(UrlLauncher& launcher, const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return launcher.launchExternally(url);
}

QCoro::Task<> ProjectDetailScreen::exportToPartner()
{
    AppScope* scope = AppScope::of(this);
    // m_exporting stops a second export while one runs. The exporter is optional, and render()
    // shows the button under the same registration test.
    if (m_exporting || !m_project || !scope || !scope->container().locator().isRegistered<LumoraProExporter>())
        co_return;
    QPointer<ProjectDetailScreen> self(this);
    // Set and drawn before the wait, so the button is disabled and shows its progress ring while
    // the export runs.
    m_exporting = true;
    render();
    // Texts, exporter and launcher are shared pointers in the coroutine's frame, so they outlast a
    // page that is closed during the export.
    const std::shared_ptr<AppLocalizations> texts = l10n();
    std::shared_ptr<LumoraProExporter> exporter = scope->container().get<LumoraProExporter>();
    std::shared_ptr<UrlLauncher> launcher = scope->container().get<UrlLauncher>();
    // Stays empty on success; any text in it is shown as an alert below.
    QString message;
    try {
        auto exporting = exporter->export_(texts, *m_project, m_surveyorMode);
        const QString address = co_await std::move(exporting);
        // Once the user has left the page, the finished draft is not opened.
        if (!self)
            co_return;
        if (!openDraft(*launcher, address))
            message = texts->lumora_pro_open_failed();
    } catch (const LumoraProEmptyEstimateException&) {
        // The specific exceptions come before std::exception, which would otherwise catch those
        // derived from it and hide the reason.
        message = texts->lumora_pro_empty();
    } catch (const LumoraProTooLargeException&) {
        message = texts->lumora_pro_too_large();
    } catch (const LumoraProApiException& e) {
        // The service's own words are shown unless they are blank; "   " trims to nothing and
        // gives the general network message.
        message = e.message().trimmed().isEmpty() ? texts->lumora_pro_network_error() : e.message();
    } catch (const std::exception& e) {
        devLog(kProjectDetailTag, QStringLiteral("partner export failed: ") + QString::fromUtf8(e.what()));
        message = texts->lumora_pro_network_error();
    }
    if (!self)
        co_return;
    if (!message.isEmpty()) {
        // An alert that throws must not skip the end of this method, or m_exporting would stay set
        // and the button disabled.
        try {
            MessageBox::information(this, texts->warning(), message, texts->ok());
        } catch (const std::exception& e) {
            devLog(kProjectDetailTag, QStringLiteral("export alert not shown: ") + QString::fromUtf8(e.what()));
        }
    }
    // The page may also have been closed while the alert was up.
    if (!self)
        co_return;
    m_exporting = false;
    render();
}
