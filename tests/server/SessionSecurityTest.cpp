#include <gtest/gtest.h>

#include <QMutex>
#include <memory>

#include "server/Login.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestClock.h"

namespace {

using namespace servertest;

constexpr double kMinute = 1.0 / (24 * 60);

enum class TokenKind { None, Wrong, Expired, Ended, Fresh };

struct TokenCase {
  const char* name;
  TokenKind kind;
  double minutesIdle;  // unused time before the call
  bool served;
};
std::ostream& operator<<(std::ostream& os, const TokenCase& c) { return os << c.name; }

class Tokens : public ServerTest, public ::testing::WithParamInterface<TokenCase> {
 protected:
  std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 12, 22, 8, 0, 0, 0));
  testsupport::ScopedClock scoped_{clock_};
};

// Every call needs a live token: none, a made-up one, one unused for longer than the
// server's idle time, or one whose program left, is refused and changes nothing.
TEST_P(Tokens, OnlyALiveOneIsServed) {
  const TokenCase& c = GetParam();
  QString token;
  if (c.kind == TokenKind::Wrong) token = QString(64, u'b');
  if (c.kind != TokenKind::None && c.kind != TokenKind::Wrong) token = Token();
  if (c.kind == TokenKind::Ended) Called(Call(token, "ActualizarSalidas", {kProgram}));
  const rtl::TDateTime start = clock_->Now();
  clock_->Set(start + c.minutesIdle * kMinute);
  const qint64 before = Count("FROM NM_DESDO");
  const protocol::Response r =
      Call(token, "EjecutarSQL",
           {QVariantList{"DELETE FROM NM_DESDO WHERE COD_EMPR = 1"}, QVariant(), QString()});
  EXPECT_EQ(r.ok, c.served) << r.error.toStdString();
  if (c.served) {
    EXPECT_LT(Count("FROM NM_DESDO"), before);
    return;
  }
  EXPECT_TRUE(r.error.startsWith("Sesión no válida")) << r.error.toStdString();
  EXPECT_EQ(Count("FROM NM_DESDO"), before);
  // A refused token stays refused.
  EXPECT_FALSE(Open(token, "DtspZaRadid", "SELECT 1 AS UNO").ok);
}

// The demo server keeps a session 480 minutes unused.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Tokens,
    ::testing::Values(TokenCase{"no_token", TokenKind::None, 0, false},
                      TokenCase{"made_up_token", TokenKind::Wrong, 0, false},
                      TokenCase{"unused_past_idle_time", TokenKind::Expired, 481, false},
                      TokenCase{"after_leaving_program", TokenKind::Ended, 0, false},
                      TokenCase{"unused_within_idle_time", TokenKind::Fresh, 479, true}));

// A use refreshes the session: steady use never expires it.
TEST_F(Tokens, UseKeepsTheSessionAlive) {
  const QString token = Token();
  for (int i = 0; i < 4; ++i) {
    clock_->Set(clock_->Now() + 300 * kMinute);
    ASSERT_TRUE(Open(token, "DtspZaRadid", "SELECT 1 AS UNO").ok) << "use " << i;
  }
}

// Records the waits of slowed-down logins instead of sleeping.
class LoginSlowDown : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    server::SetLoginSleeper([this](int ms) {
      QMutexLocker lock(&mutex_);
      waits_.append(ms);
    });
  }
  void TearDown() override {
    server::SetLoginSleeper(nullptr);
    ServerTest::TearDown();
  }
  // The wait of one login attempt (0 when it did not wait) and whether it got a token.
  std::pair<int, bool> Attempt(const QString& user, const QString& password) {
    {
      QMutexLocker lock(&mutex_);
      waits_.clear();
    }
    const protocol::LoginResponse login = LoginAs(user, password);
    QMutexLocker lock(&mutex_);
    EXPECT_LE(waits_.size(), 1);
    return {waits_.isEmpty() ? 0 : waits_[0], !login.token.isEmpty()};
  }

  std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 12, 22, 8, 0, 0, 0));
  testsupport::ScopedClock scoped_{clock_};
  QMutex mutex_;
  QList<int> waits_;
};

struct AttemptStep {
  const char* name;
  const char* user;
  bool rightPassword;
  double minutesBefore;
  int wait;  // milliseconds the attempt waits
  bool token;
};

// After 3 failures within 15 minutes each further attempt of the user waits longer, up to a
// cap; other users are not slowed; old failures are forgotten; a success resets the count.
TEST_F(LoginSlowDown, FollowsTheFailures) {
  const AttemptStep steps[] = {
      {"first_failure", "MLOPEZ", false, 0, 0, false},
      {"second_failure", "mlopez", false, 1, 0, false},
      {"third_failure", "MLOPEZ ", false, 1, 0, false},
      {"fourth_waits", "MLOPEZ", false, 1, 500, false},
      {"fifth_waits_more", "MLOPEZ", false, 1, 1000, false},
      {"sixth_waits_more", "MLOPEZ", false, 1, 2000, false},
      {"seventh_at_cap", "MLOPEZ", false, 1, 4000, false},
      {"eighth_stays_at_cap", "MLOPEZ", false, 1, 4000, false},
      {"other_user_not_slowed", "JPEREZ", false, 0, 0, false},
      {"right_password_still_waits", "MLOPEZ", true, 0, 4000, true},
      {"success_reset_the_count", "MLOPEZ", false, 0, 0, false},
      {"second_after_reset", "MLOPEZ", false, 0, 0, false},
      {"third_after_reset", "MLOPEZ", false, 0, 0, false},
      {"fourth_after_reset_waits", "MLOPEZ", false, 0, 500, false},
      {"old_failures_forgotten", "MLOPEZ", false, 16, 0, false},
      {"unknown_user_slowed_too_1", "NADIE", false, 0, 0, false},
      {"unknown_user_slowed_too_2", "NADIE", false, 0, 0, false},
      {"unknown_user_slowed_too_3", "NADIE", false, 0, 0, false},
      {"unknown_user_slowed_too_4", "NADIE", false, 0, 500, false},
  };
  for (const AttemptStep& s : steps) {
    SCOPED_TRACE(s.name);
    clock_->Set(clock_->Now() + s.minutesBefore * kMinute);
    const auto [wait, token] =
        Attempt(QString::fromUtf8(s.user), s.rightPassword ? kPassword : QStringLiteral("mala"));
    EXPECT_EQ(wait, s.wait);
    EXPECT_EQ(token, s.token);
  }
}

}  // namespace
