/*
 * Writes an invented payroll data set in one transaction: places, companies, programs and users
 * first, then each company's concepts, organisation tree, employees and contracts, and finally
 * deductions spread over all contracts. Each table has an Inserter, a prepared INSERT that takes
 * its values in the order of its column list. Every random choice draws from one generator, so
 * adding, removing or moving a draw changes whatever is drawn after it. Places, tree leaves and
 * contracts are collected on the way and feed later steps, which fixes the order of the blocks.
 */
#include "server/DemoData.h"

#include <QHash>
#include <QSet>
#include <future>

#include "platform/rtl/DateTime.h"
#include "server/Executor.h"
#include "server/Passwords.h"

namespace server {

namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(quint64 seed) : state_(seed) {}
  quint64 Next() {
    // Unsigned arithmetic wraps by definition, so the overflow is part of the mixing. Only the
    // fixed step is stored in state_; the scrambling works on the copy.
    quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number from `low` to `high`, both included.
  int Between(int low, int high) { return low + int(Next() % quint64(high - low + 1)); }
  // Between() gives 1 to 100, so 0 never succeeds and 100 always does. One number is drawn
  // whatever the percentage.
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <typename T>
  const T& Pick(const QList<T>& list) {
    // The list must not be empty: Between(0, -1) would have a span of zero and divide by it.
    return list[Between(0, int(list.size()) - 1)];
  }

 private:
  quint64 state_;
};

// Prepared once, run for every row.
class Inserter {
 public:
  Inserter(Executor& executor, const QString& table, const QStringList& columns)
      : executor_(executor) {
    QStringList markers;
    for (int i = 0; i < columns.size(); ++i) markers.append(QStringLiteral("?"));
    // Table and column names go into the text as written, without quoting; values travel only
    // through the markers.
    query_ = executor.Prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
        false);
  }
  void Add(const QVariantList& values) {
    // The values must match the constructor's column list in number and order, since they are
    // bound by position.
    executor_.Bind(*query_, values);
    query_->Execute();
  }

 private:
  Executor& executor_;
  std::unique_ptr<SqlStatement> query_;
};

QStringList Columns(const char* text) {
  // Spaces are removed after the split, so a list may be written with or without them. Empty
  // pieces are dropped because each remaining name gets one marker.
  return QString::fromLatin1(text)
      .split(u',', Qt::SkipEmptyParts)
      .replaceInStrings(QStringLiteral(" "), QString());
}

QVariant Date(int y, int m, int d) { return QVariant::fromValue(rtl::EncodeDate(y, m, d)); }
QVariant Stamp(rtl::TDateTime t) { return QVariant::fromValue(t); }
// A valid variant holding nullptr, one of the forms IsNullValue reads as the database NULL.
QVariant Null() { return QVariant::fromValue(nullptr); }

// The check digit of a Colombian tax number (NIT).
int NitCheckDigit(qint64 nit) {
  // Weights apply from the last digit backwards. For 900482315 the sum is 5*3 + 1*7 + 3*13 + 2*17
  // + 8*19 + 4*23 + 9*41 = 708, the two zeros adding nothing; 708 mod 11 is 4, and the digit is 11
  // - 4 = 7. A rest of 0 or 1 is the digit itself, so a number of 0 gives 0.
  static const int kWeights[] = {3, 7, 13, 17, 19, 23, 29, 37, 41, 43, 47, 53, 59, 67, 71};
  int sum = 0;
  for (int i = 0; nit > 0 && i < 15; ++i, nit /= 10) sum += int(nit % 10) * kWeights[i];
  const int rest = sum % 11;
  return rest > 1 ? 11 - rest : rest;
}

struct Division {
  int country, department, municipality;
};

struct Company {
  int code;
  const char* initials;
  const char* name;
  qint64 nit;
  const char* address;
  const char* phone;
};

// Company 0 gets its own row but no payroll data, because the loop over companies in FillDemoData
// skips it. The texts hold accented letters and must be read as UTF-8.
const QList<Company> kCompanies = {
    {0, "GENERAL", "EMPRESA GENERAL ZENTIA", 0, "Calle 100 # 8A-55", "6016510000"},
    {1, "CAASAS", "COMERCIALIZADORA ANDINA DE ALIMENTOS S.A.S.", 900482315,
     "Carrera 43A # 14-27, Medellín", "6044448120"},
    {2, "TRANSVAL", "TRANSPORTES DEL VALLE DEL CAUCA S.A.", 890316742, "Calle 15 # 26-101, Cali",
     "6024855300"},
    {3, "TEXCARIBE", "TEXTILES DEL CARIBE LTDA.", 802014569, "Vía 40 # 73-290, Barranquilla",
     "6053686900"},
};

const QList<const char*> kFirstNames = {
    "JUAN CARLOS",   "MARIA FERNANDA", "LUIS ALBERTO",    "ANA MARIA",      "JORGE ENRIQUE",
    "DIANA MARCELA", "CARLOS ANDRES",  "SANDRA PATRICIA", "JOSE DAVID",     "LINA MARCELA",
    "ANDRES FELIPE", "PAULA ANDREA",   "DIEGO ALEJANDRO", "CLAUDIA LORENA", "OSCAR IVAN",
    "NATALIA",       "JULIAN",         "ANGELA MARIA",    "SEBASTIAN",      "LUZ MARINA",
    "FABIO NELSON",  "MONICA",         "HERNAN DARIO",    "CATALINA",       "WILSON",
    "ADRIANA LUCIA", "CAMILO ERNESTO", "YOLANDA",         "MAURICIO",       "VIVIANA",
};
// Some names hold Ñ, so they are converted with fromUtf8 like the other lists. Each employee draws
// two surnames independently, and they can be equal.
const QList<const char*> kSurnames = {
    "GOMEZ",   "RODRIGUEZ", "MARTINEZ", "GARCIA", "LOPEZ",  "GONZALEZ", "HERNANDEZ", "SANCHEZ",
    "RAMIREZ", "TORRES",    "DIAZ",     "MORENO", "VARGAS", "ROJAS",    "CASTRO",    "JIMENEZ",
    "OSPINA",  "RESTREPO",  "CARDONA",  "ARANGO", "MEJIA",  "BETANCUR", "ZAPATA",    "VALENCIA",
    "MONTOYA", "QUINTERO",  "SALAZAR",  "OROZCO", "PATIÑO", "CASTAÑO",
};

// Order matters: a concept's code is 101 plus its position. Position 33, code 134, is the one
// written with type P, and the deductions draw only from positions 0 to 32. A line inserted above
// it would shift both.
const QList<const char*> kConcepts = {
    "PRESTAMO DE VIVIENDA",
    "LIBRANZA BANCO POPULAR",
    "LIBRANZA BANCOLOMBIA",
    "LIBRANZA DAVIVIENDA",
    "CUOTA FONDO DE EMPLEADOS",
    "AHORRO FONDO DE EMPLEADOS",
    "COOPERATIVA MULTIACTIVA",
    "EMBARGO JUDICIAL ALIMENTOS",
    "EMBARGO JUDICIAL EJECUTIVO",
    "MEDICINA PREPAGADA",
    "POLIZA DE VIDA",
    "POLIZA EXEQUIAL",
    "PLAN COMPLEMENTARIO SALUD",
    "CREDITO EDUCATIVO",
    "ANTICIPO DE NOMINA",
    "PRESTAMO CALAMIDAD DOMESTICA",
    "PRESTAMO VEHICULO",
    "CUOTA SINDICAL",
    "DESCUENTO CASINO",
    "DESCUENTO DOTACION",
    "DESCUENTO CELULAR",
    "CAJA DE COMPENSACION CREDITO",
    "CREDITO ICETEX",
    "APORTE VOLUNTARIO PENSION",
    "AHORRO AFC",
    "SEGURO DE VEHICULO",
    "CREDITO ELECTRODOMESTICOS",
    "CLUB DEPORTIVO",
    "DONACION FUNDACION",
    "DESCUENTO GIMNASIO",
    "PRESTAMO EMPRESA",
    "CUOTA CONVENIO OPTICA",
    "CUOTA CONVENIO ODONTOLOGIA",
    "BONO ALIMENTACION",
    "DESCUENTO TRANSPORTE",
    "REINTEGRO MAYOR VALOR PAGADO",
    "CREDITO LIBRE INVERSION",
    "TARJETA DE CREDITO EMPRESA",
    "CUOTA PARQUEADERO",
    "DESCUENTO CAPACITACION",
};

struct Node {
  int key, parent, level, code;
  QString name;
  // Slot 0 is filler, so that the level is the index: centre 221 holds {0, 2, 22, 221}.
  int codes[4];  // codes of the node and its ancestors by level 1..3
};

}  // namespace

QString DemoPassword(const QString& configured) {
  // The configured password wins over the environment variable, and that over the built-in one. A
  // variable set to empty text counts as not set.
  if (!configured.isEmpty()) return configured;
  const QString fromEnvironment = qEnvironmentVariable("ZENTIA_DEMO_PASSWORD");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return QStringLiteral("Zentia.2026");
}

std::vector<DemoUser> FillDemoData(Executor& executor, const DemoOptions& options) {
  Random random(options.seed);
  const QString password = DemoPassword(options.password);
  const QString program = QStringLiteral("ZZaRadid");
  const rtl::TDateTime created = rtl::EncodeDateTime(2025, 1, 2, 8, 0, 0, 0);
  // Put in front of a row's own values with +, so the three audit columns must stay first in the
  // column lists. The deductions write their own three values instead.
  const QVariantList audit = {QStringLiteral("JPEREZ"), Stamp(created), QStringLiteral("A")};

  // Declared before the inserters, so if something throws, their statements are destroyed before
  // the transaction ends.
  Transaction transaction(executor);

  // Countries and their divisions: departments, municipalities, some localities.
  Inserter countries(
      executor, QStringLiteral("GN_PAISE"),
      Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_PAIS,NOM_PAIS,ABR_PAIS,IND_PAIS,COD_MONE"));
  countries.Add(audit + QVariantList{0, QStringLiteral("NO DEFINIDO"), QStringLiteral("ND"), 0, 0});
  countries.Add(audit +
                QVariantList{170, QStringLiteral("COLOMBIA"), QStringLiteral("COL"), 57, 1});
  countries.Add(audit +
                QVariantList{862, QStringLiteral("VENEZUELA"), QStringLiteral("VEN"), 58, 2});
  countries.Add(audit +
                QVariantList{218, QStringLiteral("ECUADOR"), QStringLiteral("ECU"), 593, 3});
  countries.Add(audit + QVariantList{604, QStringLiteral("PERU"), QStringLiteral("PER"), 51, 4});
  countries.Add(audit + QVariantList{591, QStringLiteral("PANAMA"), QStringLiteral("PAN"), 507, 3});

  Inserter divisions(
      executor, QStringLiteral("GN_DIVIP"),
      Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_PAIS,COD_DPTO,COD_MPIO,COD_LOCA,NOM_MPIO"));
  struct Place {
    int country, department;
    const char* departmentName;
    QList<QPair<int, const char*>> municipalities;
  };
  const QList<Place> places = {
      {170, 5, "ANTIOQUIA", {{1, "MEDELLIN"}, {88, "BELLO"}, {266, "ENVIGADO"}, {615, "RIONEGRO"}}},
      {170, 11, "BOGOTA D.C.", {{1, "BOGOTA D.C."}}},
      {170, 76, "VALLE DEL CAUCA", {{1, "CALI"}, {520, "PALMIRA"}, {109, "BUENAVENTURA"}}},
      {170, 8, "ATLANTICO", {{1, "BARRANQUILLA"}, {758, "SOLEDAD"}}},
      {170, 68, "SANTANDER", {{1, "BUCARAMANGA"}, {276, "FLORIDABLANCA"}}},
      {170, 13, "BOLIVAR", {{1, "CARTAGENA DE INDIAS"}}},
      {862, 1, "DISTRITO CAPITAL", {{1, "CARACAS"}}},
      {862, 23, "ZULIA", {{1, "MARACAIBO"}}},
      {218, 17, "PICHINCHA", {{1, "QUITO"}}},
      {218, 9, "GUAYAS", {{1, "GUAYAQUIL"}}},
      {604, 15, "LIMA", {{1, "LIMA"}}},
      {591, 8, "PANAMA", {{1, "CIUDAD DE PANAMA"}}},
  };
  // Employees draw their place from these two lists. Only municipalities go in, not departments or
  // localities, and neither list may stay empty because Pick() needs an element.
  QList<Division> colombian, foreign;
  for (const Place& place : places) {
    // Unused lower levels are 0: Antioquia is 170, 5, 0, 0; Medellín is 170, 5, 1, 0; the locality
    // Usaquén is 170, 11, 1, 1.
    divisions.Add(audit + QVariantList{place.country, place.department, 0, 0,
                                       QString::fromUtf8(place.departmentName)});
    for (const auto& [code, name] : place.municipalities) {
      divisions.Add(
          audit + QVariantList{place.country, place.department, code, 0, QString::fromUtf8(name)});
      (place.country == 170 ? colombian : foreign).append({place.country, place.department, code});
    }
  }
  const QList<QPair<int, const char*>> bogota = {
      {1, "USAQUEN"}, {2, "CHAPINERO"}, {3, "SANTA FE"}, {8, "KENNEDY"}, {11, "SUBA"}};
  for (const auto& [code, name] : bogota) {
    divisions.Add(audit + QVariantList{170, 11, 1, code, QString::fromUtf8(name)});
  }

  // Companies; company 0 is the default one.
  Inserter companies(
      executor, QStringLiteral("GN_EMPRE"),
      Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,INI_EMPR,NOM_EMPR,BMP_REPO,NIT_EMPR,"
              "DIG_VERI,PAI_EMPR,DIR_EMPR,TEL_EMPR,EMP_DEFA"));
  // The tax number is stored as a double, which holds whole numbers of this size exactly. Only
  // company 0 is flagged as the default.
  for (const Company& c : kCompanies) {
    companies.Add(audit + QVariantList{c.code, QString::fromUtf8(c.initials),
                                       QString::fromUtf8(c.name), Null(), double(c.nit),
                                       NitCheckDigit(c.nit), 170, QString::fromUtf8(c.address),
                                       QString::fromUtf8(c.phone),
                                       c.code == 0 ? QStringLiteral("S") : QStringLiteral("N")});
  }

  // Programs, the deduction program's process flags.
  Inserter programs(executor, QStringLiteral("GN_PROGR"),
                    Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_PROG,NOM_PROG,RUT_PROG,RTF_HELP"));
  programs.Add(audit + QVariantList{program, QStringLiteral("Descuentos Adicionales de Cuotas"),
                                    QStringLiteral("libRIrAziri.so"),
                                    QStringLiteral("ZZaRadid.pdf")});
  programs.Add(audit +
               QVariantList{QStringLiteral("ZNmEmple"), QStringLiteral("Maestro de Empleados"),
                            QStringLiteral("libRNmEmple.so"), QStringLiteral("ZNmEmple.pdf")});
  programs.Add(audit + QVariantList{QStringLiteral("ZNmContr"), QStringLiteral("Contratos"),
                                    QStringLiteral("libRNmContr.so"), Null()});
  programs.Add(audit + QVariantList{QStringLiteral("ZNmConce"),
                                    QStringLiteral("Conceptos de Nómina"), QString(), Null()});
  Inserter flags(executor, QStringLiteral("GN_DDIGI"),
                 Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_PROG,COD_VARI,DES_VARI,VAL_VARI"));
  // The deductions below draw their number of instalments from 1 to 36, within this limit.
  // Lowering it here alone would leave rows beyond it.
  flags.Add(audit + QVariantList{program, QStringLiteral("CUOTAS_MAXIMAS"),
                                 QStringLiteral("Número máximo de cuotas de un descuento"),
                                 QStringLiteral("36")});
  flags.Add(audit + QVariantList{program, QStringLiteral("VALIDA_CONTRATO"),
                                 QStringLiteral("Valida que el contrato esté activo"),
                                 QStringLiteral("S")});

  // Users of each type, their companies and rights.
  const std::vector<DemoUser> users = {
      {QStringLiteral("JPEREZ"), QStringLiteral("D"), password, false},
      {QStringLiteral("MLOPEZ"), QStringLiteral("C"), password, false},
      {QStringLiteral("AUDITOR"), QStringLiteral("A"), password, false},
      {QStringLiteral("CRUIZ"), QStringLiteral("C"), password, true},
  };
  // In the order of the users above: the loop that writes them pairs user, name and hash by index.
  const QStringList userNames = {
      QStringLiteral("JUAN CARLOS PEREZ GOMEZ"), QStringLiteral("MARIA FERNANDA LOPEZ RINCON"),
      QStringLiteral("AUDITORIA INTERNA"), QStringLiteral("CARLOS ANDRES RUIZ OSPINA")};
  Inserter userRows(
      executor, QStringLiteral("GN_USUAR"),
      Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_USUA,NOM_USUA,CLA_USUA,TIP_USUA,IND_BLOQ,"
              "MEN_BLOQ,COD_IDIO"));
  // Each user's hash has its own salt; they are computed side by side.
  std::vector<std::future<QString>> hashes;
  for (const DemoUser& u : users) {
    // The async policy starts each hash at once, whereas the default policy could put it off until
    // get() and run them one after another. The lambda owns a copy of the password. No random
    // number is drawn in these tasks, so their timing cannot disturb the sequence.
    hashes.push_back(std::async(std::launch::async, [p = u.password] { return HashPassword(p); }));
  }
  for (size_t i = 0; i < users.size(); ++i) {
    const DemoUser& u = users[i];
    // get() waits for this user's hash and rethrows an exception raised while computing it, which
    // then leaves the transaction uncommitted.
    userRows.Add(audit +
                 QVariantList{u.code, userNames[int(i)], hashes[i].get(), u.userType,
                              u.blocked ? QStringLiteral("S") : QStringLiteral("N"),
                              u.blocked ? QStringLiteral("Usuario bloqueado por el administrador. "
                                                         "Comuníquese con Gestión Humana.")
                                        : QString(),
                              QStringLiteral("ESP")});
  }
  Inserter access(executor, QStringLiteral("GN_UEMPR"),
                  Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_USUA,COD_EMPR"));
  const QList<QPair<QString, QList<int>>> companiesOf = {{QStringLiteral("JPEREZ"), {0, 1, 2, 3}},
                                                         {QStringLiteral("MLOPEZ"), {1, 2}},
                                                         {QStringLiteral("AUDITOR"), {1, 2, 3}},
                                                         {QStringLiteral("CRUIZ"), {1}}};
  for (const auto& [user, codes] : companiesOf) {
    for (int code : codes) access.Add(audit + QVariantList{user, code});
  }
  Inserter rights(executor, QStringLiteral("GN_PERUS"),
                  Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_USUA,COD_PROG,PER_EDIT,PER_INSE,PER_BORR,"
                          "PER_CONS,PER_IMPR,PER_AREG,PER_AGEN,PER_BREG,PER_BGEN"));
  // One letter for each PER_ column, in the order of the list above, so the text must have exactly
  // nine. "SNSSSSNNS" puts N in PER_INSE, PER_AGEN and PER_BREG, and S in the rest.
  const auto letters = [](const char* nine) {
    QVariantList list;
    for (const char* c = nine; *c; ++c) list.append(QString(QChar::fromLatin1(*c)));
    return list;
  };
  rights.Add(audit + QVariantList{QStringLiteral("JPEREZ"), program} + letters("SSSSSSSSS"));
  rights.Add(audit + QVariantList{QStringLiteral("MLOPEZ"), program} + letters("SNSSSSNNS"));
  rights.Add(audit + QVariantList{QStringLiteral("MLOPEZ"), QStringLiteral("ZNmEmple")} +
             letters("NNNSNNNNN"));
  rights.Add(audit + QVariantList{QStringLiteral("CRUIZ"), program} + letters("SSSSSNNNN"));

  // Per company: concepts, the payroll tree, employees, contracts and deductions.
  Inserter concepts(executor, QStringLiteral("NM_CONCE"),
                    Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,COD_CONC,NOM_CONC,TIP_CONC"));
  Inserter trees(
      executor, QStringLiteral("GN_ARBOL"),
      Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,COD_ARBO,IDE_ARBO,NOM_ARBO,CAN_NIVE,CAP_FIJA"));
  Inserter nodes(executor, QStringLiteral("GN_ANIVE"),
                 Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,COD_ARBO,IDE_ARBO,RMT_ANIV,RMT_ANTE,"
                         "NUM_NIVE,COD_NIVE,IDE_NIVE"));
  Inserter nodeNames(
      executor, QStringLiteral("GN_NIVEL"),
      Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,COD_ARBO,IDE_ARBO,NUM_NIVE,COD_NIVE,"
              "IDE_NIVE,NOM_NIVE"));
  Inserter employees(
      executor, QStringLiteral("BI_EMPLE"),
      Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,COD_EMPL,TIP_DOCU,NOM_EMPL,APE_EMPL,"
              "FEC_NACI,SEX_EMPL,COD_PAIS,COD_DPTO,COD_MPIO,DIR_EMPL,TEL_EMPL,EMA_EMPL"));
  Inserter contracts(
      executor, QStringLiteral("NM_CONTR"),
      Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,COD_EMPL,NRO_CONT,FEC_INGR,FEC_RETI,"
              "SAL_BASI,EST_CONT,COD_ARBO,IDE_ARBO,RMT_NIVE,COD_NIV1,COD_NIV2,COD_NIV3,"
              "COD_NIV4,COD_NIV5,COD_NIV6,COD_NIV7"));
  Inserter deductions(
      executor, QStringLiteral("NM_DESDO"),
      Columns("ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,COD_EMPL,NRO_CONT,COD_CONC,SEC_CONC,"
              "FEC_PROC,NUM_CUOT"));
  const QStringList regions = {QStringLiteral("REGIONAL ANTIOQUIA"),
                               QStringLiteral("REGIONAL OCCIDENTE")};
  const QStringList areas = {QStringLiteral("ADMINISTRACION"), QStringLiteral("OPERACIONES"),
                             QStringLiteral("COMERCIAL")};
  const QStringList centres = {QStringLiteral("CENTRO DE COSTO PRINCIPAL"),
                               QStringLiteral("CENTRO DE COSTO SECUNDARIO")};
  // Written both as the tree's IDE_ARBO and as the IDE_NIVE of its levels, and repeated in the
  // contracts so that they point to the same tree.
  const QString treeId = QStringLiteral("NO");

  // What identifies a contract. It is kept because the deductions are drawn after the company
  // loop, across all companies.
  struct Contract {
    int company;
    double employee;
    QString number;
  };
  QList<Contract> allContracts;
  // Dates become whole day counts, so Between() can draw a day like any other integer.
  const int firstDay = int(rtl::EncodeDate(2025, 1, 1).Days());
  const int lastDay = int(rtl::EncodeDate(2026, 12, 15).Days());

  for (const Company& company : kCompanies) {
    if (company.code == 0) continue;
    const int e = company.code;
    for (int i = 0; i < kConcepts.size(); ++i) {
      // Codes run from 101 and repeat in each company, told apart by the company code.
      concepts.Add(audit + QVariantList{e, 101 + i, QString::fromUtf8(kConcepts[i]),
                                        i == 33 ? QStringLiteral("P") : QStringLiteral("D")});
    }
    // The 3 is the depth of the tree built below: region, area, centre. Another level would need
    // this count, Node::codes and the contract's level columns changed too.
    trees.Add(audit + QVariantList{e, 1, treeId, QStringLiteral("ESTRUCTURA ORGANIZACIONAL"), 3,
                                   QStringLiteral("N")});
    QList<Node> leaves;
    int key = 0;
    // Writes the node and its name as two rows and returns the new key, which the caller passes as
    // parent of the next level; 0 marks the top. A parent must therefore be added before its
    // children. Keys restart at 1 in each company.
    const auto addNode = [&](int parent, int level, int code, const QString& name) {
      ++key;
      nodes.Add(audit + QVariantList{e, 1, treeId, key, parent, level, code, treeId});
      nodeNames.Add(audit + QVariantList{e, 1, treeId, level, code, treeId, name});
      return key;
    };
    for (int r = 0; r < regions.size(); ++r) {
      const int regionCode = r + 1;
      const int region = addNode(0, 1, regionCode, regions[r]);
      for (int a = 0; a < areas.size(); ++a) {
        // Each level appends a digit to its parent's code: region 2, its second area 22, that
        // area's first centre 221. This holds while a level has at most nine entries.
        const int areaCode = regionCode * 10 + a + 1;
        // section() drops the first word of the region's name, so the first area of the first
        // region becomes ADMINISTRACION ANTIOQUIA.
        const int area =
            addNode(region, 2, areaCode, areas[a] + u' ' + regions[r].section(u' ', 1));
        for (int c = 0; c < centres.size(); ++c) {
          const int centreCode = areaCode * 10 + c + 1;
          const int centre = addNode(area, 3, centreCode, centres[c] + u' ' + areas[a]);
          // Only centres are kept, so contracts hang from the lowest level: 2 regions with 3 areas
          // of 2 centres make 12 leaves per company. The name stays empty because only the key and
          // codes are read later.
          leaves.append(
              Node{centre, area, 3, centreCode, QString(), {0, regionCode, areaCode, centreCode}});
        }
      }
    }
    // New for each company, so an employee number is unique within its company but may turn up
    // again in another.
    QSet<qint64> ids;
    for (int n = 0; n < 100; ++n) {
      qint64 id;
      do {
        // Gives numbers from 10000000 to 909999999. A repeated one is drawn again.
        id = 10000000LL + qint64(random.Between(0, 89999)) * 10000 + random.Between(0, 9999);
      } while (ids.contains(id));
      ids.insert(id);
      const Division place = random.Chance(85) ? random.Pick(colombian) : random.Pick(foreign);
      const QString first = QString::fromUtf8(random.Pick(kFirstNames));
      const QString last = QString::fromUtf8(random.Pick(kSurnames)) + u' ' +
                           QString::fromUtf8(random.Pick(kSurnames));
      // Days stop at 28, so every month gives a valid date. The values of a braced list are
      // evaluated from left to right, so the draws happen in the order written. The telephone has
      // ten digits, from 3100000000 to 3209999999.
      employees.Add(
          audit +
          QVariantList{
              e, double(id), QStringLiteral("CC"), first, last,
              Date(random.Between(1960, 2003), random.Between(1, 12), random.Between(1, 28)),
              random.Chance(50) ? QStringLiteral("F") : QStringLiteral("M"), place.country,
              place.department, place.municipality,
              QStringLiteral("CALLE %1 # %2-%3")
                  .arg(random.Between(1, 150))
                  .arg(random.Between(1, 99))
                  .arg(random.Between(1, 99)),
              QStringLiteral("3%1").arg(random.Between(100000000, 209999999)),
              first.section(u' ', 0, 0).toLower() + u'.' + last.section(u' ', 0, 0).toLower() +
                  QStringLiteral("@correo.com.co")});
      const int count = random.Chance(30) ? 2 : 1;
      for (int k = 0; k < count; ++k) {
        const Node& node = random.Pick(leaves);
        // Two numbers are reserved for each employee, so none repeats within a company: in company
        // 1, n = 3 gives C1-00007 and, for a second contract, C1-00008.
        const QString number =
            QStringLiteral("C%1-%2").arg(e).arg(n * 2 + k + 1, 5, 10, QChar(u'0'));
        const int start = random.Between(firstDay - 3000, firstDay);
        // With two contracts the first is closed and the second stays open, so each employee has
        // exactly one active contract.
        const bool ended = k == 0 && count == 2;
        // The state and the end date go together: R has a date 200 to 900 days after the start, A
        // has NULL. The leaf's codes fill the first three level columns and the other four are 0.
        // The salary is a round thousand from 1300000 to 9000000.
        contracts.Add(
            audit +
            QVariantList{e, double(id), number, QVariant::fromValue(rtl::TDateTime(start)),
                         ended
                             ? QVariant::fromValue(rtl::TDateTime(start + random.Between(200, 900)))
                             : Null(),
                         double(random.Between(1300, 9000) * 1000),
                         ended ? QStringLiteral("R") : QStringLiteral("A"), 1, treeId, node.key,
                         node.codes[1], node.codes[2], node.codes[3], 0, 0, 0, 0});
        allContracts.append(Contract{e, double(id), number});
      }
    }
  }

  // About three thousand deductions, numbered within each contract and concept.
  QHash<QString, int> sequence;
  // Contracts are drawn with repetition, so one may get several deductions and another none. Ended
  // contracts take part too.
  for (int i = 0; i < 3000; ++i) {
    const Contract& contract = random.Pick(allContracts);
    // Codes 101 to 133, stopping just before 134, the concept of type P.
    const int conceptCode = 101 + random.Between(0, 32);
    // The employee is written as a plain whole number, with no decimals or exponent, so different
    // employees cannot share a key through rounding.
    const QString group = QStringLiteral("%1|%2|%3|%4")
                              .arg(contract.company)
                              .arg(contract.employee, 0, 'f', 0)
                              .arg(contract.number)
                              .arg(conceptCode);
    // A missing key starts at 0, so the first deduction of a contract and concept gets 1 and the
    // next 2. This keeps repeated draws of the same pair distinct.
    const int next = ++sequence[group];
    const rtl::TDateTime processed = random.Between(firstDay, lastDay);
    // The same day with a time from 07:00:00 to 18:00:59 as a fraction of a day: 450 minutes and 0
    // seconds is 27000 / 86400 = 0.3125, that is 07:30.
    const rtl::TDateTime written =
        processed.Days() +
        (random.Between(7 * 60, 18 * 60) * 60.0 + random.Between(0, 59)) / 86400.0;
    // Decided once, so that the user and the state of the row agree: about one row in five is
    // marked M, under another user than the rest.
    const bool changed = random.Chance(20);
    deductions.Add(QVariantList{
        changed ? QStringLiteral("MLOPEZ") : QStringLiteral("JPEREZ"), QVariant::fromValue(written),
        changed ? QStringLiteral("M") : QStringLiteral("A"), contract.company, contract.employee,
        contract.number, conceptCode, next, QVariant::fromValue(processed),
        double(random.Between(1, 36))});
  }

  // Until here nothing is kept; an exception in an earlier step leaves none of these rows behind.
  transaction.Commit();
  return users;
}

}  // namespace server
