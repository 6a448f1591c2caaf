/*
 * Turns invoice events into repository calls and the answers into emitted states. The handlers
 * gather what they load in locals and fill the held project, list, open invoice and rows after the
 * last load has succeeded, so a failed load leaves the earlier data in place. Removing a row and
 * exporting work on that held data and need an invoice opened beforehand. Exceptions are turned
 * into text inside the handler, which then emits an error or export-failed state instead of
 * letting them escape.
 */
#include "bloc/account/account_bloc.h"

#include "core/documents/document_export.h"
#include "core/documents/document_share_texts.h"
#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/account/excel_generator.h"
#include "core/helpers/generators/account/pdf_generator.h"
#include "core/helpers/number_helper.h"
#include "core/services/interface_texts.h"
#include "core/services/share_sheet.h"
#include "data/repository/account_repository.h"
#include "data/repository/material_repository.h"
#include "data/repository/project_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <QPointer>

#include <stdexcept>

namespace {

const QString kAccountBlocTag = QStringLiteral("AccountBloc");
// The invoice's export speaks English, unlike the other documents'.
const QString kInvoiceExportCancelled = QStringLiteral("Operation cancelled by user");

// The message travels as UTF-8 inside the exception and the handlers read it back with fromUtf8(),
// so translated text arrives unchanged.
std::runtime_error accountFailure(const QString& message)
{
    return std::runtime_error(message.toStdString());
}

// The ids of a row's materials in row order. The row removal uses them twice: to recognise the row
// among the held ones and to name the links to drop. A material without an id counts as 0.
QList<qint64> materialIds(const MaterialGroupEntity& group)
{
    QList<qint64> ids;
    for (const MaterialEntity& material : group.materials)
        ids << material.id.value_or(0);
    return ids;
}

} // namespace

// Defined here so that the header gets by with a forward declaration and needs no repository
// includes.
struct AccountBloc::Services {
    explicit Services(DatabaseProvider& p)
        : projects(p)
        , accounts(p)
        , materials(p)
    {
    }
    ProjectRepository projects;
    AccountRepository accounts;
    MaterialRepository materials;
};

AccountBloc::AccountBloc(DatabaseProvider& provider, ExportServices exportServices, QObject* parent)
    : Bloc(AccountInit {}, parent)
    , m_services(std::make_unique<Services>(provider))
    , m_export(std::move(exportServices))
{
}

// Defaulted here and not in the header because the unique_ptr can only destroy Services where the
// type is complete.
AccountBloc::~AccountBloc() = default;

QCoro::Task<> AccountBloc::onEvent(AccountEvent event)
{
    return dispatchEvent(this, std::move(event));
}

// Invoice number 7 of a project without a street gives "Invoice-7"; no file extension is added
// here.
QString AccountBloc::fileName(const ProjectEntity& project, const AccountEntity& account)
{
    return QStringLiteral("Invoice-") + QString::number(account.number) + DocumentShareTexts::addressPart(project);
}

// The first material stands for the whole row. An empty row, or one whose settingMaterial is 0,
// gives nothing without asking the database. The group is taken by value so that it lives in the
// coroutine while the lookup waits.
QCoro::Task<std::optional<SettingMaterialEntity>> AccountBloc::settingMaterialOf(MaterialGroupEntity group)
{
    if (group.materials.isEmpty() || group.settingMaterial == 0)
        co_return std::nullopt;
    std::optional<SettingMaterialEntity> found
        = co_await m_services->materials.getFutureSettingMaterial(group.materials.first());
    co_return found;
}

// Log and screen get the same text, the action first and then the reason.
void AccountBloc::fail(const QString& action, const QString& reason)
{
    devLog(kAccountBlocTag, QStringLiteral("%1: %2").arg(action, reason));
    emitState(AccountErrorState {QStringLiteral("%1: %2").arg(action, reason)});
}

QCoro::Task<> AccountBloc::on(AccountInitEvent e)
{
    // Taken before the first wait, so that the check after the loads can tell whether a newer load
    // has replaced this one.
    const RestartTicket ticket = restartTicket(e);
    emitState(AccountInit {});
    std::optional<ProjectEntity> project;
    QList<AccountEntity> accounts;
    QString error;
    try {
        project = co_await m_services->projects.getProject(e.projectId);
        if (!project)
            throw accountFailure(interfaceTexts()->invoice_bloc_project_missing(QString::number(e.projectId)));
        accounts = co_await m_services->accounts.getListByProjectUUID(project->uuid);
    } catch (const std::exception& ex) {
        error = QString::fromUtf8(ex.what());
    }
    // A superseded load ends here without touching the held data or emitting anything, not even
    // its error.
    if (!isCurrent(ticket))
        co_return;
    // Null means that nothing was thrown. An exception with an empty text still gives a non-null
    // string, so isNull() catches it where isEmpty() would take it for success.
    if (!error.isNull()) {
        fail(interfaceTexts()->invoice_bloc_load_failed(), error);
        co_return;
    }
    m_project = project;
    m_accounts = accounts;
    emitState(account::GetProjectState {*project});
    emitState(AccountListState {accounts});
}

// Without a held list it answers with an empty one, and for an id not in the list it repeats the
// list unchanged; the database is not touched in either case.
QCoro::Task<> AccountBloc::on(AccountRemoveEvent e)
{
    if (!m_accounts) {
        emitState(AccountListState {});
        co_return;
    }
    const qint64 id = e.accountId;
    const auto found
        = std::find_if(m_accounts->cbegin(), m_accounts->cend(), [id](const AccountEntity& a) { return a.id == id; });
    if (found == m_accounts->cend()) {
        emitState(AccountListState {*m_accounts});
        co_return;
    }
    // Copied before the wait, because another handler can replace m_accounts meanwhile and leave
    // the iterator dangling. For the same reason the entry is later removed by id from whichever
    // list is held then.
    const QString uuid = found->uuid.value_or(QString());
    QString error;
    try {
        // Releases the invoice's materials and deletes it in one transaction.
        co_await m_services->accounts.deleteAccountByUUID(uuid);
    } catch (const std::exception& ex) {
        error = QString::fromUtf8(ex.what());
    }
    if (!error.isNull()) {
        fail(interfaceTexts()->invoice_bloc_delete_failed(), error);
        co_return;
    }
    // The other invoices keep their numbers, gaps included.
    if (m_accounts)
        m_accounts->removeIf([id](const AccountEntity& a) { return a.id == id; });
    emitState(AccountListState {m_accounts.value_or(QList<AccountEntity>())});
}

// Reads the invoice, then its project, then its materials, since each later lookup needs a uuid
// from an earlier result. The three members are replaced together after all of it succeeded, so
// the open invoice never pairs with another one's rows because of a failed load.
QCoro::Task<> AccountBloc::on(AccountDetailInitEvent e)
{
    std::optional<AccountEntity> account;
    std::optional<ProjectEntity> project;
    QList<MaterialEntity> materials;
    QString error;
    try {
        account = co_await m_services->accounts.getAccountById(e.accountId);
        if (!account)
            throw accountFailure(interfaceTexts()->invoice_bloc_missing(QString::number(e.accountId)));
        project = co_await m_services->projects.getByUUID(account->projectUUID.value_or(QString()));
        if (!project)
            throw accountFailure(interfaceTexts()->invoice_bloc_owner_missing(QString::number(e.accountId)));
        materials = co_await m_services->materials.getListByAccountUUID(account->uuid.value_or(QString()));
    } catch (const std::exception& ex) {
        error = QString::fromUtf8(ex.what());
    }
    if (!error.isNull()) {
        fail(interfaceTexts()->invoice_bloc_open_failed(), error);
        co_return;
    }
    m_account = std::move(account);
    m_project = std::move(project);
    m_groups = groupMaterialsFunction(materials);
    emitState(AccountDetailListState {*m_project, *m_account, m_groups});
}

// Works out the invoice's new figures from the rows that remain, writes them together with the
// dropped links, and only then updates the held data. Does nothing when no invoice is open.
QCoro::Task<> AccountBloc::on(AccountDetailRemoveMaterialEvent e)
{
    if (!m_account || !m_project)
        co_return;
    const QList<qint64> ids = materialIds(e.materialGroup);
    QList<MaterialGroupEntity> groups = m_groups;
    // Rows are equal when their material ids match in the same order.
    groups.removeIf([&ids](const MaterialGroupEntity& g) { return materialIds(g) == ids; });
    double sum = 0.0;
    for (const MaterialGroupEntity& group : groups)
        sum += group.sum;
    AccountEntity account = *m_account;
    // The count is of rows, not of single materials: taking the row of 40 from rows worth 100, 40
    // and 25 leaves a count of 2 and a sum of 125.
    account.materialCount = groups.size();
    account.materialSum = sum;
    QString error;
    try {
        // Only the link goes: the materials stay in their rooms and the estimate. The
        // links and the invoice's figures are written together, or neither is.
        co_await m_services->accounts.removeMaterials(account, ids);
        // Set straight after the write and before the list is read again, so that a failing reload
        // still leaves the open invoice in step with the database.
        m_groups = groups;
        m_account = account;
        m_accounts = co_await m_services->accounts.getListByProjectUUID(m_project->uuid);
    } catch (const std::exception& ex) {
        error = QString::fromUtf8(ex.what());
    }
    if (!error.isNull()) {
        fail(interfaceTexts()->invoice_bloc_material_remove_failed(), error);
        co_return;
    }
    // The list goes out first and the detail second, so the open invoice is the last state
    // announced.
    emitState(AccountListState {m_accounts.value_or(QList<AccountEntity>())});
    if (m_project && m_account)
        emitState(AccountDetailListState {*m_project, *m_account, m_groups});
}

// Writes the document, announces it, then offers it for sharing. A format other than the two known
// ones is ignored without a state.
QCoro::Task<> AccountBloc::on(AccountSendEvent e)
{
    const bool pdf = e.format == QLatin1String("pdf");
    if (!pdf && e.format != QLatin1String("excel"))
        co_return;
    // The save dialog and the writing can outlast this object, so after the waits the pointer is
    // checked before any member is used.
    QPointer<AccountBloc> self(this);
    std::optional<QString> file;
    QString error;
    try {
        if (pdf)
            file = co_await generatePdf();
        else
            file = co_await generateExcel();
    } catch (const std::exception& ex) {
        error = QString::fromUtf8(ex.what());
    }
    if (!self)
        co_return;
    if (!error.isNull()) {
        devLog(kAccountBlocTag, QStringLiteral("AccountSendEvent(%1) failed: %2").arg(e.format, error));
        emitState(AccountExportFailedState {e.format, error, false});
        co_return;
    }
    // No file and no error means that the dialog was cancelled, which is reported with the
    // cancelled flag set and without a log entry.
    if (!file) {
        emitState(AccountExportFailedState {e.format, kInvoiceExportCancelled, true});
        co_return;
    }
    emitState(AccountSentState {*file, e.format});
    // The file stays saved whatever happens next: a failed hand-on is its own notice.
    QString shareError;
    try {
        const ProjectEntity project = m_project.value_or(ProjectEntity());
        co_await DocumentExport::shareWritten(m_export.shareSheet, *file, DocumentShareTexts::subject(project),
            DocumentShareTexts::message(project), e.shareOrigin);
    } catch (const std::exception& ex) {
        shareError = QString::fromUtf8(ex.what());
    }
    if (!shareError.isEmpty() && self) {
        devLog(kAccountBlocTag, QStringLiteral("%1 saved, not shared: %2").arg(*file, shareError));
        emitState(AccountErrorState {interfaceTexts()->invoice_bloc_saved_not_shared(*file, shareError)});
    }
}

QCoro::Task<std::optional<QString>> AccountBloc::generatePdf()
{
    return generateDocument(true);
}

QCoro::Task<std::optional<QString>> AccountBloc::generateExcel()
{
    return generateDocument(false);
}

// Asks for a path, collects the settings and hands the writer over. Throws when no invoice is open
// or when the save dialog or the preferences are missing, before any dialog appears; a missing
// share sheet is not checked here.
QCoro::Task<std::optional<QString>> AccountBloc::generateDocument(bool pdf)
{
    if (!m_project || !m_account)
        throw accountFailure(interfaceTexts()->invoice_bloc_none_open());
    if (!m_export.saveDialog || !m_export.preferences)
        throw accountFailure(interfaceTexts()->invoice_bloc_saving_unavailable());
    // The user can open another invoice while the dialog is up, so the document is made from
    // copies taken now. The shared pointers are copied too, which keeps both services alive even
    // if this object goes away.
    const ProjectEntity project = *m_project;
    const AccountEntity account = *m_account;
    const QList<MaterialGroupEntity> groups = m_groups;
    std::shared_ptr<PreferenceStorage> preferences = m_export.preferences;
    std::shared_ptr<SaveDialog> saveDialog = m_export.saveDialog;
    QPointer<AccountBloc> self(this);

    DocumentExportRequest request;
    request.name = fileName(project, account);
    request.format = pdf ? DocumentFormat::Pdf : DocumentFormat::Xlsx;
    request.dialogTitle = interfaceTexts()->act_save_title();
    std::optional<QString> path = co_await DocumentExport::choosePath(*saveDialog, request);
    // Past this point only locals are used, so the object is not checked again.
    if (!path || !self)
        co_return std::nullopt;

    DocumentInputs inputs;
    inputs.settings = co_await preferences->getSettings();
    inputs.languageCode = CurrencyWordsHelper::resolveDocumentLangCode(inputs.settings.language);
    // Shared state the worker reads is made here, on the UI thread: the fonts and the
    // number formats.
    NumberHelper::formatter();
    std::shared_ptr<DocumentWriter> writer;
    if (pdf) {
        inputs.fontFamilies = Pdf::Fonts::ensureLoaded();
        writer = std::make_shared<account::PdfGenerator>(project, account, groups, inputs);
    } else {
        writer = std::make_shared<account::ExcelGenerator>(project, account, groups, inputs);
    }
    co_return co_await DocumentExport::writeDocument(writer, *path);
}
