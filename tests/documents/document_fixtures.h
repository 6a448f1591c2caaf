#pragma once

#include "constants/constants.h"
#include "core/helpers/generators/document_texts.h"
#include "core/helpers/generators/estimate/estimate_generator.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "core/helpers/zip_archive.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "l10n/system_locale.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

// Small estimate and act fixtures and readers of the written files.
namespace DocFixtures {

inline const QString kSection = QStringLiteral("sec-1");

// Documents in one language with its number formats; restored when the test ends.
class LocalisedDocuments : public ::testing::Test {
protected:
    // `locale` as the system names it ("ru-RU"); its first two letters are the language.
    explicit LocalisedDocuments(QString locale)
        : m_locale(std::move(locale))
    {
    }
    void SetUp() override
    {
        resetProcessSettings();
        setSystemPreferredLocales(QStringList {m_locale});
        setLanguageShortening(m_locale.left(2));
        NumberHelper::updateFormat();
        Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    }
    void TearDown() override
    {
        setSystemPreferredLocales(std::nullopt);
        resetProcessSettings();
        NumberHelper::updateFormat();
    }

private:
    QString m_locale;
};

// English documents with English number formats.
class EnglishDocuments : public LocalisedDocuments {
protected:
    EnglishDocuments()
        : LocalisedDocuments(QStringLiteral("en-US"))
    {
    }
};

// Russian documents with Russian number formats ("1 234,50").
class RussianDocuments : public LocalisedDocuments {
protected:
    RussianDocuments()
        : LocalisedDocuments(QStringLiteral("ru-RU"))
    {
    }
    // No-break blanks (the Russian digit grouping) as plain ones.
    static QString folded(QString text)
    {
        return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    }
    // A number as the documents print it, its blanks folded.
    static QString figure(double value) { return folded(NumberHelper::formatter().format(value)); }
};

inline WorkEntity work(qint64 id, qint64 room, const QString& title, double count, double price, qint64 step = 0)
{
    WorkFields f;
    f.id = id;
    f.room = room;
    f.title = title;
    f.applicability = 1;
    f.applicability_uuid = kSection;
    f.measurement = 1;
    f.count = count;
    f.price = price;
    f.step = step;
    return WorkEntity(f);
}

inline RoomEntity room(qint64 id, const QString& title)
{
    RoomFields f;
    f.id = id;
    f.title = title;
    return RoomEntity(f);
}

inline QList<SettingApplicabilityEntity> sections()
{
    return {SettingApplicabilityEntity(QStringLiteral("Walls"), std::nullopt, 1, kSection)};
}

inline ProjectEntity project(qint64 percent, qint64 percentMaterial, double workSum)
{
    ProjectEntity p;
    p.id = 7;
    p.title = QStringLiteral("Flat");
    p.street = QStringLiteral("Main st");
    p.house = QStringLiteral("5");
    p.percent = percent;
    p.percentExec = 0;
    p.percentMaterial = percentMaterial;
    p.boostCoefficient = 0;
    p.workSum = workSum;
    p.contractNum = QStringLiteral("12");
    p.contractDate = QStringLiteral("01.02.2026");
    p.clientName = QStringLiteral("Ivan Petrov");
    return p;
}

inline DocumentInputs inputs()
{
    DocumentInputs in;
    in.settings.title = QStringLiteral("Build Co");
    in.settings.responsiblePerson = QStringLiteral("Smith John Robert");
    in.settings.phone = QStringLiteral("+100");
    in.settings.inn = QStringLiteral("7701");
    UserEntity user;
    user.id = 1;
    user.name = QStringLiteral("Anna");
    in.user = user;
    in.languageCode = QStringLiteral("en");
    in.today = QDate(2026, 3, 4);
    return in;
}

// One room: works 1000 x 1 and 200 x 1, a material 2 x 300; 10 % off works, 5 % off
// materials, 20 % tax on top (or included in the prices).
inline EstimateGenerator oneRoomEstimate(bool withLongList = false, bool taxIncludedInPrice = false)
{
    QList<WorkEntity> works
        = {work(1, 1, QStringLiteral("Plaster"), 1, 1000), work(2, 1, QStringLiteral("Paint"), 1, 200)};
    double workSum = 1200;
    if (withLongList)
        for (int i = 0; i < 200; ++i) {
            works << work(10 + i, 1,
                QStringLiteral("Line %1, plastering of walls along beacons with a machine").arg(i + 1), 1, 10);
            workSum += 10;
        }
    MaterialFields m;
    m.room = 1;
    m.title = QStringLiteral("Primer");
    m.unit = QStringLiteral("ШТ");
    m.count = 2;
    m.price = 300;
    EstimateGenerator::Options options;
    options.withMaterials = true;
    options.includeTax = true;
    options.taxPercent = 20;
    options.taxIncludedInPrice = taxIncludedInPrice;
    return EstimateGenerator(project(10, 5, workSum), {room(1, QStringLiteral("Kitchen"))}, {}, works,
        {MaterialEntity(m)}, options, QDir(), sections(), {});
}

// A copy of a written document in the shot folder, to read by eye when shots are
// asked for (TARVIK_SHOT_DIR).
inline void keepForReading(const QByteArray& bytes, const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVIK_SHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QFile copy(QDir(folder).filePath(name));
    if (copy.open(QIODevice::WriteOnly))
        copy.write(bytes);
}

// The text layer of each page of a PDF document (none when it cannot be read).
inline QStringList pdfPages(const QByteArray& bytes)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.pdf")));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    QPdfDocument doc;
    if (doc.load(file.fileName()) != QPdfDocument::Error::None)
        return {};
    QStringList pages;
    for (int i = 0; i < doc.pageCount(); ++i)
        pages << doc.getAllText(i).text();
    return pages;
}

// The text of a PDF document, blanks folded.
inline QString pdfText(const QByteArray& bytes)
{
    QString text;
    for (const QString& page : pdfPages(bytes))
        text += page + QLatin1Char(' ');
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// The lines of a PDF document's text layer, page after page, no-break blanks folded
// into plain ones.
inline QStringList pdfTextLines(const QByteArray& bytes)
{
    QStringList lines;
    for (const QString& page : pdfPages(bytes))
        for (QString line : page.split(QRegularExpression(QStringLiteral("[\\r\\n]+"))))
            if (!line.trimmed().isEmpty())
                lines
                    << line.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' ')).trimmed();
    return lines;
}

// The entries of an xlsx (zip) file by name.
inline QHash<QString, QByteArray> unzip(const QByteArray& bytes)
{
    QHash<QString, QByteArray> out;
    const ZipArchive zip(bytes);
    for (const QString& name : zip.names())
        out.insert(name, zip.read(name, 64 * 1024 * 1024));
    return out;
}

// A worksheet read back: cell texts (shared strings resolved), formulas, cached
// values, style ids, merges and column widths.
struct Sheet {
    QHash<QString, QString> value; // "A12" -> text or number as written
    QHash<QString, QString> formula;
    QHash<QString, int> styleOf;
    QStringList merges;
    QList<QXmlStreamAttributes> columns;
    QString name;
    QString styles;
    QString drawing;

    static Sheet read(const QByteArray& xlsx)
    {
        Sheet sheet;
        const auto files = unzip(xlsx);
        QStringList strings;
        QXmlStreamReader ss(files.value(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!ss.atEnd()) {
            ss.readNext();
            if (ss.isStartElement() && ss.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (ss.isStartElement() && ss.name() == QLatin1String("t") && inSi) {
                current += ss.readElementText();
            } else if (ss.isEndElement() && ss.name() == QLatin1String("si")) {
                strings << current;
                inSi = false;
            }
        }
        QXmlStreamReader wb(files.value(QStringLiteral("xl/workbook.xml")));
        while (!wb.atEnd())
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet"))
                sheet.name = wb.attributes().value(QLatin1String("name")).toString();
        QXmlStreamReader r(files.value(QStringLiteral("xl/worksheets/sheet1.xml")));
        QString ref;
        QString type;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            const auto name = r.name();
            if (name == QLatin1String("col")) {
                sheet.columns << r.attributes();
            } else if (name == QLatin1String("mergeCell")) {
                sheet.merges << r.attributes().value(QLatin1String("ref")).toString();
            } else if (name == QLatin1String("c")) {
                ref = r.attributes().value(QLatin1String("r")).toString();
                type = r.attributes().value(QLatin1String("t")).toString();
                sheet.styleOf.insert(ref, r.attributes().value(QLatin1String("s")).toInt());
            } else if (name == QLatin1String("f")) {
                sheet.formula.insert(ref, r.readElementText());
            } else if (name == QLatin1String("v")) {
                const QString v = r.readElementText();
                sheet.value.insert(ref, type == QLatin1String("s") ? strings.value(v.toInt()) : v);
            }
        }
        sheet.styles = QString::fromUtf8(files.value(QStringLiteral("xl/styles.xml")));
        sheet.drawing = QString::fromUtf8(files.value(QStringLiteral("xl/drawings/drawing1.xml")));
        return sheet;
    }

    // Every text of the sheet, for "is shown somewhere" checks.
    QStringList texts() const { return value.values(); }
};

} // namespace DocFixtures
