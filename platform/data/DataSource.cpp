/*
 * Stands between one dataset and its views. The dataset reports events through DataEvent, which
 * passes each one first to the registered listeners and then to the matching handler. lastState_
 * remembers the state last seen, so that opening or closing can be told from a mere change of
 * mode. While disabled, the source passes nothing on and reports dsInactive.
 */
#include "platform/data/DataSource.h"

#include <algorithm>

namespace data {

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::~TDataSource() {
  // Unlinks itself, or the dataset would go on notifying a destroyed source.
  if (dataset_) dataset_->RemoveDataSource(this);
}

template <typename F>
void TDataSource::Notify(F&& f) {
  // A listener may add or remove listeners while being called. The loop therefore walks a copy and
  // checks each entry against the live list: one removed meanwhile is skipped, one added waits for
  // the next event.
  const std::vector<TDataSourceListener*> copy = listeners_;
  for (TDataSourceListener* l : copy)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

void TDataSource::SetDataSet(TDataSet* dataset) {
  if (dataset_ == dataset) return;
  if (dataset_) dataset_->RemoveDataSource(this);
  dataset_ = dataset;
  if (dataset_) dataset_->AddDataSource(this);
  if (!enabled_) return;
  // Taken before anyone is told, so the next deUpdateState is compared with the new dataset's
  // state, not the old one's.
  lastState_ = State();
  Notify([&](TDataSourceListener& l) { l.ActiveChanged(*this); });
  if (OnStateChange) OnStateChange(*this);
  if (OnDataChange) OnDataChange(*this, nullptr);
}

void TDataSource::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // With enabled_ already changed, State() gives dsInactive on disabling, so the views see the
  // dataset as closed.
  lastState_ = State();
  Notify([&](TDataSourceListener& l) { l.ActiveChanged(*this); });
  if (OnStateChange) OnStateChange(*this);
}

TDataSetState TDataSource::State() const {
  return dataset_ && enabled_ ? dataset_->State() : dsInactive;
}

bool TDataSource::Edit() {
  if (!dataset_ || !enabled_) return false;
  if (autoEdit_ && dataset_->State() == dsBrowse) dataset_->Edit();
  // The state is read again, because a BeforeEdit handler may have stopped the edit, and an empty
  // dataset goes into dsInsert.
  return dataset_->State() == dsEdit || dataset_->State() == dsInsert;
}

void TDataSource::AddListener(TDataSourceListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TDataSource::RemoveListener(TDataSourceListener* listener) {
  std::erase(listeners_, listener);
}

void TDataSource::DataEvent(TDataEvent event, TField* field) {
  if (!enabled_) return;
  switch (event) {
    case deUpdateState: {
      const TDataSetState state = State();
      // True only on crossing into or out of dsInactive: dsBrowse to dsEdit is a plain state
      // change, dsInactive to dsBrowse is both.
      const bool activeChanged = (state == dsInactive) != (lastState_ == dsInactive);
      lastState_ = state;
      if (activeChanged) Notify([&](TDataSourceListener& l) { l.ActiveChanged(*this); });
      Notify([&](TDataSourceListener& l) { l.StateChanged(*this); });
      if (OnStateChange) OnStateChange(*this);
      return;
    }
    case deFieldChange:
    case deRecordChange:
      Notify([&](TDataSourceListener& l) { l.RecordChanged(*this, field); });
      if (OnDataChange) OnDataChange(*this, field);
      return;
    case deDataSetChange:
      Notify([&](TDataSourceListener& l) { l.DataSetChanged(*this); });
      if (OnDataChange) OnDataChange(*this, nullptr);
      return;
    case deDataSetScroll:
      Notify([&](TDataSourceListener& l) { l.DataSetScrolled(*this); });
      if (OnDataChange) OnDataChange(*this, nullptr);
      return;
    case deLayoutChange:
      Notify([&](TDataSourceListener& l) { l.LayoutChanged(*this); });
      return;
    case deUpdateRecord:
      Notify([&](TDataSourceListener& l) { l.UpdateData(*this); });
      if (OnUpdateData) OnUpdateData(*this);
      return;
  }
}

}  // namespace data
