/*
 * Converts an in-memory dataset to and from an XML data packet. The save methods go through
 * SaveToBytes and the load methods through LoadFromBytes, so DataPacketError becomes
 * EDatabaseError in those two places, while failed stream writes and file errors raise
 * EInOutError.
 */
#include "platform/data/ClientDataSet.h"

#include <QFile>
#include <QSaveFile>

#include "platform/data/DataErrors.h"
#include "platform/rtl/Exceptions.h"

namespace data {

TClientDataSet::TClientDataSet(QObject* parent) : TDataSet(parent) {}

void TClientDataSet::CreateDataSet() {
  Close();
  OpenInMemory();
}

QByteArray TClientDataSet::SaveToBytes() const {
  if (!Active()) DatabaseError(Msg(msg::kDataSetClosed), this);
  try {
    return WriteXmlDataPacket(ToPacket());
  } catch (const DataPacketError& e) {
    DatabaseError(Msg(msg::kPacketNotWritten).arg(e.Message()), this);
  }
}

void TClientDataSet::SaveToStream(QIODevice& device) const {
  const QByteArray bytes = SaveToBytes();
  // A short write counts as a failure, as does the -1 of an error.
  if (device.write(bytes) != bytes.size())
    throw rtl::EInOutError(QStringLiteral("Error de escritura: %1").arg(device.errorString()));
}

void TClientDataSet::SaveToFile(const QString& fileName) const {
  const QByteArray bytes = SaveToBytes();
  // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
  // leaves the old file as it was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw rtl::EInOutError(
        QStringLiteral("No se puede escribir el archivo %1: %2").arg(fileName, file.errorString()));
}

void TClientDataSet::LoadFromBytes(const QByteArray& xml) {
  DataPacket packet;
  try {
    packet = ReadXmlDataPacket(xml);
  } catch (const DataPacketError& e) {
    DatabaseError(Msg(msg::kInvalidPacket).arg(e.Message()), this);
  }
  // Closing comes after parsing, so an invalid packet leaves the current rows untouched.
  Close();
  OpenWith([&] { LoadPacket(packet); });
}

void TClientDataSet::LoadFromStream(QIODevice& device) { LoadFromBytes(device.readAll()); }

void TClientDataSet::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw rtl::EInOutError(
        QStringLiteral("No se puede abrir el archivo %1: %2").arg(fileName, file.errorString()));
  LoadFromBytes(file.readAll());
}

}  // namespace data
