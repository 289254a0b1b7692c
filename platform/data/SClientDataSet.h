#pragma once
// SClientDataSet: a client dataset fed by a named provider of the application server.
// Open and close re-run the statement (CommandText, also as SQL lines) with its Params.
// With AutoApply (the default) each post or delete is applied on the server at once; a
// refusal raises EDatabaseError with the server's message and the row keeps its change in
// the change log, for a retry (ApplyUpdates) or CancelUpdates. ApplyUpdates sends every
// pending change in one request, applied in one server transaction: all or none.
// Update flags: key fields (pfInKey) and the original values of the other pfInWhere data
// fields form each row's condition; pfInUpdate fields are written.

#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Params.h"
#include "platform/data/SDCOMConnection.h"

namespace data {

// Whether `name` is one of the audit columns every maintained table carries (ACT_USUA,
// ACT_HORA, ACT_ESTA), letter case and surrounding blanks ignored.
bool IsAuditColumn(const QString& name);

class SClientDataSet : public TClientDataSet {
  Q_OBJECT

 public:
  explicit SClientDataSet(QObject* parent = nullptr);

  SDCOMConnection* RemoteServer() const { return remoteServer_; }
  void SetRemoteServer(SDCOMConnection* connection) { remoteServer_ = connection; }
  const QString& ProviderName() const { return providerName_; }
  void SetProviderName(const QString& name) { providerName_ = name; }
  // The statement; its ":NAME" markers become Params (declared parameters are kept).
  const QString& CommandText() const { return commandText_; }
  void SetCommandText(const QString& text);
  // The same statement as lines (joined with line breaks).
  QStringList SQL() const;
  void SetSQL(const QStringList& lines);
  TParams& Params() { return params_; }
  const TParams& Params() const { return params_; }
  // The company the dataset works for (0: the session's).
  int Company() const { return company_; }
  void SetCompany(int company) { company_ = company; }
  // The table that receives the updates.
  const QString& SMainTable() const { return mainTable_; }
  void SetSMainTable(const QString& table) { mainTable_ = table; }
  // The component stamps ACT_USUA (AuditUser), ACT_HORA (now) and ACT_ESTA ("A" or "M")
  // on each post.
  bool SAuditFields() const { return auditFields_; }
  void SetSAuditFields(bool on) { auditFields_ = on; }
  const QString& AuditUser() const { return auditUser_; }
  void SetAuditUser(const QString& user) { auditUser_ = user; }
  bool AutoApply() const { return autoApply_; }
  void SetAutoApply(bool on) { autoApply_ = on; }
  // Runs the statement again, keeping the current row number; EDatabaseError
  // "<dataset>: Debe aplicar los cambios antes de refrescar los datos" with pending changes.
  void Refresh();

 protected:
  void InternalOpen() override;
  int InternalApply(const protocol::ApplyRequest& delta, QString* error, int* errorRow) override;
  bool ApplyEachChange() const override { return autoApply_; }
  QString DeltaProvider() const override { return providerName_; }
  QString DeltaTable() const override { return mainTable_; }
  void InternalBeforePost() override;

 private:
  SDCOMConnection& Connection() const;

  QPointer<SDCOMConnection> remoteServer_;
  QString providerName_, commandText_, mainTable_, auditUser_;
  TParams params_{this};
  int company_ = 0;
  bool auditFields_ = false;
  bool autoApply_ = true;
};

}  // namespace data
