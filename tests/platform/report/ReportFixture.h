#pragma once
// Small in-memory datasets, the stored test designs and pictures the report tests print.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/model/Fr3Storage.h"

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

// The bytes of design `name` of the tests' designs folder (ZENTIA_REPORT_DESIGNS), and the
// design they hold.
inline QByteArray DesignBytes(const QString& name) {
  QFile file(QStringLiteral(ZENTIA_REPORT_DESIGNS "/") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}
inline Report StoredDesign(const QString& name) { return LoadFr3(DesignBytes(name)); }

// `count` rows for the dataset "Qry" of listado.fr3: NOMBRE "Empleado n" (then `suffix`),
// VALOR n.
inline QList<QVariantList> EmployeeRows(int count, const QString& suffix = {}) {
  QList<QVariantList> rows;
  for (int i = 1; i <= count; ++i) rows << QVariantList{QStringLiteral("Empleado %1").arg(i) + suffix, QString::number(i)};
  return rows;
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
