#pragma once
// Three small buttons of the kit that the maintenance window recognises by class at start-up
// (it gives them their glyph, the 28 x 28 size and the hover handlers): the division-lookup
// button TZsDivPol, the hour button TZsHora and the payroll-tree level button TZNivel.

#include <QPointer>
#include <QString>
#include <QToolButton>
#include <functional>

#include "platform/data/DataSource.h"
#include "platform/rtl/DateTime.h"

namespace kit {

// A glyph button whose OnClick runs guarded.
class TZGlyphButton : public QToolButton {
  Q_OBJECT

 public:
  // `glyph`: the resource name of its image.
  TZGlyphButton(const QString& glyph, QWidget* parent);
  // Runs on a click, guarded (an exception goes to the window's error handler).
  std::function<void()> OnClick;

 protected:
  // What a click does before OnClick; nothing here.
  virtual void Clicked() {}
};

// The political-division lookup button; the window's OnClick runs the lookup.
class TZsDivPol : public TZGlyphButton {
  Q_OBJECT

 public:
  explicit TZsDivPol(QWidget* parent = nullptr);
};

// The payroll-tree level button; the window's OnClick shows the levels.
class TZNivel : public TZGlyphButton {
  Q_OBJECT

 public:
  explicit TZNivel(QWidget* parent = nullptr);
};

// `value` with its time of day replaced by hour:minute (the date part is kept).
rtl::TDateTime ConHora(rtl::TDateTime value, int hour, int minute);

// The hour button: a click asks for an hour (through kit::ShowModal) and writes it into the
// field DatField of the data source's dataset, keeping the field's date, putting the dataset
// in edit when the data source allows it. Then OnClick runs.
class TZsHora : public TZGlyphButton {
  Q_OBJECT

 public:
  explicit TZsHora(QWidget* parent = nullptr);

  const QString& DatField() const { return datField_; }
  void SetDatField(const QString& field) { datField_ = field; }
  data::TDataSource* DataSource() const { return dataSource_.data(); }
  void SetDataSource(data::TDataSource* source) { dataSource_ = source; }

 protected:
  void Clicked() override;

 private:
  QString datField_;
  QPointer<data::TDataSource> dataSource_;
};

}  // namespace kit
