/*
 * Runs the dataset's statement through an SDCOMConnection and sends its changes back the same way.
 * Opening packs provider name, statement and parameters into one request whose rows stream into
 * the dataset's loader; applying forwards a finished delta and reduces the response to an error
 * count. Both reach the server through Connection(), which raises when none is assigned.
 */
#include "platform/data/SClientDataSet.h"

#include "platform/data/DataErrors.h"
#include "platform/rtl/DateTime.h"

namespace data {

SClientDataSet::SClientDataSet(QObject* parent) : TClientDataSet(parent) {}

void SClientDataSet::SetCommandText(const QString& text) {
  commandText_ = text;
  params_.ParseSQL(text);
}

QStringList SClientDataSet::SQL() const {
  // Splitting an empty text would give one empty line, so an empty statement is answered with no
  // lines.
  if (commandText_.isEmpty()) return {};
  QString text = commandText_;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.split(u'\n');
}

void SClientDataSet::SetSQL(const QStringList& lines) { SetCommandText(lines.join(u'\n')); }

SDCOMConnection& SClientDataSet::Connection() const {
  if (!remoteServer_) DatabaseError(Msg(msg::kNoRemoteServer), this);
  return *remoteServer_;
}

void SClientDataSet::InternalOpen() {
  SDCOMConnection& connection = Connection();
  protocol::OpenRequest request;
  request.provider = providerName_;
  request.commandText = commandText_;
  for (int i = 0; i < params_.Count(); ++i) {
    const TParam& p = params_[i];
    request.params.append(protocol::Param{p.Name(), ToWireType(p.DataType()), p.WireValue()});
  }
  connection.FetchRows(request, Loader());
}

int SClientDataSet::InternalApply(const protocol::ApplyRequest& delta, QString* error,
                                  int* errorRow) {
  const protocol::ApplyResponse response = Connection().ApplyDelta(delta);
  // Success needs both signs: a message with errorRow -1 still counts as a failure, and so does
  // row 0 without a message.
  if (response.errorRow < 0 && response.error.isEmpty()) return 0;
  if (error) *error = response.error;
  if (errorRow) *errorRow = response.errorRow;
  return 1;
}

bool IsAuditColumn(const QString& name) {
  const QString n = name.trimmed();
  return n.compare(QLatin1String("ACT_USUA"), Qt::CaseInsensitive) == 0 ||
         n.compare(QLatin1String("ACT_HORA"), Qt::CaseInsensitive) == 0 ||
         n.compare(QLatin1String("ACT_ESTA"), Qt::CaseInsensitive) == 0;
}

void SClientDataSet::InternalBeforePost() {
  if (!auditFields_) return;
  const bool inserting = State() == dsInsert;
  // A stamp whose field the dataset lacks is skipped, and ACT_USUA keeps its value while no audit
  // user is set.
  if (TField* f = FindField(QStringLiteral("ACT_USUA")); f && !auditUser_.isEmpty())
    f->SetAsString(auditUser_);
  if (TField* f = FindField(QStringLiteral("ACT_HORA"))) f->SetAsDateTime(rtl::Now());
  if (TField* f = FindField(QStringLiteral("ACT_ESTA")))
    f->SetAsString(inserting ? QStringLiteral("A") : QStringLiteral("M"));
}

void SClientDataSet::Refresh() {
  CheckBrowseMode();
  if (ChangeCount() > 0) DatabaseError(Msg(msg::kMustApply), this);
  // Read before Close, since the reopened dataset starts from fresh rows.
  const int recNo = RecNo();
  Close();
  Open();
  if (recNo > 1) SetRecNo(recNo);
}

}  // namespace data
