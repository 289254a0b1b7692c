/*
 * Resolves division codes to names in two independent ways. TDivisionesPoliticas sets up four
 * filtered client datasets in its constructor, and LocalQuerys opens them on first use and then
 * locates rows in them. The free function DiviPol keeps nothing between calls: it sends the codes
 * to the server and copies the returned names into fields of the caller's dataset.
 */
#include "src/services/PoliticalDivisions.h"

#include <optional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

namespace services {

namespace {

using data::TFieldType;

// One field to declare on a lookup dataset. The size is 0 for the types other than ftString, and a
// null label leaves the field's display label untouched.
struct FieldSpec {
  const char* name;
  TFieldType type;
  int size;
  const char* label;
};

// Builds a dataset with its command, fields and filter but leaves it closed, because the
// connection is known only when LocalQuerys runs. The owner is passed as parent, so it deletes the
// dataset. An empty field list declares no fields.
data::SClientDataSet* Lookup(QObject* owner, const char* name, const char* command,
                             const char* filter, std::initializer_list<FieldSpec> fields) {
  auto* ds = new data::SClientDataSet(owner);
  ds->setObjectName(QString::fromLatin1(name));
  ds->SetCommandText(QString::fromLatin1(command));
  for (const FieldSpec& f : fields) {
    data::TField* field = ds->AddField(QString::fromLatin1(f.name), f.type, f.size);
    if (f.label) field->SetDisplayLabel(QString::fromUtf8(f.label));
  }
  ds->SetFilter(QString::fromLatin1(filter));
  ds->SetFiltered(true);
  return ds;
}

const char* const kNoExiste = "NO EXISTE";

// The name in `nameField` of the row whose `keys` equal `values`, if there is one.
std::optional<QString> FindName(data::SClientDataSet& ds, const char* keys,
                                const QVariantList& values, const char* nameField = "nom_mpio") {
  if (!ds.Locate(QString::fromLatin1(keys), values)) return std::nullopt;
  return ds.FieldByName(QString::fromLatin1(nameField))->AsString();
}

// The same name, or "NO EXISTE".
QString NameOf(data::SClientDataSet& ds, const char* keys, const QVariantList& values,
               const char* nameField = "nom_mpio") {
  return FindName(ds, keys, values, nameField).value_or(QString::fromLatin1(kNoExiste));
}

// A value that does not convert counts as not zero, so LocalQuerys reports such a locality code as
// "NO EXISTE" when no row matches.
bool IsZero(const QVariant& value) {
  try {
    return rtl::VarToDouble(value) == 0;
  } catch (const rtl::Exception&) {
    return false;
  }
}

}  // namespace

TDivisionesPoliticas::TDivisionesPoliticas(QObject* parent) : QObject(parent) {
  using namespace data;
  pais_ = Lookup(this, "QryPais", "select * from gn_paise", "cod_pais > 0",
                 {{"cod_pais", ftSmallint, 0, "Pais"},
                  {"nom_pais", ftString, 40, "Nombre Pais"},
                  {"abr_pais", ftString, 8, nullptr},
                  {"ind_pais", ftInteger, 0, nullptr},
                  {"cod_mone", ftSmallint, 0, nullptr},
                  {"act_usua", ftString, 8, nullptr},
                  {"act_hora", ftDateTime, 0, nullptr},
                  {"act_esta", ftString, 1, nullptr}});
  // Department names come from the column nom_mpio, as do those of municipalities and localities,
  // which is why the name lookups default to it and only the country names another column.
  dpto_ = Lookup(this, "QryDpto",
                 "select  cod_pais,cod_dpto,nom_mpio from gn_divip where  cod_mpio =  0",
                 "cod_dpto > 0",
                 {{"cod_dpto", ftSmallint, 0, nullptr},
                  {"nom_mpio", ftString, 30, "Nombre Departamento"},
                  {"cod_pais", ftSmallint, 0, nullptr}});
  mpio_ = Lookup(this, "QryMpio",
                 "select   cod_pais,cod_dpto,cod_mpio,nom_mpio from gn_divip where   cod_mpio  >  "
                 "0 and cod_loca = 0",
                 "cod_mpio > 0",
                 {{"cod_pais", ftSmallint, 0, nullptr},
                  {"cod_dpto", ftSmallint, 0, nullptr},
                  {"cod_mpio", ftSmallint, 0, nullptr},
                  {"nom_mpio", ftString, 30, nullptr}});
  loca_ = Lookup(this, "QryLoca",
                 "select cod_pais,cod_dpto,cod_mpio,cod_loca,nom_mpio from gn_divip where "
                 "cod_loca > 0",
                 "cod_loca > 0", {});
}

void TDivisionesPoliticas::LocalQuerys(data::SDCOMConnection& DComConnection, const QVariant& Pais,
                                       const QVariant& Dpto, const QVariant& Mpio,
                                       const QVariant& Loca, QString& NomPais, QString& NomDpto,
                                       QString& NomMpio, QString& NomLoca) {
  for (data::SClientDataSet* ds : {pais_, dpto_, mpio_, loca_}) {
    // An open dataset is skipped, so it keeps the connection of the call that opened it and the
    // rows read then; a different DComConnection passed later has no effect on it.
    if (ds->Active()) continue;
    ds->SetRemoteServer(&DComConnection);
    ds->SetProviderName(QStringLiteral("DtsPTemporal"));
    ds->Open();
  }
  NomPais = NameOf(*pais_, "cod_pais", {Pais}, "nom_pais");
  NomDpto = NameOf(*dpto_, "cod_pais;cod_dpto", {Pais, Dpto});
  NomMpio = NameOf(*mpio_, "cod_pais;cod_dpto;cod_mpio", {Pais, Dpto, Mpio});
  // Cleared before the early return, so that the caller's earlier text does not survive a call
  // without a locality.
  NomLoca.clear();
  if (rtl::VarIsEmptyOrNull(Loca)) return;
  // The optional keeps "no row" apart from a row whose name is empty: for no row, a locality of 0
  // leaves the name empty and another code gives "NO EXISTE".
  const std::optional<QString> name =
      FindName(*loca_, "cod_pais;cod_dpto;cod_mpio;cod_loca", {Pais, Dpto, Mpio, Loca});
  if (name) {
    NomLoca = *name;
  } else if (!IsZero(Loca)) {
    NomLoca = QString::fromLatin1(kNoExiste);
  }
}

void DiviPol(data::SDCOMConnection& DComConnection, data::TDataSet& dataset,
             const QVariantList& codes, const QStringList& campos) {
  QVariantList sent;
  for (const QVariant& code : codes) sent.append(rtl::VarIsEmptyOrNull(code) ? QVariant(0) : code);
  // The slots are the codes sent, the names and the message. The last two start empty and are read
  // back from this same list after the call.
  QVariantList args{QVariant(sent), QVariant(QVariantList()), QVariant(QString())};
  const QVariant result = DComConnection.Call(QStringLiteral("DiviPol"), args);
  if (rtl::VarToInt(result) != 0) throw rtl::Exception(rtl::VarToStr(args.value(2)));
  const QVariantList names = args.value(1).toList();
  // Checked before the first write, so a short answer leaves the dataset's fields unchanged. Names
  // beyond the number of fields are ignored.
  if (names.size() < campos.size()) {
    throw rtl::Exception(
        QStringLiteral("El servidor devolvió %1 nombres de división política para %2 campos")
            .arg(names.size())
            .arg(campos.size()));
  }
  for (int i = 0; i < campos.size(); ++i) {
    dataset.FieldByName(campos[i])->SetAsString(rtl::VarToStr(names[i]));
  }
}

}  // namespace services
