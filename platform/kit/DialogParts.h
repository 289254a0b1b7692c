#pragma once
// Pieces the kit's small windows share: a read-only list table, plain push buttons and the
// standard button row, with the objectNames the tests and the language texts find them by.

#include <QDialogButtonBox>
#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QDialog;
class QPushButton;
class QTableWidget;
class QWidget;

namespace kit {

// A read-only table named `name` with the columns `headers`, whole rows selected one at a
// time, the last column stretched.
QTableWidget* NewListTable(QWidget* parent, const QString& name, const QStringList& headers);

// The row selected in `table`, or -1 when none is.
int SelectedRow(const QTableWidget& table);

// A push button named `name` with `caption`, added to `row`; Enter does not press it.
QPushButton* AddButton(QBoxLayout& row, QWidget* parent, const char* name, const char* caption);

// One button of a standard row: which, its name and its caption.
struct TDialogButton {
  QDialogButtonBox::StandardButton which;
  const char* name;
  const char* caption;
};

// The standard button row of `dialog` with `buttons`, added to `layout`: the accepting
// button closes with mrOk, the rejecting one with mrCancel.
QDialogButtonBox* AddDialogButtons(QDialog& dialog, QBoxLayout& layout,
                                   const QList<TDialogButton>& buttons);

}  // namespace kit
