#pragma once
// TAdjButton: the attachments button. Files are attached to the current record of a dataset
// and kept on the application server (GN_ADJUN) for the program and company; a click lists
// them in a window (through kit::ShowModal) where the user adds, opens, saves and deletes
// them. Three permission flags gate the operations: add, open-and-save, delete (the server
// checks the same rights again). Opening writes the file to a folder of this process that
// only the user can read and hands it to the desktop through the shell seam.

#include <QList>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include "platform/data/DataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/DateTime.h"

namespace kit {

// The largest file the button attaches, in bytes (the server's limit).
inline constexpr qint64 kMaxAdjuntoBytes = 32 * 1024 * 1024;

// One attachment of a record.
struct TAdjunto {
  int numero = 0;  // its number within the record
  QString nombre;  // the file's name, without folders
  QString tipo;    // its media type ("application/pdf")
  qint64 tamano = 0;
  QString usuario;       // who attached it
  rtl::TDateTime fecha;  // when (server time)
};

// The three flags of a user's rights: adding needs the insert or the edit right, opening and
// saving the browse right, deleting the delete right.
struct TPermisosAdjuntos {
  bool adicionar = false;
  bool abrir = false;
  bool eliminar = false;
};
TPermisosAdjuntos PermisosAdjuntos(bool edit, bool insert, bool remove, bool query);

// `name` reduced to a plain file name (no folders, no control characters); "adjunto" when
// nothing is left.
QString NombreArchivoSeguro(const QString& name);

class TAdjButton : public QToolButton {
  Q_OBJECT

 public:
  explicit TAdjButton(QWidget* parent = nullptr);

  data::SDCOMConnection* RemoteServer() const { return servidor_.data(); }
  void SetRemoteServer(data::SDCOMConnection* connection) { servidor_ = connection; }
  // The company the records belong to.
  int Empresa() const { return empresa_; }
  void SetEmpresa(int company) { empresa_ = company; }
  const QString& CodUsua() const { return codUsua_; }
  void SetCodUsua(const QString& user) { codUsua_ = user.trimmed(); }
  const QString& CodProg() const { return codProg_; }
  void SetCodProg(const QString& program) { codProg_ = program.trimmed(); }
  // The user-type letter; auditors ("A") also see who attached each file and when.
  const QString& TipoUsuario() const { return tipoUsuario_; }
  void SetTipoUsuario(const QString& letter) { tipoUsuario_ = letter.trimmed().toUpper(); }
  // The permission flags.
  bool PermiteAdicionar() const { return permisos_.adicionar; }
  bool PermiteAbrir() const { return permisos_.abrir; }
  bool PermiteEliminar() const { return permisos_.eliminar; }
  void SetPermisos(bool adicionar, bool abrir, bool eliminar);
  void SetPermisos(const TPermisosAdjuntos& permisos) { permisos_ = permisos; }

  // The dataset whose current record the files are attached to.
  data::TDataSet* DataSet() const { return dataset_.data(); }
  void SetDataSet(data::TDataSet* dataset) { dataset_ = dataset; }
  // The fields that identify a record, ";"-separated; empty: the dataset's key fields.
  const QString& Campos() const { return campos_; }
  void SetCampos(const QString& fields) { campos_ = fields; }
  // The table the records are of; empty: the dataset's main table.
  const QString& Tabla() const { return tabla_; }
  void SetTabla(const QString& table) { tabla_ = table.trimmed(); }

  // The current record's attachments; none without a stored current record.
  QList<TAdjunto> Adjuntos();
  // Asks for a file (kit::OpenFileName) and attaches it; its number, or 0 when cancelled.
  int Adicionar();
  // Attaches the file at `path`; its number. rtl::EInOutError when it cannot be read.
  int AdicionarArchivo(const QString& path);
  // Writes attachment `numero` to a private temporary file and opens it with the desktop;
  // returns the file's path.
  QString Abrir(int numero);
  // Asks where to save attachment `numero` (kit::SaveFileName) and writes it there; the
  // path, or empty when cancelled.
  QString GuardarComo(int numero);
  // Asks whether to delete attachment `numero` and deletes it; whether it did.
  bool Eliminar(int numero);
  // Refused operations raise rtl::Exception with the reason; server refusals
  // rtl::EDatabaseError with the server's reason.

 private:
  QVariantList Registro() const;
  // The name, type and bytes of attachment `numero`.
  QVariantList Leer(int numero);
  void Show();

  QPointer<data::SDCOMConnection> servidor_;
  QPointer<data::TDataSet> dataset_;
  int empresa_ = 0;
  QString codUsua_, codProg_, tipoUsuario_, campos_, tabla_;
  TPermisosAdjuntos permisos_;
};

}  // namespace kit
