#pragma once
// Small in-memory datasets and designs the report tests print.

#include <QBuffer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

namespace report::testing {

// An open in-memory dataset with text fields `fields` and `rows` (one QVariantList a row).
inline std::unique_ptr<data::TClientDataSet> MakeRows(const QStringList& fields,
                                                       const QList<QVariantList>& rows,
                                                       const QString& name = QStringLiteral("Qry")) {
  auto ds = std::make_unique<data::TClientDataSet>();
  ds->setObjectName(name);
  for (const QString& f : fields) ds->AddField(f, data::ftString, 200);
  ds->CreateDataSet();
  for (const QVariantList& r : rows) ds->AppendRecord(r);
  ds->First();
  return ds;
}

// A PNG of `side` by `side` white pixels: small as a file, side * side * 4 bytes decoded.
inline QByteArray LargePng(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace report::testing
