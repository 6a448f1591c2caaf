#pragma once

#include "data/dao/record_statements.h"
#include "data/sqlite/database_provider.h"

#include <QList>

#include <QCoroTask>

#include <optional>

// A window of a list's rows: `limit` rows (every one with -1) after the first `offset`.
struct RowPage {
    qsizetype offset = 0;
    qsizetype limit = -1;

    // " LIMIT ? OFFSET ?" with its two arguments appended to `args`.
    QString sql(QVariantList& args) const
    {
        args << QVariant::fromValue<qint64>(limit) << QVariant::fromValue<qint64>(offset);
        return QStringLiteral(" LIMIT ? OFFSET ?");
    }
};

// The statements every table shares, driven by the table's definition: rows are
// read on the database worker into records, then mapped to entities there.
// M: the record (its fields, with definition()); E: the entity (with deMap and an
// optional id); MapperT: the table's mapper (with mapOne).
template <typename M, typename E, typename MapperT>
class RecordDao {
protected:
    explicit RecordDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    DatabaseProvider& provider() const { return m_provider; }

    // "SELECT <every column> FROM <table>"
    static const QString& selectSql()
    {
        static const QString sql = RecordStatements::select(M::definition());
        return sql;
    }

    static QList<E> readList(const SqlRows& rows, const MapperT& mapper)
    {
        QList<E> entities;
        entities.reserve(static_cast<qsizetype>(rows.size()));
        auto reader = M::definition().rowReader();
        for (const SqlRow& row : rows)
            entities.push_back(mapper.mapOne(reader.read(row)));
        return entities;
    }

    // The rows of one statement mapped in row order, read straight into records.
    static QList<E> readList(Connection& c, const QString& sql, const QVariantList& args, const MapperT& mapper)
    {
        QList<E> entities;
        auto reader = M::definition().rowReader();
        c.eachRow(sql, args, [&](const SqlRow& row) { entities.push_back(mapper.mapOne(reader.read(row))); });
        return entities;
    }

    // Runs one job on the database worker (see DatabaseProvider::run).
    template <typename F>
    QCoro::Task<std::invoke_result_t<F, Connection&>> runJob(F job)
    {
        return provider().run(std::move(job));
    }

    // Every row of selectSql() + tail, mapped in row order.
    QCoro::Task<QList<E>> queryList(const QString& tail, QVariantList args)
    {
        return runJob([sql = selectSql() + tail, args = std::move(args), mapper = m_mapper](
                          Connection& c) { return readList(c, sql, args, mapper); });
    }

    // The first row of selectSql() + tail, or nothing.
    QCoro::Task<std::optional<E>> queryFirst(const QString& tail, QVariantList args)
    {
        return runJob(
            [sql = selectSql() + tail, args = std::move(args), mapper = m_mapper](Connection& c) -> std::optional<E> {
                const SqlRows rows = c.query(sql, args);
                if (rows.empty())
                    return std::nullopt;
                return mapper.mapOne(M::definition().fromRow(rows.front()));
            });
    }

    // Inserts every column of the entity's record (an absent id lets the database
    // pick the next one); the new row id.
    QCoro::Task<qint64> insertEntity(const E& entity)
    {
        return runJob([row = RecordStatements::toRow(M::definition(), entity.deMap(entity))](
                          Connection& c) { return c.insert(M::definition().table(), row); });
    }

    // Overwrites every column of the row whose id is the entity's; rows changed
    // (0 when the entity has no id).
    QCoro::Task<qint64> updateEntity(const E& entity)
    {
        return runJob([args = updateArgs(entity)](Connection& c) { return c.execute(updateSql(), args); });
    }

    // The statement and arguments of updateEntity, for jobs that update several rows.
    static const QString& updateSql()
    {
        static const QString sql = RecordStatements::updateById(M::definition());
        return sql;
    }
    static QVariantList updateArgs(const E& entity)
    {
        QVariantList args = RecordStatements::values(RecordStatements::toRow(M::definition(), entity.deMap(entity)));
        args << (entity.id ? QVariant::fromValue<qint64>(*entity.id) : QVariant());
        return args;
    }

    QCoro::Task<qint64> deleteRow(qint64 id)
    {
        static const QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(M::definition().table());
        return runJob([id](Connection& c) { return c.execute(sql, {QVariant::fromValue<qint64>(id)}); });
    }

    MapperT m_mapper;

private:
    DatabaseProvider& m_provider;
};
