#pragma once
// What a session may write: the user's rights in the program, decoded from the same
// letters the login sends in the rights text, and the tables the program maintains or
// logs to. EjecutarSQL and provider writes are checked against them.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/rtl/SqlLexer.h"
#include "protocol/Messages.h"
#include "server/Schema.h"

namespace server {

class Executor;

struct Rights {
  bool edit = false;
  bool insert = false;
  bool remove = false;
  bool query = false;
  bool print = false;
  bool groupUpdateRecord = false;   // group update, logged per record
  bool groupUpdateGeneral = false;  // group update, logged once
  bool groupDeleteRecord = false;   // group delete, logged per record
  bool groupDeleteGeneral = false;  // group delete, logged once
  // Either group-update right.
  bool GroupUpdate() const { return groupUpdateRecord || groupUpdateGeneral; }
  // Either group-delete right.
  bool GroupDelete() const { return groupDeleteRecord || groupDeleteGeneral; }
};

// The rights of the nine letters of a rights text ("S" or "N" each, in the login's order);
// a text that is not nine such letters grants nothing.
Rights RightsFromLetters(const QString& nine);

// The rights of a user of `userType` whose stored letters in the program are `stored`:
// the same nine letters the login's rights text carries ("D" every record right, "A" only
// query and print, "C" the stored letters, any other type nothing).
Rights DecodeRights(const QString& userType, const QString& stored);

// The tables a program writes: the ones it maintains and the ones it logs to (upper-case).
struct ProgramTables {
  QStringList maintained;
  QStringList logs;
  // Whether `table` (letter case ignored) is one of the program's maintained tables.
  bool Maintains(const QString& table) const;
  // Whether `table` (letter case ignored) is one of the program's log tables.
  bool LogsTo(const QString& table) const;
};

// The tables `program` maintains and logs to, as listed in GN_PTABL.
ProgramTables LoadProgramTables(Executor& executor, const QString& program);

// The companies `user` may work in (GN_UEMPR).
QList<int> UserCompanies(Executor& executor, const QString& user);

// The companies whose rows a session of a user working in `companies` may reach: company 0,
// shared by all, and `companies`, each once.
QList<int> RowScope(const QList<int>& companies);

// The head of a writing statement: its verb and its table.
struct StatementTarget {
  QString verb;   // "DELETE", "UPDATE" or "INSERT"; empty when the head is not one of them
  QString table;  // upper-case, without quotes; empty when it cannot be determined
};

// Reads "DELETE [FROM] t", "UPDATE t SET" and "INSERT INTO t" at the start of `statement`,
// read as `engine` reads it (letter case ignored, comments skipped, "t" a plain or quoted
// name, a final ";" ignored).
StatementTarget ParseStatementTarget(const QString& statement, rtl::SqlEngine engine);

// A refused provider write: the row and why.
struct WriteRefusal {
  int row = 0;
  QString reason;
};

// Why the changed rows of `request` may not be written to `table` by a session of `user` in
// `program` with `rights`, `tables` and `companies`, or nothing when they may. No security
// or catalogue table is written at all. Otherwise the table must be one the program
// maintains (the insert, edit or delete right of each row's change), one it logs to (new
// rows only), or the provider's own document table (`providerTable`; GN_CWORD, GN_DREPO:
// the print right). A row of a table with COD_EMPR must name one of `companies` as it was
// (modify, delete) and as it will be (insert, modify), NULL only where the column allows it.
std::optional<WriteRefusal> CheckWrite(const QString& user, const QString& program,
                                       const Rights& rights, const ProgramTables& tables,
                                       const QList<int>& companies, const TableDef& table,
                                       bool providerTable, const protocol::ApplyRequest& request);

}  // namespace server
