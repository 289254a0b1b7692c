#pragma once
// A modal choice among texts: one radio button per option, "&Aceptar" and "&Cancelar".

#include <QString>
#include <QStringList>

class QWidget;

namespace kit {

// Shows the options in a window captioned `caption` (through kit::ShowModal) and returns
// the index of the one chosen, with its text in `value`; a negative number, with `value`
// unchanged, when cancelled or when there are no options. The three integers:
//   itemIndex  the option marked at first; -1 marks the one whose text is `value`, or the
//              first when none is
//   columns    the columns the options are laid out in (1 or more)
//   width      the window's width in pixels (0: as the options need)
int InputOptionSelect(QWidget* owner, const QString& caption, QString& value,
                      const QStringList& options, int itemIndex = -1, int columns = 1,
                      int width = 0);

}  // namespace kit
