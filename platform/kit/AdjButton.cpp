/*
 * Lists, adds, opens, saves and deletes the files attached to the dataset's current record, which
 * are kept behind remote functions. Adding, reading and deleting check their permission first,
 * then put the record's identity from Registro at the head of the remote input. Opening and saving
 * share Leer, whose reply holds the name at index 0 and the bytes at index 2. The dialog works on
 * a local copy of the list and loads it again after an add or a delete, so grid rows and list
 * entries stay in step.
 */
#include "platform/kit/AdjButton.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

#include "platform/kit/Application.h"
#include "platform/kit/DialogParts.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/RecordKey.h"
#include "platform/kit/RemoteFunction.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/win/Shell.h"

namespace kit {

namespace {

const QString kFilter = QStringLiteral("Todos los archivos (*)");

[[noreturn]] void Refuse(const char* what) {
  throw rtl::Exception(
      QStringLiteral("No tiene permiso para %1 archivos adjuntos.").arg(QString::fromUtf8(what)));
}

// The folder opened attachments are written to: this process's own, readable by the user
// only, removed when the process ends.
QString PrivateFolder() {
  // Created on first use and shared by later calls. A folder that could not be made is tried again
  // on the next call, because an invalid one does not count as present.
  static std::unique_ptr<QTemporaryDir> folder;
  if (!folder || !folder->isValid()) {
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                             QStringLiteral("/zentia-adjuntos-XXXXXX"));
    if (!folder->isValid()) {
      throw rtl::EInOutError(
          QStringLiteral("No fue posible crear la carpeta temporal de los archivos adjuntos."));
    }
  }
  return folder->path();
}

void WriteFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms) {
  // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
  // write leaves an existing file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw rtl::EInOutError(
        QStringLiteral("No fue posible escribir el archivo %1: %2").arg(path, file.errorString()));
  }
  // Empty permissions mean the file keeps those it got when saved, as GuardarComo wants.
  if (perms) QFile::setPermissions(path, perms);
}

// Kilobytes round up, so 1025 bytes show as 2 KB; megabytes keep one decimal, so 1572864 bytes
// show as 1.5 MB.
QString SizeText(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 bytes").arg(bytes);
  if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
  return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

}  // namespace

// Either the edit or the insert right allows adding; the query right covers both opening and
// saving.
TPermisosAdjuntos PermisosAdjuntos(bool edit, bool insert, bool remove, bool query) {
  return TPermisosAdjuntos{edit || insert, query, remove};
}

// Keeps what follows the last slash or backslash, so "C:\docs\a.pdf" becomes "a.pdf" and "../x"
// becomes "x". Control characters are dropped, and a name left empty, "." or ".." becomes
// "adjunto", since those would denote a folder and not a file.
QString NombreArchivoSeguro(const QString& name) {
  const QString last = name.section(u'/', -1).section(u'\\', -1);
  QString plain;
  for (QChar c : last) {
    if (c.unicode() >= 32 && c.unicode() != 127) plain += c;
  }
  plain = plain.trimmed();
  if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
    return QStringLiteral("adjunto");
  return plain;
}

TAdjButton::TAdjButton(QWidget* parent) : QToolButton(parent) {
  setText(QStringLiteral("Adjuntos"));
  setToolTip(QStringLiteral("Archivos adjuntos"));
  setFocusPolicy(Qt::NoFocus);
  Bind(this, &QToolButton::clicked, this, [this] { Show(); });
}

void TAdjButton::SetPermisos(bool adicionar, bool abrir, bool eliminar) {
  permisos_ = TPermisosAdjuntos{adicionar, abrir, eliminar};
}

// Identifies the record as company number, table name and key values, in that order. A missing
// dataset gives an empty field list, so the check below also protects the dereference of dataset_
// in the return.
QVariantList TAdjButton::Registro() const {
  const QList<data::TField*> fields = dataset_ && HasStoredRecord(*dataset_)
                                          ? RecordKeyFields(*dataset_, campos_)
                                          : QList<data::TField*>();
  if (fields.isEmpty()) {
    throw rtl::EDatabaseError(
        QStringLiteral("No hay un registro seleccionado para sus archivos adjuntos."));
  }
  return {qint64(empresa_), tabla_.isEmpty() ? DataSetTable(*dataset_) : tabla_.toUpper(),
          WireValuesOf(fields)};
}

QList<TAdjunto> TAdjButton::Adjuntos() {
  QList<TAdjunto> files;
  // Without a stored record the list is simply empty, whereas Registro would raise.
  if (!dataset_ || !HasStoredRecord(*dataset_)) return files;
  const QVariantList rows =
      RemoteFunctionOutput(servidor_, QStringLiteral("AdjuntosConsultar"), Registro()).toList();
  for (const QVariant& row : rows) {
    const QVariantList v = row.toList();
    // Indexes up to 5 are read below, so shorter rows are passed over.
    if (v.size() < 6) continue;
    files.append(TAdjunto{v[0].toInt(), v[1].toString(), v[2].toString(), v[3].toLongLong(),
                          v[4].toString().trimmed(), v[5].value<rtl::TDateTime>()});
  }
  return files;
}

int TAdjButton::Adicionar() {
  if (!permisos_.adicionar) Refuse("adicionar");
  FileDialogOptions options;
  options.title = QStringLiteral("Adjuntar archivo");
  options.filter = kFilter;
  options.folder = QDir::homePath();
  const std::optional<QString> path = OpenFileName(window(), options);
  // A cancelled file dialog gives 0, which Show reads as nothing added.
  return path ? AdicionarArchivo(*path) : 0;
}

int TAdjButton::AdicionarArchivo(const QString& path) {
  if (!permisos_.adicionar) Refuse("adicionar");
  // The record is resolved before the file is touched, so a missing record raises without reading
  // anything.
  QVariantList input = Registro();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw rtl::EInOutError(
        QStringLiteral("No fue posible leer el archivo %1: %2").arg(path, file.errorString()));
  }
  // Tested before readAll so that an oversized file is not loaded into memory.
  if (file.size() > kMaxAdjuntoBytes) {
    throw rtl::Exception(QStringLiteral("El archivo supera el tamaño máximo de un adjunto (%1 MB).")
                             .arg(kMaxAdjuntoBytes / (1024 * 1024)));
  }
  const QByteArray bytes = file.readAll();
  // The order matters to the remote function: record identity, file name, MIME type, content.
  input << QFileInfo(path).fileName() << QMimeDatabase().mimeTypeForFile(path).name() << bytes;
  return RemoteFunctionOutput(servidor_, QStringLiteral("AdjuntosAgregar"), input).toInt();
}

QVariantList TAdjButton::Leer(int numero) {
  if (!permisos_.abrir) Refuse("abrir o guardar");
  QVariantList input = Registro();
  input << qint64(numero);
  return RemoteFunctionOutput(servidor_, QStringLiteral("AdjuntosLeer"), input).toList();
}

QString TAdjButton::Abrir(int numero) {
  const QVariantList file = Leer(numero);
  // Each opening gets its own numbered folder, so two attachments with the same name, or one
  // opened twice, do not overwrite a copy still in use.
  static int opened = 0;
  const QString folder = PrivateFolder() + QStringLiteral("/%1").arg(++opened);
  if (!QDir().mkpath(folder)) {
    throw rtl::EInOutError(QStringLiteral("No fue posible crear la carpeta %1.").arg(folder));
  }
  // On Unix a folder needs the execute bit to be entered, hence ExeOwner beside read and write.
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString path = folder + u'/' + NombreArchivoSeguro(file.value(0).toString());
  WriteFile(path, file.value(2).toByteArray(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (!win::CurrentShell().OpenDocument(path)) {
    throw rtl::Exception(QStringLiteral("No fue posible abrir el archivo %1.").arg(path));
  }
  return path;
}

QString TAdjButton::GuardarComo(int numero) {
  // Reads the content before asking for a path, so a refusal or a server error comes before the
  // user has chosen one.
  const QVariantList file = Leer(numero);
  FileDialogOptions options;
  options.title = QStringLiteral("Guardar archivo adjunto");
  options.filter = kFilter;
  options.folder = QDir::homePath();
  options.fileName = NombreArchivoSeguro(file.value(0).toString());
  const std::optional<QString> path = SaveFileName(window(), options);
  if (!path) return QString();
  WriteFile(*path, file.value(2).toByteArray(), {});
  return *path;
}

bool TAdjButton::Eliminar(int numero) {
  if (!permisos_.eliminar) Refuse("eliminar");
  // Taken before the question is shown, so the deletion goes to the record that was current when
  // the user was asked.
  QVariantList input = Registro();
  QString name;
  // The list is fetched again only to show the file's name in the question.
  for (const TAdjunto& a : Adjuntos()) {
    if (a.numero == numero) name = a.nombre;
  }
  if (MessageBox(window(), QStringLiteral("¿Desea eliminar el archivo adjunto \"%1\"?").arg(name),
                 TApplication::Instance().Title(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  input << qint64(numero);
  RemoteFunctionOutput(servidor_, QStringLiteral("AdjuntosEliminar"), input);
  return true;
}

void TAdjButton::Show() {
  Registro();  // refuses at once without a record
  QDialog dialog(window());
  dialog.setObjectName(QStringLiteral("DlgAdjuntos"));
  dialog.setWindowTitle(QStringLiteral("Archivos Adjuntos"));
  auto* layout = new QVBoxLayout(&dialog);
  // The same flag adds two headers here and two cells in load; both must change together.
  const bool auditor = tipoUsuario_ == QLatin1String("A");
  QStringList headers{QStringLiteral("Nombre"), QStringLiteral("Tipo"), QStringLiteral("Tamaño")};
  if (auditor) headers << QStringLiteral("Usuario") << QStringLiteral("Fecha");
  QTableWidget* grid = NewListTable(&dialog, QStringLiteral("GrdAdjuntos"), headers);
  layout->addWidget(grid);
  auto* row = new QHBoxLayout;
  QPushButton* add = AddButton(*row, &dialog, "BtnAdicionar", "&Adicionar...");
  QPushButton* open = AddButton(*row, &dialog, "BtnAbrir", "A&brir");
  QPushButton* save = AddButton(*row, &dialog, "BtnGuardar", "&Guardar como...");
  QPushButton* remove = AddButton(*row, &dialog, "BtnEliminar", "&Eliminar");
  row->addStretch();
  QPushButton* close = AddButton(*row, &dialog, "BtnCerrar", "&Cerrar");
  layout->addLayout(row);
  dialog.resize(auditor ? 640 : 520, 360);

  QList<TAdjunto> files;
  // Maps the grid row to the attachment's number through the shared order of grid and files. 0
  // means no selection, and the range check covers a row the list does not have.
  const auto selected = [&]() -> int {
    const int r = SelectedRow(*grid);
    return r < 0 || r >= files.size() ? 0 : files[r].numero;
  };
  const auto enable = [&] {
    const bool any = selected() != 0;
    add->setEnabled(permisos_.adicionar);
    open->setEnabled(permisos_.abrir && any);
    save->setEnabled(permisos_.abrir && any);
    remove->setEnabled(permisos_.eliminar && any);
  };
  const auto load = [&](int select) {
    files = Adjuntos();
    // Filling the grid would fire itemSelectionChanged while rows are half built, so signals are
    // held back and enable() is called once at the end.
    const QSignalBlocker block(grid);
    grid->clearSelection();
    grid->setRowCount(int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
      const TAdjunto& f = files[i];
      QStringList cells{f.nombre, f.tipo, SizeText(f.tamano)};
      if (auditor)
        cells << f.usuario << FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), f.fecha);
      for (int c = 0; c < cells.size(); ++c) grid->setItem(i, c, new QTableWidgetItem(cells[c]));
      if (f.numero == select) grid->selectRow(i);
    }
    enable();
  };
  Bind(grid, &QTableWidget::itemSelectionChanged, &dialog, enable);
  Bind(grid, &QTableWidget::cellDoubleClicked, &dialog, [&] {
    // A double click does not pass through the Abrir button, so its enabling rule is repeated
    // here.
    if (permisos_.abrir && selected()) Abrir(selected());
  });
  Bind(add, &QPushButton::clicked, &dialog, [&] {
    // Reloads with the new attachment's number so that its row ends up selected.
    if (const int added = Adicionar()) load(added);
  });
  Bind(open, &QPushButton::clicked, &dialog, [&] { Abrir(selected()); });
  Bind(save, &QPushButton::clicked, &dialog, [&] { GuardarComo(selected()); });
  Bind(remove, &QPushButton::clicked, &dialog, [&] {
    if (Eliminar(selected())) load(0);
  });
  Bind(close, &QPushButton::clicked, &dialog, [&dialog] { dialog.reject(); });
  load(0);
  // The handlers capture locals by reference, and those end with this call, so the dialog must be
  // finished when it returns.
  ShowModal(dialog);
}

}  // namespace kit
