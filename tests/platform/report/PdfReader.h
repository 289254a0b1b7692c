#pragma once
// Reads produced PDF files back with poppler's command-line tools.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace report::testing {

// The output of `program` over `arguments` (empty when it fails to run).
inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF, page breaks as form feeds ("\f"), laid out as on paper.
inline QString PdfText(const QString& path) {
  return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// The value of `key` as pdfinfo prints it ("Pages", "Page size").
inline QString PdfInfo(const QString& path, const QString& key) {
  for (const QString& line : RunTool(QStringLiteral("pdfinfo"), {path}).split(u'\n'))
    if (line.startsWith(key + u':')) return line.mid(key.size() + 1).trimmed();
  return {};
}

}  // namespace report::testing
