#pragma once
// TFrmCliAncestro: the base of the suite's maintenance windows. It loads the user's language
// texts and puts them on the window and its data modules, runs named functions on the
// application server, offers a modal choice among texts and lists the libraries the
// process has loaded.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace data {
class SClientDataSet;
class SDCOMConnection;
}  // namespace data

namespace kit {

class TZLngDefi;

class TFrmCliAncestro : public QWidget {
  Q_OBJECT

 public:
  explicit TFrmCliAncestro(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

  // The window's language component: its child named "ZLngDefiZentia", created when the
  // window has none.
  TZLngDefi* LngDefi();

  // Loads the language texts of `program` in the language of `user` (GN_USUAR.COD_IDIO)
  // through `dataset` (on the server's provider "DtsPGnIdiom") into LngDefi. The dataset is
  // left closed with its provider, statement and parameters as they were. rtl::EDatabaseError
  // when the server cannot be read.
  void InicLanguage(data::SClientDataSet* dataset, const QString& user, const QString& program);
  // Puts the loaded texts on `window` and everything in it, by component name; texts of
  // components or properties that are not there are passed over. Returns the texts applied.
  int Traducir(QWidget* window);
  // The same for a data module: an object tree of datasets (their fields' display labels)
  // and other components.
  int Traducir(QObject* dataModule);

  // Runs `functionName` on the server through `connection` (RemoteFunction.h): the
  // function's integer result with `output` and `error` filled, or kRemoteCallFailed with
  // the reason in `error` when the call failed.
  static int ExecRemoteFunction(data::SDCOMConnection* connection, const QString& functionName,
                                const QVariant& input, QVariant& output, QString& error);

  // A modal choice among `options` (OptionSelect.h): the chosen index with its text in
  // `value`, or a negative number when cancelled.
  int InputOptionSelect(const QString& caption, QString& value, const QStringList& options,
                        int itemIndex = -1, int columns = 1, int width = 0);

  // Shows the libraries the process has loaded ("Librerías Vinculadas"); `sender` is the
  // menu item or button that asked.
  void verDlgDependInfo(QObject* sender);
};

}  // namespace kit
