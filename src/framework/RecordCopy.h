#pragma once
// Copying a whole record and pasting it as a new one. The copy keeps each field's value by
// position; the paste inserts a row, fills it from the copy and stamps the three audit
// columns as an added row: ACT_USUA the session's user, ACT_HORA the server's time and
// ACT_ESTA "A". The pasted row stays in insert state for the user to complete and post.

#include <QString>
#include <QVariantList>
#include <functional>

#include "platform/data/DataSet.h"
#include "platform/rtl/DateTime.h"

namespace framework {

// Resizes `buffer` to the field count and stores each field's value by position.
void CopiarRegistro(data::TDataSet& dataset, QVariantList& buffer);

// Cancels a pending edit/insert, inserts, then fills every field by position: ACT_USUA :=
// codUsua, ACT_HORA := fechaServidor() (a failure of it is swallowed: ACT_HORA keeps its
// new-record default), ACT_ESTA := "A", others := buffer[i]; a field that refuses its value
// (read-only, calculated, wrong type) is skipped silently. Positions past the end of the
// buffer (a paste before any copy) keep their new-record defaults.
void PegarRegistro(data::TDataSet& dataset, const QVariantList& buffer, const QString& codUsua,
                   const std::function<rtl::TDateTime()>& fechaServidor);

}  // namespace framework
