#pragma once
// TZInfoAyuda: the information keys of a window. Labels that name things maintained by other
// programs of the suite become entry points: a click on a bound label opens the linked
// program through the program launcher, on the key values of the window's current record.
// The labels show the "AYUDA" cursor while they lead to a program.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/data/DataSet.h"
#include "platform/kit/ProgramLauncher.h"

class QLabel;

namespace kit {

// The key field names of a ";"-separated text, trimmed, empty pieces left out.
QStringList LlavesDe(const QString& texto);

// What a click on a label opens: `programa` on the `destino` keys, whose values are the
// `origen` fields of the current record of `dataset` (paired by position). A dataset that is
// missing, closed or without a current record gives no keys; a missing origin field raises
// the dataset's field-not-found error.
TProgramaVinculado ProgramaDeEtiqueta(const QString& programa, const QString& etiqueta,
                                      const QStringList& origen, const QStringList& destino,
                                      const data::TDataSet* dataset);

class TZInfoAyuda : public QObject {
  Q_OBJECT

 public:
  explicit TZInfoAyuda(QObject* owner = nullptr);
  ~TZInfoAyuda() override;

  // The dataset whose current record gives the key values. Without one, a label's keys are
  // read from the dataset of its focus control (its buddy, a data-aware edit).
  data::TDataSet* DataSet() const { return dataset_.data(); }
  void SetDataSet(data::TDataSet* dataset) { dataset_ = dataset; }
  // The dataset the keys of `caption` are read from; null when there is none.
  data::TDataSet* DataSetOf(const QLabel* caption) const;

  // Binds captions[0..highest] to the programs in `values` (item i belongs to caption i: the
  // program's module or code, empty when the user may not open it). A new binding replaces
  // the previous one, keys included.
  void AsignarEventosMouseDown(const QList<QLabel*>& captions, int highest,
                               const QVariantList& values);
  // Gives `caption` its keys: the ";"-separated field names on this window (`origen`) and
  // in the linked program (`destino`), paired by position. rtl::Exception when the two lists
  // differ in length.
  void CrearLlavesInformacion(const QString& origen, const QString& destino, QLabel* caption);

  // The program bound to `caption` ("" when none).
  QString Programa(const QLabel* caption) const;
  // The request a click on `caption` makes now.
  TProgramaVinculado Vinculo(const QLabel* caption) const;
  // What a click does: opens the caption's program through the launcher, or tells the user
  // why it cannot (no program linked or no permission; the launcher could not open it).
  void Abrir(QLabel* caption);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Binding {
    QPointer<QLabel> label;
    QString programa;
    QStringList origen, destino;
  };
  Binding* Find(const QLabel* caption);
  const Binding* Find(const QLabel* caption) const;
  void Unbind();

  QList<Binding> bindings_;
  QPointer<data::TDataSet> dataset_;
};

}  // namespace kit
