#pragma once
// The statements of the window's column sum, group delete and group update, built from the
// main query's command text, and the table name their log row records.
//
// Every piece of the main query is found with the SQL lexer (platform/rtl/SqlLexer.h): its
// keywords at the top level of the statement (a FROM, WHERE or ORDER BY inside a sub-query,
// a quoted text or a comment is not one of them), letter case ignored, the text keeping its
// own case. An alias prefix is removed as the name and its "." (A.COD_EMPR becomes COD_EMPR;
// the letters "A." inside a text or another name stay).

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace framework {

// The single-table refusal of the group operations.
inline constexpr const char* kConsultaUnaTabla =
    "La consulta principal debe ser de una única tabla.";

// The pieces of a main query the group operations work on.
struct TConsultaGrupo {
  QString tabla;      // the table of the FROM list, as written ("NM_DESDO")
  QString alias;      // its alias, upper-cased; empty without one ("AS" is skipped)
  QString where;      // the WHERE part (PartesConsulta, ExcelExportSources.h); empty without
  bool unaTabla = false;  // one plain table: no comma in the FROM list and no JOIN anywhere
};

// The main query `sentencia` cut into its pieces. The FROM list runs from the first FROM to
// the first WHERE, GROUP BY, ORDER BY or HAVING, or to the end.
TConsultaGrupo ConsultaGrupo(const QString& sentencia);

// True when the main query reads one table (the single-table test of both group operations).
bool EsTablaUnica(const QString& sentencia);

// The column sum: " SELECT SUM(" + prefix + the field upper-cased + ")" + line break + the
// main query's text from its first FROM on, cut before its ORDER BY. The prefix is the alias
// trimmed, upper-cased, with "." after it, when it is not empty and holds no ".". Empty when
// the query has no FROM.
QString SentenciaSuma(const QString& sentencia, const QString& alias, const QString& campo);

// The group delete's lines: " DELETE ", then table + " " + where part, whose alias prefixes
// go unless it holds a sub-query.
// Raises rtl::Exception kConsultaUnaTabla for a query over several tables, and
// kConsultaSinWhere for a query without WHERE (the statement would reach every row of the
// table, not the rows the window shows).
QStringList GenerarSqlBorrado(const QString& sentencia);
inline constexpr const char* kConsultaSinWhere =
    "La consulta principal no tiene condiciones (WHERE): el borrado en grupo alcanzaría todos "
    "los registros de la tabla y no se realiza. Consulte primero los registros a borrar.";

// The group update: "Update " + table + " " + `clausulaSet` + the three audit assignments +
// " " + where part. `clausulaSet` begins with "set " (ClausulaSet, CamposActualizacion.h).
QString SentenciaActualizacion(const QString& sentencia, const QString& clausulaSet);

// The audit assignments that end every group update's set clause.
inline constexpr const char* kAsignacionesAuditoria =
    ", ACT_USUA = :PST_COD_USUA, ACT_HORA = :PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA";

// The table a group statement works on, for the log: the name after DELETE / FROM (operation
// "D") or after UPDATE (any other operation), upper-cased, without its alias.
QString TablaDelLog(const QString& sentencia, const QString& operacion);

// The values of `sentencia`'s parameters in the order the server binds them (each distinct
// name once, in order of first appearance): the value of the name in `valores` (names
// compared without regard to letter case). Raises rtl::Exception naming a parameter that
// has no value.
QVariantList ValoresEnOrden(const QString& sentencia, const QHash<QString, QVariant>& valores);

}  // namespace framework
