#pragma once
// The program's process-flag codes, which feed the "Digi&Flags" dialog.

#include <QString>
#include <QStringList>

namespace data {
class SClientDataSet;
}

namespace framework {

// Reads the upper-case trimmed COD_VARI values of the program's process flags (GN_DDIGI)
// through `cdsTemporal` (the window's temporary dataset, provider DtsPTemporal), with
// P_COD_PROG bound to the upper-case trimmed `codProg`. The dataset's filter and statement
// are cleared before and after, also when reading fails (the error then passes on).
QStringList LeerBanderasPrograma(data::SClientDataSet& cdsTemporal, const QString& codProg);

}  // namespace framework
