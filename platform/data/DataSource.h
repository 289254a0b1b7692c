#pragma once
// TDataSource: the link between a dataset and the views over it. It passes the dataset's
// notifications to its own handlers (OnDataChange, OnStateChange, OnUpdateData) and to any
// number of registered listeners, with no dependency on Qt's GUI: a table model over a
// dataset registers a listener.

#include <QObject>
#include <functional>
#include <vector>

#include "platform/data/DataSet.h"

namespace data {

class TDataSource;

// What a view hears from its data source. Every method has an empty default.
class TDataSourceListener {
 public:
  virtual ~TDataSourceListener() = default;
  // The dataset was opened, closed or replaced: re-read everything.
  virtual void ActiveChanged(TDataSource&) {}
  // Rows changed (insert, delete, post, filter, refresh ...): re-read every row.
  virtual void DataSetChanged(TDataSource&) {}
  // The current row moved.
  virtual void DataSetScrolled(TDataSource&) {}
  // A field of the current record changed (null: the whole record).
  virtual void RecordChanged(TDataSource&, TField*) {}
  // The dataset's state changed (browse, edit, insert ...).
  virtual void StateChanged(TDataSource&) {}
  // Fields were added, removed or changed.
  virtual void LayoutChanged(TDataSource&) {}
  // A post is coming: write pending edits into the fields.
  virtual void UpdateData(TDataSource&) {}
};

class TDataSource : public QObject {
  Q_OBJECT

 public:
  using DataChangeEvent = std::function<void(TDataSource&, TField* field)>;
  using Event = std::function<void(TDataSource&)>;

  explicit TDataSource(QObject* parent = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataset_; }
  // Links to `dataset` (or none); the views are told the data changed.
  void SetDataSet(TDataSet* dataset);
  // Views may put the dataset into edit mode on their own (Edit below).
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
  // A disabled data source tells nothing and reports dsInactive.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The dataset's state (dsInactive without a dataset or while disabled).
  TDataSetState State() const;
  // Puts the dataset in edit mode when AutoEdit allows it and it is browsing; true when it
  // is then editing or inserting.
  bool Edit();

  // Registers a listener (not owned; remove it before it goes away).
  void AddListener(TDataSourceListener* listener);
  void RemoveListener(TDataSourceListener* listener);

  // A field changed (with the field), or the record, rows or cursor (null).
  DataChangeEvent OnDataChange;
  Event OnStateChange;
  Event OnUpdateData;

 private:
  friend class TDataSet;
  void DataEvent(TDataEvent event, TField* field);
  template <typename F>
  void Notify(F&& f);

  TDataSet* dataset_ = nullptr;
  bool autoEdit_ = true;
  bool enabled_ = true;
  TDataSetState lastState_ = dsInactive;
  std::vector<TDataSourceListener*> listeners_;
};

}  // namespace data
