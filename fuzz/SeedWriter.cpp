// Writes the seed inputs of the protocol, data-packet and prepared-report fuzz targets: a few
// messages of each kind, as the protocol suite builds them, encoded by the codec; packets saved
// by a client dataset as the data suite fills it; a prepared report as the report suite's. Run once when the message layout
// changes: fuzz_seed_writer <fuzz/corpus folder>.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/preview/PreparedFile.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variants.h"
#include "protocol/Codec.h"

using namespace protocol;

namespace {

// Missing parent folders are created first, and a file of the same name is replaced. A failed open
// or a short write ends the program with status 1, so callers need no check; seeds written earlier
// stay on disk.
void Write(const QString& folder, const QString& name, const QByteArray& bytes) {
  QDir().mkpath(folder);
  QFile file(folder + u'/' + name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    std::exit(1);
  }
}

QVariant Date(int y, int m, int d) { return QVariant::fromValue(rtl::EncodeDate(y, m, d)); }

// Rows as read, then one modified, one deleted and one inserted: every row state.
QByteArray Packet(bool withChanges) {
  data::TClientDataSet ds;
  ds.setObjectName("CdsSemilla");
  data::TFieldDefs& defs = ds.FieldDefs();
  defs.Add("COD_EMPR", data::ftSmallint, 0, true);
  defs.Add("NRO_CONT", data::ftFixedChar, 8);
  defs.Add("ACT_HORA", data::ftDateTime);
  defs.Add("FEC_PROC", data::ftDate);
  defs.Add("NUM_CUOT", data::ftFloat);
  defs.Add("ACTIVO", data::ftBoolean);
  defs.Add("NOTA", data::ftMemo);
  defs.Add("FOTO", data::ftGraphic);
  defs.Add("COD_EMPL", data::ftLargeint);
  // The definitions above must be complete before this call. AppendRecord then takes its values in
  // their order, nine to a row.
  ds.CreateDataSet();
  // The picture bytes are given their length, 3, because they begin with a zero byte, where a
  // plain C string would end.
  ds.AppendRecord({1, "C-001", QVariant::fromValue(rtl::EncodeDateTime(2026, 12, 22, 10, 15, 30, 250)),
                   Date(2026, 12, 22), 2.5, true, QString("línea 1\nlínea 2 <&>\""),
                   QByteArray("\x00\xff\x10", 3), qint64(79123456789)});
  // In Delphi's dates 30 December 1899 is day zero, so this one falls on the negative side; -0.1
  // has no exact binary form.
  ds.AppendRecord({2, "C-002", Date(1899, 12, 29), rtl::Null(), -0.1, false, rtl::Null(),
                   rtl::Null(), rtl::Null()});
  // Makes the two appended rows the base data; otherwise they would still stand in the change log
  // as inserts.
  ds.MergeChangeLog();
  if (withChanges) {
    // Row 1 loses its 2.5, row 2 is deleted, and a new row gets only company 4.
    ds.First();
    ds.Edit();
    ds.FieldByName("NUM_CUOT")->Clear();
    ds.Post();
    ds.Next();
    ds.Delete();
    ds.Append();
    ds.FieldByName("COD_EMPR")->SetAsInteger(4);
    ds.Post();
  }
  return ds.SaveToBytes();
}

// Two pages with every kind of item and style, an outline entry and an error message.
QByteArray Prepared() {
  report::PreparedReport r;
  // 279.4 x 215.9 mm is 11 x 8.5 inches, which at 96 pixels an inch gives the 1056 x 816 of the
  // pages below. Change both together.
  r.paperWidthMm = 279.4;
  r.paperHeightMm = 215.9;
  r.orientation = report::Orientation::Landscape;
  r.leftMarginMm = 12.5;
  report::TextStyle bold;
  bold.font.bold = true;
  bold.font.color = QColor(10, 20, 30);
  bold.hAlign = report::HAlign::Right;
  bold.vAlign = report::VAlign::Center;
  bold.html = true;
  // The report holds the styles, pens and images, and page items refer to them by index, so they
  // are registered before the loop and shared by both pages.
  const uint16_t plain = r.TextStyleIndex(report::TextStyle{}), strong = r.TextStyleIndex(bold);
  report::BoxStyle box;
  box.fill = QColor(192, 192, 192);
  box.frame.sides = report::FrameTop | report::FrameBottom;
  box.frame.style = Qt::DashLine;
  const uint16_t boxStyle = r.BoxStyleIndex(box);
  const uint16_t pen = r.PenIndex(report::LinePen{QColor(Qt::red), 2, Qt::DotLine});
  QImage logo(8, 4, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels; filling it keeps the seed the same from run to run.
  logo.fill(QColor(0, 0, 255));
  const uint32_t image = r.ImageIndex(logo);
  for (int p = 0; p < 2; ++p) {
    report::PreparedPage page(1056, 816);
    page.AddText(QRectF(10, 10, 200, 20), QStringLiteral("Página %1 — ñandú").arg(p + 1), strong);
    page.AddText(QRectF(10, 40, 200, 20), QString(), plain);
    page.AddRect(QRectF(5, 5, 300, 60), boxStyle);
    page.AddLine(QPointF(10, 100), QPointF(500, 100), pen);
    page.AddImage(QRectF(400, 10, 80, 40), image, report::kImageKeepAspect | report::kImageCenter);
    r.pages.push_back(std::move(page));
  }
  r.outline.push_back({QStringLiteral("Empresa 1"), 1, 33.5});
  r.AddError(QStringLiteral("Memo3: [X]: no existe"));
  return report::SavePrepared(r);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_writer <corpus folder>\n");
    return 2;
  }
  const QString requests = QString::fromLocal8Bit(argv[1]) + "/protocol_request";
  const QString responses = QString::fromLocal8Bit(argv[1]) + "/protocol_response";
  const QString packets = QString::fromLocal8Bit(argv[1]) + "/data_packet";
  // A fixed token keeps the output repeatable. The login response hands it out and the requests
  // after the login carry it.
  const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");

  // The token is left empty here, as a login comes before there is a session.
  Write(requests, "login", EncodeRequest({{}, LoginRequest{{"JPEREZ", "Zentia.2026", "1", "D"}}}));
  Write(requests, "open",
        EncodeRequest({token, OpenRequest{"DspNmDesdo",
                                          "SELECT * FROM NM_DESDO WHERE COD_EMPR = :EMPR",
                                          {{"EMPR", FieldType::SmallInt, 1},
                                           {"DESDE", FieldType::DateTime, Date(2026, 1, 1)}}}}));
  ApplyRequest apply{"DspNmDesdo", "NM_DESDO",
                     {{"COD_EMPR", FieldType::SmallInt, true, true, true},
                      {"NUM_CUOT", FieldType::Float, true, false, false},
                      {"NOTA", FieldType::Memo, true, false, false}},
                     {}};
  // A row carries its old values, its new values and a flag for each column. An insert has no old
  // values and a delete no new ones. In the modify, company stays 1 and is flagged false, while
  // 2.0 to 4.0 and null to a text are flagged true.
  apply.rows.append({ChangeKind::Insert, {}, {1, 3.0, "nueva"}, {true, true, true}});
  apply.rows.append({ChangeKind::Modify, {1, 2.0, rtl::Null()}, {1, 4.0, "otra"}, {false, true, true}});
  apply.rows.append({ChangeKind::Delete, {2, 1.0, QVariant()}, {}, {}});
  Write(requests, "apply", EncodeRequest({token, apply}));
  // The integer is -(2^53 + 1), which a double cannot hold: a codec passing it through one would
  // lose the last unit.
  Write(requests, "call",
        EncodeRequest({token, CallRequest{"FechaServidor",
                                          {qint64(-9007199254740993LL), QByteArray("\x00\xff", 2),
                                           QVariantList{true, 1.5, Date(1899, 12, 30)}}}}));

  LoginResponse login{0, {"JPEREZ", "D", 1}, {}, token};
  Write(responses, "login", EncodeResponse({true, {}, {}, login}));
  RowSet rows;
  rows.columns = {{"COD_EMPR", FieldType::SmallInt, 0},
                  {"NRO_CONT", FieldType::FixedChar, 8},
                  {"FEC_PROC", FieldType::DateTime, 0},
                  {"FOTO", FieldType::Graphic, 0}};
  // Values follow the column order. The second row sets an empty text beside nulls, two values the
  // encoding has to keep apart.
  rows.rows = {{1, "C-001", Date(2026, 12, 22), QByteArray("\x89PNG", 4)},
               {2, "", rtl::Null(), rtl::Null()}};
  Write(responses, "open", EncodeResponse({true, {}, {}, OpenResponse{rows}}));
  Write(responses, "apply", EncodeResponse({true, {}, {}, ApplyResponse{2, 1, "clave duplicada"}}));
  // 1 shifted by 40 is 1099511627776, too large for 32 bits, so it needs the wide integer form.
  Write(responses, "call",
        EncodeResponse({true, {}, {}, CallResponse{Date(2026, 12, 26), {qint64(1) << 40, "texto"}}}));
  Write(responses, "failure",
        EncodeResponse(Response::Failure(kSessionExpiredClass, "La sesión ha vencido.")));
  // Both packets start from the same two rows; the second also carries the edit, the delete and
  // the insert.
  Write(packets, "rows", Packet(false));
  Write(packets, "change-log", Packet(true));
  Write(QString::fromLocal8Bit(argv[1]) + "/prepared_report", "two-pages.zprp", Prepared());
  return 0;
}
