#pragma once
// TZLngDefi: the language texts of one program in its user's language, as the language
// store gives them: for a component (by its name) and one of its properties, the text to
// show. The window creates it at run time named "ZLngDefiZentia"; InicLanguage fills it and
// Traducir applies it (FrmCliAncestro.h).
//
// Properties, letter case ignored: "Caption" (a window's title, the text of a label, button,
// action or menu item, the title of a group box or menu, a field's display label), "Hint"
// (the tool tip), "DisplayLabel" (a field's), and any writable Qt property by its name
// ("text", "toolTip", "placeholderText" ...). A dataset's field is named as the dataset's
// name followed by the field name ("QryZaRadidCOD_EMPR").

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace kit {

class TZLngDefi : public QObject {
  Q_OBJECT

 public:
  // The name the window gives its language component.
  static constexpr const char* kName = "ZLngDefiZentia";

  explicit TZLngDefi(QObject* parent = nullptr);

  // The language code the texts are in ("ESP", "ENG" ...); empty before any was loaded.
  const QString& Idioma() const { return idioma_; }
  void SetIdioma(const QString& idioma) { idioma_ = idioma; }

  // Forgets every text.
  void Clear();
  // Keeps `text` for `property` of the component named `component` (a later one replaces it).
  void Add(const QString& component, const QString& property, const QString& text);
  // The text for `property` of `component`; nothing when there is none.
  std::optional<QString> Texto(const QString& component, const QString& property) const;
  // How many texts it holds.
  int Count() const;

  // Puts the texts on `root` and every object below it, by object name; a text whose
  // component or property is not there is passed over. Returns the texts applied.
  int Aplicar(QObject* root) const;

 private:
  struct Entry {
    QString property;
    QString text;
  };
  QString idioma_;
  QHash<QString, QList<Entry>> texts_;  // by lower-case component name
};

// Sets `property` of `object` to `text` as TZLngDefi reads property names; false when the
// object has no such property or refuses the value.
bool SetTextProperty(QObject* object, const QString& property, const QString& text);

}  // namespace kit
