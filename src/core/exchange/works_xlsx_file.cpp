/*
 * Writes the works catalogue into an xlsx workbook and reads such a workbook back as work models
 * for an import. Writing goes through libxlsxwriter into a temporary file whose bytes are
 * returned; reading takes text cells from XlsxReader and hands materials to the planner before
 * works are built. Rows refer to each other by text cells holding 1-based row numbers, so the row
 * arithmetic of write and the row keys of read must agree. Both directions name sheets through
 * sheetNames, which is how a sheet finds its section again. Refused files and bad numbers stop the
 * import with WorksImportError, while a bad link is logged and skipped.
 */
#include "core/exchange/works_xlsx_file.h"

#include "core/exchange/works_import_planner.h"
#include "core/exchange/xlsx_reader.h"
#include "core/helpers/xlsx_grid_writer.h"
#include "ground/c_numeric_locale.h"
#include "ground/date_time_value.h"
#include "ground/uuid_generator.h"
#include "l10n/app_localizations.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <charconv>
#include <stdexcept>

namespace {

// These words are both written to cells and compared on reading, so changing one stops workbooks
// saved earlier from being understood.
const QString kMaterials = QString::fromUtf16(WorksXlsxFile::kMaterialsSheet);
const QString kLists = QString::fromUtf16(WorksXlsxFile::kListsSheet);
const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");
const QString kDemolition = QStringLiteral("Демонтаж");
const QString kInstallation = QStringLiteral("Монтаж");
constexpr int kMaxSheetName = 31;
// Columns 0 to 9 hold the fixed fields, in step with the ten headers in write. From here on a row
// holds as many link cells as it needs.
constexpr int kFirstLinkColumn = 10; // K

// An unset flag counts as no; 1 and above count as yes.
QString yesNo(const std::optional<qint64>& flag)
{
    return flag.value_or(0) >= 1 ? kYes : kNo;
}

// An unset index, or one outside the list, gives an empty string, which text() then leaves out of
// the sheet.
QString listEntry(const QStringList& list, const std::optional<qint64>& index)
{
    return index && *index >= 0 && *index < list.size() ? list[static_cast<int>(*index)] : QString();
}

// Owns the library's workbook. The normal path ends with close(), which writes the file and
// reports failure; the destructor covers the case where an exception leaves write() early.
class Workbook {
public:
    explicit Workbook(const QString& path)
        : m_book(workbook_new(QFile::encodeName(path).constData()))
    {
        if (!m_book)
            throw std::runtime_error("the workbook cannot be created");
    }
    ~Workbook()
    {
        // An unwritten workbook is closed only to free it; its file is thrown away.
        if (m_book)
            workbook_close(m_book);
    }
    // The sheet belongs to the workbook and is freed with it. The library refuses a name that is
    // too long, holds forbidden characters or is already taken, so section names have to come
    // through sheetNames.
    lxw_worksheet* sheet(const QString& name)
    {
        lxw_worksheet* sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
        if (!sheet)
            throw std::runtime_error("a sheet cannot be added: " + name.toStdString());
        return sheet;
    }
    // The library prints the workbook's numbers as it writes the parts out, here.
    void close()
    {
        const CNumericLocale numbers;
        const lxw_error error = workbook_close(m_book);
        // Closing frees the workbook even when it fails, so the pointer is cleared before the
        // error is thrown; otherwise the destructor would close it a second time.
        m_book = nullptr;
        if (error != LXW_NO_ERROR)
            throw std::runtime_error(std::string("the workbook cannot be written: ") + lxw_strerror(error));
    }

private:
    lxw_workbook* m_book;
};

// Row and column count from zero here, while link texts and XlsxReader row keys count rows from
// one. An empty value creates no cell.
void text(lxw_worksheet* sheet, int row, int column, const QString& value)
{
    if (!value.isEmpty())
        worksheet_write_string(
            sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value.toUtf8().constData(), nullptr);
}

void number(lxw_worksheet* sheet, int row, int column, double value)
{
    worksheet_write_number(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value, nullptr);
}

// A cell read as a number: "," taken as the point; empty reads as 0.
double cellNumber(const QString& cell, const QString& where, const AppLocalizations& l)
{
    const QString trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    // The comma is a decimal point, not a thousands separator: "12,5" gives 12.5, and "1,234.5"
    // becomes "1.234.5" and is refused.
    const double value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw WorksImportError(l.works_exchange_not_number(where, trimmed).toStdString());
    return value;
}

// What is wrong with a workbook the reader refused, for the user.
QString unreadableBook(const XlsxReadError& e, const AppLocalizations& l)
{
    using Fault = XlsxReadError::Fault;
    // There is no default branch, so a compiler can warn when a new fault is left out. NotWorkbook
    // leaves the switch for the general message at the end.
    switch (e.fault) {
    case Fault::NotWorkbook:
        break;
    case Fault::MissingPart:
        return l.works_exchange_book_part_missing(e.where);
    case Fault::DamagedPart:
        return l.works_exchange_book_part_damaged(e.where);
    case Fault::MalformedPart:
        return l.works_exchange_book_part_malformed(e.where);
    case Fault::MalformedSheet:
        return l.works_exchange_sheet_malformed(e.where);
    case Fault::RowOutOfRange:
        return l.works_exchange_sheet_row_out_of_range(e.where, QString::number(XlsxReader::kMaxRow));
    case Fault::ColumnOutOfRange:
        return l.works_exchange_sheet_column_out_of_range(e.where);
    case Fault::MissingSharedString:
        return l.works_exchange_sheet_missing_text(e.where);
    case Fault::SheetWithoutPart:
        return l.works_exchange_sheet_without_part(e.where);
    case Fault::NotANumber:
        return l.works_exchange_not_number(e.where, e.value);
    case Fault::TooLarge:
        // The limit is held in bytes and shown in units of 1024 * 1024, rounded down.
        return l.works_exchange_book_too_large(QString::number(XlsxReader::Limits {}.maxUnpackedBytes / (1024 * 1024)));
    }
    return l.works_exchange_not_xlsx();
}

} // namespace

// Without a precision, to_chars gives the shortest digits that read back exactly. Fixed notation
// matters because the norm link pattern in read takes no exponent: 1e-7 must come out as
// 0.0000001, and 5 comes out as 5.0.
QString WorksXlsxFile::numberText(double value)
{
    // The longest fixed forms of a double take a little over 320 characters, sign included, so the
    // buffer has room and the error code need not be looked at.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// The result depends on the order of the titles as well as on their text, so read can match sheets
// to sections when it passes the same titles in the same order.
QStringList WorksXlsxFile::sheetNames(const QStringList& titles)
{
    // Names are compared case-folded because a workbook cannot hold two sheets whose names differ
    // just by case. The fixed names are taken from the start, so a section with such a title gets
    // a suffix.
    QSet<QString> used {kMaterials.toCaseFolded(), kLists.toCaseFolded()};
    QStringList names;
    for (const QString& title : titles) {
        const QString base = XlsxGridWriter::validSheetName(title);
        QString name = base;
        // The count restarts at 2 for each title and climbs past names in use: the third "Стены"
        // finds " (2)" taken and gets " (3)".
        for (int n = 2; used.contains(name.toCaseFolded()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            // The base is shortened to make room for the suffix. A base of 31 characters keeps its
            // first 27 before " (2)", and the name stays at 31.
            name = base.left(kMaxSheetName - suffix.size()) + suffix;
        }
        used.insert(name.toCaseFolded());
        names << name;
    }
    return names;
}

// Works are placed by section uuid, in the order they come in. A section with no works still gets
// a sheet with its header row.
QByteArray WorksXlsxFile::write(const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkModel>& works,
    const QList<SettingStepEntity>& steps, const QStringList& workUnits, const QStringList& materialUnits)
{
    QHash<qint64, QString> stageTitles;
    for (const SettingStepEntity& step : steps)
        if (step.id)
            stageTitles.insert(*step.id, step.title.value_or(QString()));
    // Holds pointers into works, which stays unchanged for the whole call. Works without a section
    // uuid are gathered under the empty string.
    QHash<QString, QList<const SettingWorkModel*>> bySection;
    for (const SettingWorkModel& work : works)
        bySection[work.applicability_uuid.value_or(QString())].push_back(&work);
    QStringList titles;
    for (const SettingApplicabilityEntity& section : sections)
        titles << section.title.value_or(QString());
    const QStringList names = sheetNames(titles);

    // Declared before the workbook so that it is destroyed after it: the library has let go of the
    // file by the time the folder is removed.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder for the workbook");
    const QString path = folder.filePath(QStringLiteral("works.xlsx"));
    Workbook book(path);
    // Gathers one entry per written norm across the sections, without merging equal materials. The
    // position in this list fixes the row on the materials sheet, so its order must not change
    // once links have been written.
    QList<const SettingMaterialFields*> lines;
    static const QStringList headers {QStringLiteral("Тип"), QStringLiteral("Наименование"), QStringLiteral("Ед. изм."),
        QStringLiteral("Этап"), QStringLiteral("Группа?"), QStringLiteral("Цена"), QStringLiteral("Цена исполнителя"),
        QStringLiteral("ТОП-10"), QStringLiteral("Подоконник?"), QStringLiteral("UUID")};
    for (int s = 0; s < sections.size(); ++s) {
        lxw_worksheet* sheet = book.sheet(names[s]);
        for (int c = 0; c < headers.size(); ++c)
            text(sheet, 0, c, headers[c]);
        const QList<const SettingWorkModel*> sheetWorks = bySection.value(sections[s].uuid.value_or(QString()));
        QHash<qint64, int> rowOf; // work id -> sheet row number
        // The row numbers are gathered in a pass of their own, since a work may have a member
        // further down the sheet. Index 0 sits on row 2, below the header.
        for (int i = 0; i < sheetWorks.size(); ++i)
            if (sheetWorks[i]->id)
                rowOf.insert(*sheetWorks[i]->id, i + 2);
        for (int i = 0; i < sheetWorks.size(); ++i) {
            const SettingWorkModel& work = *sheetWorks[i];
            const int row = i + 1;
            text(sheet, row, 0, work.type.value_or(0) == 1 ? kDemolition : kInstallation);
            text(sheet, row, 1, work.title.value_or(QString()));
            text(sheet, row, 2, listEntry(workUnits, work.measurement));
            text(sheet, row, 3, work.step ? stageTitles.value(*work.step) : QString());
            text(sheet, row, 4, yesNo(work.isGroup));
            number(sheet, row, 5, work.price.value_or(0.0));
            number(sheet, row, 6, work.priceExec.value_or(0.0));
            text(sheet, row, 7, yesNo(work.isTop));
            text(sheet, row, 8, yesNo(work.sill));
            text(sheet, row, 9, work.uuid.value_or(QString()));
            int column = kFirstLinkColumn;
            for (const SettingWorkGroupModel& member : work.groups) {
                // The map covers this sheet alone, so a member in another section, or one without
                // an id, gives 0. No link is written then and the column does not advance, which
                // leaves no gap among the links.
                const int memberRow = member.settingWork ? rowOf.value(*member.settingWork) : 0;
                if (memberRow > 0)
                    text(sheet, row, column++, QStringLiteral("Работа: %1").arg(memberRow));
            }
            for (const SettingWorkMaterialModel& norm : work.materials) {
                if (!norm.settingMaterialObject)
                    continue;
                // The line is added first and the link built from the new size: the first norm
                // makes the size 1 and points to row 2, where the loop over the lines puts it. The
                // third norm, with consumption 0.5 and unit 1, reads "Материал: 4, Расход:
                // 0.5/1.0".
                lines.push_back(&*norm.settingMaterialObject);
                text(sheet, row, column++,
                    QStringLiteral("Материал: %1, Расход: %2/%3")
                        .arg(lines.size() + 1)
                        .arg(numberText(norm.consumption.value_or(0.0)), numberText(norm.unit.value_or(0.0))));
            }
        }
    }

    // Added after the section sheets because its rows come from the lines gathered there. Its
    // first row stays empty, and read skips rows below 2 to match.
    lxw_worksheet* materials = book.sheet(kMaterials);
    for (int i = 0; i < lines.size(); ++i) {
        const SettingMaterialFields& material = *lines[i];
        const int row = i + 1;
        text(materials, row, 0, material.title.value_or(QString()));
        const QString unit = material.unit.value_or(QString());
        // The material's own unit text wins; the unit list is a fallback for materials that carry
        // just an index.
        text(materials, row, 1, unit.isEmpty() ? listEntry(materialUnits, material.measurement) : unit);
        // An unset price leaves the cell empty, and read turns an empty price cell into 0.
        if (material.price)
            number(materials, row, 2, *material.price);
    }
    // These lists are for the person editing the workbook. Read passes over this sheet and takes
    // the unit names from its arguments.
    lxw_worksheet* lists = book.sheet(kLists);
    text(lists, 0, 0, QStringLiteral("Ед. изм. работ"));
    for (int i = 0; i < workUnits.size(); ++i)
        text(lists, i + 1, 0, workUnits[i]);
    text(lists, 0, 1, QStringLiteral("Ед. изм. материалов"));
    for (int i = 0; i < materialUnits.size(); ++i)
        text(lists, i + 1, 1, materialUnits[i]);
    // The library puts the file together on closing, so this has to come before the file is opened
    // below.
    book.close();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the written workbook cannot be read back");
    return file.readAll();
}

// Works in a fixed order: materials first, then for each section sheet its rows, then the links of
// those rows. Each step looks up what the one before it stored.
QList<SettingWorkModel> WorksXlsxFile::read(const QByteArray& bytes, WorksImportPlanner& planner,
    const QStringList& workUnits, const QStringList& materialUnits)
{
    QList<XlsxReader::Sheet> sheets;
    try {
        sheets = XlsxReader::read(bytes);
    } catch (const XlsxTooLargeError& e) {
        // The log gets the reader's technical message, while the user gets a translated one. An
        // empty sheet name means that the cap for the whole workbook was passed, not the cap of
        // one sheet.
        planner.log(QStringLiteral("Stop: ") + QString::fromUtf8(e.what()));
        const AppLocalizations& l = planner.texts();
        const QString limit = QString::number(e.limit);
        const QString text = e.sheet.isEmpty()
            ? (e.rows ? l.works_exchange_book_too_many_rows(limit) : l.works_exchange_book_too_many_cells(limit))
            : (e.rows ? l.works_exchange_sheet_too_many_rows(e.sheet, limit)
                      : l.works_exchange_sheet_too_many_cells(e.sheet, limit));
        throw WorksImportError(text.toStdString());
    } catch (const XlsxReadError& e) {
        planner.log(QStringLiteral("Stop: not a workbook: ") + QString::fromUtf8(e.what()));
        throw WorksImportError(unreadableBook(e, planner.texts()).toStdString());
    }

    planner.busy(planner.texts().works_exchange_busy_matching());
    QHash<QString, qint64> stageIds;
    // Stages are matched by exact title. When two steps share a title, the later one replaces the
    // earlier.
    for (const SettingStepEntity& step : planner.snapshot().steps)
        if (step.id && step.title)
            stageIds.insert(*step.title, *step.id);
    QHash<QString, int> unitIndex;
    // Runs backwards so that the first of several equal names wins, as an insert replaces the
    // earlier entry: with "м", "шт", "м" the name "м" ends up at 0.
    for (int i = workUnits.size() - 1; i >= 0; --i)
        unitIndex.insert(workUnits[i], i);
    QStringList titles;
    for (const SettingApplicabilityEntity& section : planner.sections())
        titles << section.title.value_or(QString());
    const QStringList names = sheetNames(titles);
    QHash<QString, QString> sectionBySheet;
    // Keys are case-folded as in sheetNames, so a sheet still finds its section after a change of
    // case in its name.
    for (int i = 0; i < names.size(); ++i)
        sectionBySheet.insert(names[i].toCaseFolded(), planner.sections()[i].uuid.value_or(QString()));

    // Materials: sheet row number -> planner material.
    QHash<int, int> materialOfRow;
    // Searches for the materials sheet before reading works, so its place among the tabs does not
    // matter.
    for (const XlsxReader::Sheet& sheet : sheets) {
        if (sheet.name != kMaterials)
            continue;
        for (auto row = sheet.rows.constBegin(); row != sheet.rows.constEnd(); ++row) {
            if (row.key() < 2)
                continue;
            const QString title = row->value(0).trimmed();
            // A line without a title gets no entry, so a link to that row is later logged and
            // skipped.
            if (title.isEmpty())
                continue;
            const QString unit = row->value(1);
            // The unit must match a list name exactly. If it does not, the planner gets the unit
            // text with no index.
            const qsizetype measurement = materialUnits.indexOf(unit);
            // The error names the sheet and cell: row 5 with zero-based column 2 gives "C5".
            const double price = cellNumber(
                row->value(2), kMaterials + QStringLiteral(", ") + XlsxReader::cellName(row.key(), 2), planner.texts());
            materialOfRow.insert(row.key(),
                planner.materialForLine(
                    title, unit, measurement >= 0 ? std::optional<qint64>(measurement) : std::nullopt, price));
        }
    }

    static const QRegularExpression memberLink(QStringLiteral("^Работа: (\\d+)$"));
    static const QRegularExpression normLink(
        QStringLiteral("^Материал: (\\d+), Расход: (-?\\d+(?:[.,]\\d+)?)/(-?\\d+(?:[.,]\\d+)?)$"));
    QList<SettingWorkModel> works;
    for (const XlsxReader::Sheet& sheet : sheets) {
        if (sheet.name == kMaterials || sheet.name == kLists)
            continue;
        // A sheet that matches no section gives an empty uuid, and its works are still read.
        const QString section = sectionBySheet.value(sheet.name.toCaseFolded());
        // Stores indexes rather than pointers because works grows while rows are read, which can
        // move its elements.
        QHash<int, int> workOfRow; // sheet row -> index in works
        QList<int> rowsRead;
        bool header = true;
        for (auto row = sheet.rows.constBegin(); row != sheet.rows.constEnd(); ++row) {
            // The first stored row is taken as the header, whatever its number. The reader stores
            // no row without text, so blank rows above the header do not count.
            if (header) {
                header = false;
                continue;
            }
            SettingWorkModel work;
            work.applicability = 0;
            work.applicability_uuid = section;
            work.type = row->value(0).trimmed() == kDemolition ? 1 : 0;
            const QString title = row->value(1);
            // Checked before the prices are parsed, so a stray value in a row without a title
            // cannot refuse the whole file.
            if (title.trimmed().isEmpty()) {
                planner.log(QStringLiteral("Skip row without title: %1 %2").arg(sheet.name).arg(row.key()));
                continue;
            }
            work.title = title;
            const QString where = planner.texts().works_exchange_cell_place(sheet.name, title);
            // A unit or stage name that is not known reads as 0 and does not stop the import.
            work.measurement = unitIndex.value(row->value(2), 0);
            work.step = stageIds.value(row->value(3), 0);
            work.isGroup = row->value(4).trimmed() == kYes ? 1 : 0;
            work.price = cellNumber(row->value(5), where + XlsxReader::cellName(row.key(), 5), planner.texts());
            work.priceExec = cellNumber(row->value(6), where + XlsxReader::cellName(row.key(), 6), planner.texts());
            work.isTop = row->value(7).trimmed() == kYes ? 1 : 0;
            work.sill = row->value(8).trimmed() == kYes ? 1 : 0;
            const QString uuid = row->value(9).trimmed();
            if (!uuid.isEmpty())
                work.uuid = uuid;
            work.dateUpdate = DateTimeValue::now();
            // Recorded before the push, while the size still equals the index the work is about to
            // get.
            workOfRow.insert(row.key(), works.size());
            rowsRead << row.key();
            works.push_back(std::move(work));
        }

        // Links wait until the rows of this sheet are known, because a link may point to a row
        // below its own.
        for (int rowNumber : rowsRead) {
            const QMap<int, QString>& cells = sheet.rows[rowNumber];
            // This reference stays valid because nothing is added to works inside this loop.
            SettingWorkModel& work = works[workOfRow.value(rowNumber)];
            for (auto cell = cells.lowerBound(kFirstLinkColumn); cell != cells.constEnd(); ++cell) {
                const QString link = cell->trimmed();
                if (link.isEmpty())
                    continue;
                // A link that cannot be followed costs just that link: it is logged with its cell
                // and reason, and reading goes on.
                const auto skip = [&](const QString& why) {
                    planner.log(QStringLiteral("Skip link %1 %2: %3: %4")
                                    .arg(sheet.name, XlsxReader::cellName(rowNumber, cell.key()), why, link));
                };
                if (const auto member = memberLink.match(link); member.hasMatch()) {
                    // A number too large for int converts to 0, which is not a stored row, so the
                    // link is skipped like one to a missing row.
                    const int target = member.captured(1).toInt();
                    if (!workOfRow.contains(target)) {
                        skip(QStringLiteral("no work on that row"));
                        continue;
                    }
                    SettingWorkGroupModel group;
                    // The group gets a model of its own with a copy of the member's fields, not a
                    // pointer to the entry in works. Two works that list each other therefore do
                    // not own each other.
                    SettingWorkFields memberWork = works[workOfRow.value(target)];
                    group.settingWorkObj = std::make_shared<SettingWorkModel>();
                    static_cast<SettingWorkFields&>(*group.settingWorkObj) = memberWork;
                    // A link cell carries no uuid, so groups and norms get new ones on each read.
                    group.uuid = UuidGenerator::v4();
                    group.dateUpdate = DateTimeValue::now();
                    work.addGroup(std::move(group));
                } else if (const auto norm = normLink.match(link); norm.hasMatch()) {
                    const int line = norm.captured(1).toInt();
                    if (!materialOfRow.contains(line)) {
                        skip(QStringLiteral("no material on that line"));
                        continue;
                    }
                    SettingWorkMaterialModel material;
                    // The pattern has already let through just digits with one optional separator,
                    // so the conversion result is not checked here.
                    material.consumption = norm.captured(2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
                    material.unit = norm.captured(3).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
                    material.uuid = UuidGenerator::v4();
                    material.dateUpdate = DateTimeValue::now();
                    material.settingMaterialObject = planner.material(materialOfRow.value(line));
                    work.addMaterial(std::move(material));
                } else {
                    skip(QStringLiteral("not a link"));
                }
            }
        }
    }
    return works;
}
