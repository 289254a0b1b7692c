/*
 * Runs a statement on the application server and lets the user pick one of its rows. A click goes
 * to Ejecutar, which binds the parameters through ValorParametro and opens a fresh dataset owned
 * by the caller. Clicked then copies the rows into a table and, in the same order, into a list of
 * raw values, from which the accepted row is kept in seleccion_.
 */
#include "platform/kit/ZPQuery.h"

#include <QDialog>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/data/Field.h"
#include "platform/kit/DialogParts.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

TZPQuery::TZPQuery(QWidget* parent) : TZGlyphButton(QStringLiteral("ZPQUERY"), parent) {}

QVariant TZPQuery::ValorParametro(const QString& name) const {
  QString field = name.trimmed().toUpper();
  // The colon goes before the prefix test: ":p_cod_empl" becomes "P_COD_EMPL" and then "COD_EMPL".
  if (field.startsWith(u':')) field.remove(0, 1);
  // Only one prefix is cut, so "P_PIN_X" gives "PIN_X"; the size test keeps a name that is nothing
  // but a prefix.
  for (const char* prefix : {"PST_", "PSM_", "PIN_", "PDT_", "P_"}) {
    const QString p = QString::fromLatin1(prefix);
    if (field.startsWith(p) && field.size() > p.size()) {
      field = field.mid(p.size());
      break;
    }
  }
  // A field of that name wins over the codes even when its value is null.
  if (dataset_ && dataset_->Active()) {
    if (const data::TField* f = dataset_->FindField(field)) return f->Value();
  }
  if (field == QLatin1String("COD_PROG")) return codProg_;
  if (field == QLatin1String("COD_USUA")) return codUsua_;
  return QVariant();
}

std::unique_ptr<data::SClientDataSet> TZPQuery::Ejecutar() const {
  if (!servidor_) {
    throw rtl::EDatabaseError(QStringLiteral("No hay conexión con el servidor de aplicaciones."));
  }
  const QString text = sql_.join(u'\n');
  if (text.trimmed().isEmpty()) {
    throw rtl::EDatabaseError(QStringLiteral("La consulta no tiene sentencia."));
  }
  auto rows = std::make_unique<data::SClientDataSet>();
  rows->setObjectName(objectName() + QStringLiteral("Datos"));
  rows->SetRemoteServer(servidor_);
  rows->SetProviderName(QStringLiteral("DtsPTemporal"));
  rows->SetCommandText(text);
  // Values must be in place before Open; a name that matches nothing gets an invalid QVariant.
  for (int i = 0; i < rows->Params().Count(); ++i) {
    data::TParam& p = rows->Params()[i];
    p.SetValue(ValorParametro(p.Name()));
  }
  rows->Open();
  return rows;
}

void TZPQuery::Clicked() {
  // Cleared before the query runs, so a failure or a cancelled window leaves no earlier choice
  // behind.
  seleccion_.clear();
  const std::unique_ptr<data::SClientDataSet> rows = Ejecutar();
  QDialog dialog(window());
  dialog.setObjectName(QStringLiteral("DlgZPQuery"));
  dialog.setWindowTitle(titulo_.isEmpty() ? QStringLiteral("Consulta") : titulo_);
  auto* layout = new QVBoxLayout(&dialog);
  QStringList headers;
  for (int c = 0; c < rows->FieldCount(); ++c) headers << rows->Fields(c)->DisplayLabel();
  QTableWidget* grid = NewListTable(&dialog, QStringLiteral("GrdConsulta"), headers);
  grid->setRowCount(rows->ViewCount());
  QList<QVariantList> values;
  for (int r = 0; r < rows->ViewCount(); ++r) {
    QVariantList row;
    for (int c = 0; c < rows->FieldCount(); ++c) {
      const data::TField* f = rows->Fields(c);
      row << rows->RowValue(r, f);
      grid->setItem(r, c, new QTableWidgetItem(rows->RowDisplayText(r, f)));
    }
    values << row;
  }
  layout->addWidget(grid);
  AddDialogButtons(dialog, *layout,
                   {{QDialogButtonBox::Ok, "BtnAceptar", "&Aceptar"},
                    {QDialogButtonBox::Close, "BtnCerrar", "&Cerrar"}});
  dialog.resize(600, 400);
  if (ShowModal(dialog) != mrOk) return;
  const int current = SelectedRow(*grid);
  if (current >= 0 && current < values.size()) seleccion_ = values[current];
}

}  // namespace kit
