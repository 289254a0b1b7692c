#pragma once
// The text export of the maintenance window ("Texto" of the "E&xportar" menu): one line per
// loaded row of the main dataset, in dataset order, no header; the text values of the
// exported fields, in field order, separated by one tab; every line ends with CR LF; UTF-8.
//
// A value holding a tab, a carriage return, a line feed or a backslash is written with the
// escapes of tab-separated text ("\t", "\r", "\n", "\\"), so every row stays one line of as
// many columns as fields and the values can be read back exactly.

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/kit/UserDialogs.h"

namespace framework {

// The fields the text export writes: data fields only (no calculated or lookup fields); for
// a user who is not an auditor the audit columns are left out, compared exactly: a field is
// left out when its name is "act_usua", "act_hora" or "act_esta", or, with `mayusculas` (the
// query by example's upper-case setting), "ACT_USUA", "ACT_HORA" or "ACT_ESTA".
std::vector<data::TField*> CamposTexto(const data::TDataSet& dataset, bool auditor,
                                       bool mayusculas);

// `valor` with its tabs, line breaks and backslashes escaped.
QString EscaparTexto(const QString& valor);
// One line of the file (without its CR LF): the escaped values joined by tabs.
QString LineaTexto(const QStringList& valores);

// Writes every loaded row of `dataset` to `path` as a whole (see ExportTarget.h): without
// moving the cursor, so the current row stays current; a pending edit is posted first.
// `progress` (may be null) follows the rows; its cancel leaves no file.
void ExportarTexto(const QString& path, data::TDataSet& dataset,
                   const std::vector<data::TField*>& campos, kit::TProgress* progress);

}  // namespace framework
