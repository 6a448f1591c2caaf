/*
 * Exports one project as a draft at the partner service and returns the draft's address. export_()
 * checks its preconditions, reads rooms, works and materials one after another, builds the
 * estimate from them and posts it through the client. Exceptions from the reads or the client pass
 * to the caller.
 */
#include "core/services/lumora_pro_exporter_impl.h"

#include "core/helpers/lumora_pro/estimate_payload.h"
#include "data/repository/material_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/work_repository.h"
#include "l10n/app_localizations.h"

LumoraProExporterImpl::LumoraProExporterImpl(
    DatabaseProvider& provider, std::shared_ptr<LumoraProRepository> client, std::function<bool()> ready)
    : m_provider(provider)
    , m_client(std::move(client))
    , m_ready(std::move(ready))
{
}

QCoro::Task<QString> LumoraProExporterImpl::export_(
    std::shared_ptr<AppLocalizations> texts, ProjectEntity project, bool measurement)
{
    if (!project.id)
        throw LumoraProEmptyEstimateException();
    // An empty `ready` function counts as ready; a null client never does. The texts must not be
    // null here, as they supply the message.
    if (!m_client || (m_ready && !m_ready()))
        throw LumoraProApiException(texts->lumora_pro_not_configured());
    const qint64 id = *project.id;
    // The temporary repository lives until the end of the whole expression, so it outlasts the
    // awaited read.
    const QList<RoomEntity> rooms = co_await RoomRepository(m_provider).getByProjectId(id);
    const QList<WorkEntity> works = co_await WorkRepository(m_provider).getListByProjectId(id);
    const QList<MaterialEntity> materials = co_await MaterialRepository(m_provider).getListByProjectId(id);
    nlohmann::ordered_json estimate = buildLumoraProEstimate(*texts, materials, project, rooms, works);
    // The local pointer keeps the client alive during the request. From here on no member is used,
    // whereas the reads above need the exporter to be alive.
    std::shared_ptr<LumoraProRepository> client = m_client;
    LumoraProDraft draft;
    if (measurement)
        draft = co_await client->createMeasurementResultDraft(std::move(estimate));
    else
        draft = co_await client->createPartnerProjectDraft(std::move(estimate));
    co_return draft.url;
}
