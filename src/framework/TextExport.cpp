/*
 * Turns dataset rows into escaped, tab-separated text. CamposTexto picks the columns, and the
 * caller passes its result to ExportarTexto, which builds the lines in a memory block and hands
 * them to the export target piece by piece. AgregarEscapado does the escaping for the file as well
 * as for EscaparTexto and LineaTexto, so all three give the same text for a value.
 */
#include "src/framework/TextExport.h"

#include <algorithm>

#include "platform/data/Field.h"
#include "platform/kit/ExportRows.h"
#include "src/framework/ExportTarget.h"

namespace framework {

std::vector<data::TField*> CamposTexto(const data::TDataSet& dataset, bool auditor,
                                       bool mayusculas) {
  static const QStringList kAuditoria = {QStringLiteral("act_usua"), QStringLiteral("act_hora"),
                                         QStringLiteral("act_esta")};
  std::vector<data::TField*> campos;
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    data::TField* f = dataset.Fields(i);
    if (f->FieldKind() != data::fkData) continue;
    if (!auditor) {
      const QString& nombre = f->FieldName();
      bool auditoria = false;
      // Only the all-lower and, with mayusculas, the all-upper spelling match: "Act_Usua" stays in
      // the export either way.
      for (const QString& a : kAuditoria)
        auditoria = auditoria || nombre == a || (mayusculas && nombre == a.toUpper());
      if (auditoria) continue;
    }
    campos.push_back(f);
  }
  return campos;
}

namespace {

bool NecesitaEscape(QChar c) {
  return c == u'\t' || c == u'\r' || c == u'\n' || c == u'\\';
}

// Appends `valor` escaped to `linea`.
void AgregarEscapado(QString& linea, const QString& valor) {
  // A value with nothing to escape is appended whole instead of character by character.
  if (std::none_of(valor.cbegin(), valor.cend(), NecesitaEscape)) {
    linea += valor;
    return;
  }
  for (const QChar c : valor) {
    switch (c.unicode()) {
      case u'\t':
        linea += QLatin1String("\\t");
        break;
      case u'\r':
        linea += QLatin1String("\\r");
        break;
      case u'\n':
        linea += QLatin1String("\\n");
        break;
      // Escaping the backslash keeps a typed backslash followed by "t" distinct from an escaped
      // tab.
      case u'\\':
        linea += QLatin1String("\\\\");
        break;
      default:
        linea += c;
    }
  }
}

}  // namespace

QString EscaparTexto(const QString& valor) {
  QString texto;
  AgregarEscapado(texto, valor);
  return texto;
}

QString LineaTexto(const QStringList& valores) {
  QString linea;
  for (qsizetype i = 0; i < valores.size(); ++i) {
    // The tab goes before each value but the first, so an empty value still holds its column and
    // no line gets an extra tab at its end.
    if (i) linea += u'\t';
    AgregarEscapado(linea, valores[i]);
  }
  return linea;
}

void ExportarTexto(const QString& path, data::TDataSet& dataset,
                   const std::vector<data::TField*>& campos, kit::TProgress* progress) {
  if (dataset.Active()) dataset.CheckBrowseMode();
  EscribirExportacion(path, [&](QIODevice& destino) {
    if (!dataset.Active()) return;
    // Lines gather in one text and go out as UTF-8 in blocks of about 64 KB.
    QString bloque;
    bloque.reserve(1 << 16);
    kit::ForEachExportRow(
        dataset,
        [&](int row) {
          dataset.WithRow(row, [&] {
            for (size_t c = 0; c < campos.size(); ++c) {
              if (c) bloque += u'\t';
              AgregarEscapado(bloque, campos[c]->AsString());
            }
          });
          bloque += QLatin1String("\r\n");
          // The limit of 32768 UTF-16 units is half the reserved 65536, which leaves room for the
          // row that crosses it.
          if (bloque.size() >= (1 << 15)) {
            Escribir(destino, bloque.toUtf8());
            // Unlike clear(), resize(0) keeps the reserved memory for the next block.
            bloque.resize(0);
          }
        },
        progress);
    // Writes the rows gathered since the last full block.
    Escribir(destino, bloque.toUtf8());
  });
}

}  // namespace framework
