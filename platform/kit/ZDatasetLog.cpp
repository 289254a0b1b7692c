/*
 * Turns the changes posted through a watched dataset into log entries and delivers them in batches
 * by a remote call. A hook chained on the dataset's four events passes each one to the log
 * watching it at that moment. The Before handlers keep an image of the record and the After
 * handlers build the entry from it, so an operation is queued only once the dataset has carried it
 * out. Queued entries stay in pending_ until a call gets through, with a single-shot timer
 * repeating failed attempts.
 */
#include "platform/kit/ZDatasetLog.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/RecordKey.h"
#include "platform/kit/RemoteFunction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/Variants.h"

namespace kit {

namespace {

using Values = QList<QPair<QString, QVariant>>;

// The most changes sent in one call (the server takes up to a thousand).
constexpr int kBatch = 500;

// AfterPost also compares values through this form, so two values with the same JSON count as
// unchanged. The date-time test comes before the switch because its metatype id is registered at
// run time and cannot be a case label.
QJsonValue JsonOf(const QVariant& v) {
  if (!v.isValid() || v.typeId() == QMetaType::Nullptr || v.isNull()) return QJsonValue::Null;
  if (v.typeId() == qMetaTypeId<rtl::TDateTime>()) {
    const rtl::TDateTime when = v.value<rtl::TDateTime>();
    try {
      return rtl::EncodeIsoDateTime(when);
    } catch (const rtl::EConvertError&) {
      return when.Days();  // no calendar date: the day count as it stands
    }
  }
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
      return v.toDouble();
    case QMetaType::QByteArray:
      return QStringLiteral("(%1 bytes)").arg(v.toByteArray().size());
    default: {
      // Padding is not a change: "AB  " and "AB" both give "AB".
      QString text = v.toString();
      while (text.endsWith(u' ')) text.chop(1);
      return text;
    }
  }
}

// The logged fields' values: as read (`old`) or as they are now.
Values Image(const QList<data::TField*>& fields, bool old) {
  Values values;
  for (const data::TField* f : fields)
    values.append({f->FieldName(), old ? f->OldValue() : f->Value()});
  return values;
}

// Fields come in dataset order on every call, which lets AfterPost pair the before and after
// images by position.
QList<data::TField*> LoggedFields(const data::TDataSet& dataset) {
  QList<data::TField*> fields;
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    data::TField* f = dataset.Fields(i);
    if (f->FieldKind() == data::fkData && !data::IsAuditColumn(f->FieldName())) fields.append(f);
  }
  return fields;
}

// Nulls are recognised through JsonOf, so invalid variants and typed nulls are dropped alike.
Values WithoutNulls(const Values& values) {
  Values kept;
  for (const auto& [name, value] : values) {
    if (!JsonOf(value).isNull()) kept.append({name, value});
  }
  return kept;
}

}  // namespace

QString ValoresJson(const Values& values) {
  QJsonObject object;
  for (const auto& [name, value] : values) object.insert(name, JsonOf(value));
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The handlers chained on a watched dataset; they call the log that watches it now.
struct DatasetLogHook {
  // Reads null once the log is destroyed; the chained handlers then run only the earlier ones.
  QPointer<TZDatasetLog> log;

  static QHash<data::TDataSet*, std::shared_ptr<DatasetLogHook>>& All() {
    static QHash<data::TDataSet*, std::shared_ptr<DatasetLogHook>> hooks;
    return hooks;
  }

  // The hook of `dataset`, chained on its events the first time.
  static DatasetLogHook& Of(data::TDataSet& dataset) {
    // Chaining happens once per dataset. A second hook on the same events would record each change
    // twice, so a change of log only swaps the pointer inside the existing hook.
    if (auto found = All().value(&dataset)) return *found;
    auto hook = std::make_shared<DatasetLogHook>();
    using Member = void (TZDatasetLog::*)(data::TDataSet&);
    // The closures share ownership of the hook, so it outlives its entry in All() for as long as
    // the dataset can still call them. If the earlier handler throws, the log's member is not
    // reached.
    const auto before = [hook](data::TDataSet::Event previous, Member member) {
      return [hook, previous = std::move(previous), member](data::TDataSet& ds) {
        if (previous) previous(ds);
        if (hook->log) (hook->log->*member)(ds);
      };
    };
    const auto after = [hook](data::TDataSet::Event previous, Member member) {
      return [hook, previous = std::move(previous), member](data::TDataSet& ds) {
        if (hook->log) (hook->log->*member)(ds);
        if (previous) previous(ds);
      };
    };
    dataset.BeforePost = before(dataset.BeforePost, &TZDatasetLog::BeforePost);
    dataset.AfterPost = after(dataset.AfterPost, &TZDatasetLog::AfterPost);
    dataset.BeforeDelete = before(dataset.BeforeDelete, &TZDatasetLog::BeforeDelete);
    dataset.AfterDelete = after(dataset.AfterDelete, &TZDatasetLog::AfterDelete);
    All().insert(&dataset, hook);
    // Only the address is used, as a hash key, since the derived part of the dataset is already
    // gone when destroyed is emitted. Without the removal, a new dataset at the same address would
    // find the old hook and never be chained.
    QObject::connect(&dataset, &QObject::destroyed, [key = &dataset] { All().remove(key); });
    return *hook;
  }
};

TZDatasetLog::TZDatasetLog(QObject* parent) : QObject(parent) {
  retry_.setSingleShot(true);
  // The timer fires once per start, so it is armed again here for as long as entries remain.
  Bind(&retry_, &QTimer::timeout, this, [this] {
    if (!Enviar()) retry_.start(closeTime_);
  });
}

TZDatasetLog::~TZDatasetLog() { Enviar(); }

void TZDatasetLog::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // Forgets a Before image already taken, so a post or delete under way when the switch changes is
  // not recorded by its After handler.
  operation_.clear();
  if (!enabled) Enviar();
}

void TZDatasetLog::SetCloseTime(int milliseconds) { closeTime_ = std::max(0, milliseconds); }

bool TZDatasetLog::SetDataSet(data::TDataSet* dataset) {
  if (dataset == dataset_) return true;
  if (dataset) {
    // The new dataset is claimed before the old one is released, so a refusal leaves the current
    // watch untouched. A null dataset skips the claim and just ends the watch.
    DatasetLogHook& hook = DatasetLogHook::Of(*dataset);
    if (hook.log && hook.log != this) return false;
    hook.log = this;
  }
  if (dataset_) {
    if (auto previous = DatasetLogHook::All().value(dataset_.data())) previous->log = nullptr;
  }
  dataset_ = dataset;
  operation_.clear();
  return true;
}

data::SDCOMConnection* TZDatasetLog::Servidor() const {
  if (servidor_) return servidor_;
  const auto* remote = qobject_cast<const data::SClientDataSet*>(dataset_.data());
  return remote ? remote->RemoteServer() : nullptr;
}

// A non-empty operation_ tells AfterPost that a matching image exists. The key is taken from the
// old values, so an edit that alters a key field is filed under the key the record had before.
void TZDatasetLog::BeforePost(data::TDataSet& dataset) {
  operation_.clear();
  if (!enabled_ || &dataset != dataset_) return;
  operation_ = dataset.State() == data::dsInsert ? QStringLiteral("I") : QStringLiteral("M");
  key_ = Image(CompanyKeyFields(dataset, QString()), true);
  before_ = Image(LoggedFields(dataset), true);
}

void TZDatasetLog::AfterPost(data::TDataSet& dataset) {
  // The mark is taken and cleared in one step, so one Before image serves at most one After event.
  const QString operation = std::exchange(operation_, QString());
  if (!enabled_ || &dataset != dataset_ || operation.isEmpty()) return;
  const Values after = Image(LoggedFields(dataset), false);
  const QString table = DataSetTable(dataset);
  if (operation == QLatin1String("I")) {
    // An insert takes its key from the values after the post, as the record had no earlier key.
    // The entry order is the same for all three operations: dataset name, table, operation, key,
    // values before, values after.
    Queue({dataset.objectName(), table, operation,
           ValoresJson(Image(CompanyKeyFields(dataset, QString()), false)), rtl::Null(),
           ValoresJson(WithoutNulls(after))});
    return;
  }
  Values old, changed;
  // If NAME goes from "Ana" to "Eva" while AGE stays 30, old becomes {"NAME":"Ana"} and changed
  // {"NAME":"Eva"}; AGE appears in neither.
  for (int i = 0; i < after.size() && i < before_.size(); ++i) {
    if (JsonOf(before_[i].second) == JsonOf(after[i].second)) continue;
    old.append(before_[i]);
    changed.append(after[i]);
  }
  if (changed.isEmpty()) return;
  Queue({dataset.objectName(), table, operation, ValoresJson(key_), ValoresJson(old),
         ValoresJson(changed)});
}

void TZDatasetLog::BeforeDelete(data::TDataSet& dataset) {
  operation_.clear();
  if (!enabled_ || &dataset != dataset_) return;
  operation_ = QStringLiteral("B");
  // Key and values must be copied now, because after the delete the record is no longer there to
  // read.
  key_ = Image(CompanyKeyFields(dataset, QString()), true);
  before_ = Image(LoggedFields(dataset), true);
}

void TZDatasetLog::AfterDelete(data::TDataSet& dataset) {
  const QString operation = std::exchange(operation_, QString());
  if (!enabled_ || &dataset != dataset_ || operation != QLatin1String("B")) return;
  Queue({dataset.objectName(), DataSetTable(dataset), operation, ValoresJson(key_),
         ValoresJson(WithoutNulls(before_)), rtl::Null()});
}

void TZDatasetLog::Queue(const QVariantList& entry) {
  if (!Servidor()) return;  // nowhere to record it
  pending_.append(QVariant(entry));
  // A running timer is left alone; restarting it with each new change would keep pushing the retry
  // back.
  if (!Enviar() && !retry_.isActive()) retry_.start(closeTime_);
}

// Sends from the front of the queue, so changes arrive in the order they were made: 1200 entries
// go as 500, 500 and 200. With nothing pending it returns true even without a connection.
bool TZDatasetLog::Enviar() {
  data::SDCOMConnection* connection = Servidor();
  while (!pending_.isEmpty() && connection) {
    const QVariantList batch = pending_.mid(0, kBatch);
    QVariant output;
    QString error;
    const int result = ExecRemoteFunction(connection, QStringLiteral("LogDatasetsRegistrar"), batch,
                                          output, error);
    if (result == kRemoteCallFailed) return false;  // kept for the next attempt
    // Any other non-zero result is only reported and the batch is still removed, so entries the
    // server rejects do not block those behind them.
    if (result != 0) qWarning("Cambios no registrados en el log: %s", qPrintable(error));
    pending_.remove(0, batch.size());
  }
  return pending_.isEmpty();
}

TZDatasetLogList::TZDatasetLogList(QObject* owner, const QString& user)
    : QObject(owner), codUsua_(user.trimmed()) {
  setObjectName(QStringLiteral("gDtsLogsDeta"));
}

bool TZDatasetLogList::Add(data::TDataSet* dataset) {
  if (!dataset) return false;
  auto* log = new TZDatasetLog(this);
  log->SetCodUsua(codUsua_);
  // SetDataSet makes the decision: it refuses a dataset held by another log, including one from an
  // earlier Add to this list.
  if (!log->SetDataSet(dataset)) {
    delete log;
    return false;
  }
  log->SetEnabled(true);
  logs_.append(log);
  return true;
}

void TZDatasetLogList::SetUsua(const QString& user) {
  codUsua_ = user.trimmed();
  for (TZDatasetLog* log : logs_) {
    if (log) log->SetCodUsua(codUsua_);
  }
}

}  // namespace kit
