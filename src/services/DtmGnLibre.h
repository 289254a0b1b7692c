#pragma once
// TDtmGnLibre: the shared-services data module of the suite's windows and long processes.
// This part holds its own direct connection DBGnLibre, the error and process log, the
// process flags and the sequence numbers; the date, number and query helpers and the amount
// in words are free functions beside it (DateUtilities.h, NumberFormatting.h, ...).
//
// Error log. A process opens one log (company, log number, user, program, thread) and writes
// entries of rich text ("<b>" + code + ":</b>  " + message):
//   - database log (InicLog with arguments): each entry goes at once into GN_DLOGE, the
//     entries of one log and thread accumulating in one row's text;
//   - cached log (InicLogCache): one GN_DLOGE row per entry, sent in batches of 50 and by
//     AplicarLogCache;
//   - client log (InicLog without arguments): entries kept in CdsRptErrores for the report.
// The error report itself (RptErrores, with its preview) belongs to the report engine:
// GenerarRptError prepares its data (company data source, QryGnDloge) and hands over to
// MostrarRptErrores; RptErroresGetValue answers the report's variables.
//
// Process flags: each flag is a line of the caller's flag file and a numbered GN_DLOGF row.
//
// One data module holds one log identity and is used from one thread; a process logging from
// several workers gives each worker its own data module and thread number.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <functional>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/data/SDatabase.h"
#include "platform/data/SQuery.h"
#include "platform/rtl/DateTime.h"
#include "src/services/DirectConnection.h"
#include "src/services/TextFile.h"

namespace services {

class TDtmGnLibre : public QObject {
  Q_OBJECT

 public:
  // The data module with its components; DBGnLibre takes the deployment's settings for the
  // current session (DirectConnection.h) and connects on first use.
  explicit TDtmGnLibre(QObject* parent = nullptr);
  ~TDtmGnLibre() override;

  // ---- the direct connection ----
  // Closes DBGnLibre and points it at `settings`.
  void ConfigurarConexion(const TConexionLibre& settings);
  // The next number of a table's numbered column, on DBGnLibre (SequenceNumbers.h).
  qint32 GenerarRMT(const QVariant& pDataIn);

  // ---- error log ----
  // Opens the database log on `pDataBase` (every direct query of the module is given that
  // connection). A user code already stored is kept; the program code (blank: this
  // program's file name without ".exe") is replaced by its spelling in GN_PROGR, or ""
  // when the master lacks it. Raises "Error al iniciar Log de Errores: El código de
  // programa no ha sido encontrado en el maestro de programas." for a blank code.
  // `pStSqlQbe` is not used.
  void InicLog(const QString& pStNomProg, qint16 pSmCodigoEmpresa, qint32 pInSessionID,
               data::SDatabase* pDataBase, const QString& pStCodUsua, rtl::TDateTime pDtFecProc,
               const QString& pStSqlQbe, qint32 pInThreadID);
  // Opens the cached log (as InicLog, then entries collect in QryInsGnDlogeCache).
  void InicLogCache(const QString& pStNomProg, qint16 pSmCodigoEmpresa, qint32 pInSessionID,
                    data::SDatabase* pDataBase, const QString& pStCodUsua,
                    rtl::TDateTime pDtFecProc, const QString& pStSqlQbe, qint32 pInThreadID);
  // Opens the client log: leaves cached mode, clears the error indicator and empties
  // CdsRptErrores.
  void InicLog();
  // Writes a coded entry to the database or cached log. A new row keeps the first 1024
  // characters; an existing row gets the whole entry appended after CR LF. Database log
  // failures are raised as "Error GrabarLog: " + the failure's message; in cached mode the
  // 50th pending row sends them all.
  void GrabarLog(const QVariant& pVaCodigo, const QString& pStMenErro);
  // As GrabarLog with the message alone as the entry and no 1024-character cut.
  void GrabarLogQ2(const QString& pStMenErro);
  // Appends a coded entry (trimmed message) to the client log, cut to 1024 characters.
  void GrabarLogCli(const QVariant& pVaCodigo, const QString& pStMenErro);
  // Appends the trimmed message alone to the client log, cut to 1024 characters.
  void GrabarLogQ2Cli(const QString& pStMenErro);
  // Sends the cached log's pending rows in one transaction; when the database refuses them
  // they all stay pending (sent again next time) and rtl::EDatabaseError says why.
  void AplicarLogCache();
  // Writes `pStMenErro` and one blank as a line of gTxArcErro, which the caller opened.
  void GrabarTitulo(const QString& pStMenErro);
  // Sets `pDtHorFina` to the current date and time.
  void CerrarLog(rtl::TDateTime pDtHorInic, rtl::TDateTime& pDtHorFina);
  // Appends the TEX_EROR of every row of an XML data packet to the client log, in order.
  // rtl::EDatabaseError when the packet is not one or lacks TEX_EROR.
  void CopiarErrores(const QString& pStErrores);
  // Prepares the error report's data: the company data source on `pQryGnEmpre`, and
  // QryGnDloge opened on its server for the log's company and `pInSessionID`; then calls
  // MostrarRptErrores when set. `pBoCliente` is not used.
  void GenerarRptError(qint32 pInSessionID, data::SClientDataSet* pQryGnEmpre, bool pBoCliente);
  // The report's variables: "gStCodUsua", "gStNomProg", "gStTituloReporte" (a title of one
  // blank reads "Reporte Errores") and "gStRptDefinicion"; other names leave `Value` as is.
  void RptErroresGetValue(const QString& VarName, QVariant& Value) const;
  // Deletes a log's detail (GN_DLOGE) and header (GN_LOGPR) rows through the server's
  // EjecutarSQL, user and program trimmed and upper-cased. A refusal raises "Error al
  // Borrar el Detalle del Log de Errores: " or "Error al Borrar el Log de Errores: " with the
  // server's text; the header is not tried when the detail fails.
  void LimpiarLogErrores(data::SDCOMConnection& pDcomCnction, qint16 pSmCodEmpr,
                         qint32 pInSessionID, const QString& pStCodUsua, const QString& pStCodProg);
  // Deletes a process registration (GN_RGPRO; the session number is RMT_IPRO) through
  // EjecutarSQL; a refusal raises "Error al Borrar el Registro del Proceso: " + the text.
  void LimpiarRegistroProc(data::SDCOMConnection& pDcomCnction, qint16 pSmCodEmpr,
                           qint32 pInSessionID, const QString& pStCodUsua,
                           const QString& pStCodProg);

  // ---- process flags ----
  // Prepares flag writing: creates the folder of `pStArchivoBanderas`, gives the module's
  // direct queries `pDataBase`, creates the flag query on DBGnLibre, fills a missing
  // program code (this program's name) and user code, and keeps the process date.
  void InicBanderas(const QString& pStArchivoBanderas, data::SDatabase* pDataBase,
                    const QString& pStCodUsua, rtl::TDateTime pDtFecProc);
  // Writes a flag: a line of gTxArcBand (an input-output failure stops here), then a
  // GN_DLOGF row numbered by GenerarRMT. rtl::EDatabaseError when InicBanderas has not run.
  void GenerarBandera(const QString& pStMenBand);
  // Closes the flag file when it is open and frees the flag query.
  void CerrarBanderas(rtl::TDateTime pDtHorInic, rtl::TDateTime pDtHorFina);

  // ---- log identity ----
  qint16 gSmCodigoEmpresa = 0;  // COD_EMPR
  qint32 gInRmtLogP = 0;        // RMT_LOGP: the caller's session or process number
  QString gStCodUsua;           // COD_USUA
  QString gStCodProg;           // COD_PROG
  rtl::TDateTime gDtFecProc;    // FEC_PROC
  qint32 gInRmtThrd = 0;        // RMT_THRD: the caller's worker number
  bool gBoIndErro = false;      // an entry was written since the log was opened
  QString gStTituloRpt;         // the error report's title
  QString gStRptDefinicion;     // the error report's description line
  TTextFile gTxArcErro;         // plain-text error file (GrabarTitulo)
  // ---- flags ----
  TTextFile gTxArcBand;             // the flag file, opened by the caller
  bool gBoBanderasAbierto = false;  // set by the caller while the flag file is open
  QVariant gDataIB;                 // the flags' counter request

  // ---- components ----
  data::SDatabase* const DBGnLibre;
  data::TClientDataSet* const CdsRptErrores;   // client log: TXT_ERRO, 1024 characters
  data::TClientDataSet* const CdsRptErrorAux;  // error list loaded by CopiarErrores
  data::SQuery* const QryInsGnDlogeCache;      // cached log rows of GN_DLOGE
  data::SClientDataSet* const QryGnDloge;      // the log's rows for the report
  data::TDataSource* const DtsRptGnEmpre;      // the report's company
  // Shows the error report once its data is ready (installed by the report engine).
  std::function<void(TDtmGnLibre&)> MostrarRptErrores;

 private:
  void AbrirLog(const QString& pStNomProg, qint16 pSmCodigoEmpresa, qint32 pInSessionID,
                data::SDatabase* pDataBase, const QString& pStCodUsua, rtl::TDateTime pDtFecProc,
                qint32 pInThreadID);
  void AsignarConexion(data::SDatabase* pDataBase);
  void AbrirListaCliente();
  void EscribirLog(const QString& pStEntrada, bool pBoCortar);
  void EscribirLogCache(const QString& pStEntrada);
  void EscribirLogBase(const QString& pStEntrada, bool pBoCortar);
  void EscribirLogCli(const QString& pStEntrada);
  void EjecutarRemoto(data::SDCOMConnection& pDcomCnction, const QString& pStSentencia,
                      const QVariantList& pVaValores, const QString& pStPrefijo);
  data::SQuery* NuevaConsulta(const char* name, const QStringList& sql);
  // The running program's file name without its folder and without ".exe" (any letter
  // case, every occurrence).
  static QString NombrePrograma();
  // `s`, or an empty text for a null one: an empty code is written as '' and not as NULL.
  static QString Texto(const QString& s) { return s.isNull() ? QString("") : s; }

  bool gBoCacheLogErrores = false;
  QPointer<data::SDatabase> gDataBaseLog;  // the log's connection
  data::SQuery* const QryGnProgr;
  data::SQuery* const QryCntGnDloge;
  data::SQuery* const QryUpdGnDloge;
  data::SQuery* const QryInsGnDloge;
  data::SQuery* gQrTemporalB = nullptr;  // the flag query, while flags are prepared
  qint32 gInRmtErroCache = 0;            // the cached rows' own numbering
};

}  // namespace services
