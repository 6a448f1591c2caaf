#pragma once

#include "core/documents/document_export.h"
#include "core/helpers/generators/document_texts.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/rework_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/work_entity.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

// The rework agreement: a supplementary agreement to the project's works contract by
// which the client agrees to extra works, their price and a longer overall term. The
// text is fixed Russian; only the work unit names follow the document language.
// Every step is public so tests can check each piece of the text on its own.
class ReworkPdfGenerator : public DocumentWriter {
public:
    struct Options {
        double taxPercent = 0.0;
        // The days the term grows by, as typed; absent: the rework's stored deadline.
        std::optional<QString> deadline;
        bool includeTax = false;
        bool taxIncludedInPrice = false;
    };

    // `works`: the rework's works; sorted here by section number (ties keep their
    // order). The agreement total is summed here.
    ReworkPdfGenerator(ProjectEntity project, QList<RoomEntity> rooms, QList<WorkEntity> works, ReworkEntity rework,
        const QList<SettingApplicabilityEntity>& sections, Options options, DocumentInputs inputs);

    DocumentFormat format() const override { return DocumentFormat::Pdf; }
    // Throws std::runtime_error when the fonts are not loaded.
    QByteArray generate() override;

    const QList<WorkEntity>& works() const { return m_works; }
    // The table sum, with the tax added when it is charged on top of the prices.
    double total() const { return m_total; }
    // Whether the table shows tax rows: tax on and a percent above 0.
    bool taxCharged() const;

    QList<Pdf::BlockPtr> buildContent();
    QString buildParties() const;
    QString getContractorIntro() const;
    QString getClientIntro() const;
    QString getCity() const;
    QString getCurrentDate() const;
    QString getContractNumber() const;
    QString getContractDate() const;
    QString getDeadlineText() const;
    std::shared_ptr<Pdf::Table> getWorksTable() const;
    Pdf::BlockPtr buildSignatures() const;
    // Clause 3.1's amount: the formatted sum, then "(<words>) " and the rouble and
    // kopeck words in the forms their numbers take ("рубль", "рубля", "рублей").
    // Throws std::range_error past the amounts every document writes in words
    // (NumbersToWordsRussian::kLargest), as the other documents do.
    QString totalClauseAmount() const;

    static QString formatSum(double value);
    // The whole roubles of an amount (rounded to kopecks first) in words; "минус "
    // before a negative one; figures when it is too large for words or not finite.
    static QString sumInWords(double value);

    // Whole numbers in Russian words, lower case, for every qint64: "одна"/"две" before
    // "тысяча", each of the thousand, million, milliard, trillion, quadrillion and
    // quintillion words in the form its count asks for; "минус " before a negative
    // number.
    static QString convertNumberToWords(qint64 n);
    static QString getThousandsWord(qint64 n);
    static QString getMillionsWord(qint64 n);
    static QString getDaysWord(qint64 n);
    // The days of a deadline text: a whole number of 0 or more, blanks around it
    // allowed; nothing for any other text.
    static std::optional<qint64> readDeadlineDays(const QString& text);

private:
    QString contractReference() const;

    ProjectEntity m_project;
    QList<RoomEntity> m_rooms;
    QList<WorkEntity> m_works;
    ReworkEntity m_rework;
    Options m_options;
    DocumentInputs m_inputs;
    QHash<QString, QString> APPLICABILITY_LIST; // section uuid -> title
    QStringList m_units;
    double m_total = 0.0;
};
