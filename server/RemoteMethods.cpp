/*
 * Answers a client's remote calls: CallMethod compares the method name with a fixed list, letter
 * case ignored, and hands the request to the function for it. By-reference results travel back in
 * a copy of the argument list, written into fixed slots. An unknown name or arguments of the wrong
 * shape raise rtl::EDatabaseError, while EjecutarSQL and DiviPol report their other failures as
 * result 1 with a message in the third argument. EjecutarSQL judges the text against the session's
 * rights and tables before preparing it, and then does all its work in one transaction.
 */
#include "server/RemoteMethods.h"

#include <cmath>
#include <limits>
#include <optional>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "server/CommaText.h"
#include "server/Executor.h"
#include "server/KitStores.h"
#include "server/Login.h"
#include "server/ProtectedTables.h"
#include "server/Rights.h"
#include "server/SqlText.h"
#include "server/SqliteSetWrite.h"

namespace server {

namespace {

using protocol::CallRequest;
using protocol::CallResponse;

bool Named(const QString& method, const char* name) {
  return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void BadArguments(const QString& method) {
  throw rtl::EDatabaseError(
      QStringLiteral("Argumentos no válidos para el método remoto %1.").arg(method));
}

bool IsList(const QVariant& v) { return v.typeId() == QMetaType::QVariantList; }
bool IsNull(const QVariant& v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }

CallResponse Answer(QVariant result, QVariantList args) {
  CallResponse response;
  response.result = std::move(result);
  response.args = std::move(args);
  return response;
}

// The company number a client gives: a whole number a company code (COD_EMPR, a small
// integer) holds, as a number without fraction or as its text; null for anything else (a
// fraction, a number beyond the code's range, which a plain conversion would wrap or round
// into another company, a truth value, a list).
std::optional<int> CompanyNumber(const QVariant& value) {
  qint64 number = 0;
  bool ok = false;
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // The size is tested before the cast because turning a double too large for qint64 into one
      // is undefined. The 1e6 limit loses no valid code, as the qint16 test below is stricter: 3.0
      // gives 3, 3.5 and infinity are refused here, and 40000.0 is refused below.
      ok = std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 1e6;
      number = ok ? qint64(d) : 0;
      break;
    }
    // Leaves `ok` false; converted like the others, true would become company 1.
    case QMetaType::Bool:
      break;
    default:
      // Integers and texts: "12" gives 12, and "abc" leaves `ok` false.
      number = value.toLongLong(&ok);
      break;
  }
  if (!ok || number < std::numeric_limits<qint16>::min() ||
      number > std::numeric_limits<qint16>::max()) {
    return std::nullopt;
  }
  return int(number);
}

// Changes the session's company once the user is known to belong to it. Each refusal throws before
// SetCompany, so a failed call leaves the session's company as it was.
CallResponse AsignaEmpresa(Executor& executor, SessionStore& sessions, const QString& token,
                           const Session& session, const CallRequest& request) {
  if (request.args.isEmpty()) BadArguments(request.method);
  const QVariant first = request.args[0];
  // The company may come bare or as the first element of a list. An empty list becomes an invalid
  // value, which CompanyNumber refuses like any other bad argument.
  const QVariant value =
      IsList(first) ? (first.toList().isEmpty() ? QVariant() : first.toList()[0]) : first;
  const std::optional<int> number = CompanyNumber(value);
  if (!number) BadArguments(request.method);
  const int company = *number;
  // Company 0 is shared by all users, so no GN_UEMPR row is needed to select it.
  if (company != 0) {
    const protocol::RowSet rows =
        executor.Select(QStringLiteral("SELECT COUNT(*) FROM GN_UEMPR"
                                       " WHERE UPPER(RTRIM(COD_USUA)) = UPPER(?) AND COD_EMPR = ?"),
                        {session.user, company});
    if (rows.rows.isEmpty() || rows.rows[0][0].toInt() == 0) {
      throw rtl::EDatabaseError(QStringLiteral("El usuario %1 no tiene acceso a la empresa %2.")
                                    .arg(session.user)
                                    .arg(company));
    }
  }
  sessions.SetCompany(token, company);
  return Answer(QVariant(), request.args);
}

// Why the session may not run `statement`, or empty when it may: one DELETE, UPDATE or
// INSERT on a table the program maintains (with the matching right) or logs to.
QString RefusalOf(const Session& session, const QString& statement, rtl::SqlEngine engine) {
  // These two tests come before the head is parsed, because ParseStatementTarget looks at the
  // first few tokens and says nothing about what follows them.
  if (HasSecondStatement(statement, engine)) {
    return QStringLiteral(
        "Solo se admite una sentencia por solicitud; la segunda sentencia después de \";\" no "
        "se ejecuta.");
  }
  // An open quote or comment, as in "DELETE FROM T WHERE A = 'x", leaves it uncertain where its
  // text ends, so the statement is refused whole.
  if (rtl::FirstUncertain(rtl::SqlTokens(statement, engine))) {
    return QStringLiteral("La sentencia tiene un texto, un nombre o un comentario sin cerrar.");
  }
  const StatementTarget target = ParseStatementTarget(statement, engine);
  if (target.verb.isEmpty()) {
    return QStringLiteral("Solo se permiten sentencias DELETE, UPDATE o INSERT.");
  }
  // Any head ParseStatementTarget does not recognise ends here: a table that cannot be named
  // cannot be checked against the session.
  if (target.table.isEmpty()) {
    return QStringLiteral("No se pudo determinar la tabla de la sentencia.");
  }
  // Tested before the program's own lists, so listing a security or audit table in GN_PTABL does
  // not open it to this method.
  if (IsSecurityTable(target.table)) return SecurityTableRefusal(target.table);
  if (IsAuditLogTable(target.table)) {
    return QStringLiteral(
               "La bitácora %1 se escribe solo con registros nuevos que el servidor firma; no se "
               "modifica con EjecutarSQL.")
        .arg(target.table);
  }
  // A maintained table is judged by the user's rights, and this branch returns either way, so a
  // table listed as both maintained and log needs the right too. Either of the two group rights is
  // enough for a DELETE or an UPDATE.
  if (session.tables.Maintains(target.table)) {
    const Rights& r = session.rights;
    if (target.verb == QLatin1String("DELETE") && !r.GroupDelete()) {
      return QStringLiteral("El usuario %1 no tiene permiso para borrar en grupo en %2.")
          .arg(session.user, target.table);
    }
    if (target.verb == QLatin1String("UPDATE") && !r.GroupUpdate()) {
      return QStringLiteral("El usuario %1 no tiene permiso para actualizar en grupo en %2.")
          .arg(session.user, target.table);
    }
    if (target.verb == QLatin1String("INSERT") && !r.insert) {
      return QStringLiteral("El usuario %1 no tiene permiso para insertar en %2.")
          .arg(session.user, target.table);
    }
    return {};
  }
  if (session.tables.LogsTo(target.table)) return {};
  return QStringLiteral("El programa %1 no puede modificar la tabla %2.")
      .arg(session.program, target.table);
}

CallResponse EjecutarSQL(Executor& executor, const Session& session, const CallRequest& request) {
  QVariantList args = request.args;
  // A first argument that is not a list is an error of the call and throws. The padding that
  // follows makes slots 1 and 2 exist, since `fail` and the success paths write them by index.
  if (args.isEmpty() || !IsList(args[0])) BadArguments(request.method);
  while (args.size() < 3) args.append(QVariant());
  const QVariantList input = args[0].toList();
  // Answers a refused or failed statement as a completed call: result 1, null data and the reason
  // in the third argument.
  const auto fail = [&](const QString& message) {
    args[1] = rtl::Null();
    args[2] = message;
    return Answer(qint64(1), args);
  };
  if (input.isEmpty() || input[0].typeId() != QMetaType::QString) {
    return fail(QStringLiteral("No se recibió la sentencia a ejecutar."));
  }
  const QString statement = input[0].toString();
  const QVariantList values = input.mid(1);
  const rtl::SqlEngine engine = executor.Dialect().Lexing();
  if (const QString refusal = RefusalOf(session, statement, engine); !refusal.isEmpty()) {
    return fail(refusal);
  }
  // Not empty here, because RefusalOf refuses a statement whose table cannot be determined.
  const QString target = ParseStatementTarget(statement, engine).table;
  try {
    // Declared first and so destroyed last: when something below throws, the query and the guard
    // are gone before the transaction ends. Commit is reached after the write has run and its
    // result has been stored.
    Transaction transaction(executor);
    // Held in an optional so that it can be ended by hand before the commit. The statement is
    // prepared while the guard stands.
    std::optional<ClientGuard> guard(std::in_place, executor, ClientAccess{false, target});
    QStringList names;
    std::unique_ptr<SqlStatement> query = executor.Prepare(statement, true, &names);
    // The engine's own count of parameters decides: a marker left without a value is refused.
    const QVariantList bound = executor.BindClientValues(*query, names, values);
    // Asked of the engine instead of judged from the verb; it decides whether slot 1 receives rows
    // or a count.
    const bool reads = query->ReadOnly();
    // A group write of a company table on SQLite runs as one set (its statement, prepared
    // above under the guard, proves it is one valid write, and is not run itself), when its
    // parameters are all named ones, which the set form binds by name.
    const bool namedOnly = query->ParameterCount() == names.size();
    // A statement that reads, or one with a parameter that has no name, goes the ordinary way
    // without being planned: with three parameters and two names `namedOnly` is false. An empty
    // plan also leads to the ordinary path below.
    if (const std::optional<SqliteSetWrite> set =
            reads || !namedOnly ? std::nullopt : PlanSqliteSetWrite(executor, statement, target)) {
      // The prepared statement goes first, then the guard it was prepared under, and both before
      // the set is run.
      query.reset();
      guard.reset();
      args[1] = qint64(RunSqliteSetWrite(executor, *set, names, bound));
      transaction.Commit();
      args[2] = QString();
      return Answer(qint64(0), args);
    }
    query->Execute();
    if (reads) {
      const protocol::RowSet rows = executor.Read(*query);
      QVariantList data;
      for (const QVariantList& row : rows.rows) data.append(QVariant(row));
      args[1] = data;
    } else {
      args[1] = qint64(query->Affected());
    }
    // Same order as above: no prepared statement is left open across the commit.
    query.reset();
    guard.reset();
    transaction.Commit();
  } catch (const rtl::Exception& e) {
    // `fail` overwrites slot 1, so rows or a count stored before a commit that failed do not reach
    // the client.
    return fail(e.Message());
  }
  args[2] = QString();
  return Answer(qint64(0), args);
}

// Turns one to four codes into as many names, looking up the country in GN_PAISE and each lower
// level in GN_DIVIP. Bad input and database errors both come back as result 1 with an empty list
// of names, so a partly filled list is not sent.
CallResponse DiviPol(Executor& executor, const CallRequest& request) {
  QVariantList args = request.args;
  while (args.size() < 3) args.append(QVariant());
  const auto fail = [&](const QString& message) {
    args[1] = QVariantList();
    args[2] = message;
    return Answer(qint64(1), args);
  };
  if (!IsList(args[0]))
    return fail(QStringLiteral("Los códigos de la división política deben venir en un arreglo."));
  const QVariantList input = args[0].toList();
  if (input.isEmpty() || input.size() > 4) {
    return fail(
        QStringLiteral("Se esperaban de uno a cuatro códigos de división política (país, "
                       "departamento, municipio, localidad)."));
  }
  QList<qint64> codes;
  for (const QVariant& v : input) {
    bool ok = true;
    // A null code counts as 0, for which `ok` keeps its initial true; a text that is not a number
    // clears it.
    const qint64 code = IsNull(v) ? 0 : v.toLongLong(&ok);
    if (!ok) return fail(QStringLiteral("El código '%1' no es un número.").arg(v.toString()));
    codes.append(code);
  }
  while (codes.size() < 4) codes.append(0);
  QVariantList names;
  try {
    // The first column of the first row, trimmed, or the fixed text when there is no row.
    const auto one = [&](const QString& statement, const QVariantList& values) {
      const protocol::RowSet rows = executor.Select(statement, values);
      return rows.rows.isEmpty() ? QStringLiteral("NO EXISTE")
                                 : rows.rows[0][0].toString().trimmed();
    };
    names.append(
        one(QStringLiteral("SELECT NOM_PAIS FROM GN_PAISE WHERE COD_PAIS = ?"), {codes[0]}));
    const QString divisions = QStringLiteral(
        "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = ? AND COD_DPTO = ? AND COD_MPIO = ? AND "
        "COD_LOCA = ?");
    // Runs over the codes received, not over `codes`, which is padded to four, so the answer has
    // one name per code given.
    for (int level = 1; level < input.size(); ++level) {
      // Skips this level alone: for 1, 0, 20 the department is empty and the municipality is still
      // looked up.
      if (codes[level] == 0) {
        names.append(QString());
        continue;
      }
      // Levels below the one asked for are sent as 0, which is how GN_DIVIP keys the higher
      // divisions. For 1, 5, 20 the department is read with (1, 5, 0, 0) and the municipality with
      // (1, 5, 20, 0).
      QVariantList key = {codes[0], codes[1], level >= 2 ? codes[2] : 0, level >= 3 ? codes[3] : 0};
      names.append(one(divisions, key));
    }
  } catch (const rtl::Exception& e) {
    return fail(e.Message());
  }
  args[1] = names;
  args[2] = QString();
  return Answer(qint64(0), args);
}

// Rights are worked out from the session's user and type; the user and type among the arguments
// are not read.
CallResponse BuscarPathProgramaArreglo(Executor& executor, const Session& session,
                                       const CallRequest& request) {
  // Padded to five because the result goes into slot 4.
  QVariantList args = request.args;
  while (args.size() < 5) args.append(QVariant());
  QStringList programs;
  const QVariantList list = IsList(args[0]) ? args[0].toList() : QVariantList{args[0]};
  for (const QVariant& v : list) {
    // A null adds no program and so no item, unlike an unknown code, which adds an empty one.
    if (IsNull(v)) continue;
    programs += FromCommaText(v.toString());
  }
  QStringList items;
  for (const QString& raw : programs) {
    const QString program = raw.trimmed();
    const protocol::RowSet found = executor.Select(
        QStringLiteral(
            "SELECT COD_PROG, RUT_PROG FROM GN_PROGR WHERE UPPER(RTRIM(COD_PROG)) = UPPER(?)"),
        {program});
    // The empty item keeps the answer in step with the programs asked for, as the client matches
    // them by position.
    if (found.rows.isEmpty()) {
      items.append(QString());
      continue;
    }
    // The nine letters after the company digits and the type letter; the fourth is browse.
    const QString rights =
        RightsText(0, session.userType, StoredRights(executor, session.user, program)).mid(2);
    // The length test also protects the index; with nine letters such as NNNSNNNNN the program may
    // be opened.
    const bool browse = rights.size() == 9 && rights[3] == u'S';
    const QString path = found.rows[0][1].toString().trimmed();
    items.append(browse ? (path.isEmpty() ? found.rows[0][0].toString().trimmed() : path)
                        : QString());
  }
  // The items travel as one comma text inside a list of one element, the same shape the programs
  // come in.
  args[4] = QVariantList{ToCommaText(items)};
  return Answer(QVariant(), args);
}

}  // namespace

bool IsOpenMethod(const QString& method) { return Named(method, "Set_Appserver"); }

CallResponse CallMethod(Executor& executor, SessionStore& sessions, const QString& token,
                        const Session& session, const CallRequest& request) {
  const QString& m = request.method;
  // Reads neither the token nor the session, as befits the one method IsOpenMethod names.
  if (Named(m, "Set_Appserver")) return Answer(QVariant(), request.args);
  if (Named(m, "AsignaEmpresa")) return AsignaEmpresa(executor, sessions, token, session, request);
  if (Named(m, "ActualizarSalidas")) {
    // Only the request is used after this, since the session has just been closed.
    sessions.Close(token);
    return Answer(QVariant(), request.args);
  }
  if (Named(m, "BuscarFechaServidor")) {
    return Answer(QVariant::fromValue(rtl::Now()), request.args);
  }
  if (Named(m, "EjecutarSQL")) return EjecutarSQL(executor, session, request);
  if (Named(m, "DiviPol")) return DiviPol(executor, request);
  if (Named(m, "BuscarPathProgramaArreglo")) {
    return BuscarPathProgramaArreglo(executor, session, request);
  }
  if (IsKitStoreMethod(m)) return CallKitStore(executor, session, request);
  // A known name sent by the wrong route gets its own message instead of being reported as
  // nonexistent.
  if (Named(m, "ProgramLogin")) {
    throw rtl::EDatabaseError(
        QStringLiteral("ProgramLogin se envía como solicitud de inicio de sesión, no como "
                       "método remoto."));
  }
  throw rtl::EDatabaseError(QStringLiteral("El método remoto '%1' no existe.").arg(m));
}

}  // namespace server
