#pragma once
// The design a designer window edits: a report model and the undo stack of its changes.
// Every change goes through one of the functions below and becomes one undo command that
// keeps the pages before and after it (a design is small; views share their pictures), so
// undo and redo restore exactly what was there. No widget here: the window adapts these
// calls to mouse and panel actions, and tests drive them directly.
//
// Views and bands are named by their report-wide unique name; a name that no longer names
// anything makes the call do nothing (false or an empty result). A change that would leave
// a page's margins no room to print is refused the same way: such a design would not load.

#include <QObject>
#include <QRectF>
#include <QString>
#include <QUndoStack>

#include "platform/report/model/Report.h"

namespace report::designer {

class DesignDocument : public QObject {
  Q_OBJECT
 public:
  explicit DesignDocument(Report report, QObject* parent = nullptr);

  const Report& Design() const { return report_; }
  QUndoStack& UndoStack() { return stack_; }
  // The page being designed (the first; a design without pages gets one).
  int PageIndex() const { return 0; }
  const Page& CurrentPage() const { return report_.pages.at(size_t(PageIndex())); }

  // The band and the view called `name`, or null.
  const Band* FindBand(const QString& name) const { return report_.FindBand(name); }
  const View* FindView(const QString& name) const { return report_.FindView(name); }
  // The name of the band that holds view `name` (empty when none does).
  QString BandOf(const QString& viewName) const;

  // Adds `view` to band `band` (its name made unique); the name it got.
  QString AddView(const QString& band, View view);
  // A memo showing field `field` of dataset `dataSet` at `position` of band `band`, as a
  // field dropped from the data tree makes it.
  QString AddFieldMemo(const QString& band, const QString& dataSet, const QString& field,
                       const QPointF& position);
  // A memo printing variable `variable`.
  QString AddVariableMemo(const QString& band, const QString& variable, const QPointF& position);
  // Moves or resizes view `name`; the size is kept at least one unit.
  bool SetGeometry(const QString& name, const QRectF& geometry);
  // Moves view `name` onto band `band` at `geometry` (relative to that band): one change.
  bool MoveToBand(const QString& name, const QString& band, const QRectF& geometry);
  // Replaces what view `name` is by `changed` (its name may change when the new one is free);
  // `what` names the change in the undo list.
  bool ChangeView(const QString& name, const View& changed, const QString& what);
  bool DeleteView(const QString& name);
  // A new band of `kind` below the others of its kind; the name it got.
  QString AddBand(BandKind kind);
  bool ChangeBand(const QString& name, const Band& changed, const QString& what);
  bool DeleteBand(const QString& name);
  bool SetPaper(int paperSize);
  bool SetPaperSize(double widthMm, double heightMm);
  bool SetOrientation(Orientation orientation);
  bool SetMargins(double left, double top, double right, double bottom);

  // Bands of the current page in the order they print (by kind, then by `top`).
  std::vector<const Band*> BandsInPrintOrder() const;

 signals:
  // The design changed (a change, an undo or a redo).
  void Changed();
  // A change was refused, for the reason `message` (a page left without room).
  void Refused(const QString& message);

 private:
  friend class PagesCommand;
  // Runs `change` over a copy of the pages and pushes it as one command when it changed
  // anything.
  bool Change(const QString& what, const std::function<bool(Report&)>& change);
  void SetPages(const std::vector<Page>& pages);

  Report report_;
  QUndoStack stack_;
};

}  // namespace report::designer
