#pragma once
// TZsFecha: the date button. A click shows a calendar (modally, through the dialogs seam) on
// the date the field DatField of the data source's dataset holds (today when it holds none);
// choosing a date puts the dataset in edit mode, as far as the data source's automatic edit
// allows, and writes the date (at midnight) into the field. Nothing happens while the field
// cannot be modified.

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include "platform/data/DataSource.h"

class QCalendarWidget;

namespace kit {

// The calendar the date button shows ("dlgCalendario": the calendar "Calendario" and the
// buttons "btnAceptar" and "btnCancelar"; a double click on a day accepts it).
class TZsFechaDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TZsFechaDialog(const QDate& date, QWidget* parent = nullptr);
  QDate SelectedDate() const;
  QCalendarWidget* Calendar() const { return calendar_; }

 private:
  QCalendarWidget* calendar_;
};

class TZsFecha : public QToolButton {
  Q_OBJECT

 public:
  explicit TZsFecha(QWidget* parent = nullptr);

  data::TDataSource* DataSource() const { return source_; }
  void SetDataSource(data::TDataSource* source) { source_ = source; }
  const QString& DatField() const { return datField_; }
  void SetDatField(const QString& name) { datField_ = name; }

  // Shows the calendar and writes the chosen date, as a click does; true when a date was
  // written.
  bool Execute();

 private:
  // The field to write, when it can take a value now or after an automatic edit.
  data::TField* TargetField() const;

  QPointer<data::TDataSource> source_;
  QString datField_;
};

}  // namespace kit
