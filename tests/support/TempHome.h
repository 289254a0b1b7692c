#pragma once
// A throwaway ZENTIA_HOME (and XDG config folder) for one test: real files, removed after.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // The ZENTIA_HOME folder.
  QString path() const;
  // Absolute path of `relative` inside ZENTIA_HOME.
  QString file(const QString& relative) const;
  // Writes `content` (bytes as given) to `relative`, creating folders on the way.
  void write(const QString& relative, const QByteArray& content) const;
  // The XDG config folder used for the registry store.
  QString configPath() const;

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_, oldConfig_;
  bool hadHome_, hadConfig_;
};

}  // namespace testsupport
