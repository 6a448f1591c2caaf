#include "fuzz_inputs.h"
#include "workbook_bytes.h"

#include "core/exchange/works_import_planner.h"
#include "core/exchange/works_json_file.h"
#include "core/exchange/works_xlsx_file.h"
#include "core/exchange/xlsx_reader.h"
#include "core/helpers/zip_archive.h"
#include "data/internet_storage_impl/tarvik_repository_impl.h"
#include "data/models/user_model.h"
#include "domain/entities/http_entities/sync_account_entity.h"
#include "domain/entities/http_entities/sync_material_entity.h"
#include "domain/entities/http_entities/sync_project_entity.h"
#include "domain/entities/http_entities/sync_report_entity.h"
#include "domain/entities/http_entities/sync_room_entity.h"
#include "domain/entities/http_entities/sync_setting_work_entity.h"
#include "domain/entities/http_entities/sync_step_entity.h"
#include "domain/entities/http_entities/sync_work_entity.h"
#include "ground/outline_data.h"
#include "ground/outside_json.h"
#include "ground/record_read_error.h"

#include <nlohmann/json.hpp>

namespace FuzzInputs {

namespace {

WorksImportPlanner planner()
{
    return WorksImportPlanner(
        WorksCatalogueSnapshot {}, WorksImportMode::Replace, [](const QString&) {}, [](const QString&) {});
}

template <typename Record>
void readRecord(const OutsideJson::Json& json, std::optional<std::string>& refusal)
{
    try {
        (void)Record::fromJson(json);
    } catch (const RecordReadError& e) {
        if (!refusal)
            refusal = e.what();
    }
}

} // namespace

std::optional<std::string> worksJson(const QByteArray& bytes)
{
    try {
        WorksImportPlanner plan = planner();
        plan.plan(WorksJsonFile::read(bytes, plan));
    } catch (const WorksImportError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> worksWorkbook(const QByteArray& bytes)
{
    const QList<QByteArray> parts = bytes.split('\0');
    const QByteArray book = workbookOf(
        {QStringLiteral("Стены"), QStringLiteral("Материалы")}, {parts.value(0), parts.value(1)}, parts.value(2));
    try {
        WorksImportPlanner plan = planner();
        const QStringList units {QStringLiteral("м²"), QStringLiteral("м.п."), QStringLiteral("шт.")};
        plan.plan(WorksXlsxFile::read(book, plan, units, units));
    } catch (const WorksImportError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> zip(const QByteArray& bytes)
{
    try {
        const ZipArchive archive(bytes, 100);
        std::optional<std::string> refusal;
        for (const QString& name : archive.names()) {
            try {
                (void)archive.read(name, 16 * 1024 * 1024);
            } catch (const ZipReadError& e) {
                if (!refusal)
                    refusal = e.what();
            }
        }
        return refusal;
    } catch (const ZipReadError& e) {
        return e.what();
    }
}

std::optional<std::string> outline(const QByteArray& bytes)
{
    try {
        const OutlineData::Json data = OutlineData::parse(QString::fromUtf8(bytes));
        (void)OutlineData::measure(data, 2.7);
    } catch (const OutlineDataError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> serverAnswer(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    (void)TarvikRepositoryImpl::extractErrorMessage(TarvikRepositoryImpl::Answer {422, bytes, text});
    std::optional<std::string> refusal;
    try {
        (void)TarvikRepositoryImpl::parseMaxAuthSession(text);
        (void)TarvikRepositoryImpl::parseMaxFallbackSms(text);
    } catch (const ClientError& e) {
        refusal = e.what();
    }
    const OutsideJson::Json json = OutsideJson::tryParse(bytes);
    if (json.is_discarded())
        return refusal ? refusal : std::optional<std::string>("not JSON");
    try {
        (void)UserModel::fromJson(json);
    } catch (const RecordReadError& e) {
        if (!refusal)
            refusal = e.what();
    }
    return refusal;
}

std::optional<std::string> wirePage(const QByteArray& bytes)
{
    OutsideJson::Json page;
    try {
        page = OutsideJson::parse(bytes);
    } catch (const OutsideJson::Error& e) {
        return e.what();
    }
    if (!page.is_array())
        return "a page is a list of records";
    std::optional<std::string> refusal;
    for (const OutsideJson::Json& record : page) {
        readRecord<SyncProjectEntity>(record, refusal);
        readRecord<SyncRoomEntity>(record, refusal);
        readRecord<SyncWorkEntity>(record, refusal);
        readRecord<SyncMaterialEntity>(record, refusal);
        readRecord<SyncAccountEntity>(record, refusal);
        readRecord<SyncReportEntity>(record, refusal);
        readRecord<SyncStepEntity>(record, refusal);
        readRecord<SyncSettingWorkEntity>(record, refusal);
    }
    return refusal;
}

} // namespace FuzzInputs
