/*
 * Tells the tables whose rows belong to a company by their COD_EMPR column, leaving out two shared
 * tables.
 */
#include "server/ClientAccess.h"

#include <QSet>

namespace server {

bool IsCompanyTable(const TableDef& table) {
  static const QStringList shared = {QStringLiteral("GN_EMPRE"), QStringLiteral("GN_UEMPR")};
  return table.FindColumn(QStringLiteral("COD_EMPR")) &&
         !shared.contains(table.name, Qt::CaseInsensitive);
}

bool IsCompanyTable(const QString& name) {
  // Asked for every column a guarded statement touches: one lookup.
  static const QSet<QString> names = [] {
    // Filled on the first call and kept, so later catalogue changes are not seen.
    QSet<QString> set;
    for (const TableDef& table : Catalog::Current().Tables())
      if (IsCompanyTable(table)) set.insert(table.name.toUpper());
    return set;
  }();
  return names.contains(name.trimmed().toUpper());
}

}  // namespace server
