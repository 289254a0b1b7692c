// The maintenance window from the keyboard: Ctrl+S posts and Esc cancels the row being typed
// (Enter on the form view's last field posts too), a lookup opens from its field with F2 or
// Alt+Down, and after an error the focus goes to the field the message names.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZPField.h"
#include "src/framework/FormaMaestro.h"

namespace framework {

namespace {

const QString kTeclasBusqueda = QStringLiteral("F2 o Alt+Abajo");

bool Editando(const data::TDataSet* ds) {
  return ds && (ds->State() == data::dsEdit || ds->State() == data::dsInsert);
}

// An edit the user may type into and reach with Tab.
bool Escribible(const kit::TDBEdit* edit) {
  return edit->isVisibleTo(edit->window()) && edit->isEnabled() && !edit->isReadOnly() &&
         (edit->focusPolicy() & Qt::TabFocus);
}

void AgregarAyuda(QWidget* control, const QString& texto) {
  const QString actual = control->toolTip();
  if (!actual.contains(texto))
    control->setToolTip(actual.isEmpty() ? texto : actual + QStringLiteral(" (") + texto + u')');
}

}  // namespace

void TfrmFormaMaestro::VincularBusquedas() {
  busquedas_.clear();
  for (kit::TZPField* boton : findChildren<kit::TZPField*>()) {
    AgregarAyuda(boton, boton->Titulo().trimmed().isEmpty()
                            ? kTeclasBusqueda
                            : boton->Titulo().trimmed() + QStringLiteral(" (") + kTeclasBusqueda +
                                  QStringLiteral(" en el campo)"));
    const QString destino = boton->Destino().value(0).trimmed();
    if (destino.isEmpty()) continue;
    for (kit::TDBEdit* edit : findChildren<kit::TDBEdit*>()) {
      const data::TDataSet* ds = edit->DataSource() ? edit->DataSource()->DataSet() : nullptr;
      if (edit->ReadOnly() || ds != boton->DataSet() ||
          edit->DataField().compare(destino, Qt::CaseInsensitive) != 0)
        continue;
      busquedas_.insert(edit, boton);
      AgregarAyuda(edit, kTeclasBusqueda + QStringLiteral(": ") + boton->Titulo().trimmed());
    }
  }
  // The navigator's hints name the keys that do the same.
  const struct {
    kit::TNavigateBtn boton;
    const char* tecla;
  } teclas[] = {{kit::nbPost, "Ctrl+S"}, {kit::nbCancel, "Esc"}};
  for (const auto& t : teclas)
    if (QWidget* b = navegador_->Button(t.boton)) AgregarAyuda(b, QString::fromLatin1(t.tecla));
}

bool TfrmFormaMaestro::TeclaVentana(QWidget* foco, QKeyEvent* tecla) {
  data::SClientDataSet* ds = mainDataSet_;
  const bool enFormulario = scBFrm_->isVisible() && scBFrm_->isAncestorOf(foco);
  const Qt::KeyboardModifiers mods = tecla->modifiers() & ~Qt::KeypadModifier;

  if (tecla->key() == Qt::Key_F2 || (tecla->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
    const QPointer<kit::TZPField> boton = busquedas_.value(foco);
    if (!boton || !boton->isEnabled()) return false;
    kit::RunGuarded(this, [&] { boton->click(); });
    return true;
  }
  if (tecla->key() == Qt::Key_S && mods == Qt::ControlModifier) {
    if (!Editando(ds)) return false;
    kit::RunGuarded(this, [ds] { ds->Post(); });
    return true;
  }
  if (!enFormulario || !Editando(ds)) return false;
  if (tecla->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
    // A field with an edit of its own takes it back first.
    if (auto* linea = qobject_cast<QLineEdit*>(foco); linea && linea->isModified()) return false;
    kit::RunGuarded(this, [ds] { ds->Cancel(); });
    return true;
  }
  if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
    auto* edit = qobject_cast<kit::TDBEdit*>(foco);
    if (!edit || !Escribible(edit)) return false;
    // The last field the user may type into, in Tab order.
    kit::TDBEdit* ultimo = nullptr;
    QWidget* forma = scBFrm_->widget();
    for (QWidget* w = forma ? forma->nextInFocusChain() : nullptr; w && w != forma;
         w = w->nextInFocusChain()) {
      if (!forma->isAncestorOf(w)) continue;
      if (auto* e = qobject_cast<kit::TDBEdit*>(w); e && Escribible(e)) ultimo = e;
    }
    if (edit != ultimo) return false;
    kit::RunGuarded(this, [ds] { ds->Post(); });
    return true;
  }
  return false;
}

void TfrmFormaMaestro::EnfocarCampoDelMensaje(const QString& mensaje) {
  // The field whose label the message names; the longest label wins ("Código Concepto" over
  // "Concepto").
  kit::TDBEdit* elegido = nullptr;
  qsizetype largo = 0;
  for (kit::TDBEdit* edit : findChildren<kit::TDBEdit*>()) {
    const data::TField* campo = edit->Field();
    if (!campo || !Escribible(edit) || !edit->isVisible()) continue;
    const QString etiqueta = campo->DisplayLabel().trimmed();
    if (etiqueta.size() > largo && mensaje.contains(etiqueta, Qt::CaseInsensitive)) {
      elegido = edit;
      largo = etiqueta.size();
    }
  }
  if (elegido) elegido->setFocus(Qt::OtherFocusReason);
}

}  // namespace framework
