/*
 * Drives a dataset through a row of nine record buttons and offers a tenth for the window's own
 * use. The widget listens to its data source, and the notifications lead to UpdateButtons, which
 * sums up the dataset in a TNavigatorState and lets NavButtonsEnabled decide from that alone. A
 * click passes through Clicked to BtnClick, which runs BeforeAction, the dataset call, the
 * button's own OnClick and then the navigator's OnClick. Name tables, hints and buttons_ are
 * indexed by TNavigateBtn, so a change to that enum's order must be repeated in them.
 */
#include "platform/kit/ZNavegador.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>

#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"

namespace kit {

namespace {

const char* const kNames[] = {"nbFirst",  "nbPrior", "nbNext", "nbLast",   "nbInsert",
                              "nbDelete", "nbEdit",  "nbPost", "nbCancel", "nbAdicional"};
// Has nine entries against the ten of kNames, because the additional button gets its glyph from
// SetAdditionalGlyph.
const char* const kGlyphNames[] = {"DBN_FIRST",  "DBN_PRIOR", "DBN_NEXT", "DBN_LAST",  "DBN_INSERT",
                                   "DBN_DELETE", "DBN_EDIT",  "DBN_POST", "DBN_CANCEL"};

}  // namespace

const QStringList& BtnHintOpcion() {
  static const QStringList hints{
      QStringLiteral("Primer Registro"),    QStringLiteral("Registro Anterior"),
      QStringLiteral("Registro Siguiente"), QStringLiteral("Último Registro"),
      QStringLiteral("Insertar Registro"),  QStringLiteral("Eliminar Registro"),
      QStringLiteral("Editar Registro"),    QStringLiteral("Grabar Registro"),
      QStringLiteral("Cancelar Edición"),   QStringLiteral("Refrescar Datos"),
      QStringLiteral("Aplicar Cambios"),    QStringLiteral("Cancelar Cambios")};
  return hints;
}

QString NavButtonName(TNavigateBtn button) {
  return button >= nbFirst && button <= nbAdicional ? QString::fromLatin1(kNames[button])
                                                    : QString();
}

// On an open, modifiable dataset with bof true, eof false and no edit under way, Next, Last,
// Insert, Delete and Edit are on, while First, Prior, Post and Cancel are off.
std::array<bool, kNavButtonCount> NavButtonsEnabled(const TNavigatorState& s) {
  const bool on = s.enabled && s.active;
  const bool up = on && !s.bof, down = on && !s.eof, modify = on && s.canModify;
  std::array<bool, kNavButtonCount> e{};
  e[nbFirst] = e[nbPrior] = up;
  e[nbNext] = e[nbLast] = down;
  e[nbInsert] = modify;
  // Bof and eof both true is taken to mean that there is no row to delete.
  e[nbDelete] = modify && !(s.bof && s.eof);
  e[nbEdit] = modify && !s.editing;
  e[nbPost] = e[nbCancel] = modify && s.editing;
  return e;
}

TNavButton::TNavButton(TNavigateBtn index, QWidget* parent) : QToolButton(parent), index_(index) {
  setObjectName(NavButtonName(index));
  setAutoRaise(false);
  // A click leaves the keyboard focus where it was, so the control being typed in gets no
  // focus-out event from it.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setIconSize(QSize(16, 16));
}

TZNavegador::TZNavegador(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The bound is inclusive: index 9 equals nbAdicional and makes the tenth button, which has no
  // entry in kGlyphNames.
  for (int i = 0; i <= kNavButtonCount; ++i) {
    const auto index = TNavigateBtn(i);
    auto* button = new TNavButton(index, this);
    if (i < kNavButtonCount) button->setIcon(GlyphIcon(QString::fromLatin1(kGlyphNames[i])));
    buttons_[size_t(i)] = button;
    layout->addWidget(button);
    Bind(button, &QToolButton::clicked, this, [this, index] { Clicked(index); });
  }
  resize(kNavButtonCount * 25, 25);
  // These three use the pointers in buttons_, so they must follow the loop that fills it.
  UpdateHints();
  UpdateAdditional();
  UpdateButtons();
}

TZNavegador::~TZNavegador() {
  // source_ is a QPointer and reads as null if the data source was destroyed first; otherwise the
  // source would keep a pointer to a dead listener.
  if (source_) source_->RemoveListener(this);
}

void TZNavegador::SetDataSource(data::TDataSource* source) {
  // Setting the same source again returns here, so the navigator is not registered with it twice.
  if (source_ == source) return;
  if (source_) source_->RemoveListener(this);
  source_ = source;
  if (source_) source_->AddListener(this);
  UpdateButtons();
}

void TZNavegador::SetVisibleButtons(TNavButtonSet buttons) {
  visible_ = buttons;
  for (int i = 0; i < kNavButtonCount; ++i)
    buttons_[size_t(i)]->setVisible(visible_.Contains(TNavigateBtn(i)));
}

void TZNavegador::SetHints(const QStringList& hints) {
  hints_ = hints;
  UpdateHints();
}

void TZNavegador::UpdateHints() {
  for (int i = 0; i < kNavButtonCount; ++i) {
    // value() gives an empty string past the end of the list, so a list of two hints changes First
    // and Prior and leaves the other seven on their defaults.
    const QString hint = hints_.value(i);
    buttons_[size_t(i)]->setToolTip(hint.isEmpty() ? BtnHintOpcion().value(i) : hint);
  }
}

TNavButton* TZNavegador::Button(TNavigateBtn button) const {
  return button >= nbFirst && button <= nbAdicional ? buttons_[size_t(button)] : nullptr;
}

void TZNavegador::SetAdditionalCaption(const QString& caption) {
  AdditionalButton()->setText(caption);
  UpdateAdditional();
}

void TZNavegador::SetAdditionalGlyph(const QString& glyphName) {
  additionalGlyph_ = glyphName;
  AdditionalButton()->setIcon(GlyphIcon(glyphName));
  UpdateAdditional();
}

void TZNavegador::SetAdditionalHint(const QString& hint) { AdditionalButton()->setToolTip(hint); }

void TZNavegador::UpdateAdditional() {
  TNavButton* b = AdditionalButton();
  const bool hasText = !b->text().isEmpty(), hasIcon = !b->icon().isNull();
  b->setToolButtonStyle(hasText && hasIcon ? Qt::ToolButtonTextBesideIcon
                        : hasText          ? Qt::ToolButtonTextOnly
                                           : Qt::ToolButtonIconOnly);
  b->setVisible(hasText || hasIcon);
}

void TZNavegador::UpdateButtons() {
  TNavigatorState state;
  state.enabled = isEnabled();
  const data::TDataSet* ds = source_ ? source_->DataSet() : nullptr;
  // Without an open dataset and an enabled source the state keeps active at false, which turns the
  // nine buttons off, and the dataset is not asked for its position.
  if (ds && ds->Active() && source_->Enabled()) {
    state.active = true;
    state.bof = ds->Bof();
    state.eof = ds->Eof();
    state.canModify = ds->CanModify();
    state.editing = ds->State() == data::dsEdit || ds->State() == data::dsInsert;
  }
  const auto enabled = NavButtonsEnabled(state);
  for (int i = 0; i < kNavButtonCount; ++i) buttons_[size_t(i)]->setEnabled(enabled[size_t(i)]);
}

void TZNavegador::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // UpdateButtons disables the buttons explicitly while the navigator is disabled, so they would
  // stay off after it is enabled again unless their state were worked out anew. The event also
  // arrives when a parent widget causes the change.
  if (event->type() == QEvent::EnabledChange) UpdateButtons();
}

void TZNavegador::BtnClick(TNavigateBtn button) {
  data::TDataSet* ds = source_ ? source_->DataSet() : nullptr;
  // Lets the additional button work without a dataset. For the other nine, ds is non-null and open
  // when BeforeAction is called.
  if (button != nbAdicional && (!ds || !ds->Active())) return;
  // An exception thrown here or by the dataset call below leaves the method at once, so neither
  // OnClick runs after a refused action.
  if (BeforeAction) BeforeAction(button);
  switch (button) {
    case nbFirst:
      ds->First();
      break;
    case nbPrior:
      ds->Prior();
      break;
    case nbNext:
      ds->Next();
      break;
    case nbLast:
      ds->Last();
      break;
    case nbInsert:
      ds->Insert();
      break;
    case nbDelete:
      ds->Delete();
      break;
    case nbEdit:
      ds->Edit();
      break;
    case nbPost:
      ds->Post();
      break;
    case nbCancel:
      ds->Cancel();
      break;
    case nbAdicional:
      break;
  }
  if (TNavButton* b = Button(button); b && b->OnClick) b->OnClick();
  if (OnClick) OnClick(button);
}

// The beep belongs to clicks: code that calls BtnClick directly gets the exception without the
// sound.
void TZNavegador::Clicked(TNavigateBtn button) {
  try {
    BtnClick(button);
  } catch (...) {
    if (sound_) QApplication::beep();
    throw;  // shown (or, for an abort, dropped) by the guard around the click
  }
}

}  // namespace kit
