/*
 * Reads, sets and removes the process flags of a program, kept as rows of GN_DLOGF per company.
 * Reads go through Reader and writes through Execute, which calls a server function. MarcarBandera
 * first draws a number from SiguienteNumeroBandera, which keeps a counter in GN_CORMT and guards
 * it against other users, and then inserts the mark. Codes and programs are compared trimmed and
 * in upper case throughout.
 */
#include "platform/kit/ProcessFlags.h"

#include <QHash>
#include <QVariant>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/RemoteFunction.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

namespace {

// The column is trimmed and raised to upper case here, so the parameter must be too; ProgramOf
// sees to that.
const QString kProgramCondition = QStringLiteral("UPPER(LTRIM(RTRIM(COD_PROG))) = :P_COD_PROG");
const QString kCounter = QStringLiteral("UPPER(NOM_TABL) = 'GN_DLOGF'");

// A read through the free-statement provider; the caller sets the parameters and opens it.
class Reader {
 public:
  Reader(data::SDCOMConnection& connection, const QString& sql) {
    ds_.setObjectName(QStringLiteral("CdsBanderas"));
    ds_.SetRemoteServer(&connection);
    ds_.SetProviderName(QStringLiteral("DtsPTemporal"));
    ds_.SetCommandText(sql);
  }
  data::TParam& Param(const QString& name) { return ds_.Params().ParamByName(name); }
  // The reference is to a member, so the Reader must outlive its use.
  data::SClientDataSet& Open() {
    ds_.Open();
    return ds_;
  }

 private:
  data::SClientDataSet ds_;
};

// Runs one write through EjecutarSQL; the rows it changed. EDatabaseError with the server's
// text when it is refused or fails.
qint64 Execute(data::SDCOMConnection& connection, const QString& sql, const QVariantList& values) {
  // The values travel as a plain list after the statement, without names, so callers must give
  // them in the order the markers appear in the SQL.
  return RemoteFunctionOutput(&connection, QStringLiteral("EjecutarSQL"),
                              QVariantList{sql} + values)
      .toLongLong();
}

QString ProgramOf(const TContextoBanderas& contexto) {
  const QString program = contexto.programa.trimmed().toUpper();
  if (program.isEmpty()) {
    throw rtl::Exception(
        QStringLiteral("No se ha indicado el programa de las banderas de proceso."));
  }
  return program;
}

}  // namespace

QStringList NormalizarBanderas(const QStringList& codigos) {
  QStringList codes;
  for (const QString& raw : codigos) {
    const QString code = raw.trimmed().toUpper();
    // Keeps the order of first appearance: " a1", "A1" and a blank give just "A1".
    if (!code.isEmpty() && !codes.contains(code)) codes << code;
  }
  return codes;
}

QList<TEstadoBandera> LeerBanderas(data::SDCOMConnection& connection,
                                   const TContextoBanderas& contexto, const QStringList& codigos) {
  const QStringList codes = NormalizarBanderas(codigos);
  QList<TEstadoBandera> flags;
  // Without codes the IN list below would be empty, which is not valid SQL.
  if (codes.isEmpty()) return flags;
  QHash<QString, int> index;
  for (const QString& code : codes) {
    // Maps each code to its place in `flags`. Every code gets an entry now, so one without marks
    // or description is still returned, in the order asked.
    index.insert(code, int(flags.size()));
    flags.append(TEstadoBandera{code});
  }

  // Fetches all descriptions of the program and picks the wanted ones here.
  Reader descriptions(connection, QStringLiteral("SELECT COD_VARI, DES_VARI FROM GN_DDIGI WHERE ") +
                                      kProgramCondition);
  descriptions.Param(QStringLiteral("P_COD_PROG")).SetAsString(ProgramOf(contexto));
  for (data::SClientDataSet& ds = descriptions.Open(); !ds.Eof(); ds.Next()) {
    const auto at =
        index.constFind(ds.FieldByName(QStringLiteral("COD_VARI"))->AsString().trimmed().toUpper());
    if (at != index.constEnd()) {
      flags[*at].descripcion = ds.FieldByName(QStringLiteral("DES_VARI"))->AsString().trimmed();
    }
  }

  // One parameter per code: the codes are values, never part of the statement.
  QStringList markers;
  // Two codes give ":P_TXT_FLAG0, :P_TXT_FLAG1"; the loop that sets the values must use the same
  // numbering.
  for (int i = 0; i < codes.size(); ++i) markers << QStringLiteral(":P_TXT_FLAG%1").arg(i);
  Reader marks(connection,
               QStringLiteral("SELECT RMT_FLAG, TXT_FLAG, COD_USUA, ACT_HORA FROM GN_DLOGF "
                              "WHERE COD_EMPR = :P_COD_EMPR AND ") +
                   kProgramCondition + QStringLiteral(" AND UPPER(LTRIM(RTRIM(TXT_FLAG))) IN (") +
                   markers.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY RMT_FLAG"));
  marks.Param(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(contexto.empresa);
  marks.Param(QStringLiteral("P_COD_PROG")).SetAsString(ProgramOf(contexto));
  for (int i = 0; i < codes.size(); ++i) {
    marks.Param(QStringLiteral("P_TXT_FLAG%1").arg(i)).SetAsString(codes[i]);
  }
  // Rows come in ascending RMT_FLAG, so each overwrites the one before and the highest number
  // stays: marks 4 and 9 give a count of 2 and ultimoNumero 9.
  for (data::SClientDataSet& ds = marks.Open(); !ds.Eof(); ds.Next()) {
    const auto at =
        index.constFind(ds.FieldByName(QStringLiteral("TXT_FLAG"))->AsString().trimmed().toUpper());
    if (at == index.constEnd()) continue;
    TEstadoBandera& flag = flags[*at];
    ++flag.marcas;
    flag.ultimoNumero = ds.FieldByName(QStringLiteral("RMT_FLAG"))->AsInteger();
    flag.ultimaHora = ds.FieldByName(QStringLiteral("ACT_HORA"))->AsDateTime();
    flag.ultimoUsuario = ds.FieldByName(QStringLiteral("COD_USUA"))->AsString().trimmed();
  }
  return flags;
}

int SiguienteNumeroBandera(data::SDCOMConnection& connection, int empresa) {
  QString lastError;
  // Each round reads everything afresh, because a failed round means that another user changed the
  // counter.
  for (int attempt = 0; attempt < 5; ++attempt) {
    Reader counter(connection, QStringLiteral("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = "
                                              ":P_COD_EMPR AND ") +
                                   kCounter);
    counter.Param(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(empresa);
    data::SClientDataSet& row = counter.Open();
    const bool exists = !row.IsEmpty();
    const QVariant stored =
        exists ? row.FieldByName(QStringLiteral("RMT_MAXI"))->Value() : QVariant();
    // Separates three cases, each with its own write: a row with a number, a row holding NULL, and
    // no row.
    const bool counted = exists && !row.FieldByName(QStringLiteral("RMT_MAXI"))->IsNull();

    Reader highest(connection, QStringLiteral("SELECT MAX(RMT_FLAG) AS SECUENCIAL FROM GN_DLOGF "
                                              "WHERE COD_EMPR = :P_COD_EMPR"));
    highest.Param(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(empresa);
    const int inUse = highest.Open().FieldByName(QStringLiteral("SECUENCIAL"))->AsInteger();

    // Takes the larger of the counter and the highest number in use, so a counter that lags behind
    // does not repeat a number: counter 7 and highest mark 9 give 10.
    const int next = qMax(counted ? stored.toInt() : 0, inUse) + 1;
    try {
      if (counted) {
        // The update matches only while the counter still holds the value read above. One changed
        // row means the number is ours; none means another user was faster, and the loop tries
        // again.
        if (Execute(connection,
                    QStringLiteral("UPDATE GN_CORMT SET RMT_MAXI = :P_RMT_MAXI WHERE COD_EMPR = "
                                   ":P_COD_EMPR AND ") +
                        kCounter + QStringLiteral(" AND RMT_MAXI = :P_ANTERIOR"),
                    {next, empresa, stored.toInt()}) == 1) {
          return next;
        }
      } else if (exists) {
        // In SQL "=" never matches NULL, so this case needs its own condition.
        if (Execute(connection,
                    QStringLiteral("UPDATE GN_CORMT SET RMT_MAXI = :P_RMT_MAXI WHERE COD_EMPR = "
                                   ":P_COD_EMPR AND ") +
                        kCounter + QStringLiteral(" AND RMT_MAXI IS NULL"),
                    {next, empresa}) == 1) {
          return next;
        }
      } else {
        // The row count is not needed here, as a refused insert raises an exception.
        Execute(connection,
                QStringLiteral("INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL, RMT_MAXI) VALUES "
                               "(:P_COD_EMPR, 'GN_DLOGF', :P_RMT_MAXI)"),
                {empresa, next});
        return next;
      }
    } catch (const rtl::EDatabaseError& e) {
      // Someone created the counter meanwhile: read it again.
      lastError = e.Message();
      // Only the insert can fail because the row appeared meanwhile; with a row already there the
      // error is a real one and goes to the caller.
      if (exists) throw;
    }
  }
  // Reached after five failed rounds; `lastError` has text only if an insert was refused in one of
  // them.
  throw rtl::EDatabaseError(
      QStringLiteral("No fue posible obtener el número de la bandera porque otro usuario está "
                     "generando banderas. Intente de nuevo.") +
      (lastError.isEmpty() ? QString() : QStringLiteral(" ") + lastError));
}

int MarcarBandera(data::SDCOMConnection& connection, const TContextoBanderas& contexto,
                  const QString& codigo) {
  ProgramOf(contexto);  // a program must be known
  // Stored in the letter case given, which the reads ignore.
  const QString program = contexto.programa.trimmed();
  const QString code = codigo.trimmed().toUpper();
  if (code.isEmpty()) throw rtl::Exception(QStringLiteral("No ha seleccionado una bandera."));
  // Nothing here puts the counter back if the insert below fails, so the numbers may have gaps.
  const int number = SiguienteNumeroBandera(connection, contexto.empresa);
  // One clock reading serves both ACT_HORA and FEC_PROC, so they cannot fall on different days
  // around midnight.
  const rtl::TDateTime now = rtl::Now();
  const QString user = contexto.usuario.trimmed();
  Execute(connection,
          QStringLiteral("INSERT INTO GN_DLOGF (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, "
                         "COD_USUA, COD_PROG, FEC_PROC, RMT_FLAG, TXT_FLAG) VALUES (:PSTACT_USUA, "
                         ":PDTACT_HORA, :PSTACT_ESTA, :PSMCOD_EMPR, :PINRMT_LOGP, :PSTCOD_USUA, "
                         ":PSTCOD_PROG, :PDTFEC_PROC, :PINRMT_FLAG, :PSTTXT_FLAG)"),
          {user, QVariant::fromValue(now), QStringLiteral("A"), contexto.empresa, 0, user, program,
           QVariant::fromValue(rtl::DateOf(now)), number, code});
  return number;
}

int DesmarcarBandera(data::SDCOMConnection& connection, const TContextoBanderas& contexto,
                     const QString& codigo) {
  // Removes every mark of the code for this company and program, not just the latest, and returns
  // how many there were: 0 when it was not set.
  return int(Execute(connection,
                     QStringLiteral("DELETE FROM GN_DLOGF WHERE COD_EMPR = :P_COD_EMPR AND ") +
                         kProgramCondition +
                         QStringLiteral(" AND UPPER(LTRIM(RTRIM(TXT_FLAG))) = :P_TXT_FLAG"),
                     {contexto.empresa, ProgramOf(contexto), codigo.trimmed().toUpper()}));
}

}  // namespace kit
