/*
 * Holds the wording of the rework agreement as fragments that the PDF generator joins or fills in.
 * Sentence parts carry their own commas and spaces at the ends, so they are concatenated without
 * separators and must keep them when edited. Clauses with "%1" or "%2" go through QString::arg,
 * and the blanks stand in where a value is empty.
 */
#pragma once

#include <QString>

// Every fixed text of the rework agreement, in the order it is printed, so the
// wording can be read and reviewed in one place. "%1" is the contract reference
// ("№ <number> от <date>"), or what the line names.
namespace ReworkAgreementTexts {

inline const QString kTitle = QStringLiteral("ДОПОЛНИТЕЛЬНОЕ СОГЛАШЕНИЕ");
// Carries no space of its own: number 5 is appended directly, and the title reads "№5 о
// дополнительных работах".
inline const QString kNumberSign = QStringLiteral("№");
// After the rework's number: the subject that tells the agreement from the one on the
// term of the works.
inline const QString kSubject = QStringLiteral(" о дополнительных работах");
// %1: the contract reference.
inline const QString kContractLine = QStringLiteral("к Договору подряда %1");
// Follows a date that ends in its year, hence the leading space. It serves both the agreement's
// own date and the contract date written with the month in words.
inline const QString kYearMark = QStringLiteral(" г.");

// The parties.
inline const QString kContractorWord = QStringLiteral("Подрядчик");
// Used twice: as the role above the client's signature, and in place of the name in the parties
// sentence when the client has none.
inline const QString kClientWord = QStringLiteral("Заказчик");
inline const QString kDirectorBlank = QStringLiteral("_____________________________"); // 29
// Printed inside the brackets opened by kRegistrationByInn.
inline const QString kInnBlank = QStringLiteral("_____________"); // 13
// Stands between a company's name and its director; the trailing space separates the director's
// name or the blank.
inline const QString kByDirector = QStringLiteral(", в лице директора ");
// "действующего" agrees with the director just named, "именуемое" with the company, so this ending
// fits only after kByDirector and the person.
inline const QString kContractorByCharter
    = QStringLiteral(", действующего на основании Устава, именуемое в дальнейшем «Подрядчик»");
inline const QString kClientByCharter
    = QStringLiteral(", действующего на основании Устава, именуемое в дальнейшем «Заказчик»");
// The masculine counterpart for a party that acts in its own name: no director is named, and the
// text of the basis follows.
inline const QString kActingOn = QStringLiteral(", действующий на основании ");
inline const QString kContractorNamed = QStringLiteral(", именуемый в дальнейшем «Подрядчик»");
inline const QString kClientNamed = QStringLiteral(", именуемый в дальнейшем «Заказчик»");
// Opens a bracket that the caller closes after the number; the same holds for the OGRN text below.
inline const QString kRegistrationByInn = QStringLiteral("Свидетельства о государственной регистрации (ИНН ");
inline const QString kRegistrationByOgrn = QStringLiteral("Свидетельства о государственной регистрации (ОГРН ");
// Replaces the whole basis when the client's OGRN is empty. It opens no bracket, so none is added
// after it.
inline const QString kRegistrationBlank
    = QStringLiteral("Свидетельства о государственной регистрации _______ от __.__.____ ");
// For a client that is neither a company by its name nor a legal entity by the contract: the name
// is followed by this alone, without any basis.
inline const QString kPrivateClientNamed = QStringLiteral(", именуемый(-ая) в дальнейшем «Заказчик»");
// Joins the contractor's intro to the client's; kOtherSide then closes the sentence after the
// client.
inline const QString kOneSide = QStringLiteral(", с одной стороны, и ");
inline const QString kOtherSide
    = QStringLiteral(", с другой стороны, совместно именуемые «Стороны», заключили настоящее Дополнительное "
                     "соглашение (далее - «Соглашение») о нижеследующем:");

// Blanks for what is not filled in.
inline const QString kContractNumberBlank = QStringLiteral("___");
// Covers day, month and year and ends in "г." itself, so kYearMark must not be added to it.
inline const QString kContractDateBlank = QStringLiteral("«__» __________ 20__ г.");
inline const QString kCityPrefix = QStringLiteral("г. ");
// Includes the prefix, unlike a real city name, which is appended to kCityPrefix.
inline const QString kCityBlank = QStringLiteral("г. ________");

// Sections.
inline const QString kSection1 = QStringLiteral("1. ОСНОВАНИЕ ЗАКЛЮЧЕНИЯ СОГЛАШЕНИЯ");
inline const QString kClause11
    = QStringLiteral("1.1. В ходе выполнения работ по Договору подряда %1 возникла необходимость в выполнении "
                     "дополнительных работ, не предусмотренных первоначальным перечнем работ.");
// Ends in a colon because the three points below complete it; their bullets are part of the text,
// and they are printed with an indent.
inline const QString kClause12 = QStringLiteral("1.2. Заказчик подтверждает, что:");
inline const QString kClause12Necessary
    = QStringLiteral("• дополнительные работы необходимы для достижения результата работ;");
inline const QString kClause12Informed
    = QStringLiteral("• ему известны объем, стоимость и сроки выполнения дополнительных работ;");
inline const QString kClause12Voluntary
    = QStringLiteral("• он соглашается на выполнение дополнительных работ добровольно, без какого-либо принуждения.");

inline const QString kSection2 = QStringLiteral("2. ПЕРЕЧЕНЬ ДОПОЛНИТЕЛЬНЫХ РАБОТ");

inline const QString kSection3 = QStringLiteral("3. СТОИМОСТЬ И ПОРЯДОК ОПЛАТЫ");
// Followed by the amount (see ReworkPdfGenerator::totalClauseAmount).
inline const QString kClause31
    = QStringLiteral("3.1. Общая стоимость дополнительных работ по настоящему Соглашению составляет: ");
// The agreement's amounts are in roubles; the words take the form of their number.
inline const QString kCurrencyCode = QStringLiteral("RUR");
inline const QString kClause32
    = QStringLiteral("3.2. Заказчик оплачивает дополнительные работы после подписания настоящего Соглашения "
                     "в соответствии с фактически выполненным объемом работ.");
// A clause without a placeholder: it is printed as it stands, and a "%1" added here would appear
// literally.
inline const QString kClause33 = QStringLiteral(
    "3.3. Подрядчик вправе не приступать к выполнению дополнительных работ до поступления согласованной оплаты.");

inline const QString kSection4 = QStringLiteral("4. СРОКИ ВЫПОЛНЕНИЯ И ВЛИЯНИЕ НА ОБЩИЙ СРОК РАБОТ");
// %1: the contract reference; %2: the deadline text ("7 (семь) рабочих дней").
inline const QString kClause41
    = QStringLiteral("4.1. Стороны согласовали, что в связи с выполнением дополнительных работ общий срок "
                     "выполнения работ по Договору подряда %1 увеличивается на %2.");
// Printed directly after clause 4.1, whose extended term it relies on.
inline const QString kClause42
    = QStringLiteral("4.2. Заказчик не предъявляет Подрядчику требований об уплате неустойки (пени, штрафа) "
                     "за просрочку, вызванную выполнением дополнительных работ.");

inline const QString kSection5 = QStringLiteral("5. ПРИЕМКА ДОПОЛНИТЕЛЬНЫХ РАБОТ");
// The reference ends in "г." when the date is known, so it never closes a sentence.
inline const QString kClause51 = QStringLiteral("5.1. Приемка дополнительных работ осуществляется в порядке, "
                                                "установленном Договором подряда %1 для приемки работ.");
inline const QString kClause52
    = QStringLiteral("5.2. При уклонении Заказчика от приемки дополнительных работ Подрядчик вправе составить "
                     "односторонний акт, который подтверждает выполнение работ (статья 720 Гражданского кодекса "
                     "Российской Федерации).");

inline const QString kSection6 = QStringLiteral("6. ПРОЧИЕ УСЛОВИЯ");
// Takes the contract reference in the middle of the sentence, as clause 6.2 does, so the text
// after it must read on from a date or a blank.
inline const QString kClause61 = QStringLiteral("6.1. Настоящее Соглашение является неотъемлемой частью Договора "
                                                "подряда %1 и имеет равную с ним юридическую силу.");
inline const QString kClause62
    = QStringLiteral("6.2. Во всем остальном, что не предусмотрено настоящим Соглашением, Стороны руководствуются "
                     "Договором подряда %1 и законодательством Российской Федерации.");
inline const QString kClause63 = QStringLiteral("6.3. Настоящее Соглашение составлено в двух экземплярах, имеющих "
                                                "равную юридическую силу, по одному для каждой из Сторон.");

inline const QString kSection7 = QStringLiteral("7. ПОДПИСИ СТОРОН");

// The works table.
inline const QString kColumnNumber = QStringLiteral("№");
inline const QString kColumnName = QStringLiteral("Наименование работ");
inline const QString kColumnUnit = QStringLiteral("Ед.изм.");
inline const QString kColumnCount = QStringLiteral("Кол-во");
inline const QString kColumnPrice = QStringLiteral("Цена");
inline const QString kColumnSum = QStringLiteral("Сумма");
// Heads the works that name no room, and also those whose room is not found or has no title.
inline const QString kNoRoom = QStringLiteral("Без комнаты");
// First of two closing rows when the tax is inside the prices; kTaxIncluded names the share
// contained in it.
inline const QString kTotalWithTax = QStringLiteral("Итого (в т.ч. налог):");
// %1: the percent.
inline const QString kTaxIncluded = QStringLiteral("В т.ч. налог (%1%):");
// First of three closing rows when the tax comes on top: net sum, tax, and kToPay with both
// together.
inline const QString kTotalWithoutTax = QStringLiteral("Итого без налога:");
// Just "%1" is replaced; the percent sign after it stays, so a rate text of 20 gives "Налог
// (20%):".
inline const QString kTax = QStringLiteral("Налог (%1%):");
inline const QString kToPay = QStringLiteral("Всего к оплате:");
// The single closing row when no tax is charged.
inline const QString kTotal = QStringLiteral("Итого общее:");

// Signatures.
inline const QString kSignatureLine = QStringLiteral("_________________"); // 17
inline const QString kSignatureSlash = QStringLiteral("/");
// The leading spaces shift the small caption to the right beneath the signature line.
inline const QString kSignatureCaption = QStringLiteral("       (подпись)");

} // namespace ReworkAgreementTexts
