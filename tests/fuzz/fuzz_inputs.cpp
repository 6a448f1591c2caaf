/*
 * Feeds one byte string to one of the program's readers and reports the reader's own refusal as
 * text, or nothing when the bytes were read. Each function builds what it needs locally, so no
 * state passes from one call to the next. Where several readings are made of the same input, the
 * later ones still run after a refusal in wirePage, syncPage and assistantAnswer, and the first
 * message is the one returned. serverAnswer and syncPage start by comparing the program's JSON
 * parse with the library's, and a difference there is thrown, not returned.
 */
#include "fuzz_inputs.h"
#include "same_json.h"
#include "workbook_bytes.h"

#include "core/exchange/works_import_planner.h"
#include "core/exchange/works_json_file.h"
#include "core/exchange/works_xlsx_file.h"
#include "core/exchange/xlsx_reader.h"
#include "core/helpers/zip_archive.h"
#include "core/sketch/v2_sketch.h"
#include "data/internet_storage_impl/ai_assistant_repository_impl.h"
#include "data/internet_storage_impl/tarvik_repository_impl.h"
#include "data/models/user_model.h"
#include "data/services/local_voice_model.h"
#include "domain/entities/ai/ai_chat_response.h"
#include "domain/entities/http_entities/sync_account_entity.h"
#include "domain/entities/http_entities/sync_material_entity.h"
#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/http_entities/sync_project_entity.h"
#include "domain/entities/http_entities/sync_report_entity.h"
#include "domain/entities/http_entities/sync_room_entity.h"
#include "domain/entities/http_entities/sync_setting_work_entity.h"
#include "domain/entities/http_entities/sync_step_entity.h"
#include "domain/entities/http_entities/sync_work_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "domain/entities/sync_push_entity.h"
#include "ground/outline_data.h"
#include "ground/outside_json.h"
#include "ground/record_read_error.h"

#include "routes/account_store.h"
#include "routes/server_routes.h"
#include "routes/server_secrets.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

namespace FuzzInputs {

namespace {

// Both callbacks discard their text, so planning has no effect outside the planner.
WorksImportPlanner planner()
{
    return WorksImportPlanner(
        WorksCatalogueSnapshot {}, WorksImportMode::Replace, [](const QString&) {}, [](const QString&) {});
}

// The outside reading reads what the library's own parse reads, kind for kind, and
// refuses with the library's own message; a text too deep is its own refusal. A
// difference escapes as an exception of another kind.
void readAsTheLibrary(const QByteArray& bytes)
{
    const std::string text = bytes.toStdString();
    // Stays empty when our parse refuses, which is how the comparison below tells a refusal from a
    // value.
    std::optional<OutsideJson::Json> ours;
    std::string refusal;
    try {
        ours = OutsideJson::parse(text);
    } catch (const OutsideJson::Error& e) {
        refusal = e.what();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Any other refusal, such as the one for depth, has no library message to be held
        // against.
        if (refusal.rfind("not JSON", 0) != 0)
            return;
    }
    try {
        const OutsideJson::Json library = OutsideJson::Json::parse(text);
        // A std::logic_error is not one of the library's exceptions, so the catch below does not
        // swallow it.
        if (!ours || !SameJson::sameValue(*ours, library))
            throw std::logic_error("outside JSON read otherwise than the library");
    } catch (const OutsideJson::Json::exception& e) {
        // Both sides must refuse, and our message must be the library's own text wrapped in "not
        // JSON (...)". A value on our side with a refusal on the library's is a difference too.
        if (ours || refusal != std::string("not JSON (") + e.what() + ")")
            throw std::logic_error("outside JSON refused otherwise than the library");
    }
}

// Reads one JSON value as Record and drops the result. Only RecordReadError is caught, and an
// earlier refusal is kept, so one refusal variable can be passed through a chain of calls.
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
        // The same planner serves the reader first and then plans what was read; a
        // WorksImportError from either step is the refusal.
        plan.plan(WorksJsonFile::read(bytes, plan));
    } catch (const WorksImportError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> worksWorkbook(const QByteArray& bytes)
{
    // A piece that is not there comes back from value() as empty bytes: an input without a NUL is
    // all works rows, with no materials and no shared strings. Pieces after the third are ignored.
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
            // The inner try keeps one bad entry from ending the loop, so the entries after it are
            // unpacked as well. The outer catch takes an archive that cannot be opened at all.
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
        // fromUtf8 puts replacement characters in place of invalid sequences, so the outline
        // parser gets decoded text, not the raw bytes.
        const OutlineData::Json data = OutlineData::parse(QString::fromUtf8(bytes));
        (void)OutlineData::measure(data, 2.7);
    } catch (const OutlineDataError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> serverAnswer(const QByteArray& bytes)
{
    readAsTheLibrary(bytes);
    const QString text = QString::fromUtf8(bytes);
    (void)TarvikRepositoryImpl::extractErrorMessage(TarvikRepositoryImpl::Answer {422, bytes, text});
    std::optional<std::string> refusal;
    try {
        (void)TarvikRepositoryImpl::parseMaxAuthSession(text);
        (void)TarvikRepositoryImpl::parseMaxFallbackSms(text);
    } catch (const ClientError& e) {
        refusal = e.what();
    }
    // tryParse marks unreadable text as a discarded value instead of throwing, and that has to be
    // checked before the value is read as a user.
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
    // An empty list passes this check and is accepted, as no record is left to refuse it.
    if (!page.is_array())
        return "a page is a list of records";
    std::optional<std::string> refusal;
    for (const OutsideJson::Json& record : page) {
        // A record seldom suits all eight kinds, so a refusal is the usual outcome. The message
        // returned is the earliest one on the page, in the order of these calls.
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

std::optional<std::string> syncPage(const QByteArray& bytes)
{
    readAsTheLibrary(bytes);
    OutsideJson::Json page;
    try {
        page = OutsideJson::parse(bytes);
    } catch (const OutsideJson::Error& e) {
        return e.what();
    }
    std::optional<std::string> refusal;
    // Unlike in wirePage, the whole value goes to each page type, with no check here that it is a
    // list.
    readRecord<ProjectsEntity>(page, refusal);
    readRecord<WorksEntity>(page, refusal);
    readRecord<StepsEntity>(page, refusal);
    readRecord<MaterialsEntity>(page, refusal);
    readRecord<ApplicabilitiesEntity>(page, refusal);
    return refusal;
}

std::optional<std::string> pushList(const QByteArray& bytes)
{
    try {
        // The list is also written back to JSON, so the writing side meets outside values too. An
        // exception from it that is neither of the two caught types escapes.
        const PushListEntity list = PushListEntity::fromJson(OutsideJson::parse(bytes));
        (void)list.toJson().dump();
    } catch (const OutsideJson::Error& e) {
        return e.what();
    } catch (const PushListFormatError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> assistantAnswer(const QByteArray& bytes)
{
    std::optional<std::string> refusal;
    try {
        const AiChatResponse answer = AiAssistantRepositoryImpl::readReply(200, bytes);
        (void)answer.toolCalls.size();
    } catch (const AiApiException& e) {
        refusal = e.what();
    }
    // The remainder keeps the status within 400 to 599: the byte 'A' (65) gives 465, and 255 gives
    // 455. The cast matters because a plain char can be negative, and front() needs at least one
    // byte, hence the fixed 500 for an empty input.
    const int status = bytes.isEmpty() ? 500 : 400 + static_cast<unsigned char>(bytes.front()) % 200;
    try {
        (void)AiAssistantRepositoryImpl::readReply(status, bytes);
    } catch (const AiApiException& e) {
        if (!refusal)
            refusal = e.what();
    }
    const OutsideJson::Json json = OutsideJson::tryParse(bytes);
    // The replace handler makes dump write replacement characters for invalid UTF-8, where the
    // default handler would throw.
    if (!json.is_discarded())
        (void)AiAssistantRepositoryImpl::contextSummary(json).dump(
            -1, ' ', false, OutsideJson::Json::error_handler_t::replace);
    return refusal;
}

std::optional<std::string> sketch(const QByteArray& bytes)
{
    const std::optional<QString> data = QString::fromUtf8(bytes);
    // The stored outline data: never throws.
    if (V2Sketch::dataHasV2(data)) {
        // This stands outside any try, so an exception from the stored form escapes, while the
        // JSON form further down may refuse.
        const V2Sketch stored = V2Sketch::fromComplexData(data);
        (void)stored.toComplexData();
    }
    (void)V2Sketch::fromComplexData(data).vertexCount();
    OutsideJson::Json json;
    try {
        json = OutsideJson::parse(bytes);
    } catch (const OutsideJson::Error& e) {
        return e.what();
    }
    try {
        const V2Sketch read = V2Sketch::fromJson(json);
        (void)read.toComplexData();
    } catch (const RecordReadError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> voiceModel(const QByteArray& bytes)
{
    try {
        const LocalVoiceModel model = LocalVoiceModel::fromJson(bytes);
        // A file of another version is refused before a predictor is built on its contents.
        if (model.version != LocalVoiceModel::kVersion)
            return "another version";
        SettingWorkEntity work;
        work.uuid = QStringLiteral("w-1");
        work.title = QStringLiteral("штукатурка стен");
        const LocalVoicePredictor predictor(model);
        (void)predictor.suggest({work}, QStringLiteral("штукатурка стен гипсом"));
        // Comparing a vector with itself gives two equal lengths, so the arithmetic runs on
        // whatever numbers the file holds.
        for (const auto& [key, vector] : model.vectors)
            (void)LocalVoicePredictor::similarity(vector, vector);
    } catch (const std::exception& e) {
        // Any std::exception counts as a refusal here, a wider net than the other readers cast.
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> serverRoute(const QByteArray& bytes)
{
    // The first empty line ends the head. Without one the whole input is head and the body is
    // empty.
    const qsizetype headEnd = bytes.indexOf("\n\n");
    const QList<QByteArray> head = bytes.left(headEnd < 0 ? bytes.size() : headEnd).split('\n');
    ServerCall call;
    // Words after the second are ignored, and a missing word is read as empty.
    const QList<QByteArray> request = head.value(0).split(' ');
    call.method = request.value(0);
    const QString target = QString::fromUtf8(request.value(1));
    const qsizetype question = target.indexOf(QLatin1Char('?'));
    // Only the first question mark splits: "/a?b=1?c" gives the path "/a" and the query "b=1?c".
    call.path = question < 0 ? target : target.left(question);
    call.query = question < 0 ? QString() : target.mid(question + 1);
    for (qsizetype i = 1; i < head.size(); ++i) {
        const qsizetype colon = head[i].indexOf(':');
        // Drops lines with no colon (-1) or no name before it (0). Later colons stay in the value,
        // so "Host: a:80" gives "a:80", and repeated names are all appended.
        if (colon > 0)
            call.headers.append({head[i].left(colon).trimmed(), head[i].mid(colon + 1).trimmed()});
    }
    call.body = headEnd < 0 ? QByteArray() : bytes.mid(headEnd + 2);

    AccountStore store(QStringLiteral(":memory:"));
    AccountStore::User user;
    user.login = QStringLiteral("79001234567");
    user.name = QStringLiteral("Иван");
    user.phone = user.login;
    user.createdAt = QStringLiteral("2024-03-09T12:00:00.000000");
    // The store is given the token's digest, not its text.
    store.addToken(ServerSecrets::digest(QStringLiteral("fuzz-token")), store.addUser(user));
    // The clock is a constant, so replaying an input meets the same time as the run that found it.
    ServerRoutes routes(store, nullptr, [] { return qint64(1710000000000); });
    routes.setSyncPageSize(5);
    const ServerAnswer answer = routes.handle(call);
    if (answer.status >= 400)
        return "status " + std::to_string(answer.status);
    return std::nullopt;
}

} // namespace FuzzInputs
