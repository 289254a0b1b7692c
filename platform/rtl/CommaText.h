#pragma once
// Lists as one comma text, the way the suite's string lists write them: items are separated
// by ","; an item holding a blank, a comma, a quote or a control character, and an empty
// item, is written between double quotes with its quotes doubled.

#include <QString>
#include <QStringList>

namespace rtl {

// `items` as a comma text.
QString ToCommaText(const QStringList& items);
// The items of a comma text; outside quotes a blank also separates items.
QStringList FromCommaText(const QString& text);

}  // namespace rtl
