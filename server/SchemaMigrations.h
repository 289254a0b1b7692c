#pragma once
// Brings a database to the schema's latest version. Each applied migration is recorded in
// SCHEMA_VERSION; running again applies nothing.

namespace server {

class Executor;

// Applies the missing migrations, each in its own transaction, and returns the version
// the database is at. rtl::EDatabaseError when a step fails (that migration is undone).
int MigrateSchema(Executor& executor);

// The highest version recorded in SCHEMA_VERSION; 0 for a database never migrated.
int SchemaVersion(Executor& executor);

}  // namespace server
