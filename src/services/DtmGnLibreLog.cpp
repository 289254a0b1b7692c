// The error and process log of TDtmGnLibre.
#include <QScopeGuard>

#include "platform/data/DataErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Variants.h"
#include "src/services/DtmGnLibre.h"
#include "src/services/EngineStatements.h"
#include "src/services/NumberFormatting.h"
#include "src/services/SessionSettings.h"

namespace services {

namespace {

// Equal to the size of TXT_ERRO in CdsRptErrores, set in the constructor; change both together.
constexpr int kEntryLength = 1024;
constexpr int kCacheBatch = 50;

// "<b>" + code + ":</b>  " + message; a numeric code is written as a whole number.
QString EntradaCodificada(const QVariant& pVaCodigo, const QString& pStMensaje) {
  // Code 1205 with message "Sin saldo" gives "<b>1205:</b>  Sin saldo".
  const QString code = EsNumero(pVaCodigo)
                           ? rtl::FormatFloat(QStringLiteral("0"), rtl::VarToExtended(pVaCodigo))
                           : rtl::VarToStr(pVaCodigo);
  return QStringLiteral("<b>") + code + QStringLiteral(":</b>  ") + pStMensaje;
}

// A null connection counts as Engine::Other, so callers need no check of their own.
Engine EngineOfConnection(const data::SDatabase* db) {
  return db ? EngineOf(db->DriverName()) : Engine::Other;
}

}  // namespace

// ------------------------------------------------------------------------- opening

void TDtmGnLibre::AbrirLog(const QString& pStNomProg, qint16 pSmCodigoEmpresa, qint32 pInSessionID,
                           data::SDatabase* pDataBase, const QString& pStCodUsua,
                           rtl::TDateTime pDtFecProc, qint32 pInThreadID) {
  // Cached mode is off during the whole opening; InicLogCache turns it on only after this method
  // has succeeded.
  gBoCacheLogErrores = false;
  // A user code left from an earlier log wins over the argument, while the program code is
  // replaced at each opening.
  if (gStCodUsua.trimmed().isEmpty()) gStCodUsua = pStCodUsua;
  gStCodProg = pStNomProg;
  gSmCodigoEmpresa = pSmCodigoEmpresa;
  gBoIndErro = false;
  // A database or cached log also starts with an empty client list.
  AbrirListaCliente();
  AsignarConexion(pDataBase);
  // A blank code first falls back to the program's file name; the exception comes only when that
  // is blank too. A code that GN_PROGR lacks does not raise and ends as an empty text below.
  if (gStCodProg.trimmed().isEmpty()) gStCodProg = NombrePrograma();
  if (gStCodProg.trimmed().isEmpty()) {
    throw rtl::Exception(QStringLiteral(
        "Error al iniciar Log de Errores: El código de programa no ha sido encontrado en el "
        "maestro de programas."));
  }
  QryGnProgr->Close();
  QryGnProgr->Params().ParamByName(QStringLiteral("PSTCODPROG")).SetAsString(gStCodProg);
  {
    // Closes the query on every way out, including a failure in Open or in reading the field.
    const auto cerrar = qScopeGuard([this] { QryGnProgr->Close(); });
    QryGnProgr->Open();
    // The query ignores letter case, so "carga" becomes "CARGA" when the master spells it so.
    // Trimming drops the blanks a fixed-length column may add.
    gStCodProg =
        QryGnProgr->Eof() ? QString() : QryGnProgr->FieldByName("COD_PROG")->AsString().trimmed();
  }
  // These are set after the lookup, so if it fails the date, log number and thread keep their
  // earlier values although user, program and company have already changed.
  gDtFecProc = pDtFecProc;
  gInRmtLogP = pInSessionID;
  gInRmtThrd = pInThreadID;
  // The statements depend on the engine. AsignarConexion does not renew them, so moving to a
  // database of another engine needs the log opened again.
  const Engine engine = EngineOfConnection(pDataBase);
  QryUpdGnDloge->SetSQL(LogAppendStatement(engine));
  QryInsGnDloge->SetSQL(LogInsertStatement(engine));
}

void TDtmGnLibre::InicLog(const QString& pStNomProg, qint16 pSmCodigoEmpresa, qint32 pInSessionID,
                          data::SDatabase* pDataBase, const QString& pStCodUsua,
                          rtl::TDateTime pDtFecProc, const QString& pStSqlQbe, qint32 pInThreadID) {
  AbrirLog(pStNomProg, pSmCodigoEmpresa, pInSessionID, pDataBase, pStCodUsua, pDtFecProc,
           pInThreadID);
}

void TDtmGnLibre::InicLogCache(const QString& pStNomProg, qint16 pSmCodigoEmpresa,
                               qint32 pInSessionID, data::SDatabase* pDataBase,
                               const QString& pStCodUsua, rtl::TDateTime pDtFecProc,
                               const QString& pStSqlQbe, qint32 pInThreadID) {
  AbrirLog(pStNomProg, pSmCodigoEmpresa, pInSessionID, pDataBase, pStCodUsua, pDtFecProc,
           pInThreadID);
  // Oracle rows carry the number the program writes; elsewhere the database numbers them.
  data::TField* number = QryInsGnDlogeCache->FieldByName(QStringLiteral("RMT_ERRO"));
  // Without pfInUpdate the column is left out of the generated INSERT, so the local number never
  // reaches the table.
  number->SetProviderFlags(WritesLogRowNumber(EngineOfConnection(pDataBase))
                               ? data::pfInUpdate | data::pfInWhere
                               : data::pfInWhere);
  // EscribirLogCache increments before use, so the first cached row gets 1.
  gInRmtErroCache = 0;
  gBoCacheLogErrores = true;
}

// Leaves the log identity and the connection as they were; only the mode, the indicator and the
// client list are reset.
void TDtmGnLibre::InicLog() {
  gBoCacheLogErrores = false;
  gBoIndErro = false;
  AbrirListaCliente();
}

// The first use creates the data set from the fields added in the constructor. Later uses keep it
// open and remove its rows.
void TDtmGnLibre::AbrirListaCliente() {
  if (!CdsRptErrores->Active())
    CdsRptErrores->CreateDataSet();
  else
    CdsRptErrores->EmptyDataSet();
}

// ------------------------------------------------------------------------- writing

void TDtmGnLibre::GrabarLog(const QVariant& pVaCodigo, const QString& pStMenErro) {
  const QString message = DepurarMensajeError(pStMenErro);
  // Set before the write, so the indicator is true even when the entry could not be stored.
  gBoIndErro = true;
  EscribirLog(EntradaCodificada(pVaCodigo, message), true);
}

void TDtmGnLibre::GrabarLogQ2(const QString& pStMenErro) {
  const QString message = DepurarMensajeError(pStMenErro);
  gBoIndErro = true;
  EscribirLog(message, false);
}

void TDtmGnLibre::GrabarLogCli(const QVariant& pVaCodigo, const QString& pStMenErro) {
  const QString message = DepurarMensajeError(pStMenErro);
  gBoIndErro = true;
  // The message is trimmed before the code goes in front, so the two blanks after the colon stay.
  EscribirLogCli(EntradaCodificada(pVaCodigo, message.trimmed()));
}

void TDtmGnLibre::GrabarLogQ2Cli(const QString& pStMenErro) {
  const QString message = DepurarMensajeError(pStMenErro);
  gBoIndErro = true;
  EscribirLogCli(message.trimmed());
}

// The 1024 characters include the code: "<b>1205:</b>  " takes 14, leaving 1010 for the message.
// The cached log cuts here because each entry is a new row. The database log passes the choice on,
// as it must first learn whether a row exists.
void TDtmGnLibre::EscribirLog(const QString& pStEntrada, bool pBoCortar) {
  if (gBoCacheLogErrores)
    EscribirLogCache(pBoCortar ? pStEntrada.left(kEntryLength) : pStEntrada);
  else
    EscribirLogBase(pStEntrada, pBoCortar);
}

void TDtmGnLibre::EscribirLogCache(const QString& pStEntrada) {
  data::SQuery& q = *QryInsGnDlogeCache;
  if (!q.Active()) q.Open();
  // Uses the log's connection as it is now; once that object is gone, the engine counts as
  // Engine::Other.
  const bool oracle = WritesLogRowNumber(EngineOfConnection(gDataBaseLog));
  q.Append();
  try {
    q.FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(Texto(gStCodUsua));
    q.FieldByName(QStringLiteral("ACT_HORA"))->SetAsDateTime(rtl::Now());
    q.FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("A"));
    q.FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(gSmCodigoEmpresa);
    q.FieldByName(QStringLiteral("RMT_LOGP"))->SetAsInteger(gInRmtLogP);
    q.FieldByName(QStringLiteral("COD_USUA"))->SetAsString(Texto(gStCodUsua));
    q.FieldByName(QStringLiteral("COD_PROG"))->SetAsString(Texto(gStCodProg));
    q.FieldByName(QStringLiteral("FEC_PROC"))->SetAsDateTime(gDtFecProc);
    // Where the program writes the number it is 0; elsewhere the rows count 1, 2, 3 locally.
    q.FieldByName(QStringLiteral("RMT_ERRO"))->SetAsInteger(oracle ? 0 : ++gInRmtErroCache);
    q.FieldByName(QStringLiteral("RMT_THRD"))->SetAsInteger(gInRmtThrd);
    q.FieldByName(QStringLiteral("TXT_ERRO"))->SetAsString(Texto(pStEntrada));
    q.Post();
  } catch (...) {
    // Drops the half-filled row so that it does not stay in the data set, then lets the original
    // exception go on.
    q.Cancel();
    throw;
  }
  // After a refused batch the rows remain, so the count is already past 50 and each further entry
  // tries again; a test for exactly 50 would not. The exception reaches the caller of GrabarLog
  // with its entry already pending, so repeating that call would log it twice.
  if (q.ChangeCount() >= kCacheBatch) AplicarLogCache();
}

// Counts the rows of this log identity, then appends to the existing row or inserts the first one.
// Counting and writing are separate statements: two writers sharing company, log, user, program
// and thread could both count 0 and both insert, which is why each worker needs its own thread
// number.
void TDtmGnLibre::EscribirLogBase(const QString& pStEntrada, bool pBoCortar) {
  // These forms serve only to find the row, matching the trimmed, upper-case comparison in the
  // SQL; the insert below stores the codes as the module holds them.
  const QString user = Texto(gStCodUsua.trimmed().toUpper());
  const QString program = Texto(gStCodProg.trimmed().toUpper());
  try {
    QryCntGnDloge->Close();
    data::TParams& count = QryCntGnDloge->Params();
    count.ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(gSmCodigoEmpresa);
    count.ParamByName(QStringLiteral("PIN_RMT_LOGP")).SetAsInteger(gInRmtLogP);
    count.ParamByName(QStringLiteral("PST_COD_USUA")).SetAsString(user);
    count.ParamByName(QStringLiteral("PST_COD_PROG")).SetAsString(program);
    count.ParamByName(QStringLiteral("PIN_RMT_THRD")).SetAsInteger(gInRmtThrd);
    QryCntGnDloge->Open();
    const qint64 rows = QryCntGnDloge->FieldByName(QStringLiteral("CONTEO"))->AsLargeInt();
    // The count is closed before the write, so no result set stays open on the connection
    // meanwhile.
    QryCntGnDloge->Close();
    if (rows > 0) {
      data::TParams& p = QryUpdGnDloge->Params();
      // `pBoCortar` plays no part here: the row collects the log's entries, so its text may grow
      // beyond 1024 characters.
      p.ParamByName(QStringLiteral("PST_TXT_ERRO")).SetAsString(Texto(pStEntrada));
      p.ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(gSmCodigoEmpresa);
      p.ParamByName(QStringLiteral("PIN_RMT_LOGP")).SetAsInteger(gInRmtLogP);
      p.ParamByName(QStringLiteral("PST_COD_USUA")).SetAsString(user);
      p.ParamByName(QStringLiteral("PST_COD_PROG")).SetAsString(program);
      p.ParamByName(QStringLiteral("PIN_RMT_THRD")).SetAsInteger(gInRmtThrd);
      QryUpdGnDloge->ExecSQL();
    } else {
      data::TParams& p = QryInsGnDloge->Params();
      p.ParamByName(QStringLiteral("PST_ACT_USUA")).SetAsString(Texto(gStCodUsua));
      p.ParamByName(QStringLiteral("PDT_ACT_HORA")).SetAsDateTime(rtl::Now());
      p.ParamByName(QStringLiteral("PST_ACT_ESTA")).SetAsString(QStringLiteral("A"));
      p.ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(gSmCodigoEmpresa);
      p.ParamByName(QStringLiteral("PIN_RMT_LOGP")).SetAsInteger(gInRmtLogP);
      p.ParamByName(QStringLiteral("PST_COD_USUA")).SetAsString(Texto(gStCodUsua));
      p.ParamByName(QStringLiteral("PST_COD_PROG")).SetAsString(Texto(gStCodProg));
      p.ParamByName(QStringLiteral("PDT_FEC_PROC")).SetAsDateTime(gDtFecProc);
      // Only some engines' insert has this parameter. FindParam returns null when it is absent,
      // where ParamByName would raise.
      if (data::TParam* number = p.FindParam(QStringLiteral("PIN_RMT_ERRO")))
        number->SetAsInteger(0);
      p.ParamByName(QStringLiteral("PIN_RMT_THRD")).SetAsInteger(gInRmtThrd);
      p.ParamByName(QStringLiteral("PST_TXT_ERRO"))
          .SetAsString(Texto(pBoCortar ? pStEntrada.left(kEntryLength) : pStEntrada));
      QryInsGnDloge->ExecSQL();
    }
  } catch (const rtl::Exception& e) {
    // The failure may have come while the count was still open. Exceptions not derived from
    // rtl::Exception pass through without the prefix.
    QryCntGnDloge->Close();
    throw rtl::EDatabaseError(QStringLiteral("Error GrabarLog: ") + e.Message());
  }
}

void TDtmGnLibre::EscribirLogCli(const QString& pStEntrada) {
  // Lets an entry be written even if no log was opened before; rows already there are kept.
  if (!CdsRptErrores->Active()) CdsRptErrores->CreateDataSet();
  CdsRptErrores->Append();
  CdsRptErrores->FieldByName(QStringLiteral("TXT_ERRO"))
      ->SetAsString(Texto(pStEntrada.left(kEntryLength)));
  CdsRptErrores->Post();
}

// Does not look at the log mode, so it can still send pending rows after the module has left
// cached mode. The end of a process must call it, since the last group is usually below 50: with
// 120 entries, two batches go by themselves and 20 rows wait for this call.
void TDtmGnLibre::AplicarLogCache() {
  data::SQuery& q = *QryInsGnDlogeCache;
  if (!q.Active() || q.ChangeCount() == 0) return;
  // The -1 sets no limit on the number of errors, and the result is how many occurred. Raising
  // here skips EmptyDataSet, which keeps the refused rows for the next attempt.
  if (q.ApplyUpdates(-1) > 0) throw rtl::EDatabaseError(q.LastApplyError());
  // Sent: the rows are not kept.
  q.EmptyDataSet();
}

void TDtmGnLibre::GrabarTitulo(const QString& pStMenErro) { gTxArcErro.Writeln(pStMenErro + u' '); }

void TDtmGnLibre::CerrarLog(rtl::TDateTime pDtHorInic, rtl::TDateTime& pDtHorFina) {
  pDtHorFina = rtl::Now();
}

// ------------------------------------------------------------------------- report

void TDtmGnLibre::CopiarErrores(const QString& pStErrores) {
  // Rows of an earlier packet are removed before loading.
  if (CdsRptErrorAux->Active()) CdsRptErrorAux->EmptyDataSet();
  CdsRptErrorAux->LoadFromBytes(pStErrores.toUtf8());
  if (!CdsRptErrores->Active()) CdsRptErrores->CreateDataSet();
  // Looked up before the loop, so a packet without the column raises before any row is added to
  // the client log. The field object follows the current row, so one lookup serves them all.
  data::TField* text = CdsRptErrorAux->FieldByName(QStringLiteral("TEX_EROR"));
  for (CdsRptErrorAux->First(); !CdsRptErrorAux->Eof(); CdsRptErrorAux->Next()) {
    CdsRptErrores->Append();
    CdsRptErrores->FieldByName(QStringLiteral("TXT_ERRO"))->SetAsString(text->AsString());
    CdsRptErrores->Post();
  }
}

// The company comes from the module's log identity but the log number from the argument, so the
// report can show a log other than the one now open.
void TDtmGnLibre::GenerarRptError(qint32 pInSessionID, data::SClientDataSet* pQryGnEmpre,
                                  bool pBoCliente) {
  DtsRptGnEmpre->SetDataSet(pQryGnEmpre);
  QryGnDloge->SetRemoteServer(pQryGnEmpre ? pQryGnEmpre->RemoteServer() : nullptr);
  // Closed before the parameters change, so that Open reads the rows for the new values.
  QryGnDloge->Close();
  QryGnDloge->Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(gSmCodigoEmpresa);
  QryGnDloge->Params().ParamByName(QStringLiteral("PIN_RMT_LOGP")).SetAsInteger(pInSessionID);
  QryGnDloge->Open();
  // With no report installed the call ends here, leaving QryGnDloge open with the data.
  if (MostrarRptErrores) MostrarRptErrores(*this);
}

void TDtmGnLibre::RptErroresGetValue(const QString& VarName, QVariant& Value) const {
  if (VarName == u"gStCodUsua")
    Value = gStCodUsua;
  else if (VarName == u"gStNomProg")
    Value = gStCodProg;
  else if (VarName == u"gStTituloReporte")
    Value = gStTituloRpt == u" " ? QStringLiteral("Reporte Errores") : gStTituloRpt;
  else if (VarName == u"gStRptDefinicion")
    Value = gStRptDefinicion;
}

// ------------------------------------------------------------------------- deletion

void TDtmGnLibre::EjecutarRemoto(data::SDCOMConnection& pDcomCnction, const QString& pStSentencia,
                                 const QVariantList& pVaValores, const QString& pStPrefijo) {
  // The statement and its values travel as one list in the first argument, in the order of the
  // statement's parameters. Wrapping that list in a QVariant keeps it a single argument. The third
  // argument comes back holding the server's text.
  QVariantList args{QVariant(QVariantList{pStSentencia} + pVaValores), QVariant(), QString()};
  // A result of 1 means refusal; other results count as success.
  if (rtl::VarToInt(pDcomCnction.Call(QStringLiteral("EjecutarSQL"), args)) == 1)
    throw rtl::EDatabaseError(pStPrefijo + rtl::VarToStr(args.value(2)));
}

void TDtmGnLibre::LimpiarLogErrores(data::SDCOMConnection& pDcomCnction, qint16 pSmCodEmpr,
                                    qint32 pInSessionID, const QString& pStCodUsua,
                                    const QString& pStCodProg) {
  // One list serves both deletes, because they share the same condition. Its order must follow the
  // parameters there: company, log number, user, program.
  const QVariantList values{int(pSmCodEmpr), pInSessionID, pStCodUsua.trimmed().toUpper(),
                            pStCodProg.trimmed().toUpper()};
  const QString where = QStringLiteral(
      "  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
      "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
      "UPPER(RTRIM(:PST_COD_PROG))) ");
  // Detail goes before header. An exception here leaves the header in place, so the deletion can
  // be tried again.
  EjecutarRemoto(pDcomCnction, QStringLiteral(" DELETE FROM GN_DLOGE") + where, values,
                 QStringLiteral("Error al Borrar el Detalle del Log de Errores: "));
  EjecutarRemoto(pDcomCnction, QStringLiteral(" DELETE FROM GN_LOGPR") + where, values,
                 QStringLiteral("Error al Borrar el Log de Errores: "));
}

void TDtmGnLibre::LimpiarRegistroProc(data::SDCOMConnection& pDcomCnction, qint16 pSmCodEmpr,
                                      qint32 pInSessionID, const QString& pStCodUsua,
                                      const QString& pStCodProg) {
  // The user and program codes are sent as given, without the trimming LimpiarLogErrores does; the
  // statement evens out letter case only.
  EjecutarRemoto(pDcomCnction,
                 QStringLiteral(" DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND      "
                                "  (RMT_IPRO = :PIN_RMT_IPRO) AND        (UPPER (COD_USUA) = "
                                "UPPER (:PST_COD_USUA)) AND        (UPPER (COD_PROG) = UPPER "
                                "(:PST_COD_PROG)) "),
                 {int(pSmCodEmpr), pInSessionID, pStCodUsua, pStCodProg},
                 QStringLiteral("Error al Borrar el Registro del Proceso: "));
}

}  // namespace services
