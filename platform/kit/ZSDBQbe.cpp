/*
 * Lets the user narrow a dataset by example and runs its statement again with the conditions
 * typed. SetDataset keeps the original statement as the base; Ejecutar collects criteria in the
 * dialog, turns them into an extra text and passes it to Kquery, which rebuilds the statement and
 * reopens the dataset. The last search stays on the button, so the next dialog starts from it,
 * until SetDataset or Inicializar forgets it.
 */
#include "platform/kit/ZSDBQbe.h"

#include "platform/data/SClientDataSet.h"
#include "platform/data/SQuery.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/KqbFile.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZSDBQbeDialog.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

namespace {

// Gives an empty text for null or for a dataset of another class; Kquery refuses to run on an
// empty statement.
QString StatementOf(data::TDataSet* dataset) {
  if (auto* cds = qobject_cast<data::SClientDataSet*>(dataset)) return cds->CommandText();
  if (auto* query = qobject_cast<data::SQuery*>(dataset)) return query->SQLText();
  return {};
}

QString MainTableOf(data::TDataSet* dataset) {
  if (auto* cds = qobject_cast<data::SClientDataSet*>(dataset)) return cds->SMainTable();
  if (auto* query = qobject_cast<data::SQuery*>(dataset)) return query->UpdateTable();
  return {};
}

void SetStatementOf(data::TDataSet* dataset, const QString& text) {
  if (auto* cds = qobject_cast<data::SClientDataSet*>(dataset))
    cds->SetCommandText(text);
  else if (auto* query = qobject_cast<data::SQuery*>(dataset))
    query->SetSQLText(text);
}

}  // namespace

TZSDBQbe::TZSDBQbe(QWidget* parent) : QToolButton(parent) {
  setIcon(GlyphIcon(QStringLiteral("QBE")));
  setAutoRaise(true);
  Bind(this, &QToolButton::clicked, this, [this] { Click(); });
}

void TZSDBQbe::SetDataset(data::TDataSet* dataset) {
  dataset_ = dataset;
  // Kquery builds from this copy and not from the dataset's current text, so the conditions of
  // successive searches do not pile up.
  statement_ = StatementOf(dataset);
  alias_ = MainTableAlias(statement_, MainTableOf(dataset));
  tag_ = HasWhereClause(statement_) ? 1 : 0;
  typed_.clear();
  order_.clear();
  condicion_.clear();
}

void TZSDBQbe::Inicializar(bool auditor) {
  auditor_ = auditor;
  typed_.clear();
  order_.clear();
  condicion_.clear();
}

void TZSDBQbe::Kquery(const QString& extra) {
  if (!dataset_)
    throw rtl::Exception(QStringLiteral("El botón de consulta no tiene un dataset asignado."));
  if (statement_.trimmed().isEmpty())
    throw rtl::Exception(QStringLiteral("El dataset %1 no tiene una sentencia para consultar.")
                             .arg(dataset_->objectName()));
  const QString text = KqueryStatement(statement_, codEmpresa_, alias_, tag_ != 0, extra);
  TWaitCursor wait;
  // Closed before the statement changes; with Refrescar off it stays closed.
  dataset_->Close();
  SetStatementOf(dataset_, text);
  if (refrescar_) dataset_->Open();
}

QString TZSDBQbe::FormName() const {
  if (!formName_.isEmpty()) return formName_;
  return window() ? window()->objectName() : QString();
}

QString TZSDBQbe::CarpetaConsultas() const { return KqbFolder(FormName()); }

QList<QbeField> TZSDBQbe::Campos() const {
  QList<QbeField> fields;
  if (!dataset_) return fields;
  for (int i = 0; i < dataset_->FieldCount(); ++i) {
    const data::TField* field = dataset_->Fields(i);
    const data::TFieldType type = field->DataType();
    if (field->FieldKind() != data::fkData || !field->Visible() || data::IsBinaryType(type) ||
        type == data::ftTime || type == data::ftUnknown)
      continue;
    if (!auditor_ && data::IsAuditColumn(field->FieldName())) continue;
    fields.append({field->FieldName(), field->DisplayLabel(), type});
  }
  return fields;
}

bool TZSDBQbe::Ejecutar() {
  if (!dataset_)
    throw rtl::Exception(QStringLiteral("El botón de consulta no tiene un dataset asignado."));
  QbeDialogSetup setup;
  setup.fields = Campos();
  if (setup.fields.isEmpty())
    throw rtl::Exception(QStringLiteral("El dataset %1 no tiene campos para consultar.")
                             .arg(dataset_->objectName()));
  setup.alias = alias_;
  setup.options = {formatoFecha_, sqlUpperCase_};
  if (permiteFiltro_) {
    setup.folder = CarpetaConsultas();
    if (!consultasMovidas_ && !formNameAnterior_.isEmpty()) {
      // Set before the move, so a move that raises is not tried again when the dialog next opens.
      consultasMovidas_ = true;
      MoveKqbQueries(KqbFolder(formNameAnterior_), setup.folder, dataset_->FieldNames());
    }
  }
  setup.typed = typed_;
  setup.order = order_;
  TZSDBQbeDialog dialog(setup, window());
  // Cancelling leaves the kept search and the dataset as they were.
  if (ShowModal(dialog) != mrOk) return false;
  typed_ = dialog.Typed();
  order_ = dialog.Order();
  QStringList conditions;
  for (const QbeCriterion& criterion : dialog.Criteria()) conditions << criterion.condition;
  // The last argument is true when the statement has its own WHERE clause or is scoped to a
  // company, the cases in which a condition already stands before the extra text.
  condicion_ = QbeExtraText(conditions, order_, tag_ != 0 || ScopesCompany(codEmpresa_));
  Kquery(condicion_);
  return true;
}

void TZSDBQbe::Click() {
  // OnClick also runs after a cancelled dialog, but not when Ejecutar raises.
  Ejecutar();
  if (OnClick) OnClick();
}

}  // namespace kit
