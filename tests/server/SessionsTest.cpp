#include "server/Sessions.h"

#include <gtest/gtest.h>

#include <QThread>

namespace {

// Tokens are long random texts, one per session; a session left unused ends by itself.
TEST(Sessions, TokensAreFreshAndSessionsExpire) {
  server::SessionStore store(0);  // expire after a second unused
  const QString a = store.Open(server::Session{"JPEREZ", "D", 1, 1, "ZZaRadid"});
  const QString b = store.Open(server::Session{"JPEREZ", "D", 1, 1, "ZZaRadid"});
  EXPECT_EQ(a.size(), 64);
  EXPECT_NE(a, b);
  ASSERT_TRUE(store.Find(a).has_value());
  EXPECT_EQ(store.Find(a)->user, "JPEREZ");
  store.Close(b);
  EXPECT_FALSE(store.Find(b).has_value());
  QThread::msleep(2100);
  EXPECT_FALSE(store.Find(a).has_value());
  EXPECT_EQ(store.Count(), 0);
}

}  // namespace
