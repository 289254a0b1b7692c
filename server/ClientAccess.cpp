#include "server/ClientAccess.h"

namespace server {

bool IsCompanyTable(const TableDef& table) {
  static const QStringList shared = {QStringLiteral("GN_EMPRE"), QStringLiteral("GN_UEMPR")};
  return table.FindColumn(QStringLiteral("COD_EMPR")) &&
         !shared.contains(table.name, Qt::CaseInsensitive);
}

bool IsCompanyTable(const QString& name) {
  const TableDef* table = Catalog::Current().FindTable(name);
  return table && IsCompanyTable(*table);
}

}  // namespace server
