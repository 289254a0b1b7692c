#pragma once
// TZNavegador: the kit's navigator, a row of TNavButton buttons that move through and edit the
// dataset behind its data source: First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel,
// and one additional button whose caption, glyph and click the window gives. Each button is
// enabled only when its action makes sense (no First/Prior at the first row, no Post unless
// editing ...); a refused action (a Before handler aborting it) beeps while Sound is on.
// Delete asks nothing: the dataset's BeforeDelete asks when the window wants a question.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>

#include "platform/data/DataSource.h"

class QHBoxLayout;

namespace kit {

enum TNavigateBtn {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbAdicional,  // the additional button, outside the visible-button set
};

inline constexpr int kNavButtonCount = 9;

// A set of the nine navigator buttons.
class TNavButtonSet {
 public:
  constexpr TNavButtonSet() = default;
  constexpr TNavButtonSet(std::initializer_list<TNavigateBtn> buttons) {
    for (TNavigateBtn b : buttons) bits_ |= Bit(b);
  }
  // All nine buttons.
  static constexpr TNavButtonSet All() { return FromBits((1u << kNavButtonCount) - 1); }
  constexpr bool Contains(TNavigateBtn b) const { return bits_ & Bit(b); }
  constexpr TNavButtonSet operator+(TNavButtonSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr TNavButtonSet operator-(TNavButtonSet o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr TNavButtonSet operator*(TNavButtonSet o) const { return FromBits(bits_ & o.bits_); }
  constexpr bool operator==(const TNavButtonSet&) const = default;
  constexpr unsigned Bits() const { return bits_; }

 private:
  static constexpr unsigned Bit(TNavigateBtn b) {
    return b >= 0 && b < kNavButtonCount ? 1u << b : 0u;
  }
  static constexpr TNavButtonSet FromBits(unsigned bits) {
    TNavButtonSet s;
    s.bits_ = bits & ((1u << kNavButtonCount) - 1);
    return s;
  }
  unsigned bits_ = 0;
};

// The kit's twelve default navigator hints, by button: first, prior, next, last, insert,
// delete, edit, post, cancel, refresh, apply updates, cancel updates.
const QStringList& BtnHintOpcion();

// The objectName of a navigator button ("nbFirst" ... "nbCancel", "nbAdicional").
QString NavButtonName(TNavigateBtn button);

// What the navigator's buttons depend on.
struct TNavigatorState {
  bool enabled = true;     // the navigator itself
  bool active = false;     // the dataset is open
  bool bof = true;         // at the first row
  bool eof = true;         // at the last row
  bool canModify = false;  // the dataset can be modified
  bool editing = false;    // the dataset is editing or inserting
};

// Which of the nine buttons are enabled in `state`, by TNavigateBtn.
std::array<bool, kNavButtonCount> NavButtonsEnabled(const TNavigatorState& state);

// One button of a navigator (also the additional one).
class TNavButton : public QToolButton {
  Q_OBJECT

 public:
  TNavButton(TNavigateBtn index, QWidget* parent);
  TNavigateBtn Index() const { return index_; }
  // Runs on a click, after the navigator's own action.
  std::function<void()> OnClick;

 private:
  TNavigateBtn index_;
};

class TZNavegador : public QWidget, public data::TDataSourceListener {
  Q_OBJECT

 public:
  explicit TZNavegador(QWidget* parent = nullptr);
  ~TZNavegador() override;

  data::TDataSource* DataSource() const { return source_; }
  void SetDataSource(data::TDataSource* source);
  // The buttons shown (all nine until set).
  TNavButtonSet VisibleButtons() const { return visible_; }
  void SetVisibleButtons(TNavButtonSet buttons);
  // The buttons' hints by TNavigateBtn; a button with no hint here shows BtnHintOpcion's.
  const QStringList& Hints() const { return hints_; }
  void SetHints(const QStringList& hints);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  // Whether a refused action beeps.
  bool Sound() const { return sound_; }
  void SetSound(bool on) { sound_ = on; }

  // The button for `button` (nbAdicional: the additional one).
  TNavButton* Button(TNavigateBtn button) const;
  // The additional button: hidden until it has a caption or a glyph; its enabled state is
  // the window's alone.
  TNavButton* AdditionalButton() const { return Button(nbAdicional); }
  void SetAdditionalCaption(const QString& caption);
  // The additional button's glyph, by glyph name (see Glyphs.h).
  void SetAdditionalGlyph(const QString& glyphName);
  void SetAdditionalHint(const QString& hint);

  // Runs `button`'s action as a click does.
  void BtnClick(TNavigateBtn button);
  // Before a button's action (an exception cancels it) and after it.
  std::function<void(TNavigateBtn)> BeforeAction;
  std::function<void(TNavigateBtn)> OnClick;

  void ActiveChanged(data::TDataSource&) override { UpdateButtons(); }
  void DataSetChanged(data::TDataSource&) override { UpdateButtons(); }
  void DataSetScrolled(data::TDataSource&) override { UpdateButtons(); }
  void RecordChanged(data::TDataSource&, data::TField*) override { UpdateButtons(); }
  void StateChanged(data::TDataSource&) override { UpdateButtons(); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Clicked(TNavigateBtn button);
  void UpdateButtons();
  void UpdateHints();
  void UpdateAdditional();

  QPointer<data::TDataSource> source_;
  std::array<TNavButton*, kNavButtonCount + 1> buttons_{};
  TNavButtonSet visible_ = TNavButtonSet::All();
  QStringList hints_;
  QString additionalGlyph_;
  int tag_ = 0;
  bool sound_ = true;
};

}  // namespace kit
