/*
 * Supplies the parts of a date-range query over ACT_HORA and carries parameter values across a
 * change of command text. The clause is half-open, so its upper parameter pairs with the result of
 * FinRangoAuditoria, not with the last day itself. GuardarParametros has to run before the command
 * text changes and RestaurarParametros after it. The two match parameters by upper-cased name and
 * share nothing but the hash passed between them.
 */
#include "src/framework/FiltroFecha.h"

#include "platform/data/Params.h"
#include "platform/rtl/DateConversions.h"
#include "platform/rtl/Exceptions.h"

namespace framework {

bool TeclaFechaAceptada(QChar c, QChar separador) {
  const ushort code = c.unicode();
  return code == 7 || code == 8 || code == 9 || code == 13 || (c >= u'0' && c <= u'9') ||
         c == separador;
}

bool LeerFechaFiltro(const QString& texto, rtl::TDateTime& fecha) {
  return rtl::TryStrToDate(texto.trimmed(), fecha);
}

rtl::TDateTime FinRangoAuditoria(rtl::TDateTime inicio, rtl::TDateTime fin) {
  if (inicio > fin) throw rtl::Exception(QString::fromUtf8(kFechasInconsistentes));
  // DateOf drops the time before the day is added: an end of 45000.75 gives 45001, so a row at
  // 45000.99 is inside the range and one at 45001.0 is outside.
  return rtl::TDateTime(rtl::DateOf(fin).Days() + 1);
}

QString ClausulaFiltroFecha(const QString& alias) {
  const QString a = alias.isEmpty() ? QString() : alias + u'.';
  return QStringLiteral("WHERE ") + a + QStringLiteral("COD_EMPR = :P_COD_EMPR AND ") + a +
         QStringLiteral("ACT_HORA >= :PDT_ACT_HORA_INIC AND ") + a +
         QStringLiteral("ACT_HORA < :PDT_ACT_HORA_FINA");
}

QString OrdenFiltroFecha(const QString& alias) {
  return QStringLiteral("ORDER BY ") + (alias.isEmpty() ? QString() : alias + u'.') +
         QStringLiteral("ACT_HORA");
}

int TipoRestauracion(data::TFieldType tipo) {
  switch (tipo) {
    case data::ftString:
    case data::ftFixedChar:
    case data::ftWideString:
      return QMetaType::QString;
    case data::ftSmallint:
      return QMetaType::Short;
    case data::ftInteger:
      return QMetaType::Int;
    case data::ftBoolean:
      return QMetaType::Bool;
    case data::ftFloat:
    case data::ftDate:
    case data::ftTime:
    case data::ftDateTime:
      return QMetaType::Double;
    default:
      return QMetaType::UnknownType;
  }
}

QHash<QString, TValorParametro> GuardarParametros(const data::TParams& parametros) {
  QHash<QString, TValorParametro> guardados;
  for (int i = 0; i < parametros.Count(); ++i) {
    const data::TParam& p = parametros[i];
    guardados.insert(p.Name().toUpper(), {p.Value(), TipoRestauracion(p.DataType()), p.DataType()});
  }
  return guardados;
}

void RestaurarParametros(data::TParams& parametros,
                         const QHash<QString, TValorParametro>& guardados) {
  for (int i = 0; i < parametros.Count(); ++i) {
    data::TParam& p = parametros.Items(i);
    const auto it = guardados.constFind(p.Name().toUpper());
    if (it == guardados.cend()) continue;
    // A type the new command text already gave the parameter wins over the kept one.
    if (p.DataType() == data::ftUnknown) p.SetDataType(it->tipo);
    QVariant valor = it->VAL_PARA;
    if (it->TIP_DATO != QMetaType::UnknownType && valor.isValid() && !valor.isNull()) {
      // Reduced to its day count first, so that the conversion below starts from a plain double.
      // Null and invalid values skip both steps and go back as they were kept.
      if (valor.metaType() == QMetaType::fromType<rtl::TDateTime>())
        valor = valor.value<rtl::TDateTime>().Days();
      valor.convert(QMetaType(it->TIP_DATO));
    }
    p.SetValue(valor);
  }
}

}  // namespace framework
