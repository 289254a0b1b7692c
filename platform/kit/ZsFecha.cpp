/*
 * Lets the user set a date field from a modal calendar. A click runs Execute, which asks
 * TargetField for a writable field, opens the dialog on that field's date and writes back the day
 * that was accepted. The field is looked up twice, before the dialog and again after Edit, and a
 * failure at either point ends the call with false.
 */
#include "platform/kit/ZsFecha.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/kit/FieldDataLink.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/DateTime.h"

namespace kit {

TZsFechaDialog::TZsFechaDialog(const QDate& date, QWidget* parent)
    : QDialog(parent), calendar_(new QCalendarWidget(this)) {
  setObjectName(QStringLiteral("dlgCalendario"));
  setWindowTitle(QStringLiteral("Fecha"));
  calendar_->setObjectName(QStringLiteral("Calendario"));
  calendar_->setLocale(QLocale(QLocale::Spanish));
  calendar_->setFirstDayOfWeek(Qt::Monday);
  calendar_->setGridVisible(true);
  calendar_->setSelectedDate(date);
  auto* ok = new QPushButton(QStringLiteral("Aceptar"), this);
  ok->setObjectName(QStringLiteral("btnAceptar"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel->setObjectName(QStringLiteral("btnCancelar"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(calendar_);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate TZsFechaDialog::SelectedDate() const { return calendar_->selectedDate(); }

TZsFecha::TZsFecha(QWidget* parent) : QToolButton(parent) {
  setIcon(GlyphIcon(QStringLiteral("Fecha")));
  setIconSize(QSize(24, 24));
  Bind(this, &QToolButton::clicked, this, [this] { Execute(); });
}

data::TField* TZsFecha::TargetField() const {
  // source_ is a QPointer, so a data source destroyed before the button reads as null here and
  // Execute does nothing.
  data::TDataSet* ds = source_ ? source_->DataSet() : nullptr;
  if (!ds || !ds->Active() || datField_.isEmpty()) return nullptr;
  data::TField* f = ds->FieldByName(datField_);
  return FieldWritable(f) ? f : nullptr;
}

bool TZsFecha::Execute() {
  data::TField* f = TargetField();
  if (!f) return false;
  // DateOf drops the time before the conversion: a field holding 5 March 14:30 opens the calendar
  // on 5 March.
  const QDate initial =
      f->IsNull() ? rtl::ToQDate(rtl::Date()) : rtl::ToQDate(rtl::DateOf(f->AsDateTime()));
  TZsFechaDialog dialog(initial, window());
  if (ShowModal(dialog) != mrOk) return false;
  const QDate chosen = dialog.SelectedDate();
  // Edit comes only after a date is accepted, so cancelling the dialog does not put the dataset in
  // edit mode.
  if (!chosen.isValid() || !source_->Edit()) return false;
  // The edit may have replaced the record (an insert into an empty dataset).
  data::TField* target = TargetField();
  if (!target) return false;
  target->SetAsDateTime(rtl::FromQDate(chosen));
  return true;
}

}  // namespace kit
