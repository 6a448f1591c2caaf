// Hostile works files end in the import's error and change nothing; the file is read
// and the import planned away from the holder's thread.
#include "exchange_fixture.h"
#include "hostile_json.h"
#include "workbook_bytes.h"

#include <QMutex>
#include <QThread>

namespace {

// A sheet of works with one more row than a sheet may hold.
QByteArray overfullWorkbook()
{
    // Rows 2 to 100002 make 100001 data rows beside the header, against the cap of 100000 that the
    // expected message names.
    QByteArray rows = R"(<row r="1"><c r="B1" t="inlineStr"><is><t>Наименование</t></is></c></row>)";
    // One entry is about 60 bytes, so a single reservation avoids growing the array again and
    // again.
    rows.reserve(60 * 100002);
    for (int r = 2; r <= 100002; ++r)
        rows += "<row><c r=\"B" + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>w</t></is></c></row>";
    return workbookOf({QStringLiteral("Стены")}, {rows}, QByteArray());
}

// A workbook whose sheet says it unpacks to 250 MB (a zip bomb's claim).
QByteArray workbookClaiming250MB()
{
    const QByteArray workbook = R"(<workbook xmlns:r="r"><sheets><sheet name="Стены" sheetId="1" r:id="rId1"/>)"
                                R"(</sheets></workbook>)";
    const QByteArray rels = R"(<Relationships><Relationship Id="rId1" Type="t/worksheet" )"
                            R"(Target="worksheets/sheet1.xml"/></Relationships>)";
    // The true content is 35 bytes. Just the size declared below, 250 x 1024 x 1024 = 262144000,
    // is false, so the refusal has to come from the claim.
    const QByteArray sheet = "<worksheet><sheetData/></worksheet>";
    // The checksums match the real bytes, so the file cannot be refused for a damaged part before
    // its size is looked at.
    const auto crc = [](const QByteArray& b) {
        return quint32(crc32(0L, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
    };
    return zipEntries({
        {QStringLiteral("xl/workbook.xml"), workbook, 0, crc(workbook), quint32(workbook.size())},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), rels, 0, crc(rels), quint32(rels.size())},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet, 0, crc(sheet), 250u * 1024 * 1024},
    });
}

TEST_F(Exchange, HostileFilesEndInTheImportErrorAndChangeNothing)
{
    seedCatalogue();
    const QStringList before = everything();
    struct Case {
        const char* name;
        Format format;
        QByteArray bytes;
        QString message;
    };
    // The two deep nestings must come back as an ordinary "not JSON" error instead of exhausting
    // the stack. The flag 1e22 is valid JSON but lies far above the largest 64-bit integer, about
    // 9.2e18.
    const std::vector<Case> cases {
        {"groups nested 5 000 deep", Format::Json, nestedGroups(5000),
            QStringLiteral("Файл не является документом JSON. Каталог не изменён.")},
        {"a section title of 100 000 nested lists", Format::Json,
            R"({"works":[],"applicabilities":[{"uuid":"s","title":)" + QByteArray(100000, '[') + QByteArray(100000, ']')
                + "}]}",
            QStringLiteral("Файл не является документом JSON. Каталог не изменён.")},
        {"a section title that is a list", Format::Json,
            R"({"works":[{"title":"w"}],"applicabilities":[{"uuid":"s","title":[["Стены"]]}]})",
            QStringLiteral("Применимость s в файле: значение «title» не является текстом. Каталог не изменён.")},
        {"a group flag above the 64-bit range", Format::Json, R"({"works":[{"uuid":"w1","title":"x","isGroup":1e22}]})",
            QStringLiteral("Работа № 1 «x»: значение ключа \"isGroup\" не читается: «1e+22». Каталог не изменён.")},
        {"a sheet that claims 250 MB unpacked", Format::Excel, workbookClaiming250MB(),
            QStringLiteral("После распаковки книга занимает больше 64 МБ: это намного больше любого каталога работ. "
                           "Каталог не изменён.")},
        {"a sheet over the row cap", Format::Excel, overfullWorkbook(),
            QStringLiteral("На листе «Стены» больше 100000 строк: это намного больше любого каталога работ. "
                           "Каталог не изменён.")},
    };
    // The catalogue is seeded once for all cases. That works because each case must leave it as it
    // was, so one snapshot serves them all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("bad.") + (c.format == Format::Json ? "json" : "xlsx"), c.bytes);
        const auto states = importFrom(c.format, QStringLiteral("replace"), path);
        // The error comes last and there is no "done", which is how a failure differs from a
        // finished or cancelled import.
        EXPECT_EQ(ending(states),
            (QStringList {QStringLiteral("close"), QStringLiteral("sections"), QStringLiteral("error")}));
        const auto* error = find<SettingWorkErrorState>(states);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, c.message);
        EXPECT_EQ(everything(), before);
    }
}

// The planner's log lines are written where it runs.
QMutex logMutex;
// Filled from whichever thread logs the line, so it is read and written under logMutex.
QList<bool> plannerLinesOnMainThread;
// Kept at namespace level because a Qt message handler is a plain function and cannot carry
// captured state.
QtMessageHandler previousHandler = nullptr;

void recordPlannerLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("[SettingWorkImport] Parsed works"))) {
        QMutexLocker lock(&logMutex);
        plannerLinesOnMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
    }
    // Called after the lock above has been released, so a slow or logging handler cannot block on
    // it. The null check also covers a message that arrives before the installer has returned the
    // old handler.
    if (previousHandler)
        previousHandler(type, context, message);
}

TEST_F(Exchange, ImportReadsAndPlansAwayFromTheHoldersThread)
{
    seedCatalogue();
    const QString path = exportTo(Format::Json, QStringLiteral("works.json"));
    previousHandler = qInstallMessageHandler(recordPlannerLine);
    const auto states = importFrom(Format::Json, QStringLiteral("insert"), path);
    // Put back before the checks, so a failing check cannot leave the recording handler in place
    // for later tests.
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(
        ending(states), (QStringList {QStringLiteral("close"), QStringLiteral("done"), QStringLiteral("sections")}));
    // The planner's busy texts still reach the holder, in order, before the end.
    const QStringList busy = busyTexts(states);
    // indexOf gives -1 for an absent text, so a missing deletion text fails too: -1 is not at
    // least 0. With recognition at 3, deletion must be at 4 or later.
    EXPECT_GE(busy.indexOf(QStringLiteral("Определяем работы на удаление")),
        busy.indexOf(QStringLiteral("Идёт опознавание работ")) + 1);
    QMutexLocker lock(&logMutex);
    // Expects exactly one planner line, written off the application's thread. An empty list,
    // meaning the line was not logged at all, fails as well.
    EXPECT_EQ(plannerLinesOnMainThread, (QList<bool> {false}));
}

} // namespace
