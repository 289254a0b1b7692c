/*
 * Builds the data module's components in code and ties them to two connections. The constructor
 * sets up DBGnLibre from the session's server, the in-memory error lists and the log queries,
 * which have no connection yet. AsignarConexion later hands the log queries the caller's database,
 * and AbrirLog supplies the engine's text for the two queries created empty. Sequence numbers go
 * through DBGnLibre whatever database the log uses.
 */
#include "src/services/DtmGnLibre.h"

#include <QFileInfo>

#include "src/services/SequenceNumbers.h"
#include "src/services/SessionSettings.h"
#include "src/session/SessionState.h"

namespace services {

TDtmGnLibre::TDtmGnLibre(QObject* parent)
    : QObject(parent),
      DBGnLibre(new data::SDatabase(this)),
      CdsRptErrores(new data::TClientDataSet(this)),
      CdsRptErrorAux(new data::TClientDataSet(this)),
      QryInsGnDlogeCache(new data::SQuery(this)),
      QryGnDloge(new data::SClientDataSet(this)),
      DtsRptGnEmpre(new data::TDataSource(this)),
      QryGnProgr(NuevaConsulta("QryGnProgr",
                               {QStringLiteral("SELECT COD_PROG"), QStringLiteral("FROM GN_PROGR"),
                                QStringLiteral("WHERE UPPER (COD_PROG) = UPPER "
                                               "(:PSTCODPROG)")})),
      QryCntGnDloge(NuevaConsulta(
          "QryCntGnDloge",
          {QStringLiteral("SELECT COUNT(COD_EMPR) AS CONTEO FROM GN_DLOGE WHERE COD_EMPR = "
                          ":PSM_COD_EMPR AND RMT_LOGP = :PIN_RMT_LOGP AND UPPER(RTRIM(COD_USUA)) "
                          "= UPPER(:PST_COD_USUA) AND UPPER(RTRIM(COD_PROG)) = "
                          "UPPER(:PST_COD_PROG) AND RMT_THRD = :PIN_RMT_THRD")})),
      QryUpdGnDloge(NuevaConsulta("QryUpdGnDloge", {})),
      QryInsGnDloge(NuevaConsulta("QryInsGnDloge", {})) {
  setObjectName(QStringLiteral("DtmGnLibre"));
  DBGnLibre->setObjectName(QStringLiteral("DBGnLibre"));
  // The hook is in place before the settings are, so the first connection already runs it.
  DBGnLibre->AfterConnect = DBGnLibreAfterConnect;
  ConfigurarConexion(ConexionLibre(session::Sesion().gStServidor));

  CdsRptErrores->setObjectName(QStringLiteral("CdsRptErrores"));
  CdsRptErrores->AddField(QStringLiteral("TXT_ERRO"), data::ftString, 1024);
  CdsRptErrorAux->setObjectName(QStringLiteral("CdsRptErrorAux"));
  CdsRptErrorAux->AddField(QStringLiteral("TEX_EROR"), data::ftMemo);

  // Collects new rows only: it never reads any.
  QryInsGnDlogeCache->setObjectName(QStringLiteral("QryInsGnDlogeCache"));
  // The condition 1 = 0 opens the query with no rows, so the data set holds nothing but the
  // entries appended to it.
  QryInsGnDlogeCache->SetSQLText(QStringLiteral(
      "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, "
      "RMT_ERRO, RMT_THRD, TXT_ERRO FROM GN_DLOGE WHERE 1 = 0"));
  QryInsGnDlogeCache->SetUpdateTable(QStringLiteral("GN_DLOGE"));
  // Posted rows wait in memory until AplicarLogCache sends them.
  QryInsGnDlogeCache->SetCachedUpdates(true);
  struct Column {
    const char* name;
    data::TFieldType type;
    int size;
  };
  // Names must match the SELECT above. TXT_ERRO is a memo because GrabarLogQ2 sends entries that
  // are not cut.
  const Column columns[] = {{"ACT_USUA", data::ftString, 8},    {"ACT_HORA", data::ftDateTime, 0},
                            {"ACT_ESTA", data::ftFixedChar, 1}, {"COD_EMPR", data::ftSmallint, 0},
                            {"RMT_LOGP", data::ftInteger, 0},   {"COD_USUA", data::ftFixedChar, 8},
                            {"COD_PROG", data::ftFixedChar, 8}, {"FEC_PROC", data::ftDateTime, 0},
                            {"RMT_ERRO", data::ftInteger, 0},   {"RMT_THRD", data::ftInteger, 0},
                            {"TXT_ERRO", data::ftMemo, 0}};
  for (const Column& c : columns)
    QryInsGnDlogeCache->AddField(QString::fromLatin1(c.name), c.type, c.size);

  QryGnDloge->setObjectName(QStringLiteral("QryGnDloge"));
  QryGnDloge->SetProviderName(QStringLiteral("DtsPGnDloge"));
  QryGnDloge->Params().CreateParam(data::ftSmallint, QStringLiteral("PSM_COD_EMPR"));
  QryGnDloge->Params().CreateParam(data::ftInteger, QStringLiteral("PIN_RMT_LOGP"));
  QryGnDloge->Params().CreateParam(data::ftString, QStringLiteral("PST_COD_PROG"));
  DtsRptGnEmpre->setObjectName(QStringLiteral("DtsRptGnEmpre"));
}

// gQrTemporalB has no QObject parent, so it is freed by hand. The child components, DBGnLibre
// among them, are deleted after this body, when the base destructor runs.
TDtmGnLibre::~TDtmGnLibre() {
  // The queries go before the connections they use.
  delete gQrTemporalB;
  gQrTemporalB = nullptr;
}

// Runs from the constructor's initializer list, so it must not use members declared after the
// query being built. An empty `sql` leaves the text to be set by AbrirLog.
data::SQuery* TDtmGnLibre::NuevaConsulta(const char* name, const QStringList& sql) {
  auto* query = new data::SQuery(this);
  query->setObjectName(QString::fromLatin1(name));
  if (!sql.isEmpty()) query->SetSQL(sql);
  return query;
}

// Closes first, since the new driver and parameters count from the next opening; nothing here
// reopens the connection.
void TDtmGnLibre::ConfigurarConexion(const TConexionLibre& settings) {
  DBGnLibre->Close();
  DBGnLibre->SetDriverName(settings.DriverName);
  DBGnLibre->SetParams(settings.Params);
}

// Follows the /proc link to the running file: "/opt/suite/Carga.exe" gives "Carga". If the link
// can't be resolved the result is empty, which AbrirLog checks for.
QString TDtmGnLibre::NombrePrograma() {
  QString name =
      QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).fileName();
  name.remove(QLatin1String(".exe"), Qt::CaseInsensitive);
  return name;
}

// The qualified name is needed because this member hides the free function of the same name.
qint32 TDtmGnLibre::GenerarRMT(const QVariant& pDataIn) {
  return services::GenerarRMT(*DBGnLibre, pDataIn);
}

// The last caller decides, be it AbrirLog or InicBanderas. gQrTemporalB is left out because it
// stays on DBGnLibre. gDataBaseLog is a QPointer and turns null if the database object is
// destroyed.
void TDtmGnLibre::AsignarConexion(data::SDatabase* pDataBase) {
  gDataBaseLog = pDataBase;
  for (data::SQuery* query :
       {QryGnProgr, QryCntGnDloge, QryUpdGnDloge, QryInsGnDloge, QryInsGnDlogeCache})
    query->SetConnection(pDataBase);
}

}  // namespace services
