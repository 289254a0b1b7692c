/*
 * Calls the note, attachment and change-log methods of the server through logged-in sessions and
 * checks both the reply and the rows left in the tables. A test sets a user's rights, logs in for
 * a token and passes it with an input list to one helper, which sends the call and hands back
 * result, output and error. What was really stored is then read through separate queries that do
 * not go through the session. One table of cases covers the refusals, single tests follow the life
 * of notes, files, log entries and language texts, and a last fixture checks company separation on
 * PostgreSQL.
 */
#include "server/KitStores.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "platform/rtl/DateTime.h"
#include "tests/server/RightsFixture.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestClock.h"

namespace {

using namespace servertest;

// A deduction row of company `company`, named as the notes name it.
QVariantList NoteOf(int company, const QString& text = QString(), int number = -1) {
  // The list grows with the method called: three items to read or count notes, a number as the
  // fourth to delete, and a text as the fifth to save. NoteOf(1, QString(), 2) thus gives four
  // items and NoteOf(1, "Primera", 0) five.
  QVariantList input{QStringLiteral("frmZaRadid"),
                     QVariantList{QStringLiteral("COD_EMPR"), QStringLiteral("COD_EMPL")},
                     QVariantList{qint64(company), 1001.0}};
  // Number 0 is sent and asks for a new note; only a negative number leaves the item out. A text
  // passed without a number would land in the number's place.
  if (number >= 0) input.append(qint64(number));
  // Tests for null, not for empty, so a blank text still reaches the server and can be refused
  // there.
  if (!text.isNull()) input.append(text);
  return input;
}

// A deduction row of company `company` as the attachments name it, with `more` after.
QVariantList FileOf(int company, QVariantList more = {}) {
  // The table and the key values come before whatever the method adds: name, type and bytes to
  // attach, or the attachment's number to read or remove. The blanks after C-1 make the key look
  // like a padded fixed-width value.
  return QVariantList{qint64(company), QStringLiteral("NM_DESDO"),
                      QVariantList{qint64(company), 1001.0, QStringLiteral("C-1    ")}} +
         more;
}

// Sessions of users whose rights in the program are set before they log in.
class KitStoresTest : public ServerTest {
 protected:
  // Each call rewrites the user's rights before logging in, so a test can choose them letter by
  // letter. Tests that call Token directly use the rights the user already has.
  QString TokenWith(const char* letters, const QString& user = QStringLiteral("MLOPEZ")) {
    SetProgramRights(Check(), user, kProgram, letters);
    return Token(user);
  }
  // Calls a store method; the result, with the output and error left in `r`.
  int Store(const QString& token, const char* method, const QVariantList& input,
            protocol::CallResponse* out = nullptr) {
    // The three arguments are input, output and error; the server fills the last two, and tests
    // read them as args[1] and args[2].
    const protocol::CallResponse r =
        Called(Call(token, QString::fromLatin1(method), {input, QVariant(), QString()}));
    // Copied before the size check, so a test can still look at a reply that has the wrong shape.
    if (out) *out = r;
    // A reply without exactly three arguments gives -1, which matches neither 0 (done) nor 1
    // (refused), so a broken call cannot pass as an expected refusal.
    return r.args.size() == 3 ? r.result.toInt() : -1;
  }
  // Row counts of notes, attachments and log entries in one string, such as "2/0/1", so that one
  // comparison covers all three tables.
  QString Stores() {
    return Scalar(
               "SELECT (SELECT COUNT(*) FROM GN_NOTAS) || '/' || (SELECT COUNT(*) FROM "
               "GN_ADJUN) || '/' || (SELECT COUNT(*) FROM GN_LOGDS)")
        .toString();
  }
};

// One call and its expected outcome; the name becomes part of the test's name and is what a
// failure prints.
struct RuleCase {
  const char* name;
  // One S or N per right. The cases show which position counts: the fourth is needed to read or
  // save notes, either of the first two is enough to attach, and the third is needed to remove an
  // attachment.
  const char* letters;  // MLOPEZ's rights in the program (companies 1 and 2)
  const char* method;
  QVariantList input;
  const char* refusal;  // part of the reason, or null when the method writes or reads
};
std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

// WithParamInterface adds only the parameter, since KitStoresTest already brings the test base;
// TestWithParam would bring a second one.
class StoreRules : public KitStoresTest, public ::testing::WithParamInterface<RuleCase> {};

// The stores follow the session's rights and companies, not the program's write rights;
// a refusal is result 1 with the reason and changes nothing.
TEST_P(StoreRules, FollowTheSessionsRightsAndCompanies) {
  const RuleCase& c = GetParam();
  const QString token = TokenWith(c.letters);
  // Taken after the login and just before the call, so any difference in the counts comes from the
  // call itself.
  const QString before = Stores();
  protocol::CallResponse r;
  const int result = Store(token, c.method, c.input, &r);
  // value(2) gives an empty variant when the reply is short, where an index would fail; the result
  // check then reports the problem.
  const QString error = r.args.value(2).toString();
  if (c.refusal) {
    EXPECT_EQ(result, 1);
    // Only part of the reason is compared, and it is read as UTF-8 because several reasons carry
    // accents.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
    EXPECT_EQ(Stores(), before);
  } else {
    EXPECT_EQ(result, 0) << error.toStdString();
  }
}

// Content shared by the attach cases, which look at rights, company and name and not at the bytes.
const QByteArray kBytes("%PDF-1.4 contenido");

// Each refused case is meant to break one rule. The foreign-company cases hold the rights the
// method needs, so only the company can refuse them. The size cases go one past the limit: 65536
// characters against 65535, and kMaxAttachmentBytes + 1. The name "../" has nothing left once its
// path is dropped. In the last log case the first entry names company 1 and is valid; the second
// names company 3 under a lowercase key, and the unchanged counts show that neither was written.
INSTANTIATE_TEST_SUITE_P(
    KitStores, StoreRules,
    ::testing::Values(
        RuleCase{"note_without_any_write_right", "NNNSNNNNN", "NotasGuardar",
                 NoteOf(1, "Revisar cuotas", 0), nullptr},
        RuleCase{"note_needs_browse_right", "SSSNSNNNN", "NotasGuardar",
                 NoteOf(1, "Revisar cuotas", 0), "no tiene permiso para consultar"},
        RuleCase{"note_read_needs_browse_right", "SSSNSNNNN", "NotasConsultar", NoteOf(1),
                 "no tiene permiso para consultar"},
        RuleCase{"note_of_a_foreign_company", "SSSSSNNNN", "NotasGuardar",
                 NoteOf(3, "Revisar cuotas", 0), "no tiene acceso a la empresa"},
        RuleCase{"note_count_of_a_foreign_company", "SSSSSNNNN", "NotasContar", NoteOf(3),
                 "no tiene acceso a la empresa"},
        RuleCase{"empty_note", "SSSSSNNNN", "NotasGuardar", NoteOf(1, "  ", 0), "vacía"},
        RuleCase{"note_too_long", "SSSSSNNNN", "NotasGuardar", NoteOf(1, QString(65536, u'x'), 0),
                 "supera los 65535 caracteres"},
        RuleCase{"note_with_a_bad_field_name", "SSSSSNNNN", "NotasGuardar",
                 QVariantList{"frmZaRadid", QVariantList{"COD_EMPL = 1 OR 1"}, QVariantList{1},
                              qint64(0), "x"},
                 "no es un nombre de campo válido"},
        RuleCase{"fields_and_values_differ", "SSSSSNNNN", "NotasContar",
                 QVariantList{"frmZaRadid", QVariantList{"COD_EMPL"}, QVariantList{1, 2}},
                 "tantos campos como valores"},
        RuleCase{"attach_with_edit_only", "SNNSNNNNN", "AdjuntosAgregar",
                 FileOf(1, {"a.pdf", "application/pdf", kBytes}), nullptr},
        RuleCase{"attach_with_insert_only", "NSNSNNNNN", "AdjuntosAgregar",
                 FileOf(1, {"a.pdf", "application/pdf", kBytes}), nullptr},
        RuleCase{"attach_without_insert_or_edit", "NNSSSSSSS", "AdjuntosAgregar",
                 FileOf(1, {"a.pdf", "application/pdf", kBytes}), "adjuntar archivos"},
        RuleCase{"attach_to_a_foreign_company", "SSSSSNNNN", "AdjuntosAgregar",
                 FileOf(3, {"a.pdf", "application/pdf", kBytes}), "no tiene acceso a la empresa 3"},
        RuleCase{"attach_too_large", "SSSSSNNNN", "AdjuntosAgregar",
                 FileOf(1, {"a.bin", "", QByteArray(server::kMaxAttachmentBytes + 1, 'x')}),
                 "tamaño máximo"},
        RuleCase{"attach_without_a_name", "SSSSSNNNN", "AdjuntosAgregar",
                 FileOf(1, {"../", "", kBytes}), "Falta el nombre"},
        RuleCase{"list_needs_browse_right", "SSSNSNNNN", "AdjuntosConsultar", FileOf(1),
                 "no tiene permiso para consultar"},
        RuleCase{"remove_needs_delete_right", "SSNSSSSSS", "AdjuntosEliminar",
                 FileOf(1, {qint64(1)}), "eliminar archivos adjuntos"},
        // A list of one list: the inner list is wrapped in a QVariant, or clang reads the
        // braces as a copy of it.
        RuleCase{
            "log_operation_unknown", "NNNNNNNNN", "LogDatasetsRegistrar",
            QVariantList{QVariant(QVariantList{"QryZaRadid", "NM_DESDO", "X", "{}", "{}", "{}"})},
            "no es I, M ni B"},
        RuleCase{"log_entry_incomplete", "NNNNNNNNN", "LogDatasetsRegistrar",
                 QVariantList{QVariant(QVariantList{"QryZaRadid", "NM_DESDO", "I"})},
                 "Cada cambio"},
        RuleCase{
            "log_of_a_foreign_company", "SSSSSNNNN", "LogDatasetsRegistrar",
            QVariantList{
                QVariantList{"QryZaRadid", "NM_DESDO", "I", "{\"COD_EMPR\":1}", QVariant(), "{}"},
                QVariantList{"QryZaRadid", "NM_DESDO", "I", "{\"cod_empr\":3}", QVariant(), "{}"}},
            "no tiene acceso a la empresa"}));

// A refusal names what was wrong in the store's own Spanish words, accents whole.
TEST_F(KitStoresTest, RefusalsSpellTheirAccentedWords) {
  // All rights are granted, so the refusals below can only come from the malformed number.
  const QString token = TokenWith("SSSSSSSSS");
  // Words stand where a number belongs. They must be refused and not read as 0, because 0 asks
  // NotasGuardar for a new note.
  const struct {
    const char* method;
    QVariantList input;
    const char* refusal;
  } cases[] = {
      {"NotasGuardar",
       QVariantList{"frmZaRadid", QVariantList{"COD_EMPR", "COD_EMPL"}, QVariantList{1, 1001.0},
                    "tres", "Revisar cuotas"},
       "Se esperaba un número en el número de la nota."},
      {"AdjuntosEliminar", FileOf(1, {"uno"}), "Se esperaba un número en el número del adjunto."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    protocol::CallResponse r;
    EXPECT_EQ(Store(token, c.method, c.input, &r), 1);
    // The whole sentence is compared here, so a damaged accent or a changed word fails.
    EXPECT_EQ(r.args.value(2).toString(), QString::fromUtf8(c.refusal));
  }
}

// Notes are written and rewritten only by their author, stamped by the server.
TEST_F(KitStoresTest, NotesBelongToTheirAuthor) {
  // A fixed time lets the stamp read back below be compared exactly.
  testsupport::ScopedClock clock(
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 3, 4, 10, 30, 0, 0)));
  // The author holds only the right to browse, which is enough to write and delete notes of one's
  // own.
  const QString author = TokenWith("NNNSNNNNN", "MLOPEZ");
  const QString other = Token("JPEREZ");
  protocol::CallResponse r;
  ASSERT_EQ(Store(author, "NotasGuardar", NoteOf(1, "Primera", 0), &r), 0);
  // The server numbers the notes within their record and returns the number: 1 for the first, 2
  // for the next.
  EXPECT_EQ(r.args[1].toInt(), 1);
  ASSERT_EQ(Store(author, "NotasGuardar", NoteOf(1, "Segunda", 0), &r), 0);
  EXPECT_EQ(r.args[1].toInt(), 2);

  // Being able to read the record is not enough: another user can neither rewrite note 1 nor
  // delete note 2. The author then does both, which shows the notes were still there.
  EXPECT_EQ(Store(other, "NotasGuardar", NoteOf(1, "Cambiada", 1), &r), 1);
  EXPECT_TRUE(r.args[2].toString().contains("Solo el autor"));
  EXPECT_EQ(Store(other, "NotasEliminar", NoteOf(1, QString(), 2), &r), 1);
  EXPECT_EQ(Store(author, "NotasGuardar", NoteOf(1, "Primera, corregida", 1), &r), 0);
  EXPECT_EQ(Store(author, "NotasEliminar", NoteOf(1, QString(), 2), &r), 0);
  // Deleting the same note again is a refusal, not a silent success.
  EXPECT_EQ(Store(author, "NotasEliminar", NoteOf(1, QString(), 2), &r), 1);
  EXPECT_TRUE(r.args[2].toString().contains("no existe"));

  ASSERT_EQ(Store(other, "NotasConsultar", NoteOf(1), &r), 0);
  const QVariantList rows = r.args[1].toList();
  ASSERT_EQ(rows.size(), 1);
  // A row holds the number, author, time and text, in that order. The author is trimmed because
  // the user code can come back padded.
  const QVariantList note = rows[0].toList();
  EXPECT_EQ(note[0].toInt(), 1);
  EXPECT_EQ(note[1].toString().trimmed(), "MLOPEZ");
  EXPECT_EQ(note[2].value<rtl::TDateTime>(), rtl::EncodeDateTime(2026, 3, 4, 10, 30, 0, 0));
  EXPECT_EQ(note[3].toString(), "Primera, corregida");
  // The record is stored as two comma-joined lists, names and values, and the key number 1001.0 is
  // written as 1001. Were it written another way, the same record would no longer find its notes.
  // ACT_ESTA reads M because note 1 was rewritten.
  EXPECT_EQ(Scalar("SELECT NOM_CAMP || '|' || VAL_CAMP || '|' || ACT_ESTA || '|' || ACT_USUA "
                   "FROM GN_NOTAS")
                .toString()
                .trimmed(),
            "COD_EMPR,COD_EMPL|1,1001|M|MLOPEZ");
  EXPECT_EQ(Count("FROM GN_NOTAS WHERE COD_EMPR = 1"), 1) << "the note keeps its company";
  // Another company's record with the same employee has notes of its own.
  ASSERT_EQ(Store(other, "NotasContar", NoteOf(2), &r), 0);
  EXPECT_EQ(r.args[1].toInt(), 0);
}

// Attachments come back as stored, within their company and program; the group of a record
// depends on all that names it.
TEST_F(KitStoresTest, AttachmentsRoundTripWithinTheirCompany) {
  const QString token = Token("JPEREZ");
  // The length is given because the first byte is zero and a plain literal would end there: 3
  // bytes, a blank and 7 letters make 11. The blank also ends the \xff escape, which would
  // otherwise take in the b.
  const QByteArray bytes = QByteArray("\x00\x01\xff binario", 11);
  protocol::CallResponse r;
  ASSERT_EQ(Store(token, "AdjuntosAgregar",
                  FileOf(1, {"../../etc/Contrato firmado.pdf", "application/pdf", bytes}), &r),
            0)
      << r.args[2].toString().toStdString();
  EXPECT_EQ(r.args[1].toInt(), 1);
  ASSERT_EQ(Store(token, "AdjuntosConsultar", FileOf(1), &r), 0);
  ASSERT_EQ(r.args[1].toList().size(), 1);
  const QVariantList listed = r.args[1].toList()[0].toList();
  // Only the last part of the client's path is kept as the name.
  EXPECT_EQ(listed[1].toString(), "Contrato firmado.pdf");
  EXPECT_EQ(listed[3].toInt(), bytes.size());
  EXPECT_EQ(listed[4].toString().trimmed(), "JPEREZ");
  ASSERT_EQ(Store(token, "AdjuntosLeer", FileOf(1, {qint64(1)}), &r), 0);
  EXPECT_EQ(r.args[1].toList()[2].toByteArray(), bytes);
  // The same key in company 2 names another record.
  ASSERT_EQ(Store(token, "AdjuntosConsultar",
                  QVariantList{qint64(2), "NM_DESDO", QVariantList{qint64(1), 1001.0, "C-1"}}, &r),
            0);
  // The key values are the same, company 1 included; only the leading company differs, and that
  // alone selects another record.
  EXPECT_TRUE(r.args[1].toList().isEmpty());
  EXPECT_EQ(Store(token, "AdjuntosEliminar", FileOf(1, {qint64(1)}), &r), 0);
  EXPECT_EQ(Count("FROM GN_ADJUN"), 0);

  // Each line below changes one thing: letter case gives the same group, while another company,
  // program or table gives a different one for the same key.
  const QString group = server::AttachmentGroup("ZZaRadid", 1, "NM_DESDO", "1,1001");
  EXPECT_EQ(group.size(), 38);
  EXPECT_EQ(group, server::AttachmentGroup("zzaradid", 1, "nm_desdo", "1,1001"));
  EXPECT_NE(group, server::AttachmentGroup("ZZaRadid", 2, "NM_DESDO", "1,1001"));
  EXPECT_NE(group, server::AttachmentGroup("ZNmEmple", 1, "NM_DESDO", "1,1001"));
  EXPECT_NE(group, server::AttachmentGroup("ZZaRadid", 1, "NM_CONTR", "1,1001"));
}

// The change log is stamped with the session's user and program and the server's clock,
// whatever the client sends; one call writes all its entries or none.
TEST_F(KitStoresTest, ChangeLogIsStampedByTheServer) {
  testsupport::ScopedClock clock(
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 5, 6, 7, 8, 9, 0)));
  const QString token = TokenWith("NNNSNNNNN");
  protocol::CallResponse r;
  ASSERT_EQ(Store(token, "LogDatasetsRegistrar",
                  QVariantList{QVariantList{"QryZaRadid", "nm_desdo", "m", "{\"COD_EMPR\":1}",
                                            "{\"NUM_CUOT\":3}", "{\"NUM_CUOT\":4}"},
                               QVariantList{"QryZaRadid", "NM_DESDO", "I", "{\"COD_EMPR\":1}",
                                            QVariant(), "{\"NUM_CUOT\":4}"}},
                  &r),
            0)
      << r.args[2].toString().toStdString();
  // The output is the number of entries written.
  EXPECT_EQ(r.args[1].toInt(), 2);
  // The first entry was sent with a lowercase table and operation and is stored in capitals. The
  // program is the session's ZZaRadid, not the QryZaRadid the client sent.
  EXPECT_EQ(Scalar("SELECT COD_USUA || '|' || COD_PROG || '|' || NOM_TABL || '|' || TIP_OPER || "
                   "'|' || VAL_ANTE || '|' || FEC_OPER FROM GN_LOGDS WHERE TIP_OPER = 'M'")
                .toString(),
            "MLOPEZ|ZZaRadid|NM_DESDO|M|{\"NUM_CUOT\":3}|2026-05-06 07:08:09");
  // A missing old value is stored as NULL, not as empty text.
  EXPECT_EQ(Count("FROM GN_LOGDS WHERE TIP_OPER = 'I' AND VAL_ANTE IS NULL"), 1);
  EXPECT_EQ(Count("FROM GN_LOGDS WHERE COD_EMPR = 1"), 2) << "the changes keep their company";

  // The first entry is valid and the second has an unknown operation. The count stays at 2, so the
  // valid one was not left behind.
  ASSERT_EQ(Store(token, "LogDatasetsRegistrar",
                  QVariantList{QVariantList{"QryZaRadid", "NM_DESDO", "B", "{}", "{}", QVariant()},
                               QVariantList{"QryZaRadid", "NM_DESDO", "Z", "{}", "{}", "{}"}}),
            1);
  EXPECT_EQ(Count("FROM GN_LOGDS"), 2);
}

// The stores' tables cannot be written around their methods.
TEST_F(KitStoresTest, ApplyCannotWriteTheStores) {
  const QString token = Token("JPEREZ");
  // One name is in lowercase, so the refusal must not depend on letter case. GN_IDIOM is closed to
  // writes as well.
  for (const char* table : {"GN_NOTAS", "gn_adjun", "GN_LOGDS", "GN_IDIOM"}) {
    const protocol::Response r =
        Send(token, protocol::ApplyRequest{
                        "DtsPTemporal",
                        QString::fromLatin1(table),
                        {{"COD_USUA", protocol::FieldType::FixedChar, true, true, true}},
                        {protocol::DeltaRow{protocol::ChangeKind::Insert, {}, {"MLOPEZ"}, {}}}});
    EXPECT_FALSE(r.ok) << table;
    EXPECT_TRUE(r.error.contains("solo a través de los métodos del servidor")) << table;
  }
  EXPECT_EQ(Stores(), "0/0/0");
}

// The language texts come in the session user's language, for the program asked.
TEST_F(KitStoresTest, LanguageTextsFollowTheUsersLanguage) {
  QSqlQuery q(Check());
  // Changed before the login below, so the new session starts with this language.
  ASSERT_TRUE(q.exec("UPDATE GN_USUAR SET COD_IDIO = 'ENG' WHERE COD_USUA = 'MLOPEZ'"));
  ASSERT_TRUE(
      q.prepare("INSERT INTO GN_IDIOM (COD_IDIO, COD_PROG, NOM_COMP, PRO_COMP, TXT_IDIO) "
                "VALUES (?, ?, ?, ?, ?)"));
  // Only the first row fits both the language and the program; the second has another language and
  // the third another program, so a filter left out would return more than one row.
  const QList<QStringList> rows = {{"ENG", "ZZaRadid", "frmZaRadid", "Caption", "Deductions"},
                                   {"ESP", "ZZaRadid", "frmZaRadid", "Caption", "Descuentos"},
                                   {"ENG", "ZNmEmple", "frmNmEmple", "Caption", "Employees"}};
  for (const QStringList& row : rows) {
    for (const QString& v : row) q.addBindValue(v);
    ASSERT_TRUE(q.exec());
  }
  const QString token = TokenWith("NNNSNNNNN");
  // The program is asked for in lowercase and must still match ZZaRadid.
  const protocol::RowSet texts =
      Rows(Open(token, "DtsPGnIdiom", QString(),
                {protocol::Param{"PST_COD_PROG", protocol::FieldType::String, "zzaradid"}}));
  ASSERT_EQ(texts.rows.size(), 1);
  EXPECT_EQ(texts.rows[0][2].toString(), "Deductions");
}

// The stores on PostgreSQL whenever a cluster is at hand, served to the service role under
// row policies.
class KitStoresOnPostgres : public KitStoresTest {
 protected:
  // Switches the inherited fixture to PostgreSQL; the helpers above work unchanged.
  bool UsePostgres() const override { return true; }
};

// A session of MLOPEZ (companies 1 and 2) reaches no note, file or logged change of
// company 3, not even through a free statement that names the tables; those of company 0,
// shared by all, and of its own companies it does.
TEST_F(KitStoresOnPostgres, RowsStayWithinTheSessionsCompanies) {
  {
    QSqlQuery q(Check());
    // One row per table for the shared company 0, the session's own company 1 and the foreign
    // company 3. They are inserted directly, since the session could not write those of company 3
    // through the methods.
    for (int company : {0, 1, 3}) {
      ASSERT_TRUE(q.prepare(
          "INSERT INTO GN_NOTAS (COD_EMPR, NOM_FORM, NOM_CAMP, VAL_CAMP, RMT_NOTA, COD_USUA, "
          "TXT_NOTA) VALUES (?, 'frmZaRadid', 'COD_EMPR,COD_EMPL', ?, 1, 'JPEREZ', 'Nota')"));
      q.addBindValue(company);
      q.addBindValue(QStringLiteral("%1,1001").arg(company));
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
      ASSERT_TRUE(
          q.prepare("INSERT INTO GN_ADJUN (COD_EMPR, COD_PROG, ADJ_GUID, RMT_ADJU, NOM_ARCH, "
                    "DAT_ARCH) VALUES (?, 'ZZaRadid', ?, 1, 'a.pdf', ?)"));
      q.addBindValue(company);
      q.addBindValue(server::AttachmentGroup("ZZaRadid", company, "NM_DESDO", "1001"));
      q.addBindValue(QByteArray("contenido"));
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
      ASSERT_TRUE(
          q.prepare("INSERT INTO GN_LOGDS (COD_EMPR, COD_USUA, COD_PROG, NOM_TABL, TIP_OPER, "
                    "LLA_REGI) VALUES (?, 'JPEREZ', 'ZZaRadid', 'NM_DESDO', 'I', '{}')"));
      q.addBindValue(company);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
  }
  const QString token = TokenWith("SSSSSNNNN");
  for (const char* table : {"GN_NOTAS", "GN_ADJUN", "GN_LOGDS"}) {
    // The statement has no condition on the company, so leaving out company 3 is up to the
    // database. The order makes the list comparable: 0, 1 and not 0, 1, 3.
    const protocol::RowSet seen = Rows(Open(
        token, "DtsPTemporal",
        QStringLiteral("SELECT COD_EMPR FROM %1 ORDER BY COD_EMPR").arg(QLatin1String(table))));
    QList<int> companies;
    for (const QVariantList& row : seen.rows) companies.append(row[0].toInt());
    EXPECT_EQ(companies, QList<int>({0, 1})) << table;
  }
  // Through the methods the session writes within its companies only.
  protocol::CallResponse r;
  ASSERT_EQ(Store(token, "AdjuntosAgregar", FileOf(1, {"b.pdf", "application/pdf", kBytes}), &r), 0)
      << r.args[2].toString().toStdString();
  // The row inserted above and the one just attached.
  EXPECT_EQ(Count("FROM GN_ADJUN WHERE COD_EMPR = 1"), 2);
  // The row of company 3 is still there, so the session did not see it because it was hidden, not
  // because it was missing.
  EXPECT_EQ(Count("FROM GN_NOTAS WHERE COD_EMPR = 3"), 1);
}

}  // namespace
