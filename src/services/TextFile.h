#pragma once
// TTextFile: a plain-text file written line by line, as the services' error file and flag
// file are. The caller names and opens it; the services write lines to it. Lines are UTF-8
// and end in a line feed; each line is flushed at once, so the file shows a process's
// progress while it runs. Input-output failures raise rtl::EInOutError with the system's
// error number (103 for a file that is not open).

#include <QFile>
#include <QString>
#include <memory>

namespace services {

class TTextFile {
 public:
  TTextFile();
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  // Names the file: a Windows path into C:\Zentia (mapped) or a local path. An open file is
  // closed first.
  void AssignFile(const QString& fileName);
  // The local path of the file ("" before AssignFile).
  QString FileName() const { return path_; }
  // Creates the file (emptied when it exists) and opens it for writing.
  void Rewrite();
  // Opens the file for writing at its end, creating it when missing.
  void Append();
  // Writes `text` as a new line.
  void Writeln(const QString& text);
  // Closes the file.
  void CloseFile();
  bool IsOpen() const;

 private:
  void Open(QIODevice::OpenMode mode);

  QString path_;
  std::unique_ptr<QFile> file_;
};

}  // namespace services
