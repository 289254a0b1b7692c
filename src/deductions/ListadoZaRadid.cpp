/*
 * Reads display texts from a dataset's current row for the printed list, without moving the
 * dataset.
 */
#include "src/deductions/ListadoZaRadid.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace deductions {

QString NitListado(const data::TDataSet& empresa) {
  return QStringLiteral("NIT: ") + empresa.FieldByName(QStringLiteral("NIT_EMPR"))->DisplayText();
}

QStringList LineaListado(const data::TDataSet& deducciones) {
  const auto texto = [&](const char* campo) {
    return deducciones.FieldByName(QString::fromLatin1(campo))->DisplayText();
  };
  // Eight texts serve seven headings, as COD_CONC and DtfNmbConcepto both stand under "Concepto";
  // a change of order here must be matched in the headings.
  return {texto("COD_EMPL"),
          texto("DtfNmbEmpleado").trimmed() + u' ' + texto("DtfApeEmpleado").trimmed(),
          texto("NRO_CONT"),
          texto("SEC_CONC"),
          texto("COD_CONC"),
          texto("DtfNmbConcepto"),
          texto("NUM_CUOT"),
          texto("FEC_PROC")};
}

}  // namespace deductions
