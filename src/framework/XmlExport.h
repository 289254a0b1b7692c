#pragma once
// The XML export of the maintenance window ("XML" of the "E&xportar" menu): the main dataset
// saved as the client dataset's own XML data packet (field definitions, rows and pending
// changes; see platform/data/DataPacket.h), which a client dataset loads back to the same
// rows.

#include <QString>

#include "platform/data/DataSet.h"
#include "platform/kit/UserDialogs.h"

namespace framework {

// Writes `dataset`'s packet to `path` as a whole (see ExportTarget.h). A pending edit is
// posted first, so the file holds the row as the user sees it. The packet is built in memory
// first; `progress` (may be null) follows the writing of its rows, and its cancel leaves no
// file.
void ExportarXml(const QString& path, data::TDataSet& dataset, kit::TProgress* progress);

}  // namespace framework
