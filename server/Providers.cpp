/*
 * Holds the table of named providers, runs their queries and decides which table a change sent
 * through one may touch. FindProvider gives the definition, which then goes to OpenProvider for
 * reading or to ApplyTable before a write. Reading follows a fixed order on the Executor: prepare,
 * bind, execute, then pass the rows to a sink. Statements written by the client also run inside a
 * read-only transaction and a guard, which the built-in statements do without.
 */
#include "server/Providers.h"

#include <optional>

#include "platform/rtl/Exceptions.h"
#include "server/Executor.h"
#include "server/KitStores.h"

namespace server {

namespace {

using protocol::FieldType;

// An empty `table` leaves the provider without a table to change, so ApplyTable refuses it. The
// statement itself arrives with each request, in commandText.
ProviderDef ClientProvider(const char* name, const char* table) {
  ProviderDef p;
  p.name = QString::fromLatin1(name);
  p.clientStatement = true;
  p.mainTable = QString::fromLatin1(table);
  return p;
}

// Leaves mainTable empty, so ApplyTable refuses every change through such a provider. The :NAME
// marks in the statement are what the request's parameters are matched to.
ProviderDef FixedProvider(const char* name, const char* statement) {
  ProviderDef p;
  p.name = QString::fromLatin1(name);
  p.statement = QString::fromLatin1(statement);
  return p;
}

QList<ProviderDef> Build() {
  // Codes are compared through RTRIM on both sides where one may be padded with blanks, and
  // through UPPER where letter case may differ: 'admin  ' then matches 'ADMIN'. Names must differ
  // by more than letter case, because FindProvider stops at the first match.
  QList<ProviderDef> list = {
      ClientProvider("DtspZaRadid", "NM_DESDO"),
      ClientProvider("DtsPTemporal", "*"),
      ClientProvider("DtsPExpExcel", ""),
      ClientProvider("DtsPCWord", "GN_CWORD"),
      ClientProvider("DtsPDRepo", "GN_DREPO"),
      // An employee's contracts, first contract first.
      FixedProvider("DtsPEmpleado",
                    "SELECT B.NRO_CONT, A.NOM_EMPL, A.APE_EMPL\n"
                    "FROM BI_EMPLE A, NM_CONTR B\n"
                    "WHERE A.COD_EMPR = B.COD_EMPR\n"
                    "AND A.COD_EMPL = B.COD_EMPL\n"
                    "AND A.COD_EMPR = :P_COD_EMPR\n"
                    "AND A.COD_EMPL = :P_COD_EMPL\n"
                    "ORDER BY B.NRO_CONT"),
      FixedProvider("DtsPNmConce",
                    "SELECT COD_EMPR, COD_CONC, NOM_CONC FROM NM_CONCE\n"
                    "WHERE COD_EMPR = :P_COD_EMPR AND COD_CONC = :P_COD_CONC"),
      FixedProvider(
          "DtsPEmpresa",
          "SELECT COD_EMPR, INI_EMPR, NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = :P_COD_EMPR"),
      // One row always: 0 when the group has no deduction yet.
      FixedProvider("DtsPMaxSecConc",
                    "SELECT COALESCE(MAX(SEC_CONC), 0) AS SEC_CONC FROM NM_DESDO\n"
                    "WHERE COD_EMPR = :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL\n"
                    "AND RTRIM(NRO_CONT) = RTRIM(:P_NRO_CONT) AND COD_CONC = :P_COD_CONC"),
      FixedProvider("DtsGnEmpre",
                    "SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR\n"
                    "FROM GN_EMPRE WHERE COD_EMPR = :PSM_COD_EMPR"),
      // The companies a user may work in.
      FixedProvider("DtsPGnUempr",
                    "SELECT U.COD_USUA, U.COD_EMPR, E.INI_EMPR, E.NOM_EMPR\n"
                    "FROM GN_UEMPR U, GN_EMPRE E\n"
                    "WHERE E.COD_EMPR = U.COD_EMPR\n"
                    "AND UPPER(RTRIM(U.COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA))\n"
                    "ORDER BY U.COD_EMPR"),
      // A log's error rows; every program's when PST_COD_PROG is not given.
      FixedProvider("DtsPGnDloge",
                    "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG,\n"
                    "       FEC_PROC, RMT_ERRO, RMT_THRD, TXT_ERRO\n"
                    "FROM GN_DLOGE\n"
                    "WHERE COD_EMPR = :PSM_COD_EMPR AND RMT_LOGP = :PIN_RMT_LOGP\n"
                    "AND (:PST_COD_PROG IS NULL\n"
                    "     OR UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG)))\n"
                    "ORDER BY RMT_THRD, RMT_ERRO"),
      // The language texts of a program in its user's language (GN_USUAR.COD_IDIO).
      FixedProvider("DtsPGnIdiom",
                    "SELECT I.NOM_COMP, I.PRO_COMP, I.TXT_IDIO, I.COD_IDIO\n"
                    "FROM GN_IDIOM I, GN_USUAR U\n"
                    "WHERE UPPER(RTRIM(U.COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA))\n"
                    "AND RTRIM(I.COD_IDIO) = RTRIM(U.COD_IDIO)\n"
                    "AND UPPER(RTRIM(I.COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))\n"
                    "ORDER BY I.NOM_COMP, I.PRO_COMP"),
  };
  for (ProviderDef& p : list) {
    // SEC_CONC is the alias of an aggregate here, not a plain table column, so its type is given
    // by name and reaches Executor::Read through columnTypes.
    if (p.name == QLatin1String("DtsPMaxSecConc")) {
      p.columnTypes.insert(QStringLiteral("SEC_CONC"), FieldType::Integer);
    }
    // Written without the colon, since OpenProvider strips a leading one from the client's
    // parameter names before comparing.
    if (p.name == QLatin1String("DtsPGnUempr") || p.name == QLatin1String("DtsPGnIdiom"))
      p.sessionUserParam = QStringLiteral("PST_COD_USUA");
  }
  return list;
}

}  // namespace

// Built on the first call and constant from then on, so the pointers FindProvider returns stay
// valid while the program runs.
const QList<ProviderDef>& Providers() {
  static const QList<ProviderDef> providers = Build();
  return providers;
}

const ProviderDef* FindProvider(const QString& name) {
  const QString wanted = name.trimmed();
  for (const ProviderDef& p : Providers()) {
    if (p.name.compare(wanted, Qt::CaseInsensitive) == 0) return &p;
  }
  return nullptr;
}

// Collects the rows in memory by running the sink overload with a collector that writes into the
// response's own row list.
protocol::OpenResponse OpenProvider(Executor& executor, const ProviderDef& provider,
                                    const protocol::OpenRequest& request, const Session& session) {
  protocol::OpenResponse response;
  RowCollector collector(response.data.rows);
  response.data.columns = OpenProvider(executor, provider, request, session, collector);
  return response;
}

QList<protocol::Column> OpenProvider(Executor& executor, const ProviderDef& provider,
                                     const protocol::OpenRequest& request, const Session& session,
                                     RowSink& sink) {
  QList<protocol::Param> params = request.params;
  if (!provider.sessionUserParam.isEmpty()) {
    // A parameter counts as given only when it carries a value: one sent as null, or with an
    // invalid QVariant, still brings in the session's user.
    const bool given = std::any_of(params.cbegin(), params.cend(), [&](const protocol::Param& p) {
      QString name = p.name.trimmed();
      if (name.startsWith(u':')) name.remove(0, 1);
      return name.compare(provider.sessionUserParam, Qt::CaseInsensitive) == 0 &&
             p.value.isValid() && p.value.typeId() != QMetaType::Nullptr;
    });
    if (!given) {
      params.append(protocol::Param{provider.sessionUserParam, FieldType::String, session.user});
    }
  }
  // Both are declared before the statement, so on return or on an exception the statement is
  // destroyed first, then the guard, then the transaction.
  std::optional<ReadOnlyTransaction> transaction;
  std::optional<ClientGuard> guard;
  if (provider.clientStatement) {
    transaction.emplace(executor);
    guard.emplace(executor, ClientAccess{});
  }
  QStringList names;
  // Prepared after the guard is in place, because the guard is checked while preparing. `names`
  // receives the statement's parameter names, which BindNamed then pairs with `params`.
  std::unique_ptr<SqlStatement> statement =
      executor.Prepare(provider.clientStatement ? request.commandText : provider.statement,
                       provider.clientStatement, &names);
  // Checked between preparing and executing, so a DELETE that got through Prepare is stopped
  // before it touches a row.
  if (provider.clientStatement && !statement->ReadOnly()) {
    throw rtl::EDatabaseError(
        QStringLiteral("El proveedor %1 solo ejecuta consultas; los cambios se envían como "
                       "actualizaciones o con EjecutarSQL.")
            .arg(provider.name));
  }
  executor.BindNamed(*statement, names, params);
  statement->Execute();
  return executor.Read(*statement, provider.columnTypes, sink);
}

// Checks run from the provider to the table: a provider that only reads is refused before the
// catalogue is searched. The result is the catalogue's own entry, so callers get its spelling of
// the name rather than the client's.
const TableDef& ApplyTable(const ProviderDef& provider, const QString& table) {
  if (provider.mainTable.isEmpty()) {
    throw rtl::EDatabaseError(
        QStringLiteral("El proveedor %1 es de solo lectura: no admite cambios.")
            .arg(provider.name));
  }
  const TableDef* def = Catalog::Current().FindTable(table);
  if (!def) {
    throw rtl::EDatabaseError(QStringLiteral("La tabla '%1' no existe.").arg(table.trimmed()));
  }
  // Comes before the "*" case below, so even a provider open to the whole catalogue cannot change
  // these tables.
  if (IsKitStoreTable(def->name)) {
    throw rtl::EDatabaseError(
        QStringLiteral("La tabla %1 se modifica solo a través de los métodos del servidor.")
            .arg(def->name));
  }
  // For example, DtsPCWord accepts gn_cword but refuses NM_DESDO, while DtsPTemporal accepts both.
  if (provider.mainTable != QLatin1String("*") &&
      def->name.compare(provider.mainTable, Qt::CaseInsensitive) != 0) {
    throw rtl::EDatabaseError(QStringLiteral("El proveedor %1 solo actualiza la tabla %2, no %3.")
                                  .arg(provider.name, provider.mainTable, def->name));
  }
  return *def;
}

}  // namespace server
