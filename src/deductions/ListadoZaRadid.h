#pragma once
// The printed list of the installment deductions: what the report engine lays out and
// previews. One line per deduction of the main dataset under the company's page header,
// and the count of lines at the end.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace data {
class TDataSet;
}

namespace deductions {

struct TListadoZaRadid {
  QString nombre = QStringLiteral("frxRptZaRadid");
  QString titulo = QStringLiteral("Nómina - Descuentos Adicionales de Cuotas");
  // Letter paper with 10 mm margins on every side.
  QString papel = QStringLiteral("Letter");
  int margenMm = 10;
  // The datasets by the names the bands use: "GnEmpre" (NOM_EMPR, NIT_EMPR and the logo
  // BMP_REPO of the company) and "QryNmDesto" (the deductions).
  QList<QPair<QString, data::TDataSet*>> datasets;
  // The variables by group.
  QList<QPair<QString, QStringList>> variables = {
      {QStringLiteral(" Globales"),
       {QStringLiteral("gStCodUsua"), QStringLiteral("gStDateFormat"),
        QStringLiteral("gStNomProg")}},
      {QStringLiteral(" Reporte"), {QStringLiteral("gSmCodEmpr")}}};
  // The page header's right-hand texts and the column header, between two rules
  // ("Concepto" heads the concept's code and its name).
  QStringList cabeceraDerecha = {QStringLiteral("Página: [PAGE#]"), QStringLiteral("Fecha: [DATE]"),
                                 QStringLiteral("Hora: [TIME]")};
  QStringList columnas = {QStringLiteral("Identificación"), QStringLiteral("Empleado"),
                          QStringLiteral("Contrato"),       QStringLiteral("Sec. Conc"),
                          QStringLiteral("Concepto"),       QStringLiteral("Nro. Cuotas"),
                          QStringLiteral("Fecha Proceso")};
  QString resumen = QStringLiteral("Número de Registros de Detalle:");
  QStringList piePagina = {QStringLiteral("Zentia: [gStNomProg]"),
                           QStringLiteral("Usuario: [gStCodUsua]"),
                           QStringLiteral("Zentia - Gestión Administrativa de Recursos Humanos")};
};

// "NIT: " followed by the company's NIT_EMPR (the current row of `empresa`).
QString NitListado(const data::TDataSet& empresa);

// The texts of one line of the list, from the current row of the deductions, in column
// order: COD_EMPL; the employee as trimmed first names, a blank and trimmed last names;
// NRO_CONT; SEC_CONC; COD_CONC; the concept's name; NUM_CUOT; FEC_PROC.
QStringList LineaListado(const data::TDataSet& deducciones);

}  // namespace deductions
