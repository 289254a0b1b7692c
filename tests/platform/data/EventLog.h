/*
 * Hooks a dataset's before, after and new-record events so that each call appends its name to one
 * ordered list, which can then be compared as a single string.
 */
#pragma once
// Records every event of a dataset, in order; nothing while paused.

#include <string>
#include <vector>

#include "platform/data/DataSet.h"

namespace datatest {

struct EventLog {
  std::vector<std::string> events;
  bool paused = false;
  // The handlers capture this log by pointer, so it must stay at the same address for as long as
  // the dataset can fire. A handler already set on one of these events is replaced.
  void Attach(data::TDataSet& ds) {
    auto rec = [this](const char* name) {
      return [this, name](data::TDataSet&) {
        if (!paused) events.push_back(name);
      };
    };
    ds.BeforeOpen = rec("BeforeOpen"), ds.AfterOpen = rec("AfterOpen");
    ds.BeforeClose = rec("BeforeClose"), ds.AfterClose = rec("AfterClose");
    ds.BeforeInsert = rec("BeforeInsert"), ds.AfterInsert = rec("AfterInsert");
    ds.BeforeEdit = rec("BeforeEdit"), ds.AfterEdit = rec("AfterEdit");
    ds.BeforePost = rec("BeforePost"), ds.AfterPost = rec("AfterPost");
    ds.BeforeCancel = rec("BeforeCancel"), ds.AfterCancel = rec("AfterCancel");
    ds.BeforeDelete = rec("BeforeDelete"), ds.AfterDelete = rec("AfterDelete");
    ds.BeforeScroll = rec("BeforeScroll"), ds.AfterScroll = rec("AfterScroll");
    ds.OnNewRecord = rec("OnNewRecord");
  }
  std::string Text() const {
    std::string s;
    for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
    return s;
  }
};

}  // namespace datatest
