#pragma once
// The dialogs seam. Every modal interaction of the product goes through the functions at the
// end of this header: message boxes and questions, the colour, file and folder choosers, the
// print dialog and the modal showing of a window. The desktop implementation uses Qt's dialogs; tests install
// a scripted answerer that records each prompt and can drive a modal window before it returns.

#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace kit {

// Message box buttons and icons, combined with |, as the windows pass them.
enum MessageBoxFlags : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_BUTTONMASK = 0x0F,
  MB_ICONMASK = 0xF0,
};

// The button a message box was closed with.
enum MessageBoxResult : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

// The result of a modal window. A dialog closes itself with QDialog::done(result); accept()
// gives mrOk and reject() gives mrCancel.
enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

// What a save or open dialog shows. `filter` uses Qt's form ("Texto (*.txt);;Todos (*)").
struct FileDialogOptions {
  QString title;
  QString filter;
  QString defaultSuffix;  // added when the user types a name without one ("txt")
  QString folder;         // the folder the dialog starts in
  QString fileName;       // the name proposed
};

// The progress of a long operation (rows written of rows) with a cancel button, shown while
// the operation runs and closed when the object goes.
class TProgress {
 public:
  virtual ~TProgress() = default;
  // Shows `done` of the total; false once the user asked to cancel.
  virtual bool Step(int done) = 0;
};

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;
  // Shows `text` with `caption`, the buttons and icon of `flags`; the button pressed.
  virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption,
                         unsigned flags) = 0;
  // The colour chosen starting from `initial`; nothing when cancelled.
  virtual std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) = 0;
  // The file chosen to write; nothing when cancelled. The desktop dialog asks before
  // overwriting an existing file.
  virtual std::optional<QString> SaveFileName(QWidget* owner, const FileDialogOptions& options) = 0;
  // An existing file chosen to read; nothing when cancelled.
  virtual std::optional<QString> OpenFileName(QWidget* owner, const FileDialogOptions& options) = 0;
  // An existing folder; nothing when cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                              const QString& folder) = 0;
  // The print dialog over `printer` (printer, pages, copies); false when cancelled.
  virtual bool SetupPrinter(QWidget* owner, QPrinter& printer) = 0;
  // Shows `dialog` modally and returns its modal result.
  virtual int ShowModal(QDialog& dialog) = 0;
  // A progress window over `owner` for `total` steps, captioned `caption`, with `text` above
  // the bar. Unless overridden: Qt's progress dialog, application-modal while it is up, for
  // work of 5,000 steps or more; shorter work shows none (and is never cancelled).
  virtual std::unique_ptr<TProgress> StartProgress(QWidget* owner, const QString& caption,
                                                   const QString& text, int total);
};

// Qt's dialogs.
class DesktopDialogs : public TUserDialogs {
 public:
  int MessageBox(QWidget* owner, const QString& text, const QString& caption,
                 unsigned flags) override;
  std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) override;
  std::optional<QString> SaveFileName(QWidget* owner, const FileDialogOptions& options) override;
  std::optional<QString> OpenFileName(QWidget* owner, const FileDialogOptions& options) override;
  std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                      const QString& folder) override;
  bool SetupPrinter(QWidget* owner, QPrinter& printer) override;
  int ShowModal(QDialog& dialog) override;
};

// The dialogs in use (the desktop's unless a test installed others).
TUserDialogs& CurrentDialogs();
std::shared_ptr<TUserDialogs> CurrentDialogsShared();
// Installs `dialogs`; null puts back the desktop's.
void SetUserDialogs(std::shared_ptr<TUserDialogs> dialogs);

// The entry points the product calls. Each one tells the application that a modal
// interaction begins and ends (see Application.h), then asks the dialogs in use.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags);
std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial);
std::optional<QString> SaveFileName(QWidget* owner, const FileDialogOptions& options);
std::optional<QString> OpenFileName(QWidget* owner, const FileDialogOptions& options);
std::optional<QString> ChooseFolder(QWidget* owner, const QString& title, const QString& folder);
bool SetupPrinter(QWidget* owner, QPrinter& printer);
int ShowModal(QDialog& dialog);
std::unique_ptr<TProgress> StartProgress(QWidget* owner, const QString& caption,
                                         const QString& text, int total);

}  // namespace kit
