// The process flags of TDtmGnLibre.
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "platform/win/ZentiaPath.h"
#include "src/services/DtmGnLibre.h"

namespace services {

namespace {

// The statement names its parameters for GenerarBandera to fill one by one; ACT_USUA and COD_USUA
// both receive gStCodUsua.
const char* const kFlagInsert =
    "INSERT INTO GN_DLOGF(ACT_USUA, ACT_HORA, ACT_ESTA,                      COD_EMPR, "
    "RMT_LOGP, COD_USUA, COD_PROG,                      FEC_PROC, RMT_FLAG, "
    "TXT_FLAG )               VALUES(:PSTACT_USUA, :PDTACT_HORA,                      "
    ":PSTACT_ESTA, :PSMCOD_EMPR,                      "
    ":PINRMT_LOGP,                                    :PSTCOD_USUA, "
    ":PSTCOD_PROG,                      :PDTFEC_PROC, :PINRMT_FLAG,                      "
    ":PSTTXT_FLAG ) ";

}  // namespace

// The company must be set before this call: gDataIB copies gSmCodigoEmpresa, so a later change
// does not reach the counter request.
void TDtmGnLibre::InicBanderas(const QString& pStArchivoBanderas, data::SDatabase* pDataBase,
                               const QString& pStCodUsua, rtl::TDateTime pDtFecProc) {
  const QString folder = QFileInfo(win::MapPath(pStArchivoBanderas)).absolutePath();
  // mkpath also succeeds when the folder already exists, so only a real failure raises. It comes
  // first, before any state of the module changes.
  if (!QDir().mkpath(folder)) {
    throw rtl::EInOutError(QStringLiteral("No se pudo crear la carpeta %1").arg(folder));
  }
  AsignarConexion(pDataBase);
  // A repeated call replaces the earlier query; deleting a null pointer does nothing.
  delete gQrTemporalB;
  gQrTemporalB = new data::SQuery;
  gQrTemporalB->setObjectName(QStringLiteral("gQrTemporalB"));
  // Flags are written and numbered on DBGnLibre even when the log works on another database, so
  // their rows are not part of that database's transactions.
  gQrTemporalB->SetConnection(DBGnLibre);
  if (gStCodProg.trimmed().isEmpty()) gStCodProg = NombrePrograma();
  if (gStCodUsua.trimmed().isEmpty()) gStCodUsua = pStCodUsua;
  gDtFecProc = pDtFecProc;
  gDataIB = rtl::VarArrayOf(
      {int(gSmCodigoEmpresa), QStringLiteral("GN_DLOGF"), QStringLiteral("RMT_FLAG")});
}

// The file line is written before the query is checked or run, so it remains in the file when the
// database part fails.
void TDtmGnLibre::GenerarBandera(const QString& pStMenBand) {
  gTxArcBand.Writeln(pStMenBand);
  if (!gQrTemporalB) {
    throw rtl::EDatabaseError(
        QStringLiteral("Las banderas del proceso no han sido iniciadas (InicBanderas)."));
  }
  data::SQuery& q = *gQrTemporalB;
  q.SetSQLText(QString::fromLatin1(kFlagInsert));
  data::TParams& p = q.Params();
  p.ParamByName(QStringLiteral("PSTACT_USUA")).SetAsString(Texto(gStCodUsua));
  p.ParamByName(QStringLiteral("PDTACT_HORA")).SetAsDateTime(rtl::Now());
  p.ParamByName(QStringLiteral("PSTACT_ESTA")).SetAsString(QStringLiteral("A"));
  p.ParamByName(QStringLiteral("PSMCOD_EMPR")).SetAsSmallInt(gSmCodigoEmpresa);
  p.ParamByName(QStringLiteral("PINRMT_LOGP")).SetAsInteger(gInRmtLogP);
  p.ParamByName(QStringLiteral("PSTCOD_USUA")).SetAsString(Texto(gStCodUsua));
  p.ParamByName(QStringLiteral("PSTCOD_PROG")).SetAsString(Texto(gStCodProg));
  p.ParamByName(QStringLiteral("PDTFEC_PROC")).SetAsDateTime(gDtFecProc);
  // The number is requested while the parameters are being filled; if that raises, the insert is
  // not run.
  p.ParamByName(QStringLiteral("PINRMT_FLAG")).SetAsInteger(GenerarRMT(gDataIB));
  p.ParamByName(QStringLiteral("PSTTXT_FLAG")).SetAsString(Texto(pStMenBand));
  q.ExecSQL();
}

void TDtmGnLibre::CerrarBanderas(rtl::TDateTime pDtHorInic, rtl::TDateTime pDtHorFina) {
  // The flag query goes whatever happens to the file.
  std::unique_ptr<data::SQuery> query(gQrTemporalB);
  // Cleared at once, because `query` now owns the object and the destructor would otherwise delete
  // it a second time.
  gQrTemporalB = nullptr;
  const bool open = gTxArcBand.IsOpen();
  // Lowered before CloseFile, so the flag is already false if closing raises.
  gBoBanderasAbierto = false;
  if (open) gTxArcBand.CloseFile();
}

}  // namespace services
