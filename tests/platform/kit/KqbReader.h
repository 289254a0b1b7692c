#pragma once
// A saved-query file read the way the window's filter menu reads it, written here apart from
// the kit so that the tests show the writer and the menu's rules agree: every [SQL] line
// column=value becomes a condition by the first rule that applies; every [ORDER] value gives
// the column in characters 1 to 8 and the direction from character 12 on.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/data/FieldType.h"
#include "platform/kit/QbeCriteria.h"
#include "platform/win/IniFile.h"

namespace testsupport {

struct KqbRead {
  QStringList conditions;
  QList<kit::QbeSortKey> order;
};

// `path` read with the main table's `alias` and the field types of the main dataset.
inline KqbRead ReadKqbFile(const QString& path, const QString& alias,
                           const QMap<QString, data::TFieldType>& types) {
  using namespace data;
  KqbRead read;
  const win::TIniFile ini(path, win::IniPath::Native);
  for (const QString& line : ini.ReadSectionValues("SQL")) {
    const qsizetype eq = line.indexOf(u'=');
    const QString column = line.left(eq), value = line.mid(eq + 1);
    if (value == "yyyy/mm/dd" || value.contains("yyyy") || value.contains("/yy") ||
        value.contains("yy/"))
      continue;
    if (value.startsWith(u'<') || value.startsWith(u'>')) {
      read.conditions << column + value;
      continue;
    }
    QString bare = column.toUpper();
    if (!alias.isEmpty()) {
      const qsizetype at = bare.indexOf(alias + u'.');
      if (at >= 0) bare.remove(at, alias.size() + 1);
    }
    const TFieldType type = types.value(bare, ftUnknown);
    QString quoted = value;
    quoted = u'\'' + quoted.replace("'", "''") + u'\'';
    const bool date = type == ftDate || type == ftDateTime;
    const bool text =
        type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo;
    const bool between = value.contains("BETWEEN", Qt::CaseInsensitive);
    if (date && between)
      read.conditions << column + " " + value;
    else if (date)
      read.conditions << column + "=" + quoted;
    else if (value.contains("EXPR", Qt::CaseInsensitive))
      read.conditions << value.mid(4);
    else if (between)
      read.conditions << column + " " + value;
    else if (text && value.contains(u'%'))
      read.conditions << column + " like " + quoted;
    else if (text)
      read.conditions << bare + "=" + quoted;
    else
      read.conditions << column + "=" + value;
  }
  for (const QString& line : ini.ReadSectionValues("ORDER")) {
    const QString value = line.mid(line.indexOf(u'=') + 1);
    read.order.append({value.mid(0, 8).trimmed(),
                       value.mid(11).trimmed().compare("DESC", Qt::CaseInsensitive) == 0});
  }
  return read;
}

}  // namespace testsupport
