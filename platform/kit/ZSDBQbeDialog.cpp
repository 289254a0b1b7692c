/*
 * Lets the user type a condition and choose a sort direction per field, and hands both back as
 * criteria and sort keys. The grid cells hold the typed text, while order_ holds the keys in the
 * order chosen and is kept up to date by DirectionChanged, whether the combo was changed by the
 * user or through SetDirection. Saved queries travel the same way: Guardar writes Criteria and
 * order_, and Cargar clears the dialog and refills it through SetTyped and SetDirection. Grid rows
 * match setup_.fields by position, so a row number serves for both.
 */
#include "platform/kit/ZSDBQbeDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/kit/Application.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/KqbFile.h"
#include "platform/kit/UserDialogs.h"

namespace kit {

namespace {

// The position in this list is the direction code used by SetDirection and DirectionChanged, so
// the order of the entries must stand.
const QStringList kDirections = {QString(), QStringLiteral("Ascendente"),
                                 QStringLiteral("Descendente")};

QPushButton* Button(const QString& name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // In a dialog, push buttons are auto-default and the focused one would take Enter; turning that
  // off leaves Enter to the default button, BtnEjecutar.
  button->setAutoDefault(false);
  return button;
}

bool IsDate(const QbeField& field) {
  return field.type == data::ftDate || field.type == data::ftDateTime;
}

}  // namespace

TZSDBQbeDialog::TZSDBQbeDialog(const QbeDialogSetup& setup, QWidget* parent)
    : QDialog(parent), setup_(setup) {
  setObjectName(QStringLiteral("ZSDBQbeDialog"));
  setWindowTitle(QStringLiteral("Consulta por Ejemplo"));
  auto* layout = new QVBoxLayout(this);

  grid_ = new QTableWidget(int(setup_.fields.size()), 3, this);
  grid_->setObjectName(QStringLiteral("GrdCriterios"));
  grid_->setHorizontalHeaderLabels(
      {QStringLiteral("Campo"), QStringLiteral("Condición"), QStringLiteral("Orden")});
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionResizeMode(ColCondicion, QHeaderView::Stretch);
  grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  for (int row = 0; row < setup_.fields.size(); ++row) {
    const QbeField& field = setup_.fields[row];
    auto* label = new QTableWidgetItem(field.label);
    // Without the editable flag the label stays fixed, although the edit triggers set above open
    // any cell that can be edited.
    label->setFlags(Qt::ItemIsEnabled);
    label->setToolTip(field.name);
    grid_->setItem(row, ColCampo, label);
    grid_->setItem(row, ColCondicion, new QTableWidgetItem);
    auto* direction = new QComboBox(grid_);
    direction->setObjectName(QStringLiteral("CmbOrden_") + field.name);
    direction->addItems(kDirections);
    grid_->setCellWidget(row, ColOrden, direction);
    // The captured row stays right because the grid gets its rows once, here, and none is moved or
    // removed later.
    Bind(direction, &QComboBox::currentIndexChanged, this,
         [this, row](int index) { DirectionChanged(row, index); });
  }
  layout->addWidget(grid_);

  orderLabel_ = new QLabel(this);
  orderLabel_->setObjectName(QStringLiteral("LblOrden"));
  layout->addWidget(orderLabel_);

  // Without a folder captions_ stays null; FillCaptions, Guardar and Cargar use it directly and so
  // need a folder.
  if (!setup_.folder.isEmpty()) {
    auto* saved = new QHBoxLayout;
    saved->addWidget(new QLabel(QStringLiteral("Consulta:"), this));
    captions_ = new QComboBox(this);
    captions_->setObjectName(QStringLiteral("CmbConsulta"));
    captions_->setEditable(true);
    // Keeps a typed caption out of the list, which FillCaptions fills from the folder's stored
    // queries.
    captions_->setInsertPolicy(QComboBox::NoInsert);
    saved->addWidget(captions_, 1);
    QPushButton* store = Button(QStringLiteral("BtnGuardar"), QStringLiteral("&Guardar"), this);
    saved->addWidget(store);
    layout->addLayout(saved);
    FillCaptions();
    // textActivated comes from a choice by the user, not from setCurrentText, so the code can show
    // a caption without loading its query.
    Bind(captions_, &QComboBox::textActivated, this, [this](const QString& c) { Cargar(c); });
    Bind(store, &QPushButton::clicked, this, [this] { Guardar(); });
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* run = Button(QStringLiteral("BtnEjecutar"), QStringLiteral("&Ejecutar"), this);
  run->setDefault(true);
  QPushButton* clear = Button(QStringLiteral("BtnLimpiar"), QStringLiteral("&Limpiar"), this);
  QPushButton* cancel = Button(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), this);
  buttons->addWidget(run);
  buttons->addWidget(clear);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  Bind(run, &QPushButton::clicked, this, [this] { Ejecutar(); });
  Bind(clear, &QPushButton::clicked, this, [this] { Limpiar(); });
  Bind(cancel, &QPushButton::clicked, this, [this] { reject(); });

  // Clearing first puts the mask in the date cells; the last search is then laid over it. The keys
  // go in by list order because DirectionChanged appends each new one at the end.
  Limpiar();
  for (auto it = setup_.typed.cbegin(); it != setup_.typed.cend(); ++it)
    SetTyped(it.key(), it.value());
  for (const QbeSortKey& key : setup_.order) SetDirection(key.field, key.descending ? 2 : 1);
  resize(560, 420);
}

// Ignores case and returns -1 for a field the dialog does not offer; callers test for that before
// touching the grid.
int TZSDBQbeDialog::RowOf(const QString& field) const {
  for (int row = 0; row < setup_.fields.size(); ++row)
    if (setup_.fields[row].name.compare(field, Qt::CaseInsensitive) == 0) return row;
  return -1;
}

// With alias "E", COD_EMPL becomes "E.COD_EMPL"; Cargar undoes this by cutting at the last dot.
QString TZSDBQbeDialog::ColumnOf(const QbeField& field) const {
  return setup_.alias.isEmpty() ? field.name : setup_.alias + u'.' + field.name;
}

QMap<QString, QString> TZSDBQbeDialog::Typed() const {
  QMap<QString, QString> typed;
  for (int row = 0; row < setup_.fields.size(); ++row) {
    const QbeField& field = setup_.fields[row];
    const QString text = grid_->item(row, ColCondicion)->text().trimmed();
    // A date cell that still shows just its mask counts as empty.
    if (text.isEmpty() || (IsDate(field) && text == QbeDateMask(setup_.options.dateFormat)))
      continue;
    typed.insert(field.name, text);
  }
  return typed;
}

QList<QbeCriterion> TZSDBQbeDialog::Criteria() const {
  QList<QbeCriterion> criteria;
  for (int row = 0; row < setup_.fields.size(); ++row) {
    const QbeField& field = setup_.fields[row];
    // A text that cannot be a condition raises here, which is how Guardar and Ejecutar stop before
    // they write or close.
    QbeCriterion criterion = QbeCriterionFor(
        field, ColumnOf(field), grid_->item(row, ColCondicion)->text(), setup_.options);
    if (!criterion.condition.isEmpty()) criteria.append(criterion);
  }
  return criteria;
}

void TZSDBQbeDialog::SetTyped(const QString& field, const QString& text) {
  const int row = RowOf(field);
  if (row >= 0) grid_->item(row, ColCondicion)->setText(text);
}

void TZSDBQbeDialog::SetDirection(const QString& field, int direction) {
  const int row = RowOf(field);
  if (row < 0) return;
  auto* combo = static_cast<QComboBox*>(grid_->cellWidget(row, ColOrden));
  // The combo signals only a real change of index. When it already stands at the direction asked
  // for, DirectionChanged is called directly; otherwise the signal set up in the constructor
  // reaches it.
  if (combo->currentIndex() == direction)
    DirectionChanged(row, direction);
  else
    combo->setCurrentIndex(direction);
}

void TZSDBQbeDialog::DirectionChanged(int row, int direction) {
  // While Limpiar resets the combos their signals are ignored, as it empties the whole key list
  // afterwards.
  if (loading_) return;
  const QString& name = setup_.fields[row].name;
  const auto at = std::find_if(order_.begin(), order_.end(),
                               [&](const QbeSortKey& key) { return key.field == name; });
  if (direction <= 0) {
    if (at != order_.end()) order_.erase(at);
  } else if (at != order_.end()) {
    // A key that changes direction keeps its place: with A ASC, B ASC, turning A to descending
    // gives A DESC, B ASC. Setting A to none and choosing it again puts it after B.
    at->descending = direction == 2;
  } else {
    order_.append({name, direction == 2});
  }
  ShowOrder();
}

void TZSDBQbeDialog::ShowOrder() {
  QStringList keys;
  for (const QbeSortKey& key : order_)
    keys << key.field + (key.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
  orderLabel_->setText(QStringLiteral("Orden: ") + keys.join(QStringLiteral(", ")));
}

void TZSDBQbeDialog::Limpiar() {
  {
    // The flag goes back to its former value at the end of this block, also if something raises
    // inside it.
    const QScopedValueRollback loading(loading_, true);
    for (int row = 0; row < setup_.fields.size(); ++row) {
      const QbeField& field = setup_.fields[row];
      grid_->item(row, ColCondicion)
          ->setText(IsDate(field) ? QbeDateMask(setup_.options.dateFormat) : QString());
      static_cast<QComboBox*>(grid_->cellWidget(row, ColOrden))->setCurrentIndex(0);
    }
  }
  order_.clear();
  ShowOrder();
}

void TZSDBQbeDialog::FillCaptions() {
  // Clearing an editable combo also empties its text, so what the user typed is kept and put back.
  const QString current = captions_->currentText();
  captions_->clear();
  captions_->addItems(KqbCaptions(setup_.folder));
  captions_->setCurrentText(current);
}

void TZSDBQbeDialog::Guardar() {
  const QString caption = captions_->currentText().trimmed();
  const QString path = KqbPath(setup_.folder, caption);
  KqbQuery query;
  // The criteria are built before the question and the write, so a condition that is refused
  // raises with the stored query untouched.
  for (const QbeCriterion& criterion : Criteria())
    query.conditions.append({criterion.column, criterion.value});
  query.order = order_;
  if (QFileInfo::exists(path) &&
      MessageBox(this,
                 QStringLiteral("La consulta \"%1\" ya existe. ¿Desea reemplazarla?").arg(caption),
                 TApplication::Instance().Title(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  WriteKqb(path, query);
  FillCaptions();
  captions_->setCurrentText(caption);
}

void TZSDBQbeDialog::Cargar(const QString& caption) {
  // Read before Limpiar, so a read that raises leaves the current search in the dialog.
  const KqbQuery query = ReadKqb(KqbPath(setup_.folder, caption));
  Limpiar();
  // A stored query may name fields this dialog does not offer (audit columns stored by an
  // auditor, a field since removed); running it without them would give more rows than it
  // stands for, so the user is told before running it.
  QStringList missing;
  for (const auto& [column, value] : query.conditions) {
    // Drops the alias, so a query stored under another alias still finds its fields: "E.COD_EMPL"
    // gives "COD_EMPL". Without a dot lastIndexOf gives -1 and the whole name is taken.
    const QString field = column.mid(column.lastIndexOf(u'.') + 1);
    if (RowOf(field) < 0)
      missing << field;
    else
      SetTyped(field, value);
  }
  for (const QbeSortKey& key : query.order) {
    if (RowOf(key.field) < 0)
      missing << key.field;
    else
      SetDirection(key.field, key.descending ? 2 : 1);
  }
  captions_->setCurrentText(caption);
  // A field used both in a condition and as a sort key would otherwise be named twice.
  missing.removeDuplicates();
  if (!missing.isEmpty())
    MessageBox(this,
               QStringLiteral("La consulta \"%1\" usa campos que no se pueden consultar aquí: %2. "
                              "Se cargó sin ellos.")
                   .arg(caption.trimmed(), missing.join(QStringLiteral(", "))),
               TApplication::Instance().Title(), MB_OK | MB_ICONWARNING);
}

void TZSDBQbeDialog::Ejecutar() {
  Criteria();  // refuses what cannot be a condition; the dialog stays open
  accept();
}

}  // namespace kit
