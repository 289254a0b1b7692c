// zentia-help-pdf: lays out a program's help page (HTML written for the suite) as the PDF
// document the programs table names, so that the build ships the help "Ayuda" opens.
//   zentia-help-pdf PAGE.html DOCUMENT.pdf
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>

int main(int argc, char** argv) {
  // Laid out without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 3) {
    QTextStream(stderr) << "uso: zentia-help-pdf PAGINA.html DOCUMENTO.pdf\n";
    return 2;
  }
  QFile pagina(args[1]);
  if (!pagina.open(QIODevice::ReadOnly)) {
    QTextStream(stderr) << "no fue posible leer " << args[1] << ": " << pagina.errorString()
                        << '\n';
    return 1;
  }
  QTextDocument documento;
  documento.setHtml(QString::fromUtf8(pagina.readAll()));
  QPdfWriter pdf(args[2]);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(300);
  pdf.setTitle(documento.metaInformation(QTextDocument::DocumentTitle));
  pdf.setCreator(QStringLiteral("Zentia HCM"));
  documento.print(&pdf);
  if (!QFile::exists(args[2])) {
    QTextStream(stderr) << "no fue posible escribir " << args[2] << '\n';
    return 1;
  }
  return 0;
}
