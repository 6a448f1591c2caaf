/*
 * Each method here is one or a few SQL statements on the single connection opened by the
 * constructor, which first brings the file's tables up to the present form. Rows are read by
 * column name through small helpers into the plain structs that callers get, so a query and its
 * helper must agree on names. Methods with several statements open no transaction of their own: a
 * caller that needs them to take effect together runs them inside transaction(). Expired
 * registrations and recovery codes have no timer; they are deleted when later calls touch their
 * tables.
 */
#include "account_store.h"
#include "sync_store.h"

#include "data/sqlite/connection.h"

#include <QDateTime>

#include <algorithm>

namespace {
const char* const kSchema = R"(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  login TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  email TEXT NOT NULL,
  phone TEXT NOT NULL,
  type INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  password_hash BLOB NOT NULL,
  password_salt BLOB NOT NULL,
  password_rounds INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens(
  token_digest TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  push_token TEXT);
CREATE INDEX IF NOT EXISTS tokens_user ON tokens(user_id);
CREATE TABLE IF NOT EXISTS registrations(
  data_digest TEXT PRIMARY KEY,
  login TEXT NOT NULL,
  name TEXT NOT NULL,
  email TEXT NOT NULL,
  phone TEXT NOT NULL,
  type INTEGER NOT NULL,
  password_hash BLOB NOT NULL,
  password_salt BLOB NOT NULL,
  password_rounds INTEGER NOT NULL,
  code_digest TEXT NOT NULL,
  attempts INTEGER NOT NULL,
  expires_at_ms INTEGER NOT NULL,
  cookie_digest TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS device_cookies(
  cookie_digest TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  issued_at_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS device_cookies_user ON device_cookies(user_id, issued_at_ms);
CREATE TABLE IF NOT EXISTS sync_records(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  uuid TEXT NOT NULL,
  version INTEGER NOT NULL,
  body TEXT NOT NULL,
  seq INTEGER NOT NULL,
  origin TEXT NOT NULL,
  bytes INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(user_id, kind, uuid));
CREATE TABLE IF NOT EXISTS sync_sequences(
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sync_devices(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  seen_at_ms INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(user_id, device_id));
CREATE TABLE IF NOT EXISTS sync_cursors(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY(user_id, device_id, kind));
-- Every delete of the account (a tombstone), kept while its record stays deleted, once
-- for each download page that carries its notice, under the account's sequence
-- number of the delete; a record written again takes its tombstone away. Each device
-- reads the notices by its own place on the page (sync_delete_cursors): nothing is
-- copied per device, and a device new to the account starts before the first.
CREATE TABLE IF NOT EXISTS sync_deletes(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  page TEXT NOT NULL,
  seq INTEGER NOT NULL,
  type TEXT NOT NULL,
  uuid TEXT NOT NULL,
  origin TEXT NOT NULL,
  PRIMARY KEY(user_id, page, seq)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sync_deletes_uuid ON sync_deletes(user_id, uuid);
CREATE TABLE IF NOT EXISTS sync_delete_cursors(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  page TEXT NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY(user_id, device_id, page));
-- The replacing upload running for each kind of an account (one at a time): its mark
-- and the device that began it.
CREATE TABLE IF NOT EXISTS sync_replaces(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  mark INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  PRIMARY KEY(user_id, kind));
CREATE TABLE IF NOT EXISTS push_messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  uuid TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL,
  data TEXT NOT NULL,
  date_create TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS push_messages_user ON push_messages(user_id, id);
CREATE TABLE IF NOT EXISTS push_receipts(
  message_id INTEGER NOT NULL REFERENCES push_messages(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  PRIMARY KEY(message_id, device_id, kind));
)";

// Several live codes per login, each with the digest of the cookie of the client it
// was sent for. Made after the older form (one code per login) is moved aside.
const char* const kRecoveryCodes = R"(
CREATE TABLE IF NOT EXISTS recovery_codes(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  login TEXT NOT NULL,
  code_digest TEXT NOT NULL,
  holder_digest TEXT NOT NULL,
  attempts INTEGER NOT NULL,
  expires_at_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS recovery_codes_login ON recovery_codes(login, holder_digest);
)";

bool hasColumn(Connection& db, const QString& table, const QString& column)
{
    const SqlRows columns = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    return std::any_of(columns.begin(), columns.end(),
        [&](const SqlRow& row) { return row.value(QStringLiteral("name")).toString() == column; });
}

// The list userFrom() needs, in one place for each query on users. Only id names its table; the
// others can stay bare while tokens, which userByToken() joins, has no column of the same name.
const QString kUserColumns = QStringLiteral(
    "users.id, login, name, email, phone, type, created_at, password_hash, password_salt, password_rounds");

// Serves both users and registrations: a query on another table has to supply each of these names,
// if need be as a constant under an alias, as registration() does for id and created_at.
AccountStore::User userFrom(const SqlRow& row)
{
    AccountStore::User user;
    user.id = row.value(QStringLiteral("id")).toLongLong();
    user.login = row.value(QStringLiteral("login")).toString();
    user.name = row.value(QStringLiteral("name")).toString();
    user.email = row.value(QStringLiteral("email")).toString();
    user.phone = row.value(QStringLiteral("phone")).toString();
    user.type = row.value(QStringLiteral("type")).toLongLong();
    user.createdAt = row.value(QStringLiteral("created_at")).toString();
    user.passwordHash = row.value(QStringLiteral("password_hash")).toByteArray();
    user.passwordSalt = row.value(QStringLiteral("password_salt")).toByteArray();
    user.passwordRounds = row.value(QStringLiteral("password_rounds")).toInt();
    return user;
}

// The lookups that use this go by a UNIQUE or PRIMARY KEY column, so there is at most one row and
// taking the front drops nothing.
std::optional<AccountStore::User> firstUser(const SqlRows& rows)
{
    if (rows.empty())
        return std::nullopt;
    return userFrom(rows.front());
}

// The row's id and login are not carried over, so callers address codes by login and holder
// digest, not one by one.
AccountStore::Code codeFrom(const SqlRow& row)
{
    AccountStore::Code code;
    code.codeDigest = row.value(QStringLiteral("code_digest")).toString();
    code.holderDigest = row.value(QStringLiteral("holder_digest")).toString();
    code.attempts = row.value(QStringLiteral("attempts")).toInt();
    code.expiresAtMs = row.value(QStringLiteral("expires_at_ms")).toLongLong();
    return code;
}
} // namespace

// The order matters: the schema script comes first so that the tables altered below exist. On a
// new file they already have the added columns, and both ALTER steps are skipped.
AccountStore::AccountStore(const QString& path)
    : m_db(Connection::open(path))
{
    // With a write-ahead log, readers on other connections go on while one writes. SQLite cannot
    // switch to this mode inside a transaction, so it stands alone here.
    m_db->exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    m_db->exec(QString::fromLatin1(kSchema));
    // A file of an older server: its devices count as seen now.
    if (!hasColumn(*m_db, QStringLiteral("sync_devices"), QStringLiteral("seen_at_ms")))
        m_db->execute(QStringLiteral("ALTER TABLE sync_devices ADD COLUMN seen_at_ms INTEGER NOT NULL DEFAULT %1")
                          .arg(QDateTime::currentMSecsSinceEpoch()));
    // Its registrations waiting for a code were given no cookie.
    if (!hasColumn(*m_db, QStringLiteral("registrations"), QStringLiteral("cookie_digest")))
        m_db->execute(QStringLiteral("ALTER TABLE registrations ADD COLUMN cookie_digest TEXT NOT NULL DEFAULT ''"));
    // Its one code per login was sent for no client in particular: it stays live, and
    // only the count of the clients that try it limits them.
    m_db->transaction(
        [](Connection& db) {
            // Three cases: no table yet, a table without holder_digest, and the present form. Only
            // the second is "older". The table has to be looked up first, since hasColumn() also
            // answers false for a missing one.
            const bool older = !db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                        "name = 'recovery_codes'"))
                                    .empty()
                && !hasColumn(db, QStringLiteral("recovery_codes"), QStringLiteral("holder_digest"));
            // Renaming must come before the script below. With the old table still under its name,
            // CREATE TABLE IF NOT EXISTS would skip it, and the index on holder_digest would then
            // fail.
            if (older)
                db.execute(QStringLiteral("ALTER TABLE recovery_codes RENAME TO recovery_codes_before"));
            db.exec(QString::fromLatin1(kRecoveryCodes));
            if (older) {
                // The id is left out, so the copied rows get new ones. Rename, copy and drop share
                // one transaction: if the rename and the new table were kept without the copy, the
                // next start would find the present form and never fetch the old codes.
                db.execute(QStringLiteral("INSERT INTO recovery_codes(login, code_digest, holder_digest, attempts, "
                                          "expires_at_ms) SELECT login, code_digest, '', attempts, expires_at_ms "
                                          "FROM recovery_codes_before"));
                db.execute(QStringLiteral("DROP TABLE recovery_codes_before"));
            }
        },
        Connection::Lock::Immediate);
    SyncStore::upgradeOlderFile(*m_db);
}

// Defined here because the header only forward-declares Connection, and unique_ptr needs the
// complete type to delete it.
AccountStore::~AccountStore() = default;

// The write lock is taken at the start, so what fn reads cannot be changed by another writer
// before fn writes. Calls on this store from within fn use the same connection and so belong to
// the transaction.
void AccountStore::transaction(const std::function<void()>& fn)
{
    m_db->transaction([&](Connection&) { fn(); }, Connection::Lock::Immediate);
}

// The comparison is exact, including case, so the login must be passed in the same normal form it
// was stored in.
std::optional<AccountStore::User> AccountStore::userByLogin(const QString& login)
{
    return firstUser(m_db->query(QStringLiteral("SELECT %1 FROM users WHERE login = ?").arg(kUserColumns), {login}));
}

std::optional<AccountStore::User> AccountStore::userByToken(const QString& tokenDigest)
{
    return firstUser(m_db->query(
        QStringLiteral("SELECT %1 FROM users JOIN tokens ON tokens.user_id = users.id WHERE tokens.token_digest = ?")
            .arg(kUserColumns),
        {tokenDigest}));
}

// user.id is ignored; the new id is returned. A login that is already taken breaks the UNIQUE rule
// and adds no row. The id is read straight after the insert, because another insert on this
// connection would replace it.
qint64 AccountStore::addUser(const User& user)
{
    m_db->execute(QStringLiteral("INSERT INTO users(login, name, email, phone, type, created_at, password_hash, "
                                 "password_salt, password_rounds) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {user.login, user.name, user.email, user.phone, user.type, user.createdAt, user.passwordHash, user.passwordSalt,
            user.passwordRounds});
    return m_db->lastInsertId();
}

void AccountStore::renameUser(qint64 id, const QString& name)
{
    m_db->execute(QStringLiteral("UPDATE users SET name = ? WHERE id = ?"), {name, id});
}

// The user must exist: for an unknown id the first statements change nothing, but adding the
// cookie then breaks the foreign key.
void AccountStore::changePassword(qint64 id, const QByteArray& hash, const QByteArray& salt, int rounds,
    const QString& keptCookieDigest, qint64 nowMs)
{
    m_db->execute(
        QStringLiteral("UPDATE users SET password_hash = ?, password_salt = ?, password_rounds = ? WHERE id = ?"),
        {hash, salt, rounds, id});
    // This includes the session that asked for the change, so its caller has to add a new token to
    // stay signed in. Push tokens are a column of the same rows and go with them.
    m_db->execute(QStringLiteral("DELETE FROM tokens WHERE user_id = ?"), {id});
    // A former or stolen device is why a password changes: its cookie no longer counts.
    m_db->execute(
        QStringLiteral("DELETE FROM device_cookies WHERE user_id = ? AND cookie_digest <> ?"), {id, keptCookieDigest});
    // Also when the cookie is already there: its row is written again with nowMs as the issue
    // time, which makes it the account's newest.
    addDeviceCookie(keptCookieDigest, id, nowMs);
    // Recovery codes are filed under the login, not the user id, so the login has to be looked up.
    const SqlRows login = m_db->query(QStringLiteral("SELECT login FROM users WHERE id = ?"), {id});
    if (!login.empty())
        removeRecoveryCodes(login.front().value(QStringLiteral("login")).toString());
}

void AccountStore::deleteUser(qint64 id)
{
    // Read before the user's row goes. recovery_codes has no foreign key to users, so no cascade
    // would clear its rows, and a later account with the same login would inherit them.
    const auto login = m_db->query(QStringLiteral("SELECT login FROM users WHERE id = ?"), {id});
    if (!login.empty())
        removeRecoveryCodes(login.front().value(QStringLiteral("login")).toString());
    m_db->execute(QStringLiteral("DELETE FROM tokens WHERE user_id = ?"), {id});
    m_db->execute(QStringLiteral("DELETE FROM device_cookies WHERE user_id = ?"), {id});
    // The cascades remove the rest: sync records, sequences, devices, cursors, deletes, running
    // replaces and push messages, and through the messages their receipts.
    m_db->execute(QStringLiteral("DELETE FROM users WHERE id = ?"), {id});
}

// push_token stays NULL until setPushToken() fills it in for this session.
void AccountStore::addToken(const QString& tokenDigest, qint64 userId)
{
    m_db->execute(QStringLiteral("INSERT INTO tokens(token_digest, user_id) VALUES(?, ?)"), {tokenDigest, userId});
}

void AccountStore::setPushToken(const QString& tokenDigest, const QString& pushToken)
{
    m_db->execute(QStringLiteral("UPDATE tokens SET push_token = ? WHERE token_digest = ?"), {pushToken, tokenDigest});
}

void AccountStore::putRegistration(const Registration& r, qint64 nowMs)
{
    // Registrations whose code expired can no longer be confirmed.
    m_db->execute(QStringLiteral("DELETE FROM registrations WHERE expires_at_ms < ?"), {nowMs});
    // A second request with the same data digest replaces the whole row, so code, expiry and
    // attempts start anew from r. The login is not unique here: several registrations may wait for
    // one login, and the UNIQUE rule on users lets only the first to be confirmed through.
    m_db->execute(QStringLiteral("INSERT OR REPLACE INTO registrations(data_digest, login, name, email, phone, type, "
                                 "password_hash, password_salt, password_rounds, code_digest, attempts, "
                                 "expires_at_ms, cookie_digest) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {r.dataDigest, r.user.login, r.user.name, r.user.email, r.user.phone, r.user.type, r.user.passwordHash,
            r.user.passwordSalt, r.user.passwordRounds, r.codeDigest, r.attempts, r.expiresAtMs, r.cookieDigest});
}

std::optional<AccountStore::Registration> AccountStore::registration(const QString& dataDigest)
{
    // Expiry and attempts are returned but not tested, so the caller has to compare them with the
    // present time and its limit.
    const SqlRows rows = m_db->query(
        QStringLiteral("SELECT 0 AS id, login, name, email, phone, type, '' AS created_at, password_hash, "
                       "password_salt, password_rounds, code_digest, attempts, expires_at_ms, cookie_digest "
                       "FROM registrations WHERE data_digest = ?"),
        {dataDigest});
    if (rows.empty())
        return std::nullopt;
    const SqlRow& row = rows.front();
    Registration registration;
    registration.dataDigest = dataDigest;
    registration.user = userFrom(row);
    registration.codeDigest = row.value(QStringLiteral("code_digest")).toString();
    registration.attempts = row.value(QStringLiteral("attempts")).toInt();
    registration.expiresAtMs = row.value(QStringLiteral("expires_at_ms")).toLongLong();
    registration.cookieDigest = row.value(QStringLiteral("cookie_digest")).toString();
    return registration;
}

// Adding in SQL avoids a separate read, so two counts cannot overwrite each other. Unlike
// countRecoveryAttempt(), it deletes nothing at a limit.
void AccountStore::countRegistrationAttempt(const QString& dataDigest)
{
    m_db->execute(
        QStringLiteral("UPDATE registrations SET attempts = attempts + 1 WHERE data_digest = ?"), {dataDigest});
}

void AccountStore::removeRegistration(const QString& dataDigest)
{
    m_db->execute(QStringLiteral("DELETE FROM registrations WHERE data_digest = ?"), {dataDigest});
}

void AccountStore::addRecoveryCode(const QString& login, const Code& code, qint64 nowMs)
{
    // Codes that expired can no longer serve, whichever login they were for.
    m_db->execute(QStringLiteral("DELETE FROM recovery_codes WHERE expires_at_ms < ?"), {nowMs});
    m_db->execute(QStringLiteral("INSERT INTO recovery_codes(login, code_digest, holder_digest, attempts, "
                                 "expires_at_ms) VALUES(?, ?, ?, ?, ?)"),
        {login, code.codeDigest, code.holderDigest, code.attempts, code.expiresAtMs});
}

std::vector<AccountStore::Code> AccountStore::liveRecoveryCodes(const QString& login, qint64 nowMs)
{
    // This read also writes. The test is strict: a code that expires at 5000 is still returned at
    // 5000 and is gone at 5001. The query below therefore needs no time condition.
    m_db->execute(QStringLiteral("DELETE FROM recovery_codes WHERE login = ? AND expires_at_ms < ?"), {login, nowMs});
    const SqlRows rows = m_db->query(QStringLiteral("SELECT code_digest, holder_digest, attempts, expires_at_ms FROM "
                                                    "recovery_codes WHERE login = ? ORDER BY id"),
        {login});
    std::vector<Code> codes;
    codes.reserve(rows.size());
    for (const SqlRow& row : rows)
        codes.push_back(codeFrom(row));
    return codes;
}

void AccountStore::countRecoveryAttempt(const QString& login, const QString& holderDigest, int maxAttempts)
{
    m_db->execute(QStringLiteral("UPDATE recovery_codes SET attempts = attempts + 1 WHERE login = ? AND "
                                 "holder_digest = ?"),
        {login, holderDigest});
    // Runs after the count so that it sees the new number: with maxAttempts 3, a code at 2 goes to
    // 3 and is deleted at once. Codes of the same login sent for other holders keep their count.
    m_db->execute(QStringLiteral("DELETE FROM recovery_codes WHERE login = ? AND holder_digest = ? AND attempts >= ?"),
        {login, holderDigest, maxAttempts});
}

void AccountStore::removeRecoveryCodes(const QString& login)
{
    m_db->execute(QStringLiteral("DELETE FROM recovery_codes WHERE login = ?"), {login});
}

void AccountStore::addDeviceCookie(const QString& cookieDigest, qint64 userId, qint64 nowMs)
{
    // The digest is the primary key, so a cookie belongs to one account at a time: signing in to
    // another account with it moves the row there.
    m_db->execute(
        QStringLiteral("INSERT OR REPLACE INTO device_cookies(cookie_digest, user_id, issued_at_ms) VALUES(?, ?, ?)"),
        {cookieDigest, userId, nowMs});
    // Keeps the account's newest rows by issue time; with a limit of 32, adding a 33rd drops the
    // oldest. The user id is bound twice, for the delete and for the inner query.
    m_db->execute(QStringLiteral("DELETE FROM device_cookies WHERE user_id = ? AND cookie_digest NOT IN (SELECT "
                                 "cookie_digest FROM device_cookies WHERE user_id = ? ORDER BY issued_at_ms DESC "
                                 "LIMIT ?)"),
        {userId, userId, kMaxDeviceCookies});
}

std::optional<qint64> AccountStore::deviceCookieUser(const QString& cookieDigest)
{
    const SqlRows rows
        = m_db->query(QStringLiteral("SELECT user_id FROM device_cookies WHERE cookie_digest = ?"), {cookieDigest});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(QStringLiteral("user_id")).toLongLong();
}
