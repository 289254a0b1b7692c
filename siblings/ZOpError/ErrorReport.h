#pragma once
// What the error library makes of one error: the fields it reads from the caller's error
// object, the text it shows and the line it appends to the error log.

#include <QChar>
#include <QString>

#include "platform/rtl/DateTime.h"
#include "siblings/ZOpError/ZOpError.h"

namespace zoperror {

struct ErrorRecord {
  QString className;
  QString message;
  QString userCode;
  QString programCode;
};

// The fields of `info` that fit inside its declared size; the rest, and every field of a
// null `info`, are empty.
ErrorRecord ReadErrorInfo(const ZOpErrorInfo* info);

// The text shown to the user: the kind spelled out, then the message below it. An error of
// the class EValidationError (a data rule refused what was typed) reads "Validación de
// datos" in place of its kind.
QString ShownText(QChar kind, const QString& className, const QString& message);

// One log line, without its line end: time, user, program, kind, class and message, tab
// separated, each field escaped so that the line holds no control character.
QString LogLine(rtl::TDateTime time, QChar kind, const ErrorRecord& record);

// <ZENTIA_HOME>/zdblocal/errores.log, matching existing folders whatever their letter case.
QString LogFilePath();

// Appends `line` and a line end to the log in UTF-8, creating its folder; false when the
// folder or the file cannot be written. Safe to call from several threads.
bool AppendLogLine(const QString& line);

}  // namespace zoperror
