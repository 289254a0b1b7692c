/*
 * Supports updating a group of rows by giving chosen fields new values. The field list is built
 * from a dataset, leaving out some control columns, and each field gets a type letter: S, N or D.
 * The typed values are checked against the dataset's fields and turned into the text of a SET
 * clause, with dates passed as parameters. Bad input raises EConvertError with a message for the
 * user. Two further functions turn the assignments into one comma text and split such a text into
 * name and value pairs.
 */
#include "src/framework/CamposActualizacion.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CommaText.h"
#include "platform/rtl/DateConversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

namespace framework {

namespace {

// Names are compared trimmed and in upper case, so " act_hora " is excluded too.
bool ColumnaExcluida(const QString& nombre) {
  static const QStringList excluidas = {
      QStringLiteral("COD_EMPR"), QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"),
      QStringLiteral("ACT_ESTA"), QStringLiteral("ADJ_GUID"), QStringLiteral("CAS_CONT")};
  return excluidas.contains(nombre.trimmed().toUpper());
}

[[noreturn]] void Rechazar(const QString& mensaje) { throw rtl::EConvertError(mensaje); }

// The number typed, with "." as its separator; empty when it is no number.
QString NumeroNormalizado(const QString& valor) {
  // With a comma as the decimal separator, "1,5" becomes "1.5". Signs are allowed, but blanks,
  // exponents and a second separator are not: "1.234,5" turns into "1.234.5" and gives an empty
  // result.
  const QChar decimal = rtl::FormatSettings().DecimalSeparator;
  QString texto = valor;
  if (decimal != u'.') texto.replace(decimal, u'.');
  static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  return numero.match(texto).hasMatch() ? texto : QString();
}

}  // namespace

QString TipoCampoGrupo(const data::TField& field) {
  switch (field.DataType()) {
    case data::ftString:
    case data::ftFixedChar:
    case data::ftWideString:
      return QStringLiteral("S");
    case data::ftDate:
    case data::ftDateTime:
      return QStringLiteral("D");
    default:
      // An empty type marks a field that cannot be updated in a group; it is still listed, and
      // ValorValidado rejects it if it is assigned.
      return data::IsNumericType(field.DataType()) ? QStringLiteral("N") : QString();
  }
}

void PLsGn_GenerarEstructura(const data::TDataSet& dataset, TListaCampos& lista) {
  lista.clear();
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    const data::TField* f = dataset.Fields(i);
    // Only data fields are kept; lookup and calculated ones have no column of their own to update.
    if (f->FieldKind() != data::fkData || ColumnaExcluida(f->FieldName())) continue;
    lista.append({f->FieldName(), f->DisplayLabel(), TipoCampoGrupo(*f), QString()});
  }
}

void PLsGn_LiberarEstructura(TListaCampos& lista) { lista.clear(); }

QVariant ValorValidado(const data::TDataSet& dataset, const TAsignacion& a) {
  const data::TField* f = dataset.FindField(a.campo);
  if (!f || f->FieldKind() != data::fkData) {
    Rechazar(QStringLiteral("La consulta principal no tiene el campo %1.").arg(a.campo));
  }
  const QString etiqueta = f->DisplayLabel();
  // The assignment's type letter, not the field's data type, picks the branch, and only its first
  // character counts.
  const QString tipo = a.tipo.left(1);
  if (tipo == u"N") {
    const QString numero = NumeroNormalizado(a.valor);
    if (numero.isEmpty()) {
      Rechazar(QStringLiteral("El valor «%1» no es un número válido para el campo %2.")
                   .arg(a.valor, etiqueta));
    }
    if (data::IsIntegerType(f->DataType())) {
      // Drops a decimal part made only of zeros: "12.00" becomes "12" and passes, while "12.5"
      // stays as it is and fails the conversion.
      static const QRegularExpression ceros(QStringLiteral("\\.0*$"));
      bool entero = false;
      const qint64 valor = QString(numero).remove(ceros).toLongLong(&entero);
      if (!entero) {
        Rechazar(QStringLiteral("El campo %1 admite solo números enteros; el valor «%2» no lo es.")
                     .arg(etiqueta, a.valor));
      }
      // Convert is called for its range check; its exception is replaced by a message that names
      // the value and the field.
      try {
        return f->Convert(valor);
      } catch (const rtl::Exception&) {
        Rechazar(QStringLiteral("El valor «%1» está fuera del rango del campo %2.")
                     .arg(a.valor, etiqueta));
      }
    }
    const double valor = numero.toDouble();
    // A number with too many digits for a double comes out as infinite and is refused here.
    if (!std::isfinite(valor)) {
      Rechazar(QStringLiteral("El valor «%1» está fuera del rango del campo %2.")
                   .arg(a.valor, etiqueta));
    }
    return valor;
  }
  if (tipo == u"D") {
    rtl::TDateTime fecha;
    if (!rtl::TryStrToDateTime(a.valor, fecha)) {
      Rechazar(QStringLiteral("El valor «%1» no es una fecha válida para el campo %2 (escríbala "
                              "como %3).")
                   .arg(a.valor, etiqueta, rtl::FormatSettings().ShortDateFormat));
    }
    return QVariant::fromValue(fecha);
  }
  if (tipo == u"S") {
    // A field size of 0 means no length check.
    if (f->Size() > 0 && a.valor.size() > f->Size()) {
      Rechazar(QStringLiteral("El valor «%1» tiene %2 caracteres y el campo %3 admite %4.")
                   .arg(a.valor)
                   .arg(a.valor.size())
                   .arg(etiqueta)
                   .arg(f->Size()));
    }
    return a.valor;
  }
  Rechazar(
      QStringLiteral("El campo %1 no se puede actualizar en grupo (su tipo de dato no lo admite).")
          .arg(etiqueta));
}

TClausulaSet ClausulaSet(const data::TDataSet& dataset, const QList<TAsignacion>& asignaciones,
                         const QStringList& ocupados) {
  QList<QVariant> valores;
  // Every value is checked before any text is built, so one bad assignment raises and no partial
  // clause is returned.
  for (const TAsignacion& a : asignaciones) valores << ValorValidado(dataset, a);
  TClausulaSet c;
  for (qsizetype i = 0; i < asignaciones.size(); ++i) {
    const TAsignacion& a = asignaciones[i];
    // "set " opens the clause and a comma joins the rest: A = 'x' and B = 1.5 give "set  A = 'x',
    // B = 1.5".
    c.texto += c.texto.isEmpty() ? QStringLiteral("set ") : QStringLiteral(", ");
    c.texto += u' ' + a.campo + QStringLiteral(" = ");
    const QString tipo = a.tipo.left(1);
    if (tipo == u"S") {
      // Quotes inside the text are doubled so that they do not end the literal: D'Arco is written
      // 'D''Arco'.
      c.texto += u'\'' + QString(a.valor).replace(u'\'', QStringLiteral("''")) + u'\'';
    } else if (tipo == u"N") {
      c.texto += NumeroNormalizado(a.valor);
    } else {
      // Only dates reach this branch, since ValorValidado has refused other types. The parameter
      // name must clash neither with `ocupados` nor with those already added: if PDT_FEC_PROC is
      // taken, PDT_FEC_PROC_1 is tried, then PDT_FEC_PROC_2.
      const QString propio = QStringLiteral("PDT_") + a.campo.toUpper();
      QString parametro = propio;
      for (int n = 1; ocupados.contains(parametro, Qt::CaseInsensitive) ||
                      c.valores.contains(parametro);
           ++n)
        parametro = propio + u'_' + QString::number(n);
      c.texto += u':' + parametro;
      c.valores.insert(parametro, valores[i]);
    }
  }
  return c;
}

QString UnirCambios(const QList<TAsignacion>& asignaciones) {
  QStringList pares;
  for (const TAsignacion& a : asignaciones) pares << a.campo + u'=' + a.valor;
  // Comma text quotes the pairs that need it, so a value containing commas or blanks stays in one
  // piece when SepararCambios reads it back.
  return rtl::ToCommaText(pares);
}

QList<QPair<QString, QString>> SepararCambios(const QString& texto) {
  QList<QPair<QString, QString>> pares;
  for (const QString& par : rtl::FromCommaText(texto)) {
    // Splits at the first "=", so "A=b=c" gives the name A and the value "b=c". Entries without
    // "=" are skipped; the name is trimmed but the value is kept as it is.
    const qsizetype igual = par.indexOf(u'=');
    if (igual < 0) continue;
    pares.append({par.left(igual).trimmed(), par.mid(igual + 1)});
  }
  return pares;
}

}  // namespace framework
