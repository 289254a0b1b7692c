#pragma once
// TZNotas: the notes button. The notes of a window's records are kept on the application
// server (GN_NOTAS), by window name, the fields that identify the record and their values;
// any user who may browse the program reads them and adds notes of their own, and only a
// note's author rewrites or removes it. A click opens the notes of the current record in a
// window (through kit::ShowModal); the glyph is "NOTASB" while the current record has
// notes and "NOTAS" otherwise.

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/data/DataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/SmallButtons.h"
#include "platform/rtl/DateTime.h"

namespace kit {

// One note of a record.
struct TNota {
  int numero = 0;        // its number within the record
  QString usuario;       // who wrote it
  rtl::TDateTime fecha;  // when it was last written (server time)
  QString texto;
};

class TZNotas : public TZGlyphButton {
  Q_OBJECT

 public:
  explicit TZNotas(QWidget* parent = nullptr);
  ~TZNotas() override;

  // The dataset whose current record the notes are of.
  data::TDataSet* DataSet() const { return dataset_.data(); }
  void SetDataSet(data::TDataSet* dataset);
  // The window title; the notes window is captioned "Notas - " + it.
  const QString& TituloForma() const { return tituloForma_; }
  void SetTituloForma(const QString& titulo) { tituloForma_ = titulo; }
  // The window the button serves (its name names the notes when NomForma is not set).
  QWidget* Forma() const { return forma_.data(); }
  void SetForma(QWidget* forma) { forma_ = forma; }
  // The fields that identify a record, ";"-separated; empty: the dataset's key fields. A
  // dataset with COD_EMPR always has it among them, so companies keep their notes apart.
  const QString& Campo() const { return campo_; }
  void SetCampo(const QString& campo) { campo_ = campo; }
  // The connection to the application server.
  data::SDCOMConnection* Servidor() const { return servidor_.data(); }
  void SetServidor(data::SDCOMConnection* connection) { servidor_ = connection; }
  // The user who writes notes (the server records the session's user).
  const QString& CodUsua() const { return codUsua_; }
  void SetCodUsua(const QString& user) { codUsua_ = user.trimmed(); }
  // The window name the notes are kept under: the one set, else Forma's name, else the
  // name of the window the button is on.
  QString NomForma() const;
  void SetNomForma(const QString& name) { nomForma_ = name.trimmed(); }

  // Whether the current record has notes; false when there is no stored current record or
  // no connection. rtl::EDatabaseError when the server refuses.
  bool ExistenNotas();
  // Sets the glyph by ExistenNotas ("NOTAS" when it cannot tell).
  void ActualizarGlyph();
  // The name of the glyph shown.
  const QString& Glyph() const { return glyph_; }

  // The current record's notes, by number; none without a stored current record.
  QList<TNota> Notas();
  // Adds a note (`numero` 0) or rewrites the author's note `numero`; returns its number.
  // rtl::EDatabaseError with the server's reason when refused, or without a stored record.
  int GuardarNota(int numero, const QString& texto);
  // Removes the author's note `numero`; rtl::EDatabaseError with the server's reason.
  void EliminarNota(int numero);

 protected:
  // Shows the notes window of the current record.
  void Clicked() override;

 private:
  class Watcher;
  // The server's input naming the current record, or nothing without one.
  std::optional<QVariantList> Registro() const;
  QVariantList RegistroOrFail() const;

  QPointer<data::TDataSet> dataset_;
  QPointer<QWidget> forma_;
  QPointer<data::SDCOMConnection> servidor_;
  QString tituloForma_, campo_, codUsua_, nomForma_;
  QString glyph_;
  std::unique_ptr<Watcher> watcher_;
  QTimer refresh_;
};

}  // namespace kit
