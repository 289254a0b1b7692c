/*
 * Routes each modal question through one replaceable TUserDialogs object and supplies the desktop
 * version built on Qt's dialogs. The free functions at the end open a ModalScope, which lasts
 * until the dialog has returned or thrown, and forward to the object held in Installed(). That
 * object is created on first use and can be swapped by SetUserDialogs. StartProgress only
 * forwards, since its window lives as long as the object it returns.
 */
#include "platform/kit/UserDialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/kit/Application.h"

namespace kit {

namespace {

// Pairs a Qt button with the result code callers expect. The order within a set matters: the first
// entry is the default button and the last-resort answer.
struct ButtonSpec {
  QMessageBox::StandardButton button;
  int result;
};

// Only the low four bits choose the set: 0x24 (MB_YESNO | MB_ICONQUESTION) masks to 4 and gives
// Yes and No. MB_OK and values without a case get the single Ok button.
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

// The icon bits form one number, not separate switches: MB_ICONWARNING (0x30) has the bits of both
// MB_ICONERROR and MB_ICONQUESTION. The masked value must therefore be compared whole, not tested
// bit by bit.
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
      // Not reached for the buttons of ButtonsOf; one added there needs a caption here.
      return QString();
  }
}

// The one place that owns the dialogs in use. It returns a reference so that callers can replace
// the pointer itself, which is null until CurrentDialogsShared fills it.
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
  // Enter answers with the first button, so a yes/no question defaults to Yes.
  box.setDefaultButton(buttons.front().button);
  const auto pressed = QMessageBox::StandardButton(box.exec());
  for (const ButtonSpec& b : buttons)
    if (b.button == pressed) return b.result;
  // Closed with Escape or the title bar: the cancelling button, or the only one.
  for (const ButtonSpec& b : buttons)
    if (b.result == IDCANCEL || b.result == IDNO) return b.result;
  // Without Cancel or No in the set the first button stands in: IDOK for MB_OK, IDABORT for
  // MB_ABORTRETRYIGNORE.
  return buttons.front().result;
}

std::optional<QColor> DesktopDialogs::ChooseColor(QWidget* owner, const QColor& initial) {
  const QColor chosen = QColorDialog::getColor(initial, owner);
  // Qt reports a cancelled chooser as an invalid colour.
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

std::optional<QString> DesktopDialogs::SaveFileName(QWidget* owner,
                                                    const FileDialogOptions& options) {
  QFileDialog dialog(owner, options.title, options.folder, options.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile accepts a name that does not exist yet, which a save needs.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(options.defaultSuffix);
  if (!options.fileName.isEmpty()) dialog.selectFile(options.fileName);
  // The list is checked for being empty because constFirst needs at least one element.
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
  // QDialog::Rejected is 0, which here would read as mrNone, so it becomes mrCancel (2). Other
  // results pass unchanged: accept() gives 1, which is mrOk, and done(6) gives mrYes.
  return result == QDialog::Rejected ? mrCancel : result;
}

namespace {

// Work of fewer steps than this ends before a window would be worth showing.
constexpr int kProgressShownFrom = 5000;

// For a short operation dialog_ stays null, and Step then does nothing but tell the caller to go
// on.
class DesktopProgress : public TProgress {
 public:
  DesktopProgress(QWidget* owner, const QString& caption, const QString& text, int total) {
    if (total < kProgressShownFrom) return;
    dialog_ = std::make_unique<QProgressDialog>(text, QStringLiteral("&Cancelar"), 0, total, owner);
    dialog_->setWindowTitle(caption);
    // Shown at once and application-modal: while it is up, the only input it lets through is
    // its own cancel button.
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(0);
    // Without these two settings Qt would reset and hide the window on reaching the maximum, while
    // the caller may still have work to finish. It now stays until this object is destroyed,
    // unless the user cancels.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setValue(0);
    text_ = text;
  }
  bool Step(int done) override {
    if (!dialog_) return true;
    // The three-argument arg fills the places in one pass, so a "%1" inside text_ is not taken for
    // a placeholder.
    dialog_->setLabelText(QStringLiteral("%1\n%2 de %3 registros")
                              .arg(text_, QLocale().toString(done),
                                   QLocale().toString(dialog_->maximum())));
    // The bar is capped but the label is not: step 6,100 of 6,000 shows a full bar and the real
    // count. On a modal progress dialog setValue also processes events, which is how a click on
    // the cancel button arrives, so wasCanceled is read after it.
    dialog_->setValue(std::min(done, dialog_->maximum()));
    return !dialog_->wasCanceled();
  }

 private:
  std::unique_ptr<QProgressDialog> dialog_;
  QString text_;
};

}  // namespace

std::unique_ptr<TProgress> TUserDialogs::StartProgress(QWidget* owner, const QString& caption,
                                                       const QString& text, int total) {
  return std::make_unique<DesktopProgress>(owner, caption, text, total);
}

// The reference is good only while Installed() still owns these dialogs. Whoever must keep them
// across a SetUserDialogs call takes a share from CurrentDialogsShared.
TUserDialogs& CurrentDialogs() { return *CurrentDialogsShared(); }

std::shared_ptr<TUserDialogs> CurrentDialogsShared() {
  std::shared_ptr<TUserDialogs>& dialogs = Installed();
  // Also runs after SetUserDialogs was given null: the next request builds new desktop dialogs.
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

std::unique_ptr<TProgress> StartProgress(QWidget* owner, const QString& caption,
                                         const QString& text, int total) {
  // The caller owns the result and ends the progress display by destroying it.
  return CurrentDialogs().StartProgress(owner, caption, text, total);
}

}  // namespace kit
