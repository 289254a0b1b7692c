#pragma once
// TZPField: the lookup field button. It describes a lookup by its properties: the statement
// (filled by the owner before each use), the query columns to take (Variables), the fields of
// the edited dataset that receive them (Destino, paired by position), the window title and
// column titles. The owner's OnClick writes the statement and hands the button to the lookup
// window, which runs the statement and, on acceptance, copies the chosen row through
// AplicarSeleccion.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <functional>

#include "platform/data/DataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/LookupSelection.h"

namespace kit {

class TZPField : public QToolButton {
  Q_OBJECT

 public:
  explicit TZPField(QWidget* parent = nullptr);

  // Query columns to take, one per line.
  const QStringList& Variables() const { return variables_; }
  void SetVariables(const QStringList& variables) { variables_ = variables; }
  // Fields of DataSet that receive them, paired by position with Variables.
  const QStringList& Destino() const { return destino_; }
  void SetDestino(const QStringList& destino) { destino_ = destino; }
  // Caption of the lookup window.
  const QString& Titulo() const { return titulo_; }
  void SetTitulo(const QString& titulo) { titulo_ = titulo; }
  // Display labels of the query's columns, in column order; may be empty.
  const QStringList& Titulos() const { return titulos_; }
  void SetTitulos(const QStringList& titulos) { titulos_ = titulos; }
  // The edited dataset; may be unset.
  data::TDataSet* DataSet() const { return dataset_.data(); }
  void SetDataSet(data::TDataSet* dataset) { dataset_ = dataset; }
  const QString& DataBaseName() const { return dataBaseName_; }
  void SetDataBaseName(const QString& name) { dataBaseName_ = name; }
  // A further query column whose value is handed back (ValorLookUp); may be empty.
  const QString& LookUpField() const { return lookUpField_; }
  void SetLookUpField(const QString& field) { lookUpField_ = field; }
  // The lookup statement, as lines; the owner fills it before each use.
  QStringList& SQL() { return sql_; }
  const QStringList& SQL() const { return sql_; }
  // The statement's lines joined with line breaks.
  QString SQLText() const { return sql_.join(u'\n'); }
  // Output: the values taken by the last accepted lookup, in Variables order.
  const QStringList& Valores() const { return valores_; }
  void SetValores(const QStringList& valores) { valores_ = valores; }
  // Output: the LookUpField value of the last lookup, or empty.
  const QString& ValorLookUp() const { return valorLookUp_; }
  // The application server the lookup runs on.
  data::SDCOMConnection* Servidor() const { return servidor_.data(); }
  void SetServidor(data::SDCOMConnection* connection) { servidor_ = connection; }
  // 0: the lookup runs its query at once; any other value opens the query by example first.
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Runs on a click, guarded (an exception goes to the window's error handler).
  std::function<void()> OnClick;

  // Copies the current row of `consulta` into DataSet (see AplicarSeleccion), shows its
  // messages (captioned with the application title), keeps the values taken (when there are
  // any) and the looked-up value, and returns what it did.
  TResultadoSeleccion AplicarSeleccion(const data::TDataSet& consulta);

 private:
  QStringList variables_, destino_, titulos_, sql_, valores_;
  QString titulo_, dataBaseName_, lookUpField_, valorLookUp_;
  QPointer<data::TDataSet> dataset_;
  QPointer<data::SDCOMConnection> servidor_;
  int tag_ = 0;
};

}  // namespace kit
