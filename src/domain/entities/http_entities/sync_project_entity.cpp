#include "domain/entities/http_entities/sync_project_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncProjectEntity>& SyncProjectEntity::description()
{
    using S = SyncProjectEntity;
    static const SyncRecordDescription<S> d("SyncProjectEntity",
        {{"title", &S::title},
         {"street", &S::street},
         {"house", &S::house},
         {"housing", &S::housing},
         {"flat", &S::flat},
         {"entrance", &S::entrance},
         {"floor", &S::floor},
         {"lift", &S::lift},
         {"clientInn", &S::clientInn},
         {"clientKpp", &S::clientKpp},
         {"clientOgrn", &S::clientOgrn},
         {"clientAddress", &S::clientAddress},
         {"clientBank", &S::clientBank},
         {"clientPayment", &S::clientPayment},
         {"clientCorr", &S::clientCorr},
         {"clientBik", &S::clientBik},
         {"clientResponsiblePerson", &S::clientResponsiblePerson},
         {"clientName", &S::clientName},
         {"clientPhone", &S::clientPhone},
         {"clientEmail", &S::clientEmail},
         {"dateCreate", &S::dateCreate},
         {"percent", &S::percent},
         {"percentExec", &S::percentExec},
         {"percentMaterial", &S::percentMaterial},
         {"boostCoefficient", &S::boostCoefficient},
         {"contractNum", &S::contractNum},
         {"contractDate", &S::contractDate},
         {"contractTerm", &S::contractTerm},
         {"contractDayType", &S::contractDayType},
         {"contractPrepayment1", &S::contractPrepayment1},
         {"contractPrepayment2", &S::contractPrepayment2},
         {"contractPrepayment3", &S::contractPrepayment3},
         {"contractTerminationDate", &S::contractTerminationDate},
         {"contractAdditionalInfo", &S::contractAdditionalInfo},
         {"uuid", &S::uuid},
         {"version", &S::version},
         {"dateUpdate", &S::dateUpdate},
         {"workCount", &S::workCount},
         {"materialCount", &S::materialCount},
         {"workSum", &S::workSum},
         {"materialSum", &S::materialSum},
         {"projectSquare", &S::projectSquare},
         {"projectSum", &S::projectSum},
         {"status", &S::status}});
    return d;
}

SyncProjectEntity SyncProjectEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}
