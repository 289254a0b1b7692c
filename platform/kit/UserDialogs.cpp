#include "platform/kit/UserDialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/kit/Application.h"

namespace kit {

namespace {

struct ButtonSpec {
  QMessageBox::StandardButton button;
  int result;
};

std::vector<ButtonSpec> ButtonsOf(unsigned flags) {
  switch (flags & MB_BUTTONMASK) {
    case MB_OKCANCEL:
      return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT},
              {QMessageBox::Retry, IDRETRY},
              {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
      return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
      return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Spanish captions for the standard buttons.
QString CaptionOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return QStringLiteral("Aceptar");
    case QMessageBox::Cancel:
      return QStringLiteral("Cancelar");
    case QMessageBox::Yes:
      return QStringLiteral("&Sí");
    case QMessageBox::No:
      return QStringLiteral("&No");
    case QMessageBox::Abort:
      return QStringLiteral("&Anular");
    case QMessageBox::Retry:
      return QStringLiteral("&Reintentar");
    case QMessageBox::Ignore:
      return QStringLiteral("&Omitir");
    default:
      return QString();
  }
}

std::shared_ptr<TUserDialogs>& Installed() {
  static std::shared_ptr<TUserDialogs> dialogs;
  return dialogs;
}

}  // namespace

int DesktopDialogs::MessageBox(QWidget* owner, const QString& text, const QString& caption,
                               unsigned flags) {
  QMessageBox box(IconOf(flags), caption, text, QMessageBox::NoButton, owner);
  const std::vector<ButtonSpec> buttons = ButtonsOf(flags);
  for (const ButtonSpec& b : buttons) box.addButton(b.button)->setText(CaptionOf(b.button));
  box.setDefaultButton(buttons.front().button);
  const auto pressed = QMessageBox::StandardButton(box.exec());
  for (const ButtonSpec& b : buttons)
    if (b.button == pressed) return b.result;
  // Closed with Escape or the title bar: the cancelling button, or the only one.
  for (const ButtonSpec& b : buttons)
    if (b.result == IDCANCEL || b.result == IDNO) return b.result;
  return buttons.front().result;
}

std::optional<QColor> DesktopDialogs::ChooseColor(QWidget* owner, const QColor& initial) {
  const QColor chosen = QColorDialog::getColor(initial, owner);
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

std::optional<QString> DesktopDialogs::SaveFileName(QWidget* owner,
                                                    const FileDialogOptions& options) {
  QFileDialog dialog(owner, options.title, options.folder, options.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(options.defaultSuffix);
  if (!options.fileName.isEmpty()) dialog.selectFile(options.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> DesktopDialogs::OpenFileName(QWidget* owner,
                                                    const FileDialogOptions& options) {
  QFileDialog dialog(owner, options.title, options.folder, options.filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!options.fileName.isEmpty()) dialog.selectFile(options.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> DesktopDialogs::ChooseFolder(QWidget* owner, const QString& title,
                                                    const QString& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(owner, title, folder);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

bool DesktopDialogs::SetupPrinter(QWidget* owner, QPrinter& printer) {
  QPrintDialog dialog(&printer, owner);
  return dialog.exec() == QDialog::Accepted;
}

int DesktopDialogs::ShowModal(QDialog& dialog) {
  const int result = dialog.exec();
  return result == QDialog::Rejected ? mrCancel : result;
}

TUserDialogs& CurrentDialogs() { return *CurrentDialogsShared(); }

std::shared_ptr<TUserDialogs> CurrentDialogsShared() {
  std::shared_ptr<TUserDialogs>& dialogs = Installed();
  if (!dialogs) dialogs = std::make_shared<DesktopDialogs>();
  return dialogs;
}

void SetUserDialogs(std::shared_ptr<TUserDialogs> dialogs) { Installed() = std::move(dialogs); }

int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
  ModalScope modal;
  return CurrentDialogs().MessageBox(owner, text, caption, flags);
}

std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) {
  ModalScope modal;
  return CurrentDialogs().ChooseColor(owner, initial);
}

std::optional<QString> SaveFileName(QWidget* owner, const FileDialogOptions& options) {
  ModalScope modal;
  return CurrentDialogs().SaveFileName(owner, options);
}

std::optional<QString> OpenFileName(QWidget* owner, const FileDialogOptions& options) {
  ModalScope modal;
  return CurrentDialogs().OpenFileName(owner, options);
}

std::optional<QString> ChooseFolder(QWidget* owner, const QString& title, const QString& folder) {
  ModalScope modal;
  return CurrentDialogs().ChooseFolder(owner, title, folder);
}

bool SetupPrinter(QWidget* owner, QPrinter& printer) {
  ModalScope modal;
  return CurrentDialogs().SetupPrinter(owner, printer);
}

int ShowModal(QDialog& dialog) {
  ModalScope modal;
  return CurrentDialogs().ShowModal(dialog);
}

}  // namespace kit
