/*
 * Builds glyph buttons whose click first runs the class's own Clicked and then the window's
 * OnClick, both under one guard. In TZsHora, Clicked asks for an hour and writes it to the field.
 * It returns early on a cancel or a field it cannot write, and OnClick still runs then; only an
 * exception skips it.
 */
#include "platform/kit/SmallButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "platform/data/Field.h"
#include "platform/kit/FieldDataLink.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"

namespace kit {

TZGlyphButton::TZGlyphButton(const QString& glyph, QWidget* parent) : QToolButton(parent) {
  setIcon(GlyphIcon(glyph));
  setFocusPolicy(Qt::NoFocus);
  Bind(this, &QToolButton::clicked, this, [this] {
    Clicked();
    if (OnClick) OnClick();
  });
}

TZsDivPol::TZsDivPol(QWidget* parent) : TZGlyphButton(QStringLiteral("ZsDivPol"), parent) {}

TZNivel::TZNivel(QWidget* parent) : TZGlyphButton(QStringLiteral("ZNivel"), parent) {}

rtl::TDateTime ConHora(rtl::TDateTime value, int hour, int minute) {
  // Before 1899-12-30 the time of day is counted away from zero, as the date is.
  const double date = rtl::DateOf(value), time = rtl::EncodeTime(hour, minute, 0, 0);
  // With 18:00 (0.75), date part 2 gives 2.75 and date part -1 gives -1.75, still the same day.
  return date < 0 ? date - time : date + time;
}

TZsHora::TZsHora(QWidget* parent) : TZGlyphButton(QStringLiteral("ZsHora"), parent) {}

void TZsHora::Clicked() {
  data::TDataSource* source = DataSource();
  data::TDataSet* dataset = source ? source->DataSet() : nullptr;
  if (!dataset || !dataset->Active() || datField_.trimmed().isEmpty()) return;
  data::TField* field = dataset->FieldByName(datField_.trimmed());
  // Nothing is asked for a field that cannot take the hour.
  if (!FieldWritable(field)) return;

  QDialog dialog(window());
  dialog.setObjectName(QStringLiteral("DlgHora"));
  dialog.setWindowTitle(QStringLiteral("Hora"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QTimeEdit(&dialog);
  edit->setObjectName(QStringLiteral("EdtHora"));
  edit->setDisplayFormat(QStringLiteral("HH:mm"));
  // For a null field the editor stays at midnight.
  if (!field->IsNull()) edit->setTime(rtl::ToQDateTime(field->AsDateTime()).time());
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Aceptar"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
  Bind(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] { dialog.accept(); });
  Bind(buttons, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.reject(); });
  layout->addWidget(buttons);
  if (ShowModal(dialog) != mrOk) return;

  // Edit waits until the dialog is accepted, so a cancel leaves the dataset's state alone.
  if (!source->Edit()) return;
  const QTime time = edit->time();
  // The field is read again after Edit, for its date. Seconds are lost: 10:25:40 set to 11:30
  // becomes 11:30:00.
  field->SetAsDateTime(ConHora(field->AsDateTime(), time.hour(), time.minute()));
}

}  // namespace kit
