#include "src/framework/XmlExport.h"

#include "platform/data/DataPacket.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/ExportTarget.h"

namespace framework {

void ExportarXml(const QString& path, data::TDataSet& dataset, kit::TProgress* progress) {
  // The packet holds posted rows only: a row being typed would be left out of it.
  if (dataset.Active()) dataset.CheckBrowseMode();
  const data::DataPacket packet = dataset.ToPacket();
  const QByteArray xml = data::WriteXmlDataPacket(packet);
  const qsizetype filas = packet.rows.size();
  EscribirExportacion(path, [&](QIODevice& destino) {
    // Written in pieces, so the progress shows the rows written and a cancel stops it.
    constexpr qsizetype kPieza = 1 << 20;
    for (qsizetype desde = 0; desde < xml.size(); desde += kPieza) {
      Escribir(destino, xml.mid(desde, kPieza));
      const qsizetype hechos = std::min(xml.size(), desde + kPieza);
      if (progress && !progress->Step(int(filas * hechos / std::max<qsizetype>(xml.size(), 1))))
        rtl::Abort();
    }
  });
}

}  // namespace framework
