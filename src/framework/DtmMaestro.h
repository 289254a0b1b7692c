#pragma once
// TDtmMaestro: the generic data module of a maintenance window. It owns the main dataset
// "QryMaestro" that the window maintains until a module brings its own data module: a client
// dataset on the provider DtspZaRadid over NM_DESDO, closed, applying each change at once.
// Its remote server is named by the window (TfrmFormaMaestro::SetMainDataSet).

#include <QObject>

namespace data {
class SClientDataSet;
}

namespace framework {

class TDtmMaestro : public QObject {
  Q_OBJECT

 public:
  explicit TDtmMaestro(QObject* parent = nullptr);

  data::SClientDataSet* QryMaestro() const { return qryMaestro_; }

 private:
  data::SClientDataSet* qryMaestro_;
};

}  // namespace framework
