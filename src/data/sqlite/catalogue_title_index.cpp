#include "data/sqlite/catalogue_title_index.h"

#include "data/sqlite/connection.h"
#include "ground/dev_log.h"

namespace CatalogueTitleIndex {

namespace {

const QString kCatalogueTitleIndexTag = QStringLiteral("CatalogueTitleIndex");

// "SettingMaterialTitleSearch" beside "SettingMaterial".
QString indexTable(const char* table)
{
    return QString::fromLatin1(table) + QStringLiteral("TitleSearch");
}

// The index table, its triggers and its first filling. A row's title is indexed
// under the row's id; a replaced row (INSERT OR REPLACE) replaces its entry.
QString createIndexStatement(const char* table)
{
    return QStringLiteral("CREATE VIRTUAL TABLE \"%1\" USING fts5(title, tokenize = 'trigram')").arg(indexTable(table));
}

QString fillStatement(const char* table)
{
    return QStringLiteral("INSERT INTO \"%1\" (rowid, title) SELECT id, title FROM \"%2\" WHERE title IS NOT NULL")
        .arg(indexTable(table), QString::fromLatin1(table));
}

QString deleteTriggerName(const char* table)
{
    return indexTable(table) + QStringLiteral("_delete");
}

QString createDeleteTrigger(const char* table)
{
    return QStringLiteral(
        "CREATE TRIGGER \"%1\" AFTER DELETE ON \"%2\" BEGIN DELETE FROM \"%3\" WHERE rowid = old.id; END")
        .arg(deleteTriggerName(table), QString::fromLatin1(table), indexTable(table));
}

QStringList createStatements(const char* table)
{
    const QString base = QString::fromLatin1(table);
    const QString index = indexTable(table);
    const QString insert
        = QStringLiteral("INSERT OR REPLACE INTO \"%1\" (rowid, title) VALUES (new.id, new.title);").arg(index);
    const QString remove = QStringLiteral("DELETE FROM \"%1\" WHERE rowid = old.id;").arg(index);
    return {
        createIndexStatement(table),
        QStringLiteral("CREATE TRIGGER \"%1_insert\" AFTER INSERT ON \"%2\" BEGIN %3 END").arg(index, base, insert),
        createDeleteTrigger(table),
        QStringLiteral("CREATE TRIGGER \"%1_update\" AFTER UPDATE OF id, title ON \"%2\" BEGIN %3 %4 END")
            .arg(index, base, remove, insert),
        fillStatement(table),
    };
}

// The length in characters, as the trigram tokenizer counts them.
qsizetype characters(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate())
            ++count;
    return count;
}

// The form with the letters lowered whose case the index's tokenizer folds for
// certain: Latin A-Z and the Cyrillic capitals of U+0400-U+042F. Every other
// character stays, so two forms of one key always find the same rows and one phrase
// does for both (the tokenizer folds case by default); a phrase costs the index a
// pass of its own.
QString foldedKey(QString form)
{
    for (QChar& c : form) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(static_cast<char16_t>(u + 0x20));
        else if (u >= 0x0410 && u <= 0x042F)
            c = QChar(static_cast<char16_t>(u + 0x20));
        else if (u >= 0x0400 && u <= 0x040F)
            c = QChar(static_cast<char16_t>(u + 0x50));
    }
    return form;
}

} // namespace

void ensure(Connection& connection)
{
    for (const char* table : {kMaterials, kWorks}) {
        if (connection.hasTable(indexTable(table)) || !connection.hasTable(QString::fromLatin1(table)))
            continue;
        try {
            connection.transaction(
                [table](Connection& c) {
                    for (const QString& statement : createStatements(table))
                        c.exec(statement);
                },
                Connection::Lock::Immediate);
        } catch (const DbError& e) {
            devLog(kCatalogueTitleIndexTag,
                QStringLiteral("no title index for %1: %2")
                    .arg(QString::fromLatin1(table), QString::fromUtf8(e.what())));
        }
    }
}

bool isOwnTrigger(const QString& sql)
{
    for (const char* table : {kMaterials, kWorks})
        for (const QString& statement : createStatements(table))
            if (statement == sql && statement.startsWith(QLatin1String("CREATE TRIGGER ")))
                return true;
    return false;
}

void bulkDelete(Connection& connection, const char* table, const std::function<void()>& deleteRows)
{
    if (!connection.hasTable(indexTable(table))) {
        deleteRows();
        return;
    }
    connection.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(deleteTriggerName(table)));
    connection.exec(QStringLiteral("DROP TABLE \"%1\"").arg(indexTable(table)));
    connection.exec(createIndexStatement(table));
    deleteRows();
    connection.exec(fillStatement(table));
    connection.exec(createDeleteTrigger(table));
}

std::optional<std::pair<QString, QVariant>> narrowing(
    Connection& connection, const char* table, const QString& text, const QStringList& forms)
{
    // "%" and "_" typed by the user are wildcards of the LIKE conditions; a NUL ends
    // a pattern early. The index answers neither.
    if (text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_')) || text.contains(QChar(0)))
        return std::nullopt;
    QStringList phrases;
    QStringList keys;
    for (const QString& form : forms) {
        if (characters(form) < 3)
            return std::nullopt;
        const QString key = foldedKey(form);
        if (keys.contains(key))
            continue;
        keys << key;
        QString phrase = form;
        phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        phrases << QLatin1Char('"') + phrase + QLatin1Char('"');
    }
    if (phrases.isEmpty())
        return std::nullopt;
    const QString index = indexTable(table);
    if (!connection.hasTable(index))
        return std::nullopt;
    // "+id": the index only filters; the rows are visited exactly as without it.
    return std::pair {QStringLiteral("+id IN (SELECT rowid FROM \"%1\" WHERE \"%1\" MATCH ?)").arg(index),
        QVariant(phrases.join(QStringLiteral(" OR ")))};
}

} // namespace CatalogueTitleIndex
