#pragma once

#include "core/services/lumora_pro_exporter.h"

#include <memory>

class DatabaseProvider;
class LumoraProRepository;

// Reads the project's rooms, works and materials, builds the partner's estimate
// document and posts it through the partner client. Refuses at once, before any
// read, a project without an id (LumoraProEmptyEstimateException) and a client that
// may not send (LumoraProApiException with the catalogue's "not configured" text).
class LumoraProExporterImpl : public LumoraProExporter {
public:
    // `ready` tells whether the client may send (a token is set); the container
    // passes the client's own check.
    LumoraProExporterImpl(
        DatabaseProvider& provider, std::shared_ptr<LumoraProRepository> client, std::function<bool()> ready);

    QCoro::Task<QString> export_(
        std::shared_ptr<AppLocalizations> texts, ProjectEntity project, bool measurement) override;

private:
    DatabaseProvider& m_provider;
    std::shared_ptr<LumoraProRepository> m_client;
    std::function<bool()> m_ready;
};
