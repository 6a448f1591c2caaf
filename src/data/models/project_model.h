/*
 * Carries a project's row between the database and the mapper as plain optional fields, so that an
 * absent value stays distinct from zero or an empty text. Both conversions go through the shared
 * description, and a new field takes effect only once it is listed there too.
 */
#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// One row of table "Project", fields named as its columns.
struct ProjectModel : UuidClass {
    // Inline gives one object for all files that include this header. It is set up at program
    // start, so static initialisers in other files must not count on it.
    static inline const QString kTable = QStringLiteral("Project");

    IntValue id;
    // Flags are integers here, as in the other records; readInt turns a boolean value into 0 or 1.
    IntValue isDemo;
    TextValue title;
    TextValue street;
    // A text, unlike entrance and floor, so a number with a letter such as 12A fits.
    TextValue house;
    TextValue housing;
    TextValue flat;
    IntValue entrance;
    IntValue floor;
    IntValue lift;
    IntValue hasContract;
    TextValue passportSeries;
    TextValue passportNumber;
    TextValue passportIssued;
    // The passport and contract dates are kept as texts and pass unparsed; just dateCreate and
    // dateUpdate are date values.
    TextValue passportDate;
    TextValue passportCode;
    TextValue clientInn;
    TextValue clientKpp;
    TextValue clientOgrn;
    TextValue clientAddress;
    TextValue clientBank;
    TextValue clientPayment;
    TextValue clientCorr;
    TextValue clientBik;
    TextValue clientResponsiblePerson;
    TextValue clientName;
    TextValue clientPhone;
    TextValue clientEmail;
    DateValue dateCreate;
    IntValue percent;
    IntValue percentExec;
    IntValue percentMaterial;
    IntValue boostCoefficient;
    TextValue contractNum;
    TextValue contractDate;
    TextValue contractType;
    TextValue contractTerm;
    TextValue contractDayType;
    TextValue contractPrepayment1;
    TextValue contractPrepayment2;
    TextValue contractPrepayment3;
    TextValue contractTerminationDate;
    TextValue contractAdditionalInfo;
    IntValue workCount;
    IntValue materialCount;
    // Sums and the area are reals, while the counts and percentages around them are integers and
    // cannot hold a fraction.
    RealValue workSum;
    RealValue materialSum;
    RealValue projectSquare;
    RealValue projectSum;
    IntValue status;
    TextValue photo;
    // uuid comes from UuidClass
    IntValue version;
    IntValue isEdited;
    DateValue dateUpdate;

    // The 55 columns in row order, with the mapper's defaults for absent values.
    static const RecordDescription<ProjectModel>& description();
    static ProjectModel fromRow(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toRow() const { return description().toRow(*this); }
};
