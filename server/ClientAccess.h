#pragma once
// What one client statement may do, as the engine's guard enforces it while the statement
// is prepared and run: read only (the read providers' free statements), or write the one
// table it names (EjecutarSQL, an apply). Company tables are reached only within the
// session's companies either way.

#include <QString>

#include "server/Schema.h"

namespace server {

struct ClientAccess {
  // Reads only: every write is refused by the engine.
  bool readOnly = true;
  // The only table the statement may write (upper-case); ignored when readOnly.
  QString writes;
  // A temporary table the statement may create and fill, and nothing else of `temp` (a
  // company table's group write run as a set, server/SqliteSetWrite.h); empty: none.
  QString collects;
};

// Whether `table` keeps each company's rows apart (the session reaches only the rows of
// its companies and of company 0): every table with COD_EMPR but the companies and the
// users' companies, which every session reads whole.
bool IsCompanyTable(const TableDef& table);
// The same for a table named `name` of the catalogue (letter case ignored).
bool IsCompanyTable(const QString& name);

}  // namespace server
