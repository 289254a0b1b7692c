/*
 * Builds a dialog with a painted band on top, six read-only text labels and one button that closes
 * it. The constructor makes the labels empty, PGn_Acercade fills them and Valores reads them back.
 * The labels are the only place the values are kept, so the box can be filled again at any time.
 */
#include "platform/kit/FrmGnAcerc.h"

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/kit/HandlerGuard.h"

namespace kit {

namespace {

// The suite's brand: the name on a blue band.
class Brand : public QWidget {
 public:
  // The height is fixed while the width follows the dialog; the painting below takes its measures
  // from both.
  explicit Brand(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ImgZentia"));
    setFixedHeight(64);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    // Drawn one pixel inside the widget so that the smoothed edge is not cut off.
    p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    // At the fixed height of 64 the disc is 40 across, from 12 to 52, with a margin of 12 above
    // and below. The text starts at 40 + 24 = 64, which leaves 12 after the disc.
    const int d = height() - 24;
    p.drawEllipse(QRect(12, 12, d, d));
    QFont font = p.font();
    font.setBold(true);
    font.setPointSize(20);
    p.setFont(font);
    // Text is drawn with the pen, which was switched off for the shapes; without this line the
    // name would not appear.
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(d + 24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("ZENTIA HCM"));
  }
};

QLabel* Value(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // By default a label guesses whether its text is markup; plain text shows a value holding "<" or
  // "&" as it is.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

TFrmGnAcerc::TFrmGnAcerc(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FrmGnAcerc"));
  setWindowTitle(QStringLiteral("Acerca de Zentia"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new Brand(this));

  lblTitulo_ = Value(this, "LblTitulo");
  QFont bold = lblTitulo_->font();
  bold.setBold(true);
  lblTitulo_->setFont(bold);
  // A long title breaks into lines instead of widening the dialog.
  lblTitulo_->setWordWrap(true);
  layout->addWidget(lblTitulo_);

  auto* form = new QFormLayout;
  lblPrograma_ = Value(this, "LblPrograma");
  lblFechaHost_ = Value(this, "LblFechaHost");
  lblVersionHost_ = Value(this, "LblVersionHost");
  lblFechaServidor_ = Value(this, "LblFechaServidor");
  lblVersionServidor_ = Value(this, "LblVersionServidor");
  form->addRow(QStringLiteral("Programa:"), lblPrograma_);
  form->addRow(QStringLiteral("Fecha del cliente:"), lblFechaHost_);
  form->addRow(QStringLiteral("Versión del cliente:"), lblVersionHost_);
  form->addRow(QStringLiteral("Fecha del servidor:"), lblFechaServidor_);
  form->addRow(QStringLiteral("Versión del servidor:"), lblVersionServidor_);
  // The form is made without a parent; adding it here hands it to the dialog's layout, which then
  // owns it.
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
  ok->setObjectName(QStringLiteral("BtnAceptar"));
  // Lets Enter close the box.
  ok->setDefault(true);
  Bind(ok, &QPushButton::clicked, this, [this] { accept(); });
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  setMinimumWidth(380);
}

void TFrmGnAcerc::PGn_Acercade(const QString& titulo, const QString& programa,
                               const QString& fechaHost, const QString& versionHost,
                               const QString& fechaServidor, const QString& versionServidor) {
  lblTitulo_->setText(titulo);
  lblPrograma_->setText(programa);
  lblFechaHost_->setText(fechaHost);
  lblVersionHost_->setText(versionHost);
  lblFechaServidor_->setText(fechaServidor);
  lblVersionServidor_->setText(versionServidor);
}

QStringList TFrmGnAcerc::Valores() const {
  // This order must match the parameters of PGn_Acercade. Before the first fill it gives six empty
  // strings.
  return {lblTitulo_->text(),      lblPrograma_->text(),      lblFechaHost_->text(),
          lblVersionHost_->text(), lblFechaServidor_->text(), lblVersionServidor_->text()};
}

}  // namespace kit
