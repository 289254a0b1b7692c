/*
 * Loads a window's texts from the server and passes the other services on to the kit functions of
 * the same names. InicLanguage borrows the caller's dataset for one query, copies the rows into
 * the language component and gives the dataset back as it was. Traducir then applies what that
 * component holds, so InicLanguage has to run first.
 */
#include "platform/kit/FrmCliAncestro.h"

#include "platform/data/SClientDataSet.h"
#include "platform/kit/DependInfo.h"
#include "platform/kit/OptionSelect.h"
#include "platform/kit/RemoteFunction.h"
#include "platform/kit/ZLngDefi.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

namespace {

// Restores a dataset's provider, statement and parameters when it goes.
class DataSetRestore {
 public:
  // Keeps copies of the three settings but only a reference to the dataset, which must outlive
  // this object.
  explicit DataSetRestore(data::SClientDataSet& dataset)
      : dataset_(dataset),
        provider_(dataset.ProviderName()),
        command_(dataset.CommandText()),
        params_(dataset.Params()) {}
  // Runs on a normal return and when opening or reading raises, so the caller's settings come back
  // either way.
  ~DataSetRestore() {
    dataset_.Close();
    dataset_.SetProviderName(provider_);
    dataset_.SetCommandText(command_);
    dataset_.Params() = params_;
  }
  DataSetRestore(const DataSetRestore&) = delete;
  DataSetRestore& operator=(const DataSetRestore&) = delete;

 private:
  data::SClientDataSet& dataset_;
  QString provider_, command_;
  data::TParams params_;
};

void SetTextParam(data::TParams& params, const QString& name, const QString& value) {
  data::TParam* p = params.FindParam(name);
  // Reuses a parameter the dataset already has, so repeated loads don't pile up duplicates.
  if (!p) p = &params.CreateParam(data::ftString, name);
  p->SetAsString(value);
}

}  // namespace

TFrmCliAncestro::TFrmCliAncestro(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

TZLngDefi* TFrmCliAncestro::LngDefi() {
  auto* found = findChild<TZLngDefi*>(QString::fromLatin1(TZLngDefi::kName));
  return found ? found : new TZLngDefi(this);
}

void TFrmCliAncestro::InicLanguage(data::SClientDataSet* dataset, const QString& user,
                                   const QString& program) {
  TZLngDefi* texts = LngDefi();
  // Clearing comes before the null test: without a dataset, or after a failed open, no texts of an
  // earlier user remain.
  texts->Clear();
  texts->SetIdioma(QString());
  if (!dataset) return;
  DataSetRestore restore(*dataset);
  dataset->Close();
  dataset->SetProviderName(QStringLiteral("DtsPGnIdiom"));
  dataset->SetCommandText(QString());
  SetTextParam(dataset->Params(), QStringLiteral("PST_COD_USUA"), user.trimmed());
  SetTextParam(dataset->Params(), QStringLiteral("PST_COD_PROG"), program.trimmed());
  dataset->Open();
  for (dataset->First(); !dataset->Eof(); dataset->Next()) {
    // The two names are trimmed because they serve as keys; the text keeps its spaces, which may
    // be meant for display.
    texts->Add(dataset->FieldByName(QStringLiteral("NOM_COMP"))->AsString().trimmed(),
               dataset->FieldByName(QStringLiteral("PRO_COMP"))->AsString().trimmed(),
               dataset->FieldByName(QStringLiteral("TXT_IDIO"))->AsString());
    // Set again on each row, so the last row decides; with no rows the language stays empty.
    texts->SetIdioma(dataset->FieldByName(QStringLiteral("COD_IDIO"))->AsString().trimmed());
  }
}

int TFrmCliAncestro::Traducir(QWidget* window) { return LngDefi()->Aplicar(window); }

// Overload choice follows the pointer's declared type: a window held as QObject* comes here.
int TFrmCliAncestro::Traducir(QObject* dataModule) { return LngDefi()->Aplicar(dataModule); }

int TFrmCliAncestro::ExecRemoteFunction(data::SDCOMConnection* connection,
                                        const QString& functionName, const QVariant& input,
                                        QVariant& output, QString& error) {
  // The kit:: prefix is needed: without it the name would find this member and call itself without
  // end. The same holds for the two calls below.
  return kit::ExecRemoteFunction(connection, functionName, input, output, error);
}

int TFrmCliAncestro::InputOptionSelect(const QString& caption, QString& value,
                                       const QStringList& options, int itemIndex, int columns,
                                       int width) {
  return kit::InputOptionSelect(this, caption, value, options, itemIndex, columns, width);
}

void TFrmCliAncestro::verDlgDependInfo(QObject*) { kit::verDlgDependInfo(this); }

}  // namespace kit
