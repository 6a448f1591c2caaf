#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// The server's project record, as far as the local copies read it. The photo and
// the lists of rooms, invoices, acts, incomes and expenses are read by the sync
// engine itself.
struct SyncProjectEntity {
    std::optional<QString> title;
    std::optional<QString> street;
    std::optional<QString> house;
    std::optional<QString> housing;
    std::optional<QString> flat;
    std::optional<qint64> entrance;
    std::optional<qint64> floor;
    std::optional<qint64> lift;
    std::optional<QString> clientInn;
    std::optional<QString> clientKpp;
    std::optional<QString> clientOgrn;
    std::optional<QString> clientAddress;
    std::optional<QString> clientBank;
    std::optional<QString> clientPayment;
    std::optional<QString> clientCorr;
    std::optional<QString> clientBik;
    std::optional<QString> clientResponsiblePerson;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<QString> clientEmail;
    std::optional<QString> dateCreate; // ISO-8601 text as sent
    std::optional<qint64> percent;
    std::optional<qint64> percentExec;
    std::optional<qint64> percentMaterial;
    std::optional<qint64> boostCoefficient;
    std::optional<QString> contractNum;
    std::optional<QString> contractDate;
    std::optional<QString> contractTerm;
    std::optional<QString> contractDayType;
    std::optional<QString> contractPrepayment1;
    std::optional<QString> contractPrepayment2;
    std::optional<QString> contractPrepayment3;
    std::optional<QString> contractTerminationDate;
    std::optional<QString> contractAdditionalInfo;
    QString uuid;
    qint64 version = 0;
    std::optional<QString> dateUpdate; // ISO-8601 text as sent
    std::optional<qint64> workCount;
    std::optional<qint64> materialCount;
    double workSum = 0.0;
    double materialSum = 0.0;
    double projectSquare = 0.0;
    double projectSum = 0.0;
    std::optional<qint64> status;

    static const SyncRecordDescription<SyncProjectEntity>& description();
    // Throws SyncReadError on a value of the wrong kind or a missing uuid, version
    // or total.
    static SyncProjectEntity fromJson(const SyncJson::Json& json);
};
