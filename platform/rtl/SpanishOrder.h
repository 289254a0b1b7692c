#pragma once
// The suite's one alphabetical order for texts shown to the user: Spanish (ñ after n, accents
// beside their letter), letter case aside, and the numbers inside a text by their value
// ("Cuota 2" before "Cuota 10"). The grid's sort by a column and the lists of column titles
// use it.

#include <QCollator>

namespace rtl {

// A collator of that order.
QCollator OrdenEspanol();

}  // namespace rtl
