#pragma once
// The user's rights as the server grants them at login: the rights text decoded into nine
// yes/no rights by user type, and the navigator shaped by them.

#include <QString>

namespace kit {
class TZNavegador;
}

namespace framework {

struct TDerechos {
  QString tipo;  // the type letter as found
  bool edicion = false, insercion = false, borrado = false, consulta = false, impresion = false;
  bool actualizaRegistro = false, actualizaGeneral = false, borraRegistro = false,
       borraGeneral = false;
  bool auditor = false;  // type "A": looks only, sees the audit columns

  // Whether the group delete menu is offered (one of its two logs is granted).
  bool BorradoEnGrupo() const;
  // Whether the group update menu is offered.
  bool ActualizacionEnGrupo() const;
};

// Decodes the rights text whose type letter stands at `posicionTipo`, one "S"/"N" letter per
// right after it: edit, insert, delete, query, print, update-record, update-general,
// delete-record, delete-general. "C" takes all nine from the text; "D" grants the record
// rights and takes the group rights from the text; "A" may query and print only; any other
// letter gets nothing. A "C" text missing any letter, or a text too short to hold the
// letter, grants nothing. Query "N" also takes edit and print away.
TDerechos DecodificarDerechos(const QString& texto, int posicionTipo);

// Applies the edit, insert, delete and query rights to a navigator, its data source and
// its dataset: query "N" hides First, Prior, Next and Last; edit "N" turns the data source's
// automatic edit off and hides Edit; insert "N" hides Insert; delete "N" hides Delete; the
// three all "N" hide Post and Cancel and make the dataset read-only.
void AplicarDerechosNavegador(kit::TZNavegador& navegador, const TDerechos& derechos);

}  // namespace framework
