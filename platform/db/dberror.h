#pragma once

#include <QString>

#include <stdexcept>

namespace lx::db {

// The engine's error codes. Callers test ErrorCode() against these; the numbers are the ones
// the programs have always shown and tested (11013 above all).
namespace ErrorCodes {
constexpr int TableCorrupt = 8962;      // the file is not a table of this engine
constexpr int KeyViolation = 9729;      // a unique index already holds the key
constexpr int RequiredField = 9732;     // a required field is empty at post
constexpr int RecordLocked = 10258;     // another user holds the row
constexpr int RecordMissing = 8708;     // the row was deleted by another user
constexpr int RecordChanged = 10259;    // another user changed the row while the edit's lock was gone
constexpr int TableMissing = 11010;     // no such table in the database
constexpr int TableInUse = 11013;       // the table is held exclusively elsewhere (or in use)
constexpr int ServerUnreachable = 11280; // the database server does not answer or takes no more work
constexpr int LogOnRefused = 10501;     // the server refuses the account of dbsrvr.ini: waiting does not help
constexpr int InvalidRequest = 10000;   // a call that does not fit the cursor's state or fields
constexpr int EngineFailure = 11000;    // any other failure of the underlying database
constexpr int AccessDenied = 10498;     // the user may not write the table or its lock file
} // namespace ErrorCodes

// The one exception type of the engine: a code and a Dutch message that names the table (or
// the server). Passwords never appear in it.
class EDBEngineError : public std::runtime_error
{
public:
    EDBEngineError(int code, const QString &message, const QString &tableName = {});

    int ErrorCode() const { return m_code; }
    const QString &Message() const { return m_message; }
    const QString &TableName() const { return m_tableName; }
    // A server that is there but takes no more work now (too many connections, out of
    // resources): the code stays ServerUnreachable, so whatever waits for the server waits
    // for this too, while the words differ.
    bool ServerBusy() const { return m_serverBusy; }
    void SetServerBusy() { m_serverBusy = true; }
    // The message already says whom to ask, worded for this program's users: a caller that
    // would add its own advice leaves it out, so it is not said twice.
    bool SaysWhomToAsk() const { return m_code == ErrorCodes::LogOnRefused || m_serverBusy; }

private:
    int m_code;
    bool m_serverBusy = false;
    QString m_message;
    QString m_tableName;
};

// Whom the user of this program asks when the school's server fails: a pupil tells his teacher,
// the teacher and the school's administrator ask the administrator. A program sets it once its
// application object exists (the staff's wording without); the server's messages are worded for it.
enum class Audience { Staff, Pupils };
void SetAudience(Audience audience);
Audience MessagesAudience();

// A pupil's box after an engine message: tell the teacher, unless the message said so already.
inline QString TellTheTeacher(const EDBEngineError &error)
{
    return error.SaysWhomToAsk() ? QString() : QStringLiteral("\n\nZeg het tegen je juf of meester.");
}

} // namespace lx::db
