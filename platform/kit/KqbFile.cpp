/*
 * Stores queries as small files and reads them back, with the file name as the caption. WriteKqb
 * refuses what ReadKqb could not return unchanged, so the two must change together, above all in
 * the fixed-width sort lines. OpenKqb adds the checks needed before running a query, and
 * MoveKqbQueries uses the same reader to decide which files fit a window.
 */
#include "platform/kit/KqbFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/kit/FileReplace.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/IniFile.h"
#include "platform/win/ZentiaPath.h"

namespace kit {

namespace {

const QString kSql = QStringLiteral("SQL");
const QString kOrder = QStringLiteral("ORDER");
constexpr int kColumnWidth = 8;

QString Caption(const QString& caption) { return caption.trimmed(); }

bool HasControl(const QString& text) {
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control) return true;
  return false;
}

// The pair CR LF goes first, so that it becomes one blank and not two.
QString OneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  return text;
}

}  // namespace

QString KqbFolder(const QString& formName) {
  return win::MapPath(QStringLiteral("c:\\Zentia\\Consultas\\T") + formName);
}

QStringList KqbCaptions(const QString& folder) {
  QStringList captions =
      QDir(folder).entryList({QStringLiteral("*.kqb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  // Drops the four characters of ".kqb".
  for (QString& caption : captions) caption.chop(4);
  return captions;
}

QStringList MoveKqbQueries(const QString& oldFolder, const QString& folder,
                           const QStringList& fields) {
  QStringList moved;
  // One folder under two spellings has nothing to move.
  if (QDir::cleanPath(oldFolder) == QDir::cleanPath(folder)) return moved;
  const auto known = [&fields](QString column) {
    column = column.trimmed();
    // Without a dot lastIndexOf gives -1, so the whole name is kept; "c.COD_CLIE" becomes
    // "COD_CLIE".
    column = column.mid(column.lastIndexOf(u'.') + 1);
    return fields.contains(column, Qt::CaseInsensitive);
  };
  for (const QString& caption : KqbCaptions(oldFolder)) {
    const QString from = oldFolder + u'/' + caption + QStringLiteral(".kqb");
    KqbQuery query;
    try {
      query = ReadKqb(from);
    } catch (const rtl::Exception&) {
      continue;  // a file that does not read as a saved query stays where it is
    }
    bool ours = true;
    for (const auto& condition : query.conditions) ours = ours && known(condition.first);
    for (const QbeSortKey& key : query.order) ours = ours && known(key.field);
    // The target folder is listed again for each file, so a query moved a moment ago counts too:
    // of "Ventas" and "VENTAS" only the first moves.
    if (!ours || KqbCaptions(folder).contains(caption, Qt::CaseInsensitive)) continue;
    // The folder is made only once there is a query to put in it. If that fails no later query
    // could move either, so the loop ends.
    if (!QDir().mkpath(folder)) break;
    // QFile::rename refuses an existing target, so even a file that appeared since the check above
    // is not overwritten.
    if (QFile::rename(from, folder + u'/' + caption + QStringLiteral(".kqb"))) moved << caption;
  }
  return moved;
}

QString KqbPath(const QString& folder, const QString& caption) {
  const QString name = Caption(caption);
  if (name.isEmpty()) throw rtl::Exception(QStringLiteral("Escriba un nombre para la consulta."));
  if (name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")) ||
      name.startsWith(u'.') || name.contains(u'&') || HasControl(name))
    throw rtl::Exception(
        QStringLiteral("El nombre de consulta \"%1\" no es válido: no puede comenzar con punto "
                       "ni contener /, \\, .., & o caracteres de control.")
            .arg(name));
  // The limit is in encoded bytes, not characters, because an accented letter may take more than
  // one. With the 4 bytes of ".kqb", a name of 251 bytes passes and one of 252 is refused.
  if (QFile::encodeName(name).size() + 4 > 255)
    throw rtl::Exception(QStringLiteral("El nombre de la consulta es demasiado largo."));
  return folder + u'/' + name + QStringLiteral(".kqb");
}

void WriteKqb(const QString& path, const KqbQuery& query) {
  QStringList columns;
  for (const auto& condition : query.conditions) {
    const QString column = condition.first.trimmed();
    // The column is the line's key: one that the file cannot hold as it is, or a second
    // line for one column, would be read back as another key or lost.
    if (column.isEmpty() || column.contains(u'=') || column.startsWith(u'[') ||
        column.startsWith(u';') || HasControl(column))
      throw rtl::Exception(
          QStringLiteral("El campo \"%1\" no se puede guardar en una consulta.").arg(column));
    if (columns.contains(column, Qt::CaseInsensitive))
      throw rtl::Exception(
          QStringLiteral("La consulta tiene dos condiciones para el campo %1: una consulta "
                         "guardada tiene una condición por campo.")
              .arg(column));
    columns << column;
  }
  for (const QbeSortKey& key : query.order) {
    // leftJustified pads but does not cut, so a longer name would push the direction out of its
    // place.
    if (key.field.size() > kColumnWidth)
      throw rtl::Exception(
          QStringLiteral("El campo %1 no se puede guardar en el orden de una consulta: su nombre "
                         "tiene más de %2 caracteres.")
              .arg(key.field)
              .arg(kColumnWidth));
    if (key.field.trimmed().isEmpty() || HasControl(key.field))
      throw rtl::Exception(
          QStringLiteral("El campo \"%1\" no se puede guardar en el orden de una consulta.")
              .arg(key.field));
    // Called only for the exception it raises on a bad direction; the result is dropped. All
    // checks end here, before any file is touched.
    QbeSortKeyFor(key.field, QbeDirection(key));  // the direction reads back as written
  }
  ReplaceFile(
      path, QStringLiteral("No se pudo escribir en el archivo "), [&](const QString& temporary) {
        win::TIniFile ini(temporary, win::IniPath::Native);
        // Both sections are added even when nothing follows, since OpenKqb looks for them to
        // recognise a saved query.
        ini.AddSection(kSql);
        // A value is one line of the file: a line break inside it is kept as a blank.
        for (const auto& [column, value] : query.conditions)
          ini.WriteString(kSql, column.trimmed(), OneLine(value));
        ini.AddSection(kOrder);
        int n = 0;
        for (const QbeSortKey& key : query.order)
          ini.WriteString(kOrder, QString::number(++n),
                          key.field.leftJustified(kColumnWidth) + QStringLiteral("   ") +
                              QbeDirection(key));
      });
}

KqbQuery ReadKqb(const QString& path) {
  KqbQuery query;
  const win::TIniFile ini(path, win::IniPath::Native);
  for (const QString& line : ini.ReadSectionValues(kSql)) {
    const qsizetype eq = line.indexOf(u'=');
    // Splits at the first "=", so a value may hold more of them: "A=B=C" gives column A and value
    // "B=C". A line with no column in front is skipped.
    if (eq > 0) query.conditions.append({line.left(eq), line.mid(eq + 1)});
  }
  for (const QString& line : ini.ReadSectionValues(kOrder)) {
    const QString value = line.mid(line.indexOf(u'=') + 1);
    const QString column = value.left(kColumnWidth).trimmed();
    if (column.isEmpty()) continue;
    // 11 is the eight characters of the column plus the three blanks, so "COD_PROG   ASC" yields
    // "ASC".
    query.order.append(QbeSortKeyFor(column, value.mid(11)));
  }
  return query;
}

KqbQuery OpenKqb(const QString& path) {
  const QString name = QFileInfo(path).completeBaseName();
  if (!QFileInfo(path).isFile())
    throw rtl::Exception(
        QStringLiteral("La consulta guardada \"%1\" ya no existe en la carpeta de consultas.")
            .arg(name));
  QFile file(path);
  // Opened only to test access and to get the system's reason; the ini reader below does the real
  // reading.
  if (!file.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("No se pudo leer la consulta guardada \"%1\": %2")
                             .arg(name, file.errorString()));
  file.close();
  const win::TIniFile ini(path, win::IniPath::Native);
  // One of the two sections is enough.
  if (!ini.SectionExists(kSql) && !ini.SectionExists(kOrder))
    throw rtl::Exception(QStringLiteral("La consulta guardada \"%1\" está vacía o no es una "
                                        "consulta: no tiene las secciones [SQL] ni [ORDER].")
                             .arg(name));
  return ReadKqb(path);
}

}  // namespace kit
