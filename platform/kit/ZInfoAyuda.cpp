/*
 * Makes labels act as links to other programs by filtering their mouse events. Each bound label
 * has a Binding with its program and its paired key fields; a left click looks the binding up,
 * reads the key values from the current record at that moment and hands the request to the program
 * launcher. Programs are assigned first and keys afterwards, because assigning programs discards
 * all earlier bindings.
 */
#include "platform/kit/ZInfoAyuda.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/kit/Application.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

QStringList LlavesDe(const QString& texto) {
  QStringList keys;
  // " A; ;B" gives "A" and "B". Pairing by position therefore counts only the pieces that are not
  // blank.
  for (const QString& piece : texto.split(u';')) {
    const QString key = piece.trimmed();
    if (!key.isEmpty()) keys << key;
  }
  return keys;
}

TProgramaVinculado ProgramaDeEtiqueta(const QString& programa, const QString& etiqueta,
                                      const QStringList& origen, const QStringList& destino,
                                      const data::TDataSet* dataset) {
  TProgramaVinculado p{programa.trimmed(), etiqueta, {}, {}};
  // A record being inserted counts as current even when the dataset holds no rows yet.
  const bool current =
      dataset && dataset->Active() && (dataset->State() == data::dsInsert || !dataset->IsEmpty());
  if (!current) return p;
  // Keys and values are appended together, so both lists keep the same length; surplus names in
  // the longer list are ignored.
  for (int i = 0; i < origen.size() && i < destino.size(); ++i) {
    p.llaves << destino[i];
    p.valores << dataset->FieldByName(origen[i])->AsString();
  }
  return p;
}

TZInfoAyuda::TZInfoAyuda(QObject* owner) : QObject(owner) {}

TZInfoAyuda::~TZInfoAyuda() { Unbind(); }

void TZInfoAyuda::Unbind() {
  // Labels already destroyed are skipped. The others lose both filter and cursor, so they no
  // longer look or act like links.
  for (const Binding& b : bindings_) {
    if (!b.label) continue;
    b.label->removeEventFilter(this);
    b.label->unsetCursor();
  }
  bindings_.clear();
}

void TZInfoAyuda::AsignarEventosMouseDown(const QList<QLabel*>& captions, int highest,
                                          const QVariantList& values) {
  Unbind();
  // With three captions, a highest of 5 stops at index 2, and a negative highest binds nothing.
  const int last = qMin(highest, int(captions.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    QLabel* label = captions[i];
    // A label listed twice keeps the program of its first position.
    if (!label || Find(label)) continue;
    Binding b;
    b.label = label;
    // A caption beyond the end of the values is still bound, with an empty program; clicking it
    // brings up the notice in Abrir.
    b.programa = i < values.size() ? values[i].toString().trimmed() : QString();
    bindings_.append(b);
    label->installEventFilter(this);
    if (!b.programa.isEmpty()) label->setCursor(GlyphCursor(QStringLiteral("AYUDA")));
  }
}

void TZInfoAyuda::CrearLlavesInformacion(const QString& origen, const QString& destino,
                                         QLabel* caption) {
  if (!caption) return;
  const QStringList from = LlavesDe(origen), to = LlavesDe(destino);
  // Checked before any binding is touched, so a mismatch leaves the caption's earlier keys as they
  // were.
  if (from.size() != to.size()) {
    throw rtl::Exception(QStringLiteral("Las llaves de información de la etiqueta \"%1\" no tienen "
                                        "el mismo número de campos de origen (%2) y de destino "
                                        "(%3).")
                             .arg(caption->text())
                             .arg(from.size())
                             .arg(to.size()));
  }
  // A caption without a binding gets one with an empty program, so its keys are kept and its
  // clicks are caught. The pointer into bindings_ is used only after the append, which could move
  // the elements.
  Binding* b = Find(caption);
  if (!b) {
    bindings_.append(Binding{caption, QString(), {}, {}});
    caption->installEventFilter(this);
    b = &bindings_.last();
  }
  b->origen = from;
  b->destino = to;
}

TZInfoAyuda::Binding* TZInfoAyuda::Find(const QLabel* caption) {
  for (Binding& b : bindings_) {
    if (b.label && b.label == caption) return &b;
  }
  return nullptr;
}

const TZInfoAyuda::Binding* TZInfoAyuda::Find(const QLabel* caption) const {
  return const_cast<TZInfoAyuda*>(this)->Find(caption);
}

QString TZInfoAyuda::Programa(const QLabel* caption) const {
  const Binding* b = Find(caption);
  return b ? b->programa : QString();
}

data::TDataSet* TZInfoAyuda::DataSetOf(const QLabel* caption) const {
  // A dataset set on this object takes precedence for every label; the buddy edit is consulted
  // only when there is none.
  if (DataSet() || !caption) return DataSet();
  const auto* edit = qobject_cast<const TDBEdit*>(caption->buddy());
  return edit && edit->DataSource() ? edit->DataSource()->DataSet() : nullptr;
}

TProgramaVinculado TZInfoAyuda::Vinculo(const QLabel* caption) const {
  const Binding* b = Find(caption);
  if (!b) return {};
  return ProgramaDeEtiqueta(b->programa, caption->text(), b->origen, b->destino,
                            DataSetOf(caption));
}

void TZInfoAyuda::Abrir(QLabel* caption) {
  if (!caption) return;
  QWidget* owner = caption->window();
  const QString& title = TApplication::Instance().Title();
  // An empty program stands for both an unbound caption and one the user may not open, hence the
  // single message for the two cases.
  if (Programa(caption).isEmpty()) {
    MessageBox(owner,
               QStringLiteral("No hay un programa vinculado a la etiqueta \"%1\" o no tiene "
                              "permiso para abrirlo.")
                   .arg(caption->text()),
               title, MB_OK | MB_ICONINFORMATION);
    return;
  }
  const TProgramaVinculado program = Vinculo(caption);
  if (!CurrentProgramLauncher().Abrir(program)) {
    MessageBox(owner,
               QStringLiteral("No fue posible abrir el programa \"%1\".").arg(program.programa),
               title, MB_OK | MB_ICONERROR);
  }
}

bool TZInfoAyuda::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (auto* label = qobject_cast<QLabel*>(watched); label && Find(label)) {
      // The click's work runs inside RunGuarded because Abrir can throw, for instance on a missing
      // origin field, and an exception should not leave a Qt event handler.
      RunGuarded(label, [this, label] { Abrir(label); });
    }
  }
  // The press is not consumed, so the label still receives it.
  return QObject::eventFilter(watched, event);
}

}  // namespace kit
