/*
 * Turns one error into two texts: a line for the log and a message for the user. PGnMostrarError
 * first copies the caller's structure into an ErrorRecord, then has the log line built and
 * appended, and only then asks for the text to show. The record owns its strings, so the later
 * steps don't read the caller's structure again. Only the log line is escaped; the shown text
 * keeps its line breaks.
 */
#include "siblings/ZOpError/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstddef>
#include <mutex>

#include "platform/win/Utf16.h"
#include "platform/win/ZentiaPath.h"

namespace zoperror {

namespace {

// Reads a text field only when the caller's structure is large enough to hold it.
template <typename Field>
QString FieldText(const ZOpErrorInfo* info, std::size_t offset, Field field) {
  // The whole pointer must fit, and this is checked before the field is touched. With 8-byte
  // pointers `message` sits at offset 16, so a declared size of 20 gives 24 > 20 and an empty
  // text.
  if (offset + sizeof(const char16_t*) > info->size) return {};
  return win::FromUtf16(info->*field);
}

QString KindName(QChar kind) {
  switch (kind.unicode()) {
    case u'R':
      return QStringLiteral("Recursos del sistema insuficientes");
    case u'D':
      return QStringLiteral("Error de base de datos");
    case u'C':
      return QStringLiteral("Error de conversión");
    case u'X':
      return QStringLiteral("Error de la aplicación");
    default:
      return QStringLiteral("Error");
  }
}

// Control characters (and the Unicode line separators) become escapes; so does the
// backslash, so that the escapes can be read back.
QString Escaped(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    switch (u) {
      case u'\\':
        out += QStringLiteral("\\\\");
        break;
      case u'\t':
        out += QStringLiteral("\\t");
        break;
      case u'\n':
        out += QStringLiteral("\\n");
        break;
      case u'\r':
        out += QStringLiteral("\\r");
        break;
      default:
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
          out += QStringLiteral("\\u") +
                 QStringLiteral("%1").arg(uint(u), 4, 16, QChar(u'0')).toUpper();
        else
          out += c;
    }
  }
  return out;
}

}  // namespace

ErrorRecord ReadErrorInfo(const ZOpErrorInfo* info) {
  if (!info) return {};
  return {FieldText(info, offsetof(ZOpErrorInfo, className), &ZOpErrorInfo::className),
          FieldText(info, offsetof(ZOpErrorInfo, message), &ZOpErrorInfo::message),
          FieldText(info, offsetof(ZOpErrorInfo, userCode), &ZOpErrorInfo::userCode),
          FieldText(info, offsetof(ZOpErrorInfo, programCode), &ZOpErrorInfo::programCode)};
}

QString ShownText(QChar kind, const QString& className, const QString& message) {
  QString text;
  // The class is tested first and wins over any kind letter; the match is exact, including case.
  if (className == QLatin1String("EValidationError")) {
    text = QStringLiteral("Validación de datos");
  } else {
    text = KindName(kind);
    // Kind 'D' gives "Error de base de datos (D)"; a NUL or punctuation kind adds no parentheses.
    if (kind.isLetterOrNumber()) text += QStringLiteral(" (") + kind + u')';
  }
  // Messages written for Windows end their lines in CR LF; a box wants LF only.
  QString body = message;
  // CR LF pairs must go first: replacing lone CRs before them would turn each pair into two line
  // feeds.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  if (!body.isEmpty()) text += QStringLiteral("\n\n") + body;
  return text;
}

QString LogLine(rtl::TDateTime time, QChar kind, const ErrorRecord& record) {
  const QString when = rtl::ToQDateTime(time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  const QStringList fields{when,
                           Escaped(record.userCode),
                           Escaped(record.programCode),
                           Escaped(kind.isNull() ? QString() : QString(kind)),
                           Escaped(record.className),
                           Escaped(record.message)};
  return fields.join(u'\t');
}

QString LogFilePath() { return win::MapPath(QStringLiteral("C:\\Zentia\\zdblocal\\errores.log")); }

bool AppendLogLine(const QString& line) {
  // Serializes threads of this process only.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const QString path = LogFilePath();
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  QFile file(path);
  // Unbuffered: the whole line goes out in one append, also when processes share the log.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
  const QByteArray bytes = (line + u'\n').toUtf8();
  // A partial write also counts as failure.
  return file.write(bytes) == bytes.size();
}

}  // namespace zoperror
