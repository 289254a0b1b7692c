#include "src/framework/TextExport.h"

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
      for (const QString& a : kAuditoria)
        auditoria = auditoria || nombre == a || (mayusculas && nombre == a.toUpper());
      if (auditoria) continue;
    }
    campos.push_back(f);
  }
  return campos;
}

QString EscaparTexto(const QString& valor) {
  QString texto;
  texto.reserve(valor.size());
  for (const QChar c : valor) {
    switch (c.unicode()) {
      case u'\t':
        texto += QStringLiteral("\\t");
        break;
      case u'\r':
        texto += QStringLiteral("\\r");
        break;
      case u'\n':
        texto += QStringLiteral("\\n");
        break;
      case u'\\':
        texto += QStringLiteral("\\\\");
        break;
      default:
        texto += c;
    }
  }
  return texto;
}

QString LineaTexto(const QStringList& valores) {
  QString linea;
  for (qsizetype i = 0; i < valores.size(); ++i) {
    if (i) linea += u'\t';
    linea += EscaparTexto(valores[i]);
  }
  return linea;
}

void ExportarTexto(const QString& path, data::TDataSet& dataset,
                   const std::vector<data::TField*>& campos, kit::TProgress* progress) {
  if (dataset.Active()) dataset.CheckBrowseMode();
  EscribirExportacion(path, [&](QIODevice& destino) {
    if (!dataset.Active()) return;
    QByteArray bloque;
    QStringList valores;
    kit::ForEachExportRow(
        dataset,
        [&](int row) {
          valores.clear();
          dataset.WithRow(row, [&] {
            for (const data::TField* f : campos) valores << f->AsString();
          });
          bloque += LineaTexto(valores).toUtf8();
          bloque += "\r\n";
          if (bloque.size() >= (1 << 16)) {
            Escribir(destino, bloque);
            bloque.clear();
          }
        },
        progress);
    Escribir(destino, bloque);
  });
}

}  // namespace framework
