/*
 * Turns a contract request into a PDF at the path the user picks, and for a send event then offers
 * the written file for sharing. Both handlers go through writeOrReport, which calls generatePdf
 * and converts its exceptions into an error state, so an empty result means there is nothing left
 * to emit. The work spans several awaits, and a QPointer to the holder is checked before its
 * members are used again.
 */
#include "bloc/contract/contract_bloc.h"

#include "core/documents/document_export.h"
#include "core/documents/document_share_texts.h"
#include "core/helpers/generators/contract/contract_pdf_generator.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "core/services/share_sheet.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <QPointer>

#include <stdexcept>

namespace {

const QString kContractBlocTag = QStringLiteral("ContractBloc");
const QString kException = QStringLiteral("Exception: ");
const QString kGenerateFailed = QStringLiteral("Ошибка генерации договора: ");
const QString kSendFailed = QStringLiteral("Ошибка отправки договора: ");
const QString kNoSettings = QStringLiteral("Настройки компании не найдены");
const QString kContractCancelled = QStringLiteral("Отменено пользователем");
const QString kSubjectPrefix = QStringLiteral("Договор подряда - ");

// The text is stored as UTF-8 and reason() reads it back as UTF-8, so the Cyrillic messages
// survive the trip through std::exception.
std::runtime_error contractFailure(const QString& message)
{
    return std::runtime_error((kException + message).toStdString());
}

// The contractFailure's text as the user reads it: "Exception: " and the reason.
QString reason(const std::exception& error)
{
    // Errors from contractFailure already carry the prefix, others do not: "disk full" becomes
    // "Exception: disk full", while a prefixed text stays as it is. The result is never null,
    // which callers rely on.
    const QString text = QString::fromUtf8(error.what());
    return text.startsWith(kException) ? text : kException + text;
}

} // namespace

ContractBloc::ContractBloc(ExportServices services, QObject* parent)
    : Bloc(ContractInitialState {}, parent)
    , m_services(std::move(services))
{
}

ContractBloc::~ContractBloc() = default;

QCoro::Task<> ContractBloc::onEvent(ContractEvent event)
{
    return dispatchEvent(this, std::move(event));
}

QString ContractBloc::shareSubject(const ProjectEntity& project)
{
    return DocumentShareTexts::subject(project, kSubjectPrefix);
}

// Returns the written file's path, or nothing once the failure has been emitted or the holder is
// gone. A dismissed save dialog also arrives here as a failure: with kGenerateFailed the user
// reads "Ошибка генерации договора: Exception: Отменено пользователем".
QCoro::Task<std::optional<QString>> ContractBloc::writeOrReport(ContractRequestFields fields, QString failPrefix)
{
    QPointer<ContractBloc> self(this);
    QString file;
    QString error;
    try {
        file = co_await generatePdf(std::move(fields));
    } catch (const std::exception& ex) {
        error = reason(ex);
    }
    if (!self)
        co_return std::nullopt;
    // A null error means success, since a caught exception always leaves a non-empty text here.
    if (!error.isNull()) {
        devLog(kContractBlocTag, failPrefix + error);
        emitState(ContractErrorState {failPrefix + error});
        co_return std::nullopt;
    }
    co_return file;
}

QCoro::Task<> ContractBloc::on(ContractGenerateEvent e)
{
    QPointer<ContractBloc> self(this);
    emitState(ContractGeneratingState {});
    const std::optional<QString> file = co_await writeOrReport(std::move(e.fields), kGenerateFailed);
    if (self && file)
        emitState(ContractGeneratedState {*file});
}

QCoro::Task<> ContractBloc::on(ContractSendEvent e)
{
    QPointer<ContractBloc> self(this);
    const std::optional<QString> file = co_await writeOrReport(std::move(e.fields), kSendFailed);
    if (!self || !file)
        co_return;
    // Sent is emitted once the file is written, before sharing starts, so a failed share shows up
    // as Sent followed by an error state.
    emitState(ContractSentState {});
    // The file stays written whatever the share does; a failed share is told.
    const ProjectEntity shared = project.value_or(ProjectEntity {});
    QString error;
    try {
        co_await DocumentExport::shareWritten(
            m_services.shareSheet, *file, shareSubject(shared), DocumentShareTexts::message(shared), e.shareOrigin);
    } catch (const std::exception& ex) {
        error = reason(ex);
    }
    if (self && !error.isNull()) {
        devLog(kContractBlocTag, kSendFailed + error);
        emitState(ContractErrorState {kSendFailed + error});
    }
}

// Reads the settings, asks for the path, then writes the PDF. Every early exit is an exception,
// including a dismissed dialog, so a returned path means the write finished without throwing.
QCoro::Task<QString> ContractBloc::generatePdf(ContractRequestFields fields)
{
    QPointer<ContractBloc> self(this);
    // Local shared pointers keep both services alive across the awaits, even if the holder goes
    // away meanwhile.
    std::shared_ptr<PreferenceStorage> preferences = m_services.preferenceStorage;
    std::shared_ptr<SaveDialog> saveDialog = m_services.saveDialog;
    if (!preferences)
        throw contractFailure(kNoSettings);
    SettingsEntity settings = co_await preferences->getSettings();
    // This text is not shown when the holder is gone, because writeOrReport checks its own pointer
    // before reporting.
    if (!self)
        throw contractFailure(kContractCancelled);
    if (!saveDialog)
        throw contractFailure(interfaceTexts()->document_saving_unavailable());

    DocumentExportRequest request;
    request.name = ContractPdfGenerator::documentName(
        fields.contractType, fields.withPrepayment, project.value_or(ProjectEntity {}));
    request.format = DocumentFormat::Pdf;
    request.dialogTitle = interfaceTexts()->act_save_title();
    request.keepChosenPath = true;
    std::optional<QString> path = co_await DocumentExport::choosePath(*saveDialog, request);
    if (!path || !self)
        throw contractFailure(kContractCancelled);

    // The generator gets its data by value, so painting does not have to read the holder.
    ContractInputs inputs;
    inputs.project = project.value_or(ProjectEntity {});
    inputs.settings = std::move(settings);
    inputs.workingDays = fields.workingDays;
    inputs.prepaymentPercent = fields.prepaymentPercent;
    inputs.dayType = fields.dayType;
    inputs.extensionDays = fields.extensionDays;
    inputs.agreementDate = fields.agreementDate;
    inputs.withPrepayment = fields.withPrepayment;
    // Without an injected clock the system date is used.
    inputs.today = m_services.clock ? m_services.clock->now().date() : QDate::currentDate();
    // The fonts are registered here, on the UI thread, before the worker paints.
    inputs.fontFamilies = Pdf::Fonts::ensureLoaded();
    std::shared_ptr<DocumentWriter> writer
        = std::make_shared<ContractPdfGenerator>(fields.contractType, std::move(inputs));
    co_return co_await DocumentExport::writeDocument(writer, *path);
}
