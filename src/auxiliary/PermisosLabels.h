#pragma once
// TnvPermisosLabels: turns field labels of a maintenance window into entry points to the
// programs of the suite that maintain what they name. The window registers each label with
// its program and the key fields that link the two; AsignarPermisos asks the application
// server which of those programs the user may open and hands the answer, with the keys, to
// the window's information-keys component (kit::TZInfoAyuda), which reacts to the clicks.
//
// Short-lived: created, filled with setLabel, applied once, freed by the caller; the wiring
// stays with the information-keys component.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class QLabel;

namespace framework {
class TfrmFormaMaestro;
}

namespace kit {
class TZInfoAyuda;
}

namespace auxiliary {

// One registered label.
class TEtiquetas {
 public:
  QLabel* FObjeto = nullptr;
  QString FPrograma;      // program that maintains what the label names
  QString FLlaveOrigen;   // key fields on this window, ";"-separated
  QString FLlaveDestino;  // key fields in the other program, ";"-separated

  void SetObjeto(QLabel* objeto) { FObjeto = objeto; }
  void SetPrograma(const QString& programa) { FPrograma = programa; }
  void SetLlaveOrigen(const QString& llave) { FLlaveOrigen = llave; }
  void SetLlaveDestino(const QString& llave) { FLlaveDestino = llave; }
};

class TnvPermisosLabels : public QObject {
  Q_OBJECT

 public:
  // Init: a new, empty object owned by `owner`.
  explicit TnvPermisosLabels(QObject* owner = nullptr);
  ~TnvPermisosLabels() override;

  // Registers `pObjeto`, or updates its entry in place when it is registered already.
  // rtl::Exception for a null label.
  TnvPermisosLabels& setLabel(QLabel* pObjeto, const QString& pStPrograma,
                              const QString& pStLlaveOrigen, const QString& pStLlaveDestino);
  // Whether AsignarPermisos first checks that every label has a data-aware edit as its
  // focus control (its buddy).
  TnvPermisosLabels& SetValidaFocusControl(bool valida);
  // Asks the server, on `pForma`'s connection, which registered programs the session's user
  // may open, and binds the labels to the answer and their keys on `pKInfoAyuda`. A label
  // without the right focus control (when checked), keys of unequal length, a failed call or
  // a malformed answer raise rtl::Exception (the call's own class, its message prefixed)
  // before anything is bound: the labels stay as they were.
  TnvPermisosLabels& AsignarPermisos(framework::TfrmFormaMaestro& pForma,
                                     kit::TZInfoAyuda& pKInfoAyuda);

  // The registered labels, in registration order.
  const QList<TEtiquetas*>& Etiquetas() const { return FlstLabels; }
  bool ValidaFocusControl() const { return FValidaFocusControl; }

 private:
  bool FValidaFocusControl = false;
  std::vector<std::unique_ptr<TEtiquetas>> FEntradas;  // owns the entries
  QList<TEtiquetas*> FlstLabels;                       // the same entries, in order
};

// The program list AsignarPermisos sends: each entry's program code in double quotes (quotes
// inside doubled), separated by commas, in entry order.
QString ListaProgramas(const QList<TEtiquetas*>& etiquetas);

// The per-label values of the server's answer to BuscarPathProgramaArreglo: element 0 of
// `resultado` read as a comma text, one item per label. rtl::Exception when `resultado` is
// not a list, has no text in element 0, or holds other than `etiquetas` items.
QVariantList ValoresDeRespuesta(const QVariant& resultado, int etiquetas);

}  // namespace auxiliary
