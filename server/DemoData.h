#pragma once
// The demo database: companies, employees with their contracts, payroll concepts,
// installment deductions spread over dates, countries and divisions, a payroll tree, the
// deduction program with its help document, and users of each type. Always the same
// rows for the same seed.

#include <QString>
#include <vector>

#include "server/DemoUser.h"

namespace server {

class Executor;

struct DemoOptions {
  QString password;  // empty: DemoPassword's choice
  quint64 seed = 20261222;
};

// The demo users' password: `configured` when given, else ZENTIA_DEMO_PASSWORD, else the
// built-in default.
QString DemoPassword(const QString& configured);

// Fills the demo data in one transaction and returns the users it created with their
// password. rtl::EDatabaseError when a row cannot be written (nothing is then kept).
std::vector<DemoUser> FillDemoData(Executor& executor, const DemoOptions& options);

}  // namespace server
