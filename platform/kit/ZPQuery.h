#pragma once
// TZPQuery: the query button. The owner writes a statement (SQL) that reads rows related to
// the current record of DataSet; a click runs it on the application server (provider
// "DtsPTemporal", which only reads) and shows the rows in a window (through
// kit::ShowModal). The statement's parameters take, by name, the values of the record's
// fields ("COD_EMPL", or with a parameter prefix: "P_COD_EMPL", "PSM_COD_EMPR", "PST_...",
// "PIN_...", "PDT_..."); COD_PROG and COD_USUA take the program and user codes when the
// dataset has no such field. Accepting the window with a row chosen keeps that row's values.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/data/DataSet.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/SmallButtons.h"

namespace kit {

class TZPQuery : public TZGlyphButton {
  Q_OBJECT

 public:
  explicit TZPQuery(QWidget* parent = nullptr);

  data::SDCOMConnection* Servidor() const { return servidor_.data(); }
  void SetServidor(data::SDCOMConnection* connection) { servidor_ = connection; }
  const QString& CodProg() const { return codProg_; }
  void SetCodProg(const QString& program) { codProg_ = program.trimmed(); }
  const QString& CodUsua() const { return codUsua_; }
  void SetCodUsua(const QString& user) { codUsua_ = user.trimmed(); }
  // The dataset whose current record gives the parameters; may be unset.
  data::TDataSet* DataSet() const { return dataset_.data(); }
  void SetDataSet(data::TDataSet* dataset) { dataset_ = dataset; }
  // The statement, as lines.
  QStringList& SQL() { return sql_; }
  const QStringList& SQL() const { return sql_; }
  // The caption of the rows window.
  const QString& Titulo() const { return titulo_; }
  void SetTitulo(const QString& titulo) { titulo_ = titulo; }

  // The value parameter `name` takes from the current record and the codes; invalid when
  // nothing names it.
  QVariant ValorParametro(const QString& name) const;
  // Runs the statement and returns its rows, open. rtl::EDatabaseError without a connection
  // or a statement, or with the server's reason.
  std::unique_ptr<data::SClientDataSet> Ejecutar() const;
  // The values of the row chosen when the window was last accepted, by column; empty when
  // it was closed without one.
  const QVariantList& Seleccion() const { return seleccion_; }

 protected:
  // Runs the statement and shows its rows.
  void Clicked() override;

 private:
  QPointer<data::SDCOMConnection> servidor_;
  QPointer<data::TDataSet> dataset_;
  QString codProg_, codUsua_, titulo_;
  QStringList sql_;
  QVariantList seleccion_;
};

}  // namespace kit
