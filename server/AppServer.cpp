/*
 * Answers requests against one database, from the first schema migration to the encoded reply.
 * Bytes are decoded first; an open then streams its rows straight into encoded bytes, while the
 * other kinds produce a Response that is encoded afterwards. Either way a request takes a
 * connection, starts its time limit and has its company scope set before a provider, delta or
 * method runs. The session store, the statement limits and the pools are shared by all requests of
 * a server. A process-wide table hands out the in-process servers by database path.
 */
#include "server/AppServer.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <atomic>
#include <type_traits>
#include <optional>

#include "platform/rtl/Exceptions.h"
#include "protocol/Codec.h"
#include "server/ConnectionPool.h"
#include "server/DeltaApply.h"
#include "server/DemoData.h"
#include "server/Executor.h"
#include "server/Login.h"
#include "server/ProtectedTables.h"
#include "server/Providers.h"
#include "server/RemoteMethods.h"
#include "server/Rights.h"
#include "server/SchemaMigrations.h"
#include "server/Sessions.h"
#include "server/SqlDialect.h"
#include "server/StatementLimits.h"

namespace server {

namespace {

// Error class of the failures built here without an exception from the runtime: unknown provider,
// malformed request, response that cannot be encoded.
const char* const kDatabaseError = "EDatabaseError";

protocol::Response Refused() {
  return protocol::Response::Failure(
      QString::fromLatin1(protocol::kSessionExpiredClass),
      QStringLiteral("Sesión no válida o vencida: inicie sesión nuevamente."));
}

// Leaves `ok` at its default of true, so a body that itself reports a failure, such as a refused
// delta, still travels as a successful response.
protocol::Response Success(protocol::ResponseBody body) {
  protocol::Response response;
  response.body = std::move(body);
  return response;
}

}  // namespace

// Holds the state behind AppServer and does its work. Handle and HandleEncoded prepare a request
// with the same steps in the same order, so a step added to one normally belongs in the other.
class AppServerImpl {
 public:
  // An idle time under one minute is raised to one (0 becomes 1). The date format is set on each
  // dialect before Prepare, which already runs statements. The owner's pool exists only when its
  // address is given and differs from the server's own.
  explicit AppServerImpl(ServerOptions options)
      : options_(std::move(options)),
        dialect_(CreateDialect(options_.database)),
        pool_(*dialect_),
        sessions_(std::max(1, options_.sessionIdleMinutes)),
        limits_(options_) {
    dialect_->SetShortDateFormat(options_.shortDateFormat);
    if (!options_.ownerDatabase.isEmpty() && options_.ownerDatabase != options_.database) {
      ownerDialect_ = CreateDialect(options_.ownerDatabase);
      ownerDialect_->SetShortDateFormat(options_.shortDateFormat);
      ownerPool_ = std::make_unique<ConnectionPool>(*ownerDialect_);
    }
    Prepare();
  }

  protocol::Response Handle(const protocol::Request& request, const RequestOrigin& origin = {}) {
    try {
      Executor executor(pool_.Connection(), *dialect_);
      // The time limit and the company scope are put on the connection before any statement of the
      // request body runs on it.
      dialect_->BeginRequest(executor.Database(), limits_.TimeoutSeconds());
      // Must stay a named local: it lives until the answer is built and, being declared after
      // `executor`, is destroyed before it.
      RequestLimits limits(limits_, executor.Database());
      std::optional<Executor> owner = OwnerExecutor();
      // Without a separate owner both names refer to the same executor, so the code below needs no
      // second case.
      Executor& ownerExecutor = owner ? *owner : executor;
      ScopeRequest(executor, ownerExecutor, request.token);
      return std::visit(
          [&](const auto& body) {
            // A login has no session yet, so it skips the session check that each Answer overload
            // makes. The other bodies pick their overload by type, and a new kind of body without
            // one fails to compile.
            if constexpr (std::is_same_v<std::decay_t<decltype(body)>, protocol::LoginRequest>) {
              return Success(Login(executor, ownerExecutor, options_, sessions_, body,
                                   origin.loginDelayServed));
            } else {
              return Answer(executor, ownerExecutor, request.token, body);
            }
          },
          request.body);
    } catch (...) {
      // Nothing escapes a request: what the database, a provider or a method throws becomes a
      // failure response.
      return Failure(std::current_exception());
    }
  }

  // An open answered straight into its encoded bytes: the rows go from the engine to the
  // wire without being held as values, so a large result costs only its bytes.
  QByteArray HandleEncoded(const QString& token, const protocol::OpenRequest& body) {
    try {
      Executor executor(pool_.Connection(), *dialect_);
      dialect_->BeginRequest(executor.Database(), limits_.TimeoutSeconds());
      RequestLimits limits(limits_, executor.Database());
      std::optional<Executor> owner = OwnerExecutor();
      ScopeRequest(executor, owner ? *owner : executor, token);
      const std::optional<Session> session = sessions_.Find(token);
      // This path returns bytes, so refusals are encoded here instead of being handed back as a
      // Response.
      if (!session) return protocol::EncodeResponse(Refused());
      const ProviderDef* provider = FindProvider(body.provider);
      if (!provider) return protocol::EncodeResponse(UnknownProvider(body.provider));
      struct WriterSink : RowSink {
        protocol::OpenResponseWriter writer;
        void Row(const QVariantList& row) override { writer.AddRow(row); }
      } sink;
      // The rows reach the writer while OpenProvider runs, and the columns are known only when it
      // returns, hence Finish comes last.
      const QList<protocol::Column> columns =
          OpenProvider(executor, *provider, body, *session, sink);
      return sink.writer.Finish(columns);
    } catch (...) {
      // The writer belongs to the try block, so rows already encoded are dropped with it and the
      // client gets one whole failure response, never a partial result.
      return protocol::EncodeResponse(Failure(std::current_exception()));
    }
  }

  const ServerOptions& Options() const { return options_; }
  const std::vector<DemoUser>& DemoUsers() const { return demoUsers_; }
  int LoginDelay(const protocol::LoginRequest& login) {
    return sessions_.LoginDelay(LoginUser(login));
  }
  bool HasSession(const QString& token) {
    return !token.isEmpty() && sessions_.Find(token).has_value();
  }
  void InterruptStatements() { limits_.InterruptAll(); }

 private:
  // Brings the schema up to date and fills the demo data, through the owner's address when
  // there is one (the owner then lets the server's role read and write rows).
  void Prepare() {
    // Same test as in the constructor: this branch runs exactly when there is no owner pool. The
    // schema comes first because the server objects and the demo data are built on it.
    if (options_.ownerDatabase.isEmpty() || options_.ownerDatabase == options_.database) {
      Executor executor(pool_.Connection(), *dialect_);
      MigrateSchema(executor);
      for (const QString& statement : dialect_->ServerObjects()) executor.Exec(statement);
      FillDemo(executor);
      return;
    }
    std::unique_ptr<SqlDialect> owner = CreateDialect(options_.ownerDatabase);
    owner->SetShortDateFormat(options_.shortDateFormat);
    // Qt names connections per process, so servers created side by side need different names: the
    // first gets zentia-owner-0, the next zentia-owner-1.
    static std::atomic<int> next{0};
    const QString name = QStringLiteral("zentia-owner-%1").arg(next++);
    {
      // The inner block ends the executor, and the connection handle it holds, before
      // removeDatabase; Qt warns about a connection removed while still in use.
      Executor executor(owner->Open(name), *owner);
      MigrateSchema(executor);
      for (const QString& statement : owner->ServerObjects()) executor.Exec(statement);
      // The grants go to the role of the serving dialect, not the owner's, and come after the
      // migration so that the tables exist.
      for (const QString& statement : owner->GrantRows(dialect_->Role())) executor.Exec(statement);
      FillDemo(executor);
      executor.Database().close();
    }
    QSqlDatabase::removeDatabase(name);
  }

  void FillDemo(Executor& executor) {
    // A database with at least one company is left alone, so a restart with the demo option on
    // does not fill it twice; the list of created users then stays empty.
    if (!options_.demoData || HasCompanies(executor)) return;
    DemoOptions demo;
    demo.password = options_.demoPassword;
    demoUsers_ = FillDemoData(executor, demo);
  }

  // Limits the rows of company tables the request may reach to the companies the session's
  // rights allow: company 0, shared by all, and every company of the user (GN_UEMPR); none
  // without a session.
  void ScopeRequest(Executor& executor, Executor& owner, const QString& token) {
    // An empty or unknown token leaves the list empty, and ScopeCompanies is still called with it
    // rather than skipped.
    QList<int> companies;
    if (!token.isEmpty()) {
      if (const std::optional<Session> session = sessions_.Find(token)) {
        companies = RowScope(session->companies);
      }
    }
    dialect_->ScopeCompanies(executor.Database(), owner.Database(), companies);
  }

  // The calling thread's connection as the tables' owner, when the server works as another
  // role.
  std::optional<Executor> OwnerExecutor() {
    // No value means the server works as the owner itself; callers then use their own executor.
    if (!ownerPool_) return std::nullopt;
    return std::optional<Executor>(std::in_place, ownerPool_->Connection(), *ownerDialect_);
  }

  static bool HasCompanies(Executor& executor) {
    const protocol::RowSet rows = executor.Select(QStringLiteral("SELECT COUNT(*) FROM GN_EMPRE"));
    // The emptiness test guards the indexing; a count of 0 gives false, 3 gives true.
    return !rows.rows.isEmpty() && rows.rows[0][0].toLongLong() > 0;
  }

  protocol::Response Answer(Executor& executor, Executor&, const QString& token,
                            const protocol::OpenRequest& body) {
    // The session is checked before the provider, so a caller without one gets the session failure
    // even when the provider name is wrong too.
    const std::optional<Session> session = sessions_.Find(token);
    if (!session) return Refused();
    const ProviderDef* provider = FindProvider(body.provider);
    if (!provider) return UnknownProvider(body.provider);
    return Success(OpenProvider(executor, *provider, body, *session));
  }

  protocol::Response Answer(Executor& executor, Executor&, const QString& token,
                            const protocol::ApplyRequest& body) {
    const std::optional<Session> session = sessions_.Find(token);
    if (!session) return Refused();
    const ProviderDef* provider = FindProvider(body.provider);
    if (!provider) return UnknownProvider(body.provider);
    const TableDef& table = ApplyTable(*provider, body.table);
    // The write is checked as a whole before ApplyDelta is called, so a refusal on any row leaves
    // the table untouched. The flag before `body` is false for a provider whose main table is "*".
    if (const std::optional<WriteRefusal> refusal =
            CheckWrite(session->user, session->program, session->rights, session->tables,
                       session->companies, table, provider->mainTable != QLatin1String("*"), body)) {
      // A refusal travels as an ordinary apply response with the row and the reason, the same
      // shape as a row that fails in the database, so clients handle both alike.
      protocol::ApplyResponse response;
      response.applied = 0;
      response.errorRow = refusal->row;
      response.error = refusal->reason;
      return Success(response);
    }
    // Rows for an audit log table pass through StampAuditRows with the session's user, taken from
    // the server's own record and not from the request.
    if (IsAuditLogTable(table.name))
      return Success(ApplyDelta(executor, table, StampAuditRows(body, table.name, session->user)));
    return Success(ApplyDelta(executor, table, body));
  }

  protocol::Response Answer(Executor& executor, Executor&, const QString& token,
                            const protocol::CallRequest& body) {
    std::optional<Session> session = sessions_.Find(token);
    if (!session) {
      // Only methods accepted by IsOpenMethod run without a session; they receive a
      // default-constructed one, with the token as it came.
      if (!IsOpenMethod(body.method)) return Refused();
      session = Session();
    }
    return Success(CallMethod(executor, sessions_, token, *session, body));
  }

  // The failure response for an exception escaping a request.
  static protocol::Response Failure(std::exception_ptr error) {
    // Rethrowing lets one function sort the exceptions of both request paths. A runtime exception
    // keeps its class name and message for the client; the rest are reported under the plain class
    // "Exception".
    try {
      std::rethrow_exception(error);
    } catch (const rtl::Exception& e) {
      return protocol::Response::Failure(QString::fromLatin1(e.ClassName()), e.Message());
    } catch (const std::exception& e) {
      return protocol::Response::Failure(
          QStringLiteral("Exception"),
          QStringLiteral("Error interno del servidor: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
      return protocol::Response::Failure(QStringLiteral("Exception"),
                                         QStringLiteral("Error interno del servidor."));
    }
  }

  static protocol::Response UnknownProvider(const QString& name) {
    return protocol::Response::Failure(QString::fromLatin1(kDatabaseError),
                                       QStringLiteral("El proveedor '%1' no existe.").arg(name));
  }

  // Members are built in this order and destroyed in reverse: the options come first because later
  // members read them, and each dialect precedes the pool that refers to it.
  ServerOptions options_;
  std::unique_ptr<SqlDialect> dialect_;
  ConnectionPool pool_;
  // The tables' owner, when the server works as another role: it writes the company scope
  // and reads the password hashes.
  std::unique_ptr<SqlDialect> ownerDialect_;
  std::unique_ptr<ConnectionPool> ownerPool_;
  SessionStore sessions_;
  StatementLimits limits_;
  std::vector<DemoUser> demoUsers_;
};

AppServer::AppServer(ServerOptions options)
    : impl_(std::make_unique<AppServerImpl>(std::move(options))) {}

AppServer::~AppServer() = default;

protocol::Response AppServer::Handle(const protocol::Request& request) {
  // Uses the default origin, so a login arriving this way counts as not having waited its delay
  // yet.
  return impl_->Handle(request);
}

QByteArray AppServer::Handle(const QByteArray& request, const RequestOrigin& origin) {
  protocol::Response response;
  try {
    const protocol::Request decoded = protocol::DecodeRequest(request);
    // An open leaves here already encoded, with its own failures turned into responses; the other
    // kinds go on to the encoding below.
    if (const auto* open = std::get_if<protocol::OpenRequest>(&decoded.body))
      return impl_->HandleEncoded(decoded.token, *open);
    response = impl_->Handle(decoded, origin);
  } catch (const protocol::DecodeError& e) {
    response =
        protocol::Response::Failure(QString::fromLatin1(kDatabaseError),
                                    QStringLiteral("Solicitud mal formada: %1").arg(e.message()));
  }
  try {
    return protocol::EncodeResponse(response);
  } catch (const protocol::EncodeError& e) {
    // The replacement holds only texts, so it can be encoded where the original response could
    // not.
    return protocol::EncodeResponse(protocol::Response::Failure(
        QString::fromLatin1(kDatabaseError),
        QStringLiteral("La respuesta no se pudo codificar: %1").arg(e.message())));
  }
}

int AppServer::LoginDelay(const QByteArray& request) {
  try {
    const protocol::Request decoded = protocol::DecodeRequest(request);
    const auto* login = std::get_if<protocol::LoginRequest>(&decoded.body);
    return login ? impl_->LoginDelay(*login) : 0;
  } catch (const protocol::DecodeError&) {
    return 0;  // answered as malformed, without a wait
  }
}

bool AppServer::HasSession(const QString& token) { return impl_->HasSession(token); }
void AppServer::InterruptStatements() { impl_->InterruptStatements(); }

const std::vector<DemoUser>& AppServer::CreatedDemoUsers() const { return impl_->DemoUsers(); }
const ServerOptions& AppServer::Options() const { return impl_->Options(); }

namespace {

// The in-process servers, by the clean absolute path of their database file.
QMutex embeddedMutex;
// Weak pointers, so the table keeps no server alive. An expired entry stays until its path is
// asked for or registered again.
QHash<QString, std::weak_ptr<AppServer>> embeddedServers;

// Spellings of one path share a server: with /srv as the working directory, "a.db" and "x/../a.db"
// both give "/srv/a.db".
QString EmbeddedKey(const QString& sqlitePath) {
  return QDir::cleanPath(QFileInfo(sqlitePath).absoluteFilePath());
}

}  // namespace

void ServeEmbedded(const QString& sqlitePath, const std::shared_ptr<AppServer>& server) {
  QMutexLocker lock(&embeddedMutex);
  // Replaces any entry for the path; holders of the earlier server keep using it, and the caller
  // must keep `server` alive.
  embeddedServers.insert(EmbeddedKey(sqlitePath), server);
}

std::shared_ptr<AppServer> EmbeddedServer(const QString& sqlitePath) {
  const QString path = EmbeddedKey(sqlitePath);
  // Held while the server is built, so two threads asking for the same path cannot both create and
  // migrate it.
  QMutexLocker lock(&embeddedMutex);
  QHash<QString, std::weak_ptr<AppServer>>& servers = embeddedServers;
  // A path never seen yields an empty weak pointer, so it and an expired server both fall through
  // to creation.
  if (std::shared_ptr<AppServer> existing = servers.value(path).lock()) return existing;
  ServerOptions options;
  options.database = QStringLiteral("sqlite:") + path;
  options.demoData = qEnvironmentVariableIntValue("ZENTIA_DEMO_DATA") == 1;
  auto server = std::make_shared<AppServer>(options);
  // Reached only when the constructor succeeded; after a throw nothing is stored and the next call
  // tries again.
  servers.insert(path, server);
  return server;
}

}  // namespace server
