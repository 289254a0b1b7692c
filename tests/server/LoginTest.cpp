/*
 * Drives the server's login and session rules through the fixture: tests log in with LoginAs and
 * read the answer's values by position, or send later requests with the token it gave. Three
 * suites are tables of rows, for login answers, rights and refusals; single tests cover the rest.
 * The refusal tests compare a row count from before and after the request, so a statement that ran
 * despite the error would show. RightsText is also called directly, which reaches stored rights
 * and type letters that no login row here uses.
 */
#include "server/Login.h"

#include <gtest/gtest.h>

#include "server/CommaText.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace servertest;

// `result`, `token` and `blocked` are separate because result 0 does not imply a session: the
// blocked row expects 0 with an empty token, while a refused password or user expects 1.
struct LoginCase {
  const char* name;
  const char* user;
  QString password;
  int result;
  bool token;
  bool blocked;
};
// GoogleTest prints a parameter through this operator, so a failure shows the row's name instead
// of the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const LoginCase& c) { return os << c.name; }

class Logins : public ServerTest, public ::testing::WithParamInterface<LoginCase> {};

// Wrong password and unknown user must read the same, so user codes cannot be probed; a
// blocked user gets its message but no session.
TEST_P(Logins, AnswerByUserAndPassword) {
  const LoginCase& c = GetParam();
  const protocol::LoginResponse login = LoginAs(QString::fromUtf8(c.user), c.password);
  EXPECT_EQ(login.result, c.result);
  EXPECT_EQ(!login.token.isEmpty(), c.token);
  // A refused login carries no values, so the row must end here, before the checks that index into
  // them.
  if (c.result == 1) {
    EXPECT_EQ(login.error, QString::fromUtf8(server::kLoginFailedMessage));
    EXPECT_TRUE(login.values.isEmpty());
    return;
  }
  // Must be an ASSERT: the next lines index the list, and a short one would be read past its end.
  ASSERT_EQ(login.values.size(), 16);
  EXPECT_EQ(login.values[4].toBool(), c.blocked);
  EXPECT_EQ(login.values[3].toString().isEmpty(), !c.blocked);
}

// The code with spaces around it and in lower case must match JPEREZ, while the password is
// compared exactly. The upper-case row only means something while kPassword contains a lower-case
// letter.
INSTANTIATE_TEST_SUITE_P(
    Login, Logins,
    ::testing::Values(
        LoginCase{"director", "JPEREZ", kPassword, 0, true, false},
        LoginCase{"user_code_any_case", " jperez ", kPassword, 0, true, false},
        LoginCase{"wrong_password", "JPEREZ", QStringLiteral("otra"), 1, false, false},
        LoginCase{"password_case_counts", "JPEREZ", kPassword.toUpper(), 1, false, false},
        LoginCase{"unknown_user", "NADIE", kPassword, 1, false, false},
        LoginCase{"empty_user", "", kPassword, 1, false, false},
        LoginCase{"blocked", "CRUIZ", kPassword, 0, false, true}));

// The values the window reads by position.
TEST_F(ServerTest, LoginValuesDescribeServerCompaniesAndSettings) {
  const protocol::LoginResponse login = LoginAs(QStringLiteral("JPEREZ"));
  ASSERT_EQ(login.values.size(), 16);
  const QVariantList& v = login.values;
  EXPECT_EQ(v[0].toString(), ByEngine("SQLITE", "PG"));
  EXPECT_EQ(v[1].toString(), OnPostgres() ? pg_->Name() : QStringLiteral("zentia.db"));
  EXPECT_TRUE(v[6].toBool());
  EXPECT_EQ(v[7].toString(), "0,1,2,3");
  // Value 8 holds the captions as one comma text, as many as the four numbers in value 7. The last
  // caption contains spaces and must come back as a single item.
  const QStringList captions = server::FromCommaText(v[8].toString());
  ASSERT_EQ(captions.size(), 4);
  EXPECT_EQ(captions[3], "TEXTILES DEL CARIBE LTDA.");
  EXPECT_EQ(v[11].toString(), "1DSSSSSSSSS");
  EXPECT_EQ(v[13].toString(), "dd/mm/yyyy");
  EXPECT_EQ(v[10].toString().size(), 10);
  EXPECT_GE(v[14].toLongLong(), 1);
  EXPECT_FALSE(v[15].toBool());
}

struct RightsCase {
  const char* name;
  const char* user;
  int company;
  const char* program;
  const char* rights;
};
std::ostream& operator<<(std::ostream& os, const RightsCase& c) { return os << c.name; }

class Rights : public ServerTest, public ::testing::WithParamInterface<RightsCase> {};

// The window finds the type letter after the company digits and reads nine letters from
// there; the letters follow the user's stored type, not what the client claims.
TEST_P(Rights, FollowTypeAndStoredRights) {
  const RightsCase& c = GetParam();
  const protocol::LoginResponse login =
      LoginAs(QString::fromUtf8(c.user), kPassword, c.company, QString::fromUtf8(c.program));
  ASSERT_EQ(login.values.size(), 16);
  EXPECT_EQ(login.values[11].toString(), QString::fromUtf8(c.rights));
}

// Company 12 moves the type letter from index 1 to index 2, which a reader assuming one digit
// would miss. MLOPEZ gets nine N for a program without stored rights, and the program name matches
// in any case.
INSTANTIATE_TEST_SUITE_P(
    Login, Rights,
    ::testing::Values(RightsCase{"director_all", "JPEREZ", 1, "ZZaRadid", "1DSSSSSSSSS"},
                      RightsCase{"configured_mixed", "MLOPEZ", 2, "ZZaRadid", "2CSNSSSSNNS"},
                      RightsCase{"configured_program_any_case", "MLOPEZ", 1, "zzaradid",
                                 "1CSNSSSSNNS"},
                      RightsCase{"configured_without_row", "MLOPEZ", 1, "ZNmConce", "1CNNNNNNNNN"},
                      RightsCase{"auditor", "AUDITOR", 3, "ZZaRadid", "3ANNNSSNNNN"},
                      RightsCase{"two_digit_company", "JPEREZ", 12, "ZZaRadid", "12DSSSSSSSSS"}));

// A director's record rights are all "S" whatever is stored; the group rights are stored.
TEST(RightsText, DirectorKeepsStoredGroupRights) {
  // The first five letters are record rights and become S; the last four, SNSN, are kept as
  // stored.
  EXPECT_EQ(server::RightsText(3, "D", "NNNNNSNSN"), "3DSSSSSSNSN");
  // A type letter such as X gets nine N, even when everything stored is S.
  EXPECT_EQ(server::RightsText(3, "X", "SSSSSSSSS"), "3XNNNNNNNNN");
  // Stored text that is too short is filled with N, so a missing letter denies: SS gives two S and
  // seven N.
  EXPECT_EQ(server::RightsText(3, "C", "SS"), "3CSSNNNNNNN");
}

enum class TokenKind { None, Wrong, Ended };
struct RefusalCase {
  const char* name;
  TokenKind token;
  int request;  // 0 open, 1 apply, 2 call
};
std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.name; }

class Refusals : public ServerTest, public ::testing::WithParamInterface<RefusalCase> {};

// Without a valid session nothing is read or changed.
TEST_P(Refusals, RequestWithoutSessionChangesNothing) {
  const RefusalCase& c = GetParam();
  QString token;
  if (c.token == TokenKind::Wrong) token = QString(64, u'a');
  // Ended needs a token that was once valid, so the test logs in and then makes the call that
  // closes the session.
  if (c.token == TokenKind::Ended) {
    token = Token();
    Called(Call(token, "ActualizarSalidas", {kProgram}));
  }
  // Counted after the session was ended, so only the refused request can make a difference.
  const qint64 before = Count("FROM NM_DESDO");
  protocol::Response r;
  if (c.request == 0) {
    r = Open(token, "DtspZaRadid", "SELECT * FROM NM_DESDO");
  } else if (c.request == 1) {
    // The delete and the SQL call below would both remove rows if they ran; for an open, the
    // refusal itself is the evidence.
    protocol::ApplyRequest apply{"DtspZaRadid",
                                 "NM_DESDO",
                                 {{"COD_EMPR", protocol::FieldType::SmallInt, true, true, true}},
                                 {protocol::DeltaRow{protocol::ChangeKind::Delete, {1}, {}, {}}}};
    r = Send(token, apply);
  } else {
    r = Call(token, "EjecutarSQL", {QVariantList{"DELETE FROM NM_DESDO"}, QVariant(), QVariant()});
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorClass, protocol::kSessionExpiredClass);
  // Only the start of the message is fixed; clients can recognise the case by the error class.
  EXPECT_TRUE(r.error.startsWith("Sesión no válida")) << r.error.toStdString();
  EXPECT_EQ(Count("FROM NM_DESDO"), before);
}

INSTANTIATE_TEST_SUITE_P(Login, Refusals,
                         ::testing::Values(RefusalCase{"open_without_token", TokenKind::None, 0},
                                           RefusalCase{"apply_with_wrong_token", TokenKind::Wrong,
                                                       1},
                                           RefusalCase{"call_without_token", TokenKind::None, 2},
                                           RefusalCase{"call_after_leaving", TokenKind::Ended, 2},
                                           RefusalCase{"open_after_leaving", TokenKind::Ended, 0}));

// The window calls Set_Appserver before it has logged in.
TEST_F(ServerTest, SetAppserverNeedsNoSession) {
  const protocol::CallResponse r =
      Called(Call(QString(), "Set_Appserver", {QStringLiteral("HTTP"), QStringLiteral("srv:211")}));
  EXPECT_EQ(r.args.size(), 2);
}

// A blocked user's session does not exist: its later calls are refused.
TEST_F(ServerTest, BlockedUserHasNoSession) {
  // The login gives an empty token, so the call below arrives as one without a session.
  const protocol::LoginResponse login = LoginAs(QStringLiteral("CRUIZ"));
  EXPECT_TRUE(login.token.isEmpty());
  EXPECT_FALSE(Call(login.token, "BuscarFechaServidor", {}).ok);
}

}  // namespace
