/*
 * Runs one parameterised query on a dataset lent by the caller and gathers a column of its rows
 * into a list. The dataset is reset around the query, so nothing left by an earlier use affects
 * it.
 */
#include "src/framework/ProcessFlagList.h"

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"

namespace framework {

namespace {

void Limpiar(data::SClientDataSet& cds) {
  cds.Close();
  cds.SetFilter(QString());
  cds.SetCommandText(QString());
}

}  // namespace

QStringList LeerBanderasPrograma(data::SClientDataSet& cdsTemporal, const QString& codProg) {
  QStringList banderas;
  Limpiar(cdsTemporal);
  try {
    cdsTemporal.SetSQL({QStringLiteral(" SELECT COD_VARI FROM GN_DDIGI "),
                        QStringLiteral(" WHERE UPPER(LTRIM(RTRIM(COD_PROG))) = :P_COD_PROG ")});
    // Both sides of the comparison are trimmed and upper-cased, so " abc" finds a stored "Abc ".
    cdsTemporal.Params()
        .ParamByName(QStringLiteral("P_COD_PROG"))
        .SetAsString(codProg.trimmed().toUpper());
    cdsTemporal.Open();
    data::TField* codigo = cdsTemporal.FieldByName(QStringLiteral("COD_VARI"));
    for (cdsTemporal.First(); !cdsTemporal.Eof(); cdsTemporal.Next())
      banderas.append(codigo->AsString().trimmed().toUpper());
  } catch (...) {
    // The rethrow skips the reset after the try block.
    Limpiar(cdsTemporal);
    throw;
  }
  Limpiar(cdsTemporal);
  return banderas;
}

}  // namespace framework
