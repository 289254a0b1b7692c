// The migrations: version 1 creates the suite's tables used by the deduction module and
// the stores of the control kit.
#include <QHash>

#include "server/Schema.h"

namespace server {

namespace {

using protocol::FieldType;

// The other column helpers all go through here. The name is read as Latin-1, which is enough for
// the plain ASCII column names below. Size stays 0 for types without a length, and a column
// accepts null unless notNull is given.
ColumnDef Col(const char* name, FieldType type, int size = 0, bool notNull = false) {
  return ColumnDef{QString::fromLatin1(name), type, size, notNull, false};
}
ColumnDef SmallInt(const char* name, bool notNull = false) {
  return Col(name, FieldType::SmallInt, 0, notNull);
}
ColumnDef Int(const char* name, bool notNull = false) {
  return Col(name, FieldType::Integer, 0, notNull);
}
ColumnDef Float(const char* name, bool notNull = false) {
  return Col(name, FieldType::Float, 0, notNull);
}
// Char and VarChar differ only in the field type, FixedChar against String; neither has a default
// size, so a length can't be forgotten.
ColumnDef Char(const char* name, int size, bool notNull = false) {
  return Col(name, FieldType::FixedChar, size, notNull);
}
ColumnDef VarChar(const char* name, int size, bool notNull = false) {
  return Col(name, FieldType::String, size, notNull);
}
// Text and Blob take no size and no notNull, so these columns can't be declared mandatory through
// the helpers.
ColumnDef Text(const char* name) { return Col(name, FieldType::Memo); }
ColumnDef Date(const char* name, bool notNull = false) {
  return Col(name, FieldType::DateTime, 0, notNull);
}
ColumnDef Blob(const char* name) { return Col(name, FieldType::Blob); }
// The one helper that sets generated. GN_DLOGE and GN_LOGDS use such a column as their whole key,
// so their rows need no business value to tell them apart.
ColumnDef Serial(const char* name) {
  ColumnDef c = Col(name, FieldType::Integer, 0, true);
  c.generated = true;
  return c;
}

// Who last wrote a row, when and how ("A" added, "M" changed, "T" temporary).
QList<ColumnDef> Audit() { return {Char("ACT_USUA", 8), Date("ACT_HORA"), Char("ACT_ESTA", 1)}; }

// Builds a CreateTable step. With audited left at true the three columns of Audit() go in front of
// the given ones: GN_UEMPR is declared with two columns and ends up with five, ACT_USUA first. The
// key is a list of names that nothing here compares with the columns, so a misspelled one is not
// caught at this point.
MigrationStep Table(const char* name, const char* comment, QList<ColumnDef> columns,
                    QStringList key, bool audited = true) {
  MigrationStep step;
  step.kind = MigrationStep::Kind::CreateTable;
  step.table.name = QString::fromLatin1(name);
  // The comments hold accented letters, as in "nómina", which take two bytes in UTF-8; fromLatin1,
  // used for the names, would turn each byte into a separate character.
  step.table.comment = QString::fromUtf8(comment);
  // The audit columns lead, so a statement that inserts by position without naming columns has to
  // count them. Tables written that way pass false.
  step.table.columns = audited ? Audit() + columns : columns;
  step.table.key = std::move(key);
  return step;
}

// Builds a CreateIndex step for an index that allows repeated values. Its table must be created by
// an earlier step or migration, since steps run in list order.
MigrationStep Index(const char* name, const char* table, QStringList columns) {
  MigrationStep step;
  step.kind = MigrationStep::Kind::CreateIndex;
  step.index =
      IndexDef{QString::fromLatin1(name), QString::fromLatin1(table), std::move(columns), false};
  return step;
}

// Gives COD_NIV1 to COD_NIV7, integers that may be null. NM_CONTR appends them to its own columns,
// so changing the count changes that table's definition.
QList<ColumnDef> TreeLevels() {
  QList<ColumnDef> levels;
  // The buffer behind qPrintable lasts only until the end of the full expression; that is long
  // enough because Col copies the name into a QString.
  for (int n = 1; n <= 7; ++n)
    levels.append(Col(qPrintable(QStringLiteral("COD_NIV%1").arg(n)), FieldType::Integer));
  return levels;
}

// The starting schema. MigrateSchema skips a version already recorded, so an edit here reaches
// only databases that have not applied version 1, while Catalog::Current would show it for all of
// them. To change a table on existing databases, add a new migration instead.
Migration Version1() {
  Migration m;
  m.version = 1;
  m.description = QStringLiteral("Tablas de nómina, generales y de los componentes");
  // Steps run from top to bottom, so each index stands after its table. NM_DESDO_FEC serves
  // searches by company and date, which the key can't narrow beyond the company because the
  // employee comes next in it. GN_DLOGE is keyed by RMT_ERRO alone, so one log may have many rows,
  // and GN_DLOGE_LOG finds them. GN_ANIVE_NODO covers the same six columns, in the same order, as
  // the key of GN_NIVEL, which holds the node names. NM_CONTR spells out QList<ColumnDef> because
  // a bare braced list can't be an operand of +; it gets 3 + 10 + 7 = 20 columns.
  m.steps = {
      // Companies, programs and their flags.
      Table("GN_EMPRE",
            "Empresas: nombre, iniciales, NIT, país, logo; EMP_DEFA = 'S' la empresa por defecto",
            {SmallInt("COD_EMPR", true), Char("INI_EMPR", 10), Char("NOM_EMPR", 80),
             Blob("BMP_REPO"), Float("NIT_EMPR"), SmallInt("DIG_VERI"), SmallInt("PAI_EMPR"),
             VarChar("DIR_EMPR", 80), VarChar("TEL_EMPR", 20), Char("EMP_DEFA", 1)},
            {"COD_EMPR"}),
      Table("GN_PROGR", "Programas de la suite: nombre, módulo que lo abre y documento de ayuda",
            {Char("COD_PROG", 8, true), VarChar("NOM_PROG", 80), VarChar("RUT_PROG", 150),
             VarChar("RTF_HELP", 150)},
            {"COD_PROG"}),
      Table("GN_DDIGI", "Banderas de proceso (variables) de cada programa",
            {Char("COD_PROG", 8, true), Char("COD_VARI", 20, true), VarChar("DES_VARI", 80),
             VarChar("VAL_VARI", 80)},
            {"COD_PROG", "COD_VARI"}),
      // Employees, contracts, concepts and the installment deductions.
      Table("BI_EMPLE", "Empleados de cada empresa, con su lugar de residencia",
            {SmallInt("COD_EMPR", true), Float("COD_EMPL", true), Char("TIP_DOCU", 2),
             VarChar("NOM_EMPL", 40), VarChar("APE_EMPL", 40), Date("FEC_NACI"),
             Char("SEX_EMPL", 1), SmallInt("COD_PAIS"), SmallInt("COD_DPTO"), SmallInt("COD_MPIO"),
             VarChar("DIR_EMPL", 60), VarChar("TEL_EMPL", 20), VarChar("EMA_EMPL", 60)},
            {"COD_EMPR", "COD_EMPL"}),
      Table("NM_CONTR", "Contratos de los empleados, con su nodo del árbol de nómina",
            QList<ColumnDef>{SmallInt("COD_EMPR", true), Float("COD_EMPL", true),
                             Char("NRO_CONT", 12, true), Date("FEC_INGR"), Date("FEC_RETI"),
                             Float("SAL_BASI"), Char("EST_CONT", 1), SmallInt("COD_ARBO"),
                             Char("IDE_ARBO", 2), Int("RMT_NIVE")} +
                TreeLevels(),
            {"COD_EMPR", "COD_EMPL", "NRO_CONT"}),
      Table("NM_CONCE", "Conceptos de nómina de cada empresa; TIP_CONC 'D' deducción, 'P' pago",
            {SmallInt("COD_EMPR", true), SmallInt("COD_CONC", true), Char("NOM_CONC", 40),
             Char("TIP_CONC", 1)},
            {"COD_EMPR", "COD_CONC"}),
      Table(
          "NM_DESDO", "Descuentos adicionales de cuotas por contrato y concepto",
          {SmallInt("COD_EMPR", true), Float("COD_EMPL", true), Char("NRO_CONT", 12, true),
           SmallInt("COD_CONC", true), Int("SEC_CONC", true), Date("FEC_PROC"), Float("NUM_CUOT")},
          {"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_CONC", "SEC_CONC"}),
      Index("NM_DESDO_FEC", "NM_DESDO", {"COD_EMPR", "FEC_PROC"}),
      // Logs, flags and counters of the shared services.
      Table("GN_LOGBO", "Bitácora de borrados y actualizaciones en grupo",
            {Char("LOG_TIPO", 1), Char("LOG_USUA", 8), Date("LOG_FECH"), VarChar("LOG_TABL", 30),
             Text("LOG_REGI")},
            {}, false),
      Table("GN_DLOGE", "Detalle del log de errores: el texto de cada log e hilo",
            {SmallInt("COD_EMPR", true), Int("RMT_LOGP", true), Char("COD_USUA", 8, true),
             Char("COD_PROG", 8, true), Date("FEC_PROC"), Serial("RMT_ERRO"), Int("RMT_THRD", true),
             Text("TXT_ERRO")},
            {"RMT_ERRO"}),
      Index("GN_DLOGE_LOG", "GN_DLOGE",
            {"COD_EMPR", "RMT_LOGP", "COD_USUA", "COD_PROG", "RMT_THRD"}),
      Table("GN_LOGPR", "Encabezado del log de un proceso",
            {SmallInt("COD_EMPR", true), Int("RMT_LOGP", true), Char("COD_USUA", 8, true),
             Char("COD_PROG", 8, true), Date("FEC_PROC"), Date("HOR_INIC"), Date("HOR_FINA"),
             Char("EST_PROC", 1)},
            {"COD_EMPR", "RMT_LOGP", "COD_USUA", "COD_PROG"}),
      Table("GN_RGPRO", "Registro de los procesos en ejecución",
            {SmallInt("COD_EMPR", true), Int("RMT_IPRO", true), Char("COD_USUA", 8, true),
             Char("COD_PROG", 8, true), Date("FEC_PROC"), Date("HOR_INIC"), Char("EST_PROC", 1)},
            {"COD_EMPR", "RMT_IPRO", "COD_USUA", "COD_PROG"}),
      Table("GN_DLOGF", "Banderas de avance de los procesos",
            {SmallInt("COD_EMPR", true), Int("RMT_LOGP"), Char("COD_USUA", 8), Char("COD_PROG", 8),
             Date("FEC_PROC"), Int("RMT_FLAG", true), VarChar("TXT_FLAG", 255)},
            {"COD_EMPR", "RMT_FLAG"}),
      // Written with a plain INSERT ... VALUES of its three columns: no audit columns.
      Table("GN_CORMT", "Contadores de secuencia por empresa y tabla",
            {SmallInt("COD_EMPR", true), VarChar("NOM_TABL", 30, true), Int("RMT_MAXI")},
            {"COD_EMPR", "NOM_TABL"}, false),
      // Documents stored per program code.
      Table("GN_CWORD", "Combinaciones de correspondencia con Word por programa",
            {Char("FOR_CWOR", 20, true), Int("RMT_CWOR", true), Char("NOM_CWOR", 50),
             Char("RUT_PLAN", 150), Char("RUT_DATA", 150), Char("CAM_GENE", 255)},
            {"FOR_CWOR", "RMT_CWOR"}),
      Table("GN_DREPO", "Reportes dinámicos por programa: el diseño completo en REP_PLAN",
            {VarChar("FOR_DREP", 20, true), Int("RMT_DREP", true), VarChar("NOM_DREP", 50),
             VarChar("RUT_DREP", 150), Blob("REP_PLAN")},
            {"FOR_DREP", "RMT_DREP"}),
      Table("GN_DGRAF", "Gráficas dinámicas por programa",
            {VarChar("FOR_DGRA", 20, true), Int("RMT_DGRA", true), VarChar("NOM_DGRA", 50),
             Blob("DEF_DGRA")},
            {"FOR_DGRA", "RMT_DGRA"}),
      Table("GN_REGLA", "Reglas por programa; IND_ACTI 'I' inactiva",
            {VarChar("FOR_REGL", 20, true), Int("RMT_REGL", true), VarChar("NOM_REGL", 50),
             Char("IND_ACTI", 1), Text("DEF_REGL")},
            {"FOR_REGL", "RMT_REGL"}),
      // Political divisions.
      Table("GN_PAISE", "Países",
            {SmallInt("COD_PAIS", true), VarChar("NOM_PAIS", 40), VarChar("ABR_PAIS", 8),
             Int("IND_PAIS"), SmallInt("COD_MONE")},
            {"COD_PAIS"}),
      Table("GN_DIVIP",
            "División política: departamento (municipio 0), municipio (localidad 0), localidad",
            {SmallInt("COD_PAIS", true), SmallInt("COD_DPTO", true), SmallInt("COD_MPIO", true),
             SmallInt("COD_LOCA", true), VarChar("NOM_MPIO", 30)},
            {"COD_PAIS", "COD_DPTO", "COD_MPIO", "COD_LOCA"}),
      // The payroll tree.
      Table("GN_ARBOL", "Árboles de nómina de cada empresa",
            {SmallInt("COD_EMPR", true), SmallInt("COD_ARBO", true), Char("IDE_ARBO", 2, true),
             VarChar("NOM_ARBO", 40), SmallInt("CAN_NIVE"), Char("CAP_FIJA", 1)},
            {"COD_EMPR", "COD_ARBO", "IDE_ARBO"}),
      Table("GN_ANIVE", "Nodos de los árboles de nómina: clave, padre, nivel y código",
            {SmallInt("COD_EMPR", true), SmallInt("COD_ARBO", true), Char("IDE_ARBO", 2, true),
             Int("RMT_ANIV", true), Int("RMT_ANTE"), SmallInt("NUM_NIVE", true),
             Int("COD_NIVE", true), Char("IDE_NIVE", 2)},
            {"COD_EMPR", "RMT_ANIV"}),
      Index("GN_ANIVE_NODO", "GN_ANIVE",
            {"COD_EMPR", "COD_ARBO", "IDE_ARBO", "NUM_NIVE", "COD_NIVE", "IDE_NIVE"}),
      Table("GN_NIVEL", "Nombres de los nodos de los árboles de nómina",
            {SmallInt("COD_EMPR", true), SmallInt("COD_ARBO", true), Char("IDE_ARBO", 2, true),
             SmallInt("NUM_NIVE", true), Int("COD_NIVE", true), Char("IDE_NIVE", 2, true),
             VarChar("NOM_NIVE", 90)},
            {"COD_EMPR", "COD_ARBO", "IDE_ARBO", "NUM_NIVE", "COD_NIVE", "IDE_NIVE"}),
      // Users, their companies and rights.
      Table(
          "GN_USUAR",
          "Usuarios: CLA_USUA la clave como hash Argon2id, TIP_USUA 'C', 'D' o 'A', "
          "IND_BLOQ 'S' bloqueado con el mensaje MEN_BLOQ",
          {Char("COD_USUA", 8, true), VarChar("NOM_USUA", 80), VarChar("CLA_USUA", 128),
           Char("TIP_USUA", 1), Char("IND_BLOQ", 1), VarChar("MEN_BLOQ", 255), Char("COD_IDIO", 3)},
          {"COD_USUA"}),
      Table("GN_UEMPR", "Empresas en que puede trabajar cada usuario",
            {Char("COD_USUA", 8, true), SmallInt("COD_EMPR", true)}, {"COD_USUA", "COD_EMPR"}),
      Table("GN_PERUS",
            "Derechos de un usuario en un programa, 'S' o 'N': editar, insertar, borrar, "
            "consultar, imprimir, actualizar en grupo (log registro, log general), borrar en "
            "grupo (log registro, log general)",
            {Char("COD_USUA", 8, true), Char("COD_PROG", 8, true), Char("PER_EDIT", 1),
             Char("PER_INSE", 1), Char("PER_BORR", 1), Char("PER_CONS", 1), Char("PER_IMPR", 1),
             Char("PER_AREG", 1), Char("PER_AGEN", 1), Char("PER_BREG", 1), Char("PER_BGEN", 1)},
            {"COD_USUA", "COD_PROG"}),
      // Stores of the control kit.
      Table("GN_NOTAS", "Notas de un registro: ventana, campo y valor que lo identifican",
            {VarChar("NOM_FORM", 60, true), VarChar("NOM_CAMP", 60, true),
             VarChar("VAL_CAMP", 255, true), Int("RMT_NOTA", true), Char("COD_USUA", 8),
             Text("TXT_NOTA")},
            {"NOM_FORM", "NOM_CAMP", "VAL_CAMP", "RMT_NOTA"}),
      Table("GN_ADJUN", "Archivos adjuntos de un registro, agrupados por ADJ_GUID",
            {SmallInt("COD_EMPR"), Char("COD_PROG", 8), Char("ADJ_GUID", 38, true),
             Int("RMT_ADJU", true), VarChar("NOM_ARCH", 255), VarChar("TIP_ARCH", 60),
             Int("TAM_ARCH"), Blob("DAT_ARCH")},
            {"ADJ_GUID", "RMT_ADJU"}),
      Table("GN_IDIOM",
            "Textos de idioma: el texto de una propiedad de un componente de un programa",
            {Char("COD_IDIO", 3, true), Char("COD_PROG", 8, true), VarChar("NOM_COMP", 120, true),
             VarChar("PRO_COMP", 40, true), VarChar("TXT_IDIO", 255)},
            {"COD_IDIO", "COD_PROG", "NOM_COMP", "PRO_COMP"}),
      Table("GN_LOGDS", "Cambios registrados de los datasets: operación, llave y valores",
            {Serial("RMT_LOGD"), Char("COD_USUA", 8), Char("COD_PROG", 8), VarChar("NOM_DATA", 60),
             VarChar("NOM_TABL", 30), Char("TIP_OPER", 1), VarChar("LLA_REGI", 255),
             Text("VAL_ANTE"), Text("VAL_NUEV"), Date("FEC_OPER")},
            {"RMT_LOGD"}),
  };
  return m;
}

// Version 2: the tables each program maintains ("M") and logs to ("L"), which bound what
// its sessions may write.
Migration Version2() {
  // Creates GN_PTABL and fills it in one migration, so the table is never committed without its
  // rows. The key is program and table, which means a table has a single TIP_TABL per program: it
  // can't be listed as both "M" and "L".
  Migration m;
  m.version = 2;
  m.description = QStringLiteral("Tablas mantenidas y de log de cada programa");
  MigrationStep rows;
  rows.kind = MigrationStep::Kind::InsertRows;
  // An InsertRows step uses only the name of its table; the column definitions come from the
  // CreateTable step below.
  rows.table.name = QStringLiteral("GN_PTABL");
  // Sets the order of the values in each row added below: program, table, type.
  rows.insertColumns = {QStringLiteral("COD_PROG"), QStringLiteral("NOM_TABL"),
                        QStringLiteral("TIP_TABL")};
  // Eight characters, the full width of COD_PROG; a longer code would not fit the column.
  const QString program = QStringLiteral("ZZaRadid");
  rows.rows.append(QVariantList{program, QStringLiteral("NM_DESDO"), QStringLiteral("M")});
  // Six rows marked "L" join the one marked "M", so the program starts with seven. A further log
  // table for it needs a row added by a new migration, as this one won't run again where it is
  // recorded.
  for (const char* log : {"GN_LOGBO", "GN_DLOGE", "GN_LOGPR", "GN_RGPRO", "GN_DLOGF", "GN_CORMT"})
    rows.rows.append(QVariantList{program, QString::fromLatin1(log), QStringLiteral("L")});
  // The table must come before the rows, because the inserts run in this order. It is created
  // without audit columns, so the three values of each row fill it completely.
  m.steps = {
      Table("GN_PTABL", "Tablas de cada programa: TIP_TABL 'M' mantenida, 'L' de log",
            {Char("COD_PROG", 8, true), VarChar("NOM_TABL", 30, true), Char("TIP_TABL", 1, true)},
            {"COD_PROG", "NOM_TABL"}, false),
      rows,
  };
  return m;
}

// Version 3: each company's words for amounts written out in words (singular and plural unit,
// cents word, closing word, cents format); a null column keeps the suite's default word.
Migration Version3() {
  // Adds five columns to GN_EMPRE, each as its own step.
  Migration m;
  m.version = 3;
  m.description = QStringLiteral("Palabras de la moneda de cada empresa para los montos en letras");
  // One step per column lets MigrateSchema test them separately: if UNI_DADE is already there,
  // that step is passed over and the other four are still added.
  for (const char* column : {"UNI_DADE", "UNI_DADS", "CEN_TAVO", "TER_MINA", "FOR_CTVO"}) {
    MigrationStep step;
    step.kind = MigrationStep::Kind::AddColumn;
    step.table.name = QStringLiteral("GN_EMPRE");
    // Left nullable on purpose of the data: companies already stored have no value for the new
    // column, and a mandatory one without a default would be refused on a table with rows.
    step.column = VarChar(column, 30);
    m.steps.append(step);
  }
  return m;
}

// Version 4: the company of each note and each recorded change (0 when the record has none),
// so that every company keeps its own; on PostgreSQL the tables come under the company row
// policies with the column.
Migration Version4() {
  // Adds COD_EMPR to two tables that version 1 creates without it. An AddColumn step does not
  // touch the key, so GN_NOTAS is still identified by form, field, value and RMT_NOTA, and two
  // companies' notes on the same three need different RMT_NOTA numbers.
  Migration m;
  m.version = 4;
  m.description = QStringLiteral("Empresa de las notas y de los cambios registrados");
  for (const char* table : {"GN_NOTAS", "GN_LOGDS"}) {
    MigrationStep step;
    step.kind = MigrationStep::Kind::AddColumn;
    step.table.name = QString::fromLatin1(table);
    // Nullable, unlike the COD_EMPR of most tables in version 1, because the tables may already
    // hold rows.
    step.column = SmallInt("COD_EMPR");
    m.steps.append(step);
  }
  return m;
}

}  // namespace

// The single list that both MigrateSchema and the Catalog work from. Add a new migration at the
// end with a higher number: MigrateSchema skips any number not above the one it has reached, and
// LatestSchemaVersion trusts the last entry to be the highest.
const QList<Migration>& Migrations() {
  // Built on the first call and kept until the program ends, so references to it stay valid; C++
  // makes this first construction happen once even when threads meet here.
  static const QList<Migration> migrations = {Version1(), Version2(), Version3(), Version4()};
  return migrations;
}

// Reads the last entry and not the maximum, which gives 4 with the present list.
int LatestSchemaVersion() { return Migrations().isEmpty() ? 0 : Migrations().last().version; }

// Ignores case and outer blanks, so " cod_empr " finds COD_EMPR, but does not remove quotes as
// FindTable does. The result points into this table's own list: it is null when nothing matches
// and must not be used after the list changes or the table is gone.
const ColumnDef* TableDef::FindColumn(const QString& name) const {
  const QString wanted = name.trimmed();
  for (const ColumnDef& column : columns) {
    if (column.name.compare(wanted, Qt::CaseInsensitive) == 0) return &column;
  }
  return nullptr;
}

// Works out the tables as they stand after the last migration by replaying the steps in memory,
// without asking a database. GN_EMPRE, for example, starts with 3 audit and 10 own columns and
// gains 5 in version 3, ending with 18. SCHEMA_VERSION is missing from the result because
// MigrateSchema creates it outside the migrations.
const Catalog& Catalog::Current() {
  static const Catalog catalog = [] {
    Catalog c;
    for (const Migration& migration : Migrations()) {
      for (const MigrationStep& step : migration.steps) {
        // Mirrors the switch in MigrateSchema: a new kind of step that changes tables or columns
        // has to be handled in both, or the catalog and the database drift apart.
        switch (step.kind) {
          case MigrationStep::Kind::CreateTable:
            c.tables_.append(step.table);
            break;
          case MigrationStep::Kind::AddColumn:
            // The table must have been added by an earlier step, and here the name is compared
            // with exact case; a name that matches none adds nothing and raises no error.
            for (TableDef& table : c.tables_) {
              if (table.name == step.table.name) table.columns.append(step.column);
            }
            break;
          // Indexes and rows leave the table definitions as they are.
          case MigrationStep::Kind::CreateIndex:
          case MigrationStep::Kind::InsertRows:
            break;
        }
      }
    }
    return c;
  }();
  return catalog;
}

// Accepts a name as written in SQL: blanks around it are dropped, then one pair of double quotes,
// and case is ignored, so "gn_paise" with or without quotes finds GN_PAISE. A name with a schema
// prefix matches nothing. The pointer leads into the catalog's own list and is null for an unknown
// table.
const TableDef* Catalog::FindTable(const QString& name) const {
  QString wanted = name.trimmed();
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (wanted.size() >= 2 && wanted.startsWith(u'"') && wanted.endsWith(u'"')) {
    wanted = wanted.mid(1, wanted.size() - 2);
  }
  for (const TableDef& table : tables_) {
    if (table.name.compare(wanted, Qt::CaseInsensitive) == 0) return &table;
  }
  return nullptr;
}

}  // namespace server
