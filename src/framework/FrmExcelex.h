#pragma once
// TFrmExcelex: the column chooser of the Excel and desktop-database exports. The offered
// columns (CamposOfrecidos) are listed by display label in LstCdgDatos, with the field name
// as the item's code; the user moves them to LstCdgSeleccion, whose order is the order of the
// columns written. Moving (the four buttons, or a double click on a list) appends the items,
// with their codes, to the end of the other list and removes them from their own; the "one"
// buttons move the selected items in list order, the "all" buttons every item. On "&Aceptar"
// the chosen field names go to the export component, which writes the file; on "&Cerrar"
// nothing is written.

#include <QDialog>
#include <QString>
#include <QStringList>

namespace data {
class TDataSet;
}
namespace kit {
class TZsListCodigo;
class TscExcelExport;
class TZAccessExport;
}  // namespace kit
class QPushButton;
class QToolButton;

namespace framework {

class TFrmExcelex : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmExcelex(QWidget* owner = nullptr);

  // Column chooser for Excel ("Zentia HCM - Exportar Excel"), then the workbook (shown with
  // the desktop's application afterwards). False when the user closed it without exporting.
  bool PStGn_CamposExp(data::TDataSet& dataset, const QString& tipoUsuario);
  // Column chooser for the desktop database ("Zentia HCM - Exportar MS Access"; data fields
  // only), then the file chosen in the component's save dialog. False when cancelled.
  bool AccessExport(data::TDataSet& dataset, const QString& tipoUsuario);

  kit::TZsListCodigo* LstCdgDatos() const { return lstCdgDatos_; }
  kit::TZsListCodigo* LstCdgSeleccion() const { return lstCdgSeleccion_; }
  kit::TscExcelExport* scExcelExport1() const { return scExcelExport1_; }
  kit::TZAccessExport* ZAccessExport1() const { return zAccessExport1_; }
  const QString& FUsuario() const { return fUsuario_; }
  // The field names chosen, in the chosen order.
  QStringList Seleccion() const;

  // The moves, as the buttons do them.
  void SpdBttnAsociaUnoClick();
  void SpdBttnAsociaTodoClick();
  void SpdBttnDisponerUnoClick();
  void SpdBttnDisponerTodoClick();

 private:
  // Fills the offered list and shows the chooser; true on OK.
  bool Elegir(data::TDataSet& dataset, const QString& tipoUsuario, bool soloDatos);
  static void Mover(kit::TZsListCodigo& desde, kit::TZsListCodigo& hacia, bool todos);

  kit::TZsListCodigo* lstCdgDatos_ = nullptr;
  kit::TZsListCodigo* lstCdgSeleccion_ = nullptr;
  kit::TscExcelExport* scExcelExport1_ = nullptr;
  kit::TZAccessExport* zAccessExport1_ = nullptr;
  QString fUsuario_;
};

}  // namespace framework
