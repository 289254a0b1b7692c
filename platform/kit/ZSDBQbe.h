#pragma once
// TZSDBQbe: the query-by-example button. It is bound to a dataset whose statement (the
// command text at SetDataset) it keeps; Kquery runs that statement again for the button's
// company with an extra text appended. A click opens the criteria dialog over the dataset's
// fields; running it calls Kquery with the conditions and sort keys typed, and the dialog
// also stores searches as saved queries (.kqb, KqbFile.h) in the window's saved-query folder.

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <functional>

#include "platform/data/DataSet.h"
#include "platform/kit/QbeCriteria.h"

namespace kit {

class TZSDBQbe : public QToolButton {
  Q_OBJECT

 public:
  explicit TZSDBQbe(QWidget* parent = nullptr);

  // Binds the button to `dataset` (an SClientDataSet or an SQuery): keeps its statement and
  // main-table alias, sets Tag to 1 when the statement has a WHERE clause of its own (else
  // 0), and forgets the last search.
  void SetDataset(data::TDataSet* dataset);
  data::TDataSet* Dataset() const { return dataset_.data(); }
  // The statement kept at SetDataset, and its main table's alias (empty when none).
  const QString& Statement() const { return statement_; }
  const QString& Alias() const { return alias_; }

  // Prepares the button for a new use: `auditor` users also see the audit columns
  // (ACT_USUA, ACT_HORA, ACT_ESTA) in the dialog; the last search is forgotten.
  void Inicializar(bool auditor);
  bool Auditor() const { return auditor_; }

  // Runs the statement again for the company, with `extra` appended (KqueryStatement; an
  // empty text runs it with the company condition alone): the dataset is closed, given the
  // new statement and, with Refrescar, opened.
  void Kquery(const QString& extra);

  // The company the statement is scoped to (a decimal text); empty or "0": no company
  // condition.
  const QString& CodEmpresa() const { return codEmpresa_; }
  void SetCodEmpresa(const QString& code) { codEmpresa_ = code; }
  // The date format dates are typed in; its mask is shown in empty date fields.
  const QString& FormatoFecha() const { return formatoFecha_; }
  void SetFormatoFecha(const QString& format) { formatoFecha_ = format; }
  // Non-zero when the statement already has a WHERE clause.
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  // Whether the dialog offers storing and loading saved queries (true unless set).
  bool PermiteFiltro() const { return permiteFiltro_; }
  void SetPermiteFiltro(bool on) { permiteFiltro_ = on; }
  // Whether Kquery opens the dataset (true unless set); off, it only sets the statement.
  bool Refrescar() const { return refrescar_; }
  void SetRefrescar(bool on) { refrescar_ = on; }
  // Whether text values are searched in upper case.
  bool SQLUpperCase() const { return sqlUpperCase_; }
  void SetSQLUpperCase(bool on) { sqlUpperCase_ = on; }
  // The window whose saved-query folder the dialog uses; the top-level window's object name
  // unless set.
  QString FormName() const;
  void SetFormName(const QString& name) { formName_ = name; }
  // The saved-query folder: c:\Zentia\Consultas\T<FormName>, mapped.
  QString CarpetaConsultas() const;
  // A window whose folder held this button's saved queries before (empty: none). The first
  // time the dialog opens, the queries there that fit the dataset's fields are moved into
  // CarpetaConsultas (MoveKqbQueries).
  const QString& FormNameAnterior() const { return formNameAnterior_; }
  void SetFormNameAnterior(const QString& name) { formNameAnterior_ = name; }

  // The fields the dialog offers: the dataset's visible data fields that are not binary or
  // times; the audit columns only for auditors.
  QList<QbeField> Campos() const;

  // Opens the criteria dialog; when the user runs it, keeps the search and runs it through
  // Kquery. True when it ran.
  bool Ejecutar();
  // The button's click: Ejecutar, then OnClick.
  void Click();
  // Runs after the button's own action on every click.
  std::function<void()> OnClick;

  // The last search: what was typed per field name, the sort keys and the extra text given to
  // Kquery.
  const QMap<QString, QString>& Criterios() const { return typed_; }
  const QList<QbeSortKey>& Orden() const { return order_; }
  const QString& Condicion() const { return condicion_; }

 private:
  QPointer<data::TDataSet> dataset_;
  QString statement_, alias_, codEmpresa_, formatoFecha_, formName_, formNameAnterior_, condicion_;
  QMap<QString, QString> typed_;
  QList<QbeSortKey> order_;
  int tag_ = 0;
  bool auditor_ = false;
  bool permiteFiltro_ = true;
  bool refrescar_ = true;
  bool sqlUpperCase_ = false;
  bool consultasMovidas_ = false;
};

}  // namespace kit
