/*
 * Builds the table, push buttons and button row that small dialogs have in common, giving each
 * widget an object name and a Qt parent that owns it.
 */
#include "platform/kit/DialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "platform/kit/HandlerGuard.h"

namespace kit {

QTableWidget* NewListTable(QWidget* parent, const QString& name, const QStringList& headers) {
  auto* table = new QTableWidget(0, int(headers.size()), parent);
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(headers);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return table;
}

int SelectedRow(const QTableWidget& table) {
  const int row = table.currentRow();
  // A table can keep a current cell after its selection was cleared, so the current row counts
  // only while some item is selected.
  return table.selectedItems().isEmpty() || row < 0 || row >= table.rowCount() ? -1 : row;
}

QPushButton* AddButton(QBoxLayout& row, QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
  // them.
  button->setAutoDefault(false);
  row.addWidget(button);
  return button;
}

QDialogButtonBox* AddDialogButtons(QDialog& dialog, QBoxLayout& layout,
                                   const QList<TDialogButton>& buttons) {
  auto* box = new QDialogButtonBox(&dialog);
  for (const TDialogButton& b : buttons) {
    // The standard button brings its role, which decides whether the box emits accepted or
    // rejected; Close, for instance, rejects. The caption set next changes only the text.
    QPushButton* button = box->addButton(b.which);
    button->setText(QString::fromUtf8(b.caption));
    button->setObjectName(QString::fromLatin1(b.name));
  }
  Bind(box, &QDialogButtonBox::accepted, &dialog, [&dialog] { dialog.accept(); });
  Bind(box, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.reject(); });
  layout.addWidget(box);
  return box;
}

}  // namespace kit
