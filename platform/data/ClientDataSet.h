#pragma once
// TClientDataSet: a dataset held in memory, created from field definitions or loaded from an
// XML data packet, and saved back with its pending changes.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "platform/data/DataSet.h"

namespace data {

class TClientDataSet : public TDataSet {
  Q_OBJECT

 public:
  explicit TClientDataSet(QObject* parent = nullptr);

  // Opens an empty in-memory dataset from the declared fields or else FieldDefs; EDatabaseError
  // when there are neither.
  void CreateDataSet();

  // The content (fields, rows, pending changes) as an XML data packet; EDatabaseError
  // "<dataset>: No se puede escribir el paquete de datos XML: ..." when a name or a value
  // holds a character XML cannot carry.
  QByteArray SaveToBytes() const;
  QString XMLData() const { return QString::fromUtf8(SaveToBytes()); }
  // Writes the packet to `device` / the file `fileName` (replaced); EInOutError on failure.
  void SaveToStream(QIODevice& device) const;
  void SaveToFile(const QString& fileName) const;
  // Replaces the content with a packet (the dataset closes and opens on it); EDatabaseError
  // "<dataset>: Paquete de datos XML no válido: ..." when it is not one.
  void LoadFromBytes(const QByteArray& xml);
  void LoadFromStream(QIODevice& device);
  void LoadFromFile(const QString& fileName);
};

}  // namespace data
