/*
 * Reads which issue a compiled help file holds by querying it as a SQLite database over a
 * read-only connection. readIssueIdentity opens the file, restricts the connection, then runs
 * three queries in turn: help namespace, volume and number, first page. The first step that fails
 * ends the reading with nullopt and a message. Smart pointers own the connection and the
 * statements, so early returns release them.
 */
#include "IssueIdentity.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <memory>

namespace hexlore::delivery {

namespace {

struct CloseDb {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct Finalize {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    // A missing table already fails here, so a null Statement tells the caller that the database
    // lacks what the query names.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(statement);
}

QString columnText(sqlite3_stmt *statement, int column)
{
    // The text is fetched before its length: this call may convert the value, and
    // sqlite3_column_bytes then counts the bytes of the UTF-8 form. SQL NULL becomes a null
    // QString.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

int issueNumber(const QString &text)
{
    // Zero means "not usable". At most nine digits keep toInt within range: " 7 " gives 7, while
    // "0", "07" and "1234567890" give 0.
    static const QRegularExpression decimal(QStringLiteral("^[1-9][0-9]{0,8}$"));
    return decimal.match(text.trimmed()).hasMatch() ? text.trimmed().toInt() : 0;
}

} // namespace

std::optional<IssueIdentity> readIssueIdentity(const QString &helpFilePath, QString *error)
{
    auto failWith = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!QFileInfo(helpFilePath).isFile())
        return failWith(QStringLiteral("%1 does not exist or is not a file.").arg(helpFilePath));

    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(helpFilePath.toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite can hand back a handle even when opening fails, so ownership is taken before the
    // check; the handle then lives long enough for sqlite3_errmsg and is still closed.
    Db db(raw);
    if (opened != SQLITE_OK)
        return failWith(QStringLiteral("Cannot open %1: %2.")
                            .arg(helpFilePath, QString::fromUtf8(sqlite3_errmsg(raw))));
    // The file came from elsewhere: no views or triggers of its own may call
    // functions, and no write can happen even by mistake.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_exec(db.get(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr);

    const QString notHelp = QStringLiteral("%1 is not a newsletter file (not a compiled help file).")
                                .arg(helpFilePath);
    IssueIdentity identity;
    {
        const Statement s = prepare(db.get(), "SELECT Name FROM NamespaceTable ORDER BY Id LIMIT 1");
        // SQLite reads the contents lazily, so a file that is no database can pass the open and
        // fail only at this first query.
        if (!s || sqlite3_step(s.get()) != SQLITE_ROW)
            return failWith(notHelp);
        identity.helpNamespace = columnText(s.get(), 0);
    }
    {
        const Statement s = prepare(
            db.get(), "SELECT Name, Value FROM MetaDataTable WHERE Name IN ('volume', 'number')");
        if (!s)
            return failWith(notHelp);
        int step;
        while ((step = sqlite3_step(s.get())) == SQLITE_ROW) {
            const QString name = columnText(s.get(), 0);
            (name == u"volume" ? identity.volume : identity.number) = issueNumber(columnText(s.get(), 1));
        }
        // Anything but SQLITE_DONE means the loop ended on a read error, not at the last row.
        if (step != SQLITE_DONE)
            return failWith(notHelp);
    }
    // A missing row and a value refused by issueNumber both leave 0 and end here.
    if (identity.volume == 0 || identity.number == 0)
        return failWith(QStringLiteral("%1 does not say which issue it holds (no volume and number "
                                       "in its metadata).")
                            .arg(helpFilePath));
    {
        const Statement s =
            prepare(db.get(), "SELECT 1 FROM IndexTable WHERE Identifier = ?1 LIMIT 1");
        if (!s)
            return failWith(notHelp);
        // SQLITE_TRANSIENT makes SQLite copy the digits, since the temporary QByteArray is gone
        // after this statement.
        sqlite3_bind_text(s.get(), 1, QByteArray::number(kFirstPageContext).constData(), -1,
                          SQLITE_TRANSIENT);
        const int step = sqlite3_step(s.get());
        // No row is a valid answer: the file is still identified, with hasFirstPage false.
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            return failWith(notHelp);
        identity.hasFirstPage = step == SQLITE_ROW;
    }
    return identity;
}

} // namespace hexlore::delivery
