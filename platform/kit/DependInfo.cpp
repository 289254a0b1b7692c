/*
 * Walks the dynamic loader's list of objects in the process and shows their names in a modal
 * dialog that lives only for the call.
 */
#include "platform/kit/DependInfo.h"

#include <link.h>

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/kit/DialogParts.h"
#include "platform/kit/UserDialogs.h"

namespace kit {

QStringList LoadedLibraries() {
  QStringList libraries;
  // The callback is a plain C function pointer, so the lambda captures nothing and receives the
  // list through the void pointer.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* list = static_cast<QStringList*>(data);
        // The name can be null or empty, as it usually is for the main program; such entries are
        // left out.
        const QString name = QString::fromLocal8Bit(info->dlpi_name ? info->dlpi_name : "");
        if (!name.isEmpty() && !list->contains(name)) list->append(name);
        // Zero lets the walk go on; another value would end it.
        return 0;
      },
      &libraries);
  return libraries;
}

void verDlgDependInfo(QWidget* owner) {
  const QStringList libraries = LoadedLibraries();
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("DlgDependInfo"));
  dialog.setWindowTitle(QStringLiteral("Librerías Vinculadas"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* count = new QLabel(QStringLiteral("%1 librerías cargadas").arg(libraries.size()), &dialog);
  count->setObjectName(QStringLiteral("LblCantidad"));
  layout->addWidget(count);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("LstLibrerias"));
  list->addItems(libraries);
  layout->addWidget(list);
  AddDialogButtons(dialog, *layout, {{QDialogButtonBox::Close, "BtnCerrar", "&Cerrar"}});
  dialog.resize(560, 420);
  ShowModal(dialog);
}

}  // namespace kit
