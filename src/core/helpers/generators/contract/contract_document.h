#pragma once

#include "core/documents/document_export.h"
#include "core/helpers/generators/contract/contract_texts.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/settings_entity.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a contract document is made of besides its own text.
struct ContractInputs {
    ProjectEntity project;
    SettingsEntity settings;
    std::optional<QString> workingDays; // the typed term (termination: the typed date)
    std::optional<QString> prepaymentPercent;
    QString dayType = QStringLiteral("calendar"); // "working" or "calendar"
    std::optional<QString> extensionDays;
    std::optional<QString> agreementDate; // the term agreement's own date, as typed
    bool withPrepayment = false;
    QStringList fontFamilies; // the registered document fonts
    QDate today; // the local date the agreement is made on, from the clock
};

// The building blocks every contract document is laid out with: the page (A4, 2 cm
// margins, no header or footer), the paragraph and the section heading, the phrases
// that turn a project field or a company detail into printed text (with a blank for
// handwriting when it is not filled) and the signature row. Every block is public
// so tests can check each phrase on its own.
class ContractDocument : public DocumentWriter {
public:
    explicit ContractDocument(ContractInputs inputs);

    DocumentFormat format() const override { return DocumentFormat::Pdf; }
    // Throws std::runtime_error when the fonts are not loaded.
    QByteArray generate() override;
    virtual QList<Pdf::BlockPtr> buildContent() const = 0;

    const ContractInputs& inputs() const { return m_in; }

    // A paragraph: justified, `indent` points in from the left, 2 pt above and below.
    static Pdf::BlockPtr text(const QString& text, double fontSize = 11, bool bold = false, double indent = 0);
    // A line of the signature row: 10 pt, 2 pt above and below, left-aligned so that a
    // label before a long blank does not spread over the column.
    static Pdf::BlockPtr signatureLine(const QString& text, bool bold = false);
    // A centred bold 12 pt heading, 10 pt above and 5 pt below.
    static Pdf::BlockPtr section(const QString& text);
    // A centred paragraph (titles and reference lines).
    static Pdf::BlockPtr centred(const QString& text, double fontSize, bool bold = true);
    // The city at the left edge, the contract's date at the right edge.
    Pdf::BlockPtr headerRow() const;
    // The city at the left edge, `date` at the right edge.
    Pdf::BlockPtr headerRow(const QString& date) const;
    // The two party columns side by side, 20 pt apart, standing on their bottom edge so
    // the signature lines are level.
    static Pdf::BlockPtr signatureRow(QList<Pdf::BlockPtr> contractor, QList<Pdf::BlockPtr> client);
    // The contractor's column of the main contracts' signature row: name, the filled
    // requisites, address and the signature over the responsible person.
    QList<Pdf::BlockPtr> contractorSignatureColumn() const;
    // The printed lines of a text list: headings, clauses and items.
    static QList<Pdf::BlockPtr> lines(
        const QList<ContractTexts::Line>& lines, const QString& address, const QString& term, const QString& percent);

    // A text that holds a value: present and not empty.
    static bool filled(const std::optional<QString>& text);
    static QString orBlank(const std::optional<QString>& text, const QString& blank);

    QString getContractNumber() const;
    QString getCity() const;
    QString getContractDateString() const;
    QString getWorkingDays() const;
    QString getPrepaymentPercent() const;
    QString getObjectAddress() const;
    bool hasPassportDetails() const;
    QString getPassportLine() const;
    QString getPassportIssued() const;
    QString getPassportDate() const;
    QString getPassportCode() const;
    static QString shortenName(const QString& name);
    QString getClientShortName() const;
    QString getCompanyShortName() const;
    QString getCompanyResponsiblePerson() const;
    // The label of the company's registration number in the contractor's requisites:
    // "ОГРН " for a limited company (the test the party phrases make on its name),
    // "ОГРНИП " for an entrepreneur.
    QString getContractorOgrnPrefix() const;

    // The term with its day word: " дней" follows the blank and a term ending in a
    // day kind ("календарных", "рабочих"); a term that names its own unit ("30
    // календарных дней", "2 недели") stands as typed.
    static QString termWithDays(const QString& term);
    // A bare whole number gets a blank and the day kind of `dayType`; a text naming
    // days ("дн", "календарн", "рабочи", any case) or any other text stays as typed.
    static QString withDayKind(const QString& term, const QString& dayType);

    // The agreements' pieces: the main contract's date (or its blank), the party
    // phrases and the client's signature name.
    QString getContractDate() const;
    QString getContractorIntro() const;
    QString getAgreementClientIntro() const;
    QString getAgreementClientSignatureName() const;
    QString getPassportDateCapital() const;

protected:
    ContractInputs m_in;
};
