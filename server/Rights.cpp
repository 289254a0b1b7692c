/*
 * Decides what a session may write. Nine stored letters become a Rights value, GN_PTABL gives the
 * tables a program maintains or logs to, and GN_UEMPR gives the user's companies.
 * ParseStatementTarget finds the verb and table at the head of a statement, leaving the table
 * empty when the head has a form it does not know. CheckWrite brings rights, tables and companies
 * together for the rows of a provider write and returns the first refusal it meets.
 */
#include "server/Rights.h"

#include "server/BindValues.h"
#include "server/Executor.h"
#include "server/Login.h"
#include "server/ProtectedTables.h"

namespace server {

// All or nothing: a wrong length or one letter other than S or N returns a Rights with every flag
// false. Lower case is accepted, so "ssnsnnnnn" grants edit, insert and query.
Rights RightsFromLetters(const QString& nine) {
  if (nine.size() != 9) return {};
  bool on[9];
  for (int i = 0; i < 9; ++i) {
    const QChar c = nine[i].toUpper();
    if (c != u'S' && c != u'N') return {};
    on[i] = c == u'S';
  }
  Rights r;
  r.edit = on[0];
  r.insert = on[1];
  r.remove = on[2];
  r.query = on[3];
  r.print = on[4];
  r.groupUpdateRecord = on[5];
  r.groupUpdateGeneral = on[6];
  r.groupDeleteRecord = on[7];
  r.groupDeleteGeneral = on[8];
  return r;
}

// Company 0 takes one digit, so the letters begin after 1 plus the length of the type: at index 2
// for type "C". Text of any other shape ends in RightsFromLetters as no rights.
Rights DecodeRights(const QString& userType, const QString& stored) {
  // The rights text is the company digits, the type letter, then the nine letters.
  return RightsFromLetters(RightsText(0, userType, stored).mid(1 + userType.size()));
}

// The argument is trimmed and upper-cased to match the form LoadProgramTables stores; a list
// filled in another way must hold names in that form.
bool ProgramTables::Maintains(const QString& table) const {
  return maintained.contains(table.trimmed().toUpper());
}

bool ProgramTables::LogsTo(const QString& table) const {
  return logs.contains(table.trimmed().toUpper());
}

ProgramTables LoadProgramTables(Executor& executor, const QString& program) {
  const protocol::RowSet rows =
      executor.Select(QStringLiteral("SELECT NOM_TABL, TIP_TABL FROM GN_PTABL"
                                     " WHERE UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(?))"),
                      {program});
  ProgramTables tables;
  for (const QVariantList& row : rows.rows) {
    const QString name = row[0].toString().trimmed().toUpper();
    const QString kind = row[1].toString().trimmed().toUpper();
    // Rows of any other kind are ignored and so open no table.
    if (kind == QLatin1String("M")) tables.maintained.append(name);
    if (kind == QLatin1String("L")) tables.logs.append(name);
  }
  return tables;
}

QList<int> UserCompanies(Executor& executor, const QString& user) {
  const protocol::RowSet rows = executor.Select(
      QStringLiteral("SELECT COD_EMPR FROM GN_UEMPR WHERE UPPER(RTRIM(COD_USUA)) = UPPER(?)"),
      {user.trimmed()});
  QList<int> companies;
  for (const QVariantList& row : rows.rows) companies.append(row[0].toInt());
  return companies;
}

// Company 0 leads and repeats are dropped: {3, 0, 3, 5} gives {0, 3, 5}.
QList<int> RowScope(const QList<int>& companies) {
  QList<int> scope = {0};
  for (int company : companies) {
    if (!scope.contains(company)) scope.append(company);
  }
  return scope;
}

namespace {

using rtl::SqlTokenKind;

// The table named by `code[i]` (a word or a quoted name, not followed by "."), upper-case;
// empty otherwise.
QString TableAt(const QList<rtl::SqlToken>& code, qsizetype i) {
  // An index past the end is simply no table, which lets the parser probe positions without
  // checking the length first.
  if (i >= code.size()) return {};
  const rtl::SqlToken& t = code[i];
  if ((t.kind != SqlTokenKind::Word && t.kind != SqlTokenKind::QuotedName) || !t.closed) return {};
  // In "X.T" the first word is not the table, so a qualified name is not accepted and the
  // statement ends up without a table.
  if (i + 1 < code.size() && code[i + 1].kind == SqlTokenKind::Dot) return {};
  return t.value.trimmed().toUpper();
}

bool WordAt(const QList<rtl::SqlToken>& code, qsizetype i, QStringView word) {
  return i < code.size() && code[i].IsWord(word);
}

}  // namespace

// Accepts a few exact heads and leaves `table` empty for the rest. The verb is set even then, so a
// caller can tell an unsupported verb from a table it cannot read.
StatementTarget ParseStatementTarget(const QString& statement, rtl::SqlEngine engine) {
  QList<rtl::SqlToken> code = rtl::SqlCodeTokens(statement, engine);
  // A final ";" ends the statement; anything after it is not this statement's.
  if (!code.isEmpty() && code.last().kind == SqlTokenKind::Semicolon) code.removeLast();
  StatementTarget target;
  if (code.isEmpty() || code[0].kind != SqlTokenKind::Word) return target;
  const QString verb = code[0].value.toUpper();
  if (verb == QLatin1String("DELETE")) {
    target.verb = verb;
    // "DELETE FROM t" unless FROM itself is the table ("DELETE FROM WHERE ...").
    qsizetype at = 1;
    // "DELETE FROM T WHERE ..." moves on to T at position 2. In "DELETE FROM WHERE ..." position
    // stays 1 and the table is the one called FROM, as it does for T in "DELETE T".
    if (WordAt(code, 1, u"FROM") && !TableAt(code, 2).isEmpty() && !WordAt(code, 2, u"WHERE")) {
      at = 2;
    }
    const QString name = TableAt(code, at);
    // Nothing but the end or WHERE may follow the name. "DELETE A FROM T A" has FROM after A, so
    // no table is reported instead of the alias.
    if (!name.isEmpty() && (at + 1 == code.size() || WordAt(code, at + 1, u"WHERE")))
      target.table = name;
  } else if (verb == QLatin1String("UPDATE")) {
    target.verb = verb;
    const QString name = TableAt(code, 1);
    // SET must come right after the name; an alias or a word between UPDATE and the table leaves
    // the table empty.
    if (!name.isEmpty() && WordAt(code, 2, u"SET")) target.table = name;
  } else if (verb == QLatin1String("INSERT")) {
    target.verb = verb;
    if (!WordAt(code, 1, u"INTO")) return target;
    const QString name = TableAt(code, 2);
    // The name must be followed by a parenthesis or one of these words, so "INSERT INTO T AS X"
    // yields no table.
    if (!name.isEmpty() && (( 3 < code.size() && code[3].kind == SqlTokenKind::OpenParen) ||
                            WordAt(code, 3, u"VALUES") || WordAt(code, 3, u"SELECT") ||
                            WordAt(code, 3, u"DEFAULT"))) {
      target.table = name;
    }
  }
  return target;
}

namespace {

bool IsDocumentTable(const QString& table) {
  return table.compare(QLatin1String("GN_CWORD"), Qt::CaseInsensitive) == 0 ||
         table.compare(QLatin1String("GN_DREPO"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Tests the table as a whole first and then each row in order: the right for its kind of change,
// the print right for document tables, and its company. The first failure is returned with its row
// index.
std::optional<WriteRefusal> CheckWrite(const QString& user, const QString& program,
                                       const Rights& rights, const ProgramTables& tables,
                                       const QList<int>& companies, const TableDef& table,
                                       bool providerTable, const protocol::ApplyRequest& request) {
  using protocol::ChangeKind;
  if (request.rows.isEmpty()) return std::nullopt;
  // Refusals that concern the whole table are reported against row 0, which exists because an
  // empty request has already returned.
  if (IsSecurityTable(table.name)) return WriteRefusal{0, SecurityTableRefusal(table.name)};
  const bool maintained = tables.Maintains(table.name);
  const bool log = tables.LogsTo(table.name);
  // The table name alone is not enough: it must also be the provider's own table.
  const bool document = providerTable && IsDocumentTable(table.name);
  if (!maintained && !log && !document) {
    return WriteRefusal{0, QStringLiteral("El programa %1 no puede modificar la tabla %2.")
                               .arg(program, table.name)};
  }
  const ColumnDef* companyColumn = table.FindColumn(QStringLiteral("COD_EMPR"));
  // Stays -1 when the request does not send COD_EMPR; if the table has that column, the row is
  // then refused below.
  int companyIndex = -1;
  for (int i = 0; i < request.columns.size(); ++i) {
    if (request.columns[i].name.trimmed().compare(QLatin1String("COD_EMPR"), Qt::CaseInsensitive) ==
        0) {
      companyIndex = i;
    }
  }
  // Whether an image of a row names a company the user may work in (NULL only where the
  // column allows it); `optional` lets a modify leave its new company unsent (unchanged).
  const auto companyAllowed = [&](const QVariantList& values, bool optional) {
    if (companyIndex < 0 || companyIndex >= values.size()) return false;
    const QVariant& v = values[companyIndex];
    // An invalid value means the column was not sent, which is kept apart from a null that was
    // sent.
    if (!v.isValid()) return optional;
    // `companyColumn` needs no test here because the lambda is called only where the table has the
    // column.
    if (IsNullValue(v)) return !companyColumn->notNull;
    bool ok = false;
    const int company = v.toInt(&ok);
    return ok && companies.contains(company);
  };
  for (int r = 0; r < request.rows.size(); ++r) {
    const protocol::DeltaRow& row = request.rows[r];
    const int n = int(request.columns.size());
    // An insert needs its new image, a delete its old one and a modify both, each with one value
    // per column.
    if ((row.kind != ChangeKind::Delete && row.current.size() != n) ||
        (row.kind != ChangeKind::Insert && row.original.size() != n)) {
      break;  // a malformed row: the apply refuses it before anything after it
    }
    // For a table listed both ways the maintained rights decide, and the new-rows-only rule for
    // logs is not applied.
    if (maintained) {
      const bool allowed = row.kind == ChangeKind::Insert   ? rights.insert
                           : row.kind == ChangeKind::Modify ? rights.edit
                                                            : rights.remove;
      if (!allowed) {
        const QStringView what = row.kind == ChangeKind::Insert   ? u"insertar"
                                 : row.kind == ChangeKind::Modify ? u"modificar"
                                                                  : u"borrar";
        return WriteRefusal{r, QStringLiteral("El usuario %1 no tiene permiso para %2 en %3.")
                                   .arg(user, what, table.name)};
      }
    } else if (log && row.kind != ChangeKind::Insert) {
      return WriteRefusal{
          r, QStringLiteral("La tabla de log %1 solo admite registros nuevos.").arg(table.name)};
    }
    // Comes on top of the tests above: a document table the program also maintains needs the print
    // right as well as the right for the change.
    if (document && !rights.print) {
      return WriteRefusal{
          r, QStringLiteral("El usuario %1 no tiene permiso de impresión para guardar en %2.")
                 .arg(user, table.name)};
    }
    if (companyColumn) {
      if (companyIndex < 0) {
        return WriteRefusal{
            r, QStringLiteral("Los registros de %1 deben indicar su empresa (COD_EMPR).")
                   .arg(table.name)};
      }
      // The row as it was must be of one of the user's companies (the apply finds it by that
      // company), and so must the row as it will be.
      const bool original = row.kind == ChangeKind::Insert || companyAllowed(row.original, false);
      const bool current = row.kind == ChangeKind::Delete ||
                           companyAllowed(row.current, row.kind == ChangeKind::Modify);
      if (!current || !original) {
        return WriteRefusal{
            r, QStringLiteral("El usuario %1 no tiene acceso a la empresa del registro en %2.")
                   .arg(user, table.name)};
      }
    }
  }
  return std::nullopt;
}

}  // namespace server
