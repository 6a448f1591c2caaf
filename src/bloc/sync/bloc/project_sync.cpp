#include "bloc/sync/bloc/project_sync.h"

#include "bloc/sync/bloc/sync_exception.h"
#include "bloc/sync/bloc/sync_type.h"
#include "core/services/interface_texts.h"
#include "core/services/storage_space.h"
#include "data/dao/project_sync_dao.h"
#include "data/internet_storage_impl/helpers_sync/sync_picture.h"
#include "data/internet_storage_impl/helpers_sync/sync_projects.h"
#include "data/internet_storage_impl/upload_batches.h"
#include "data/sqlite/database_provider.h"
#include "domain/internet_storage/repositories_sync/sync_projects_api.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "l10n/app_localizations.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QtConcurrent>

#include <QCoroFuture>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <utility>

namespace {
// A record's bytes on the wire, measured without writing its pictures out on this
// thread: they are base64 text, which the JSON writer leaves as it stands, so they
// count by their length and only the rest of the record is written to be measured.
qint64 uploadBytesOf(const SyncProjectEntity& record)
{
    SyncProjectEntity rest = record;
    qint64 pictures = 0;
    auto takePicture = [&pictures](std::optional<QString>& photo) {
        if (photo && !photo->isEmpty()) {
            pictures += photo->size();
            photo = QString();
        }
    };
    takePicture(rest.photo);
    if (rest.rooms)
        for (std::optional<SyncRoomEntity>& room : *rest.rooms)
            if (room)
                takePicture(room->photo);
    return pictures + qint64(rest.toJson().dump().size());
}

const QString kProjectSyncTag = QStringLiteral("SyncBloc");
const QString kProjectSyncLog = QStringLiteral("SYNC");

void logProjectSync(const QString& text)
{
    devLog(kProjectSyncTag, text, kProjectSyncLog);
}

QString errorText(const std::exception_ptr& error)
{
    return syncErrorText(error);
}

SyncLoadingState projectLoading(const QString& message)
{
    return SyncLoadingState {message, std::nullopt, SyncType::unknown};
}

// The full path of a stored picture name when its file exists, else empty.
QString picturePath(const QString& folder, const QString& photo)
{
    const QString name = PhotoFile::safeShortName(photo);
    if (name.isEmpty() || folder.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(name);
    return QFile::exists(path) ? path : QString();
}

struct Pictures {
    QString project;
    QString projectError; // the project's picture could not be encoded
    QStringList rooms;
    QString roomError; // a room's picture could not be encoded
};

// Off the UI thread: decoding and scaling pictures takes time.
Pictures encodePictures(QString folder, QString projectPhoto, QStringList roomPhotos)
{
    Pictures pictures;
    try {
        pictures.project = SyncPicture::encodeFile(picturePath(folder, projectPhoto));
    } catch (const std::exception& error) {
        pictures.projectError = QString::fromUtf8(error.what());
    }
    try {
        for (const QString& photo : roomPhotos)
            pictures.rooms << SyncPicture::encodeFile(picturePath(folder, photo));
    } catch (const std::exception& error) {
        pictures.roomError = QString::fromUtf8(error.what());
    }
    return pictures;
}

// The state that tells the screens what a merge changed here.
SyncProjectState mergedState(
    int merged, const QStringList& changed, const QStringList& keptCopies, const QStringList& removed)
{
    SyncProjectState done;
    done.syncType = SyncType::projects;
    done.totalProcessed = merged;
    done.changed = changed;
    done.keptCopies = keptCopies;
    done.removed = removed;
    return done;
}

// Tells the copies a page's delete notices kept of catalogue works and materials
// edited here, as the works and materials downloads tell theirs.
void tellCatalogueCopies(const SyncEmit& announce, const QStringList& works, const QStringList& materials)
{
    if (!announce)
        return;
    if (!works.isEmpty()) {
        SyncSettingWorkCompleteState state;
        state.syncType = SyncType::works;
        state.keptCopies = works;
        announce(state);
    }
    if (!materials.isEmpty()) {
        SyncSettingMaterialState state;
        state.syncType = SyncType::materials;
        state.keptCopies = materials;
        announce(state);
    }
}

// When this process began: a picture file of the program's own naming written before
// it, and named by no record, was left by a download stopped before its page was stored.
const QDateTime kProcessStarted = QDateTime::currentDateTime();

QString projectDocumentsFolder()
{
    try {
        return PhotoFile::documentsFolder();
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

QString syncDeviceName()
{
    const QString host = QSysInfo::machineHostName().trimmed();
    return host.isEmpty() ? QSysInfo::prettyProductName() : host;
}

SyncProjects::CopyTitle localCopyTitle()
{
    // The copy travels to every device of the account: its title names the device
    // whose edit it keeps, which reads true wherever it is read.
    return [texts = interfaceTexts(), device = syncDeviceName()](const QString& title) {
        return texts->sync_local_copy_title(title, device, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    };
}

// A page the device could not store stops the sync with a message the user can act on:
// a write that failed on a volume without room is a full disk whatever error the write
// itself gave. The file and the system's words go to the log only.
SyncStopException ProjectSync::notStored(const PageNotStored& error) const
{
    logProjectSync(QStringLiteral("syncGetProjects: страница не сохранена: ") + QString::fromUtf8(error.what()));
    const QString written = error.file().isEmpty() ? m_provider.targetPath() : error.file();
    const bool full = error.diskFull() || m_space.isFull(written, error.bytes());
    const auto l = interfaceTexts();
    return SyncStopException(full ? l->sync_disk_full() : l->sync_not_stored());
}

ProjectSync::ProjectSync(DatabaseProvider& provider, PreferenceStorage& preferences, SyncProjectsApi& api,
    const StorageSpace& space, QString program)
    : m_provider(provider)
    , m_preferences(preferences)
    , m_api(api)
    , m_space(space)
    , m_projects(provider)
    , m_wire(provider)
    , m_refusals(provider, std::move(program))
{
}

QCoro::Task<std::optional<QString>> ProjectSync::token()
{
    const std::optional<UserEntity> user = co_await m_preferences.getUser();
    if (!user || user->api_token.isEmpty())
        co_return std::nullopt;
    const QString value = user->api_token;
    co_return value;
}

QCoro::Task<SyncProjectEntity> ProjectSync::GetSyncProjectByProjectEntity(ProjectEntity project)
{
    ProjectWireDao::Read read = co_await m_wire.read(project);
    QFuture<Pictures> encoding
        = QtConcurrent::run(encodePictures, projectDocumentsFolder(), read.projectPhoto, read.roomPhotos);
    const Pictures pictures = co_await encoding;
    if (!pictures.roomError.isEmpty())
        throw std::runtime_error(pictures.roomError.toStdString());
    if (!pictures.projectError.isEmpty())
        logProjectSync(QStringLiteral("GetSyncProjectByProjectEntity: ошибка обработки изображения для проекта ")
            + project.uuid + QStringLiteral(": ") + pictures.projectError);
    read.record.photo = pictures.project;
    for (qsizetype i = 0; i < pictures.rooms.size() && read.record.rooms && i < qsizetype(read.record.rooms->size());
         ++i)
        (*read.record.rooms)[std::size_t(i)]->photo = pictures.rooms[i];
    SyncProjectEntity record = std::move(read.record);
    co_return record;
}

QCoro::Task<QStringList> ProjectSync::takeRefused(std::optional<ProjectsEntity> answer, SyncEmit announce)
{
    QStringList refused;
    if (!answer || !answer->projects || answer->projects->empty())
        co_return refused;
    for (const std::optional<SyncProjectEntity>& project : *answer->projects)
        if (project)
            refused << project->uuid.toLower();
    if (announce)
        announce(projectLoading(QStringLiteral("Обновление проектов на устройстве...")));
    SyncProjects merge(m_provider, std::move(*answer), projectDocumentsFolder(), localCopyTitle());
    SyncProjects::Result merged;
    std::optional<PageNotStored> notSaved;
    try {
        merged = co_await merge.sync();
    } catch (const PageNotStored& error) {
        notSaved = error;
    }
    if (notSaved)
        throw notStored(*notSaved);
    if ((!merged.merged.isEmpty() || !merged.keptCopies.isEmpty() || !merged.removed.isEmpty()) && announce)
        announce(mergedState(int(merged.merged.size()), merged.overwritten, merged.keptCopies, merged.removed));
    tellCatalogueCopies(announce, merged.keptWorkCopies, merged.keptMaterialCopies);
    co_return refused;
}

QCoro::Task<> ProjectSync::markSent(QList<UploadPair> pairs, QStringList refused, DateTimeValue uploadStart)
{
    pairs.removeIf([&refused](const UploadPair& pair) { return refused.contains(pair.first.uuid.toLower()); });
    co_await _markProjectsUploaded(std::move(pairs), uploadStart);
}

QCoro::Task<> ProjectSync::syncProject(qint64 projectId, SyncEmit announce)
{
    // The upload asked for after a save goes as the full sync's project step goes: what
    // the other devices sent comes in first. A project saved here more often than on the
    // other device carries the higher version, and a merging upload straight away would
    // replace the other device's edit on the server without a copy; the download keeps
    // this device's edit as a copy instead, and the copy goes up with the edited projects.
    co_await downloadThenUpload(std::move(announce), projectId);
}

QCoro::Task<> ProjectSync::syncProjects(SyncEmit announce, bool replace)
{
    announce(projectLoading(QStringLiteral("Подождите, идёт загрузка проектов...")));
    const std::optional<QString> user = co_await token();
    if (!user)
        throw SyncException(QStringLiteral("Необходима авторизация для синхронизации"));
    QStringList received;
    if (!replace)
        received = (co_await syncGetProjects(announce)).overwritten;
    announce(projectLoading(QStringLiteral("Получение проектов из базы...")));
    const QList<ProjectEntity> stored = co_await m_projects.getAllProjects();
    announce(projectLoading(QStringLiteral("Подготовка работ к запросу на сервер...")));
    QList<ProjectEntity> candidates;
    for (const ProjectEntity& project : stored)
        if (!received.contains(project.uuid))
            candidates << project;
    Upload upload;
    upload.replace = replace;
    upload.leaveOutFailed = true;
    upload.sendEmpty = true;
    upload.tellKnown = true;
    co_await sendProjects(*user, std::move(candidates), upload, announce);
}

// What the requests of one upload share.
struct ProjectSync::Sending {
    QString user;
    Upload upload;
    SyncEmit announce;
    DateTimeValue start;
    bool sending = false;
    QString replaceFrom;
    int requests = 0;
    // Projects with a refusal on record that no longer holds (they changed since): once
    // the server takes them, the refusal is forgotten.
    QStringList refusedBefore;
    // The parts of a replacing upload sent so far: marked sent once the last is
    // stored. A later part that the server refuses (a newer replacing upload ended
    // this one, and removes what it did not send) leaves the edits of every part
    // marked, so that they are kept here as copies when the removals come.
    QList<UploadPair> replaced;
};

QCoro::Task<> ProjectSync::sendProjects(QString user, QList<ProjectEntity> projects, Upload upload, SyncEmit announce)
{
    auto sending = std::make_shared<Sending>();
    sending->user = user;
    sending->upload = upload;
    sending->announce = announce;
    sending->start = DateTimeValue::now();
    // A project the server refused for good is not sent again while it is unchanged:
    // the same request would get the same answer (and may be tens of megabytes).
    co_await m_refusals.load();
    QList<ProjectRefusals::Refused> known;
    for (qsizetype i = 0; i < projects.size();) {
        const ProjectEntity& project = projects[i];
        if (const std::optional<int> status = m_refusals.refusedStatus(project)) {
            if (upload.tellKnown || upload.replace || project.uuid == upload.requested)
                known << ProjectRefusals::Refused {project, *status};
            logProjectSync(QStringLiteral("syncProjects: проект %1 не отправляется: сервер отклонил его (HTTP %2), "
                                          "он не изменился")
                               .arg(project.uuid)
                               .arg(*status));
            projects.removeAt(i);
            continue;
        }
        if (m_refusals.onRecord(project.uuid))
            sending->refusedBefore << project.uuid;
        ++i;
    }
    if (!known.isEmpty()) {
        const SyncProjectRefusedState told = ProjectRefusals::told(known);
        if (announce)
            announce(told);
        // A replacing upload without them would remove them from the server.
        if (upload.replace)
            throw replaceStopped(told);
    }
    struct Progress {
        int built = 0;
        int walked = 0;
    };
    auto progress = std::make_shared<Progress>();
    const int total = int(projects.size());
    std::function<QCoro::Task<std::optional<UploadPair>>(qsizetype)> build
        = [this, projects, upload, announce, progress, total](qsizetype i) -> QCoro::Task<std::optional<UploadPair>> {
        const ProjectEntity project = projects[i];
        std::optional<UploadPair> pair;
        std::exception_ptr failure;
        try {
            SyncProjectEntity record = co_await GetSyncProjectByProjectEntity(project);
            // A replacing upload replaces whatever the server holds: it names no base.
            if (upload.replace)
                record.baseVersion.reset();
            pair = UploadPair {project, std::move(record)};
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && !upload.leaveOutFailed)
            std::rethrow_exception(failure);
        // Changed since the server refused it as too large, but no smaller: it would be
        // refused again, and is left out without sending it.
        const std::optional<qint64> tooLargeFrom = m_refusals.tooLargeFrom(project.uuid);
        const qint64 bytes = pair && tooLargeFrom ? uploadBytesOf(pair->second) : 0;
        if (tooLargeFrom && bytes >= *tooLargeFrom) {
            pair.reset();
            co_await m_refusals.note(project, ProjectRefusals::kTooLargeStatus, bytes);
            logProjectSync(QStringLiteral("syncProjects: проект %1 не отправляется: он не меньше отклонённого сервером "
                                          "(%2 байт)")
                               .arg(project.uuid)
                               .arg(bytes));
            QList<ProjectRefusals::Refused> refused;
            refused << ProjectRefusals::Refused {project, ProjectRefusals::kTooLargeStatus};
            const SyncProjectRefusedState told = ProjectRefusals::told(refused);
            if (announce && (upload.tellKnown || upload.replace || project.uuid == upload.requested))
                announce(told);
            if (upload.replace)
                throw replaceStopped(told);
        }
        if (failure)
            logProjectSync(QStringLiteral("syncProjects: ошибка обработки проекта ") + project.uuid
                + QStringLiteral(": ") + errorText(failure));
        progress->walked = int(i + 1);
        if (pair)
            ++progress->built;
        if (announce && upload.leaveOutFailed && (progress->walked % kBatch == 0 || progress->walked == total)) {
            SyncProgressState state;
            state.syncType = SyncType::projects;
            state.progress = double(progress->walked) / double(total);
            state.message = QStringLiteral("Подготовлено проектов: %1/%2").arg(progress->built).arg(total);
            state.processed = progress->built;
            state.total = total;
            announce(state);
        }
        co_return pair;
    };
    std::function<qint64(const UploadPair&)> size = [](const UploadPair& pair) { return uploadBytesOf(pair.second); };
    std::function<QCoro::Task<>(QList<UploadPair>, bool)> send
        = [this, sending](QList<UploadPair> pairs, bool last) { return post(sending, std::move(pairs), last); };
    UploadBounds bounds;
    bounds.records = kUploadRecords;
    bounds.bytes = kUploadBytes;
    co_await UploadBatches::send<UploadPair>(projects.size(), build, size, send, bounds, upload.sendEmpty);
}

QCoro::Task<> ProjectSync::post(std::shared_ptr<Sending> sending, QList<UploadPair> pairs, bool last)
{
    const Upload upload = sending->upload;
    if (sending->announce && upload.leaveOutFailed && !sending->sending)
        sending->announce(projectLoading(QStringLiteral("Выгрузка проектов на сервер...")));
    sending->sending = true;
    ++sending->requests;
    devLog(kProjectSyncTag,
        QStringLiteral("syncProjects.length = %1 (запрос %2%3)")
            .arg(pairs.size())
            .arg(sending->requests)
            .arg(last ? QStringLiteral(", последний") : QString()));
    SyncProjectRequestEntity request;
    for (const UploadPair& pair : pairs)
        request.projects.push_back(pair.second);
    std::optional<SyncReplacePart> part;
    if (upload.replace)
        part = SyncReplacePart {sending->replaceFrom, last};
    std::optional<ProjectsEntity> answer;
    std::optional<int> refusedWith;
    try {
        answer = co_await m_api.syncProject(sending->user, std::move(request), upload.replace, part);
    } catch (const RequestRefused& error) {
        // Any other refusal may go another time, and a request without projects was
        // not refused for one: it fails the upload as before.
        if (!ProjectRefusals::lasting(error.status(), upload.replace) || pairs.isEmpty())
            throw;
        logProjectSync(QStringLiteral("syncProjects: сервер отклонил запрос (HTTP %1): %2")
                           .arg(error.status())
                           .arg(error.reason()));
        refusedWith = error.status();
    }
    if (refusedWith) {
        co_await refused(sending, std::move(pairs), last, *refusedWith);
        co_return;
    }
    QStringList kept;
    if (upload.replace) {
        // Every later part carries the first part's mark: without one, a later part
        // would replace the set with itself alone.
        if (sending->replaceFrom.isEmpty()) {
            sending->replaceFrom = answer ? answer->replaceFrom : QString();
            if (sending->replaceFrom.isEmpty() && !last)
                throw SyncException(QStringLiteral("Сервер не принимает выгрузку с заменой по частям"));
        }
        // What marking needs, without the records' pictures.
        for (const UploadPair& pair : std::as_const(pairs)) {
            SyncProjectEntity marks;
            marks.incomes = pair.second.incomes;
            marks.expenses = pair.second.expenses;
            sending->replaced << UploadPair {pair.first, std::move(marks)};
        }
        if (!last)
            co_return;
        pairs = std::exchange(sending->replaced, {});
    } else {
        kept = co_await takeRefused(std::move(answer), sending->announce);
    }
    QStringList taken;
    for (const UploadPair& pair : pairs)
        if (sending->refusedBefore.contains(pair.first.uuid) && !kept.contains(pair.first.uuid.toLower()))
            taken << pair.first.uuid;
    co_await markSent(std::move(pairs), kept, sending->start);
    co_await m_refusals.forget(taken);
}

QCoro::Task<> ProjectSync::refused(std::shared_ptr<Sending> sending, QList<UploadPair> pairs, bool last, int status)
{
    if (pairs.size() > 1) {
        // Which of them the server will not take is not known: each goes on its own,
        // and only the one refused again is left out.
        logProjectSync(
            QStringLiteral("syncProjects: запрос из %1 проектов отклонён, отправляем по одному").arg(pairs.size()));
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            QList<UploadPair> one;
            one << pairs[i];
            co_await post(sending, std::move(one), last && i + 1 == pairs.size());
        }
        co_return;
    }
    const ProjectEntity project = pairs.first().first;
    // Its edit mark stays: the project goes once it changes.
    co_await m_refusals.note(project, status, uploadBytesOf(pairs.first().second));
    logProjectSync(QStringLiteral("syncProjects: проект %1 отклонён сервером (HTTP %2) и не будет отправлен, пока "
                                  "не изменится")
                       .arg(project.uuid)
                       .arg(status));
    QList<ProjectRefusals::Refused> refused;
    refused << ProjectRefusals::Refused {project, status};
    const SyncProjectRefusedState told = ProjectRefusals::told(refused);
    // Told each time it is refused: it was sent only because it changed.
    if (sending->announce)
        sending->announce(told);
    if (sending->upload.replace)
        throw replaceStopped(told);
}

SyncStopException ProjectSync::replaceStopped(const SyncProjectRefusedState& refused)
{
    const auto l = interfaceTexts();
    return SyncStopException(
        l->sync_replace_stopped(syncRefusedProjectsText(refused.tooLarge, refused.notAccepted, *l)));
}

QCoro::Task<> ProjectSync::syncProjectsNew(SyncEmit announce)
{
    co_await removeOrphanPictures();
    co_await downloadThenUpload(std::move(announce), std::nullopt);
}

QCoro::Task<> ProjectSync::downloadThenUpload(SyncEmit announce, std::optional<qint64> requested)
{
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return;
    const Received received = co_await syncGetProjects(announce);
    QList<ProjectEntity> edited = co_await m_projects.getIsEditedProjects();
    edited.removeIf([&received](const ProjectEntity& p) { return received.overwritten.contains(p.uuid); });
    // The project the user asked to send goes up even without an edit here, unless the
    // download just took the server's copy of it.
    Upload merging {};
    if (requested) {
        const std::optional<ProjectEntity> project = co_await m_projects.getProject(*requested);
        if (project)
            merging.requested = project->uuid;
        if (project && !received.overwritten.contains(project->uuid)
            && std::none_of(
                edited.cbegin(), edited.cend(), [&project](const ProjectEntity& p) { return p.uuid == project->uuid; }))
            edited << *project;
    }
    // A project the download overwrote may still hold an income or expense edited here
    // that won over the server's copy: it goes up too, or the other devices never see it.
    ProjectSyncDao marks(m_provider);
    const QStringList withEditedFinance = co_await marks.projectsWithEditedFinance();
    for (const QString& uuid : received.overwritten) {
        if (!withEditedFinance.contains(uuid))
            continue;
        std::optional<ProjectEntity> project = co_await m_projects.getByUUID(uuid);
        if (project)
            edited << *project;
    }
    if (edited.isEmpty())
        co_return;
    // In requests bounded by count and bytes, each merged and marked before the next:
    // a run cut short sends only what was not acknowledged.
    co_await sendProjects(*user, std::move(edited), merging, announce);
}

QCoro::Task<ProjectSync::Received> ProjectSync::syncGetProjects(SyncEmit announce)
{
    Received received;
    const std::optional<QString> user = co_await token();
    if (!user) {
        logProjectSync(QStringLiteral("syncGetProjects: ошибка - нет токена авторизации"));
        co_return received;
    }
    announce(projectLoading(QStringLiteral("Получение проектов с сервера...")));
    const QString folder = projectDocumentsFolder();
    // The page this download stored last: the next request acknowledges it, so the
    // server counts a page as delivered only once its transaction has committed here.
    QString acknowledged = m_lastPage.first == *user ? m_lastPage.second : QString();
    m_lastPage = {};
    for (int pass = 1;; ++pass) {
        if (pass > kMaxPages) {
            logProjectSync(
                QStringLiteral("syncGetProjects: превышено максимальное количество итераций: %1").arg(kMaxPages));
            break;
        }
        std::optional<ProjectsEntity> page;
        std::optional<NetworkError> unreachable;
        std::optional<QString> failed;
        try {
            page = co_await m_api.syncProjectsGet(*user, acknowledged);
        } catch (const NetworkError& error) {
            unreachable = error;
        } catch (const std::exception& error) {
            failed = QString::fromUtf8(error.what());
        }
        if (unreachable)
            failed = unreachable->message();
        if (failed)
            logProjectSync(QStringLiteral("syncGetProjects: ") + *failed);
        if (!page) {
            logProjectSync(QStringLiteral(
                "syncGetProjects: не удалось получить проекты с сервера (возможна ошибка парсинга или сети)"));
            // What came before stays merged; the run does not count as complete.
            // (The network error keeps its own message: the retry rule reads it.)
            if (unreachable)
                throw SyncPageUnreachable(*failed, unreachable->kind());
            const QString missing = QStringLiteral("Не удалось получить проекты с сервера (страница %1)").arg(pass);
            throw SyncPageRefused(failed ? missing + QStringLiteral(": ") + *failed : missing);
        }
        announce(projectLoading(QStringLiteral("Синхронизация проектов, осталось: %1").arg(page->total)));
        // A page of delete notices alone is acknowledged by one more request too.
        const bool more = (page->projects && !page->projects->empty())
            || (!page->pageId.isEmpty() && page->deletes && !page->deletes->empty());
        const QString pageId = page->pageId;
        // Nothing remains after this page: no request follows for it alone.
        const bool last = !pageId.isEmpty() && page->total == 0;
        SyncProjects merge(m_provider, std::move(*page), folder, localCopyTitle());
        SyncProjects::Result result;
        std::optional<PageNotStored> refused;
        try {
            result = co_await merge.sync();
        } catch (const PageNotStored& error) {
            refused = error;
        }
        if (refused)
            throw notStored(*refused);
        acknowledged = pageId;
        received.merged << result.merged;
        received.overwritten << result.overwritten;
        received.keptCopies << result.keptCopies;
        received.removed << result.removed;
        received.keptWorkCopies << result.keptWorkCopies;
        received.keptMaterialCopies << result.keptMaterialCopies;
        if (more && last) {
            m_lastPage = {*user, pageId};
            break;
        }
        if (!more)
            break;
    }
    // The list and the open pages follow a removal as they follow a merge.
    if (!received.merged.isEmpty() || !received.keptCopies.isEmpty() || !received.removed.isEmpty())
        announce(mergedState(int(received.merged.size()), received.overwritten, received.keptCopies, received.removed));
    tellCatalogueCopies(announce, received.keptWorkCopies, received.keptMaterialCopies);
    co_return received;
}

QCoro::Task<QStringList> ProjectSync::removeOrphanPictures()
{
    ProjectSyncDao dao(m_provider);
    const QStringList removed = co_await dao.removeOrphanPictures(projectDocumentsFolder(), kProcessStarted);
    if (!removed.isEmpty())
        logProjectSync(QStringLiteral("удалены картинки, которых не называет ни одна запись: %1").arg(removed.size()));
    co_return removed;
}

bool ProjectSync::pageMissing(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const SyncPageMissing&) {
        return true;
    } catch (const SyncException& e) {
        return e.details() && e.details() != error && pageMissing(e.details());
    } catch (...) {
    }
    return false;
}

QCoro::Task<> ProjectSync::_markProjectsUploaded(QList<UploadPair> pairs, DateTimeValue uploadStart)
{
    ProjectSyncDao dao(m_provider);
    for (const UploadPair& pair : pairs) {
        QStringList incomes;
        QStringList expenses;
        if (pair.second.incomes)
            for (const auto& income : *pair.second.incomes)
                if (income && income->uuid && !income->uuid->isEmpty())
                    incomes << *income->uuid;
        if (pair.second.expenses)
            for (const auto& expense : *pair.second.expenses)
                if (expense && expense->uuid && !expense->uuid->isEmpty())
                    expenses << *expense->uuid;
        // The version sent: the record is read as stored when it is built.
        co_await dao.markUploaded(pair.first.uuid, pair.second.version, incomes, expenses, uploadStart);
    }
}
