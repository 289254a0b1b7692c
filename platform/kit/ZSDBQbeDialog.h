#pragma once
// The criteria dialog of the query-by-example button: one row per field with the condition
// the user types (date fields show the date mask until filled) and a sort direction; the sort
// keys keep the order in which they were chosen. With a saved-query folder it also stores the
// search as a saved query under a caption and loads a stored one back.

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

#include "platform/kit/QbeCriteria.h"

class QComboBox;
class QLabel;
class QTableWidget;

namespace kit {

// What the dialog starts from.
struct QbeDialogSetup {
  QList<QbeField> fields;
  QString alias;  // the main table's alias; columns are written "alias.FIELD" when set
  QbeOptions options;
  QString folder;                // the saved-query folder; empty: no saving
  QMap<QString, QString> typed;  // what was typed per field name, from the last search
  QList<QbeSortKey> order;
};

class TZSDBQbeDialog : public QDialog {
  Q_OBJECT

 public:
  // Rows of the criteria grid.
  enum Column { ColCampo, ColCondicion, ColOrden };

  TZSDBQbeDialog(const QbeDialogSetup& setup, QWidget* parent = nullptr);

  // What stands typed per field name (masks and empty cells left out).
  QMap<QString, QString> Typed() const;
  // The sort keys, in the order they were chosen.
  const QList<QbeSortKey>& Order() const { return order_; }
  // The criteria of what stands typed, in field order; raises as QbeValue.
  QList<QbeCriterion> Criteria() const;

  // Sets the condition typed for `field`.
  void SetTyped(const QString& field, const QString& text);
  // Sets the sort direction of `field`: 0 none, 1 ascending, 2 descending.
  void SetDirection(const QString& field, int direction);
  // Empties every condition (date fields show their mask again) and the sort keys.
  void Limpiar();
  // Stores the search under the caption in CmbConsulta, asking before replacing a stored one.
  void Guardar();
  // Loads the saved query `caption`; fields it names that the dialog does not offer are left
  // out, with a warning naming them.
  void Cargar(const QString& caption);
  // Checks the criteria and closes with OK.
  void Ejecutar();

 private:
  int RowOf(const QString& field) const;
  QString ColumnOf(const QbeField& field) const;
  void DirectionChanged(int row, int direction);
  void ShowOrder();
  void FillCaptions();

  QbeDialogSetup setup_;
  QList<QbeSortKey> order_;
  bool loading_ = false;
  QTableWidget* grid_ = nullptr;
  QLabel* orderLabel_ = nullptr;
  QComboBox* captions_ = nullptr;
};

}  // namespace kit
