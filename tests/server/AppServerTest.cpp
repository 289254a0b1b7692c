/*
 * Exercises the server through its two entrances, encoded bytes and typed requests, and checks
 * that both give the same answers. A session begins with a LoginRequest, and the token in its
 * answer goes with the requests that follow. The tests built on ServerTest share its server_
 * member, while the EmbeddedServer tests create servers of their own under a temporary home. The
 * last group checks that the constructor throws for a database string it cannot use.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMutex>
#include <atomic>
#include <thread>

#include "platform/rtl/Exceptions.h"
#include "protocol/Codec.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace servertest;

struct BytesCase {
  const char* name;
  QByteArray bytes;
};
// Lets gtest name the case in its output instead of dumping the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BytesCase& c) { return os << c.name; }

class MalformedBytes : public ServerTest, public ::testing::WithParamInterface<BytesCase> {};

// Bytes that are no request get a failure response, and the server goes on serving.
TEST_P(MalformedBytes, GetAFailureResponse) {
  // The refusal has to be a well-formed response itself, otherwise DecodeResponse could not turn
  // it into the fields checked below.
  const protocol::Response r = protocol::DecodeResponse(server_->Handle(GetParam().bytes));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorClass, "EDatabaseError");
  EXPECT_TRUE(r.error.startsWith("Solicitud mal formada")) << r.error.toStdString();
  // Uses the same server instance as the bad bytes, so a login that works shows they left no
  // damage behind. The token is empty because no session exists yet.
  const protocol::Response login = protocol::DecodeResponse(server_->Handle(protocol::EncodeRequest(
      {{}, protocol::LoginRequest{{"", "MLOPEZ", kPassword, "C", 1, kProgram, "", "DCOM"}}})));
  ASSERT_TRUE(login.ok);
  // ok only says that the request was processed; result says whether the login was accepted, with
  // 0 for yes.
  EXPECT_EQ(std::get<protocol::LoginResponse>(login.body).result, 0);
}

// The garbage case passes its length of 4 because the literal holds a zero byte, where a
// constructor without a length would stop after one byte. The truncated case is a valid request
// short of its last two bytes.
INSTANTIATE_TEST_SUITE_P(
    Bytes, MalformedBytes,
    ::testing::Values(
        BytesCase{"empty", QByteArray()}, BytesCase{"garbage", QByteArray("\xff\x00zz", 4)},
        BytesCase{
            "truncated",
            protocol::EncodeRequest({"t", protocol::CallRequest{"DiviPol", {1, 2}}}).chopped(2)}));

// Many threads at once: each gets its own connection, every answer is right.
TEST_F(ServerTest, ServesManyThreadsAtOnce) {
  // Read once before the threads start. Their updates touch only NUM_CUOT, so the row count stays
  // valid as the expected answer throughout.
  const qint64 expected = Count("FROM NM_DESDO WHERE COD_EMPR = 2");
  std::atomic<int> good{0};
  // Guards failure, a QString that several threads may assign; the counter needs no lock because
  // it is atomic.
  QMutex mutex;
  QString failure;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs; the rest
    // is shared by reference.
    threads.emplace_back([&, t] {
      const protocol::Response login = server_->Handle(protocol::Request{
          {}, protocol::LoginRequest{{"", "JPEREZ", kPassword, "D", 2, kProgram, "", "DCOM"}}});
      const QString token = std::get<protocol::LoginResponse>(login.body).token;
      for (int i = 0; i < 10; ++i) {
        const protocol::Response r = server_->Handle(protocol::Request{
            token, protocol::OpenRequest{
                       "DtspZaRadid", "SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 2", {}}});
        // The values follow the statement in the same list, :V first and then :T. Thread 3 in
        // round 4 writes 304 to the rows whose SEC_CONC leaves 3 when divided by 6.
        const protocol::Response w = server_->Handle(protocol::Request{
            token,
            protocol::CallRequest{
                "EjecutarSQL",
                // Rows of the thread's own: two group updates over the same rows may
                // deadlock on an engine with row locks, and one of them is then refused.
                {QVariantList{"UPDATE NM_DESDO SET NUM_CUOT = :V WHERE COD_EMPR = 2 AND "
                              "SEC_CONC % 6 = :T",
                              t * 100 + i, t},
                 QVariant(), QString()}}});
        // The ok flags are tested before the bodies are opened, since a failed response need not
        // hold the alternative that std::get asks for.
        if (r.ok &&
            std::get<protocol::OpenResponse>(r.body).data.rows[0][0].toLongLong() == expected &&
            w.ok && std::get<protocol::CallResponse>(w.body).result.toInt() == 0) {
          ++good;
        } else {
          QMutexLocker lock(&mutex);
          // A request that fails carries its text in error, while a statement that EjecutarSQL
          // could not run reports it in the third argument of a successful response.
          failure = !r.ok ? r.error
                    : !w.ok ? w.error
                            : std::get<protocol::CallResponse>(w.body).args.value(2).toString();
        }
      }
    });
  }
  // Joining comes before the locals are read or destroyed, because the threads hold references to
  // them.
  for (std::thread& t : threads) t.join();
  // Six threads with ten rounds each make 60.
  EXPECT_EQ(good.load(), 60) << failure.toStdString();
}

// Opens arriving as bytes are answered row by row into the wire; the answer must be the
// very bytes the typed path encodes, for results, refusals and engine errors alike.
TEST_F(ServerTest, OpenAsBytesAnswersAsTheTypedPath) {
  const QString token = Token();
  const QList<protocol::Request> requests = {
      {token,
       protocol::OpenRequest{"DtspZaRadid", "SELECT * FROM NM_DESDO WHERE COD_EMPR = 1", {}}},
      {token,
       protocol::OpenRequest{
           "DtspZaRadid", "SELECT MAX(FEC_PROC) AS M, COUNT(*) FROM NM_DESDO", {}}},
      {token, protocol::OpenRequest{"DtsPEmpleado",
                                    "",
                                    {{"P_COD_EMPR", protocol::FieldType::SmallInt, 1},
                                     {"P_COD_EMPL", protocol::FieldType::Float, 0.0}}}},
      {token, protocol::OpenRequest{"DtspZaRadid", "SELECT NADA FROM NINGUNA", {}}},
      {token, protocol::OpenRequest{"DtsPNoExiste", "", {}}},
      {"ficha-falsa", protocol::OpenRequest{"DtspZaRadid", "SELECT 1", {}}}};
  for (const protocol::Request& request : requests) {
    const QByteArray typed = protocol::EncodeResponse(server_->Handle(request));
    EXPECT_EQ(server_->Handle(protocol::EncodeRequest(request)), typed)
        << std::get<protocol::OpenRequest>(request.body).commandText.toStdString();
  }
}

// One server per file per process, created with its schema on first use.
TEST(EmbeddedServer, OnePerPath) {
  testsupport::TempHome home;
  const QString path = home.file("zdblocal/zentia.db");
  const std::shared_ptr<server::AppServer> first = server::EmbeddedServer(path);
  // The second path spells the same file by way of a parent directory, so the lookup must compare
  // resolved paths and not their text.
  EXPECT_EQ(server::EmbeddedServer(home.path() + "/zdblocal/../zdblocal/zentia.db").get(),
            first.get());
  EXPECT_NE(server::EmbeddedServer(home.file("zdblocal/otra.db")).get(), first.get());
  EXPECT_TRUE(QFile::exists(path));
  const protocol::Response login = first->Handle(protocol::Request{
      {}, protocol::LoginRequest{{"", "JPEREZ", "x", "D", 1, "ZZaRadid", "", "DCOM"}}});
  ASSERT_TRUE(login.ok);
  EXPECT_EQ(std::get<protocol::LoginResponse>(login.body).result, 1) << "no demo data unless asked";
}

TEST(EmbeddedServer, FillsDemoDataWhenAsked) {
  testsupport::TempHome home;
  // Environment variables belong to the whole process. They are set only while the server is
  // created and removed at once, so that servers made by later tests do not start with demo data.
  qputenv("ZENTIA_DEMO_DATA", "1");
  qputenv("ZENTIA_DEMO_PASSWORD", "demo");
  const std::shared_ptr<server::AppServer> server =
      server::EmbeddedServer(home.file("zdblocal/zentia.db"));
  qunsetenv("ZENTIA_DEMO_DATA");
  qunsetenv("ZENTIA_DEMO_PASSWORD");
  EXPECT_EQ(server->CreatedDemoUsers().size(), 4u);
  const protocol::Response login = server->Handle(protocol::Request{
      {}, protocol::LoginRequest{{"", "AUDITOR", "demo", "A", 1, "ZZaRadid", "", "DCOM"}}});
  EXPECT_EQ(std::get<protocol::LoginResponse>(login.body).result, 0);
}

struct DatabaseCase {
  const char* name;
  const char* database;
};
std::ostream& operator<<(std::ostream& os, const DatabaseCase& c) { return os << c.name; }

class BadDatabases : public ::testing::TestWithParam<DatabaseCase> {};

TEST_P(BadDatabases, AreRefusedAtStart) {
  server::ServerOptions options;
  options.database = QString::fromUtf8(GetParam().database);
  // The refusal must come out of the constructor, so no half-built server is left to take
  // requests.
  EXPECT_THROW(server::AppServer server(options), rtl::EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(Start, BadDatabases,
                         ::testing::Values(DatabaseCase{"no_path", "sqlite:"},
                                           DatabaseCase{"unknown_engine", "oracle://srv/zentia"},
                                           DatabaseCase{"empty", ""}));

}  // namespace
