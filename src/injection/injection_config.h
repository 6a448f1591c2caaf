#pragma once

class QString;
class ServiceLocator;

// One registration function per subsystem; each lives in its own file beside this
// one (register_<subsystem>.cpp) and registers the subsystem's server
// clients, mappers and state holders (holders make their repositories over the
// container's database provider). Every registration is a factory except
// UserBloc, the container's only lazy singleton.
void registerCatalogueDependencies(ServiceLocator& locator);
void registerProjectDependencies(ServiceLocator& locator);
void registerRoomDependencies(ServiceLocator& locator);
void registerEstimateDependencies(ServiceLocator& locator);
void registerDocumentDependencies(ServiceLocator& locator);
void registerFinanceDependencies(ServiceLocator& locator);
void registerAccountDependencies(ServiceLocator& locator);
void registerSyncDependencies(ServiceLocator& locator);
void registerAiDependencies(ServiceLocator& locator);
// The assistant over the given server address; an empty address registers nothing.
void registerAiDependencies(ServiceLocator& locator, const QString& serverUrl);
void registerShellDependencies(ServiceLocator& locator);
// Speech input and the voice model (no server needed).
void registerVoiceDependencies(ServiceLocator& locator);
