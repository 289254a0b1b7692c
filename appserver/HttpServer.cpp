#include "appserver/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "appserver/LoginThrottle.h"
#include "appserver/RequestSummary.h"
#include "appserver/TaskThreads.h"
#include "platform/rtl/Exceptions.h"
#include "protocol/Codec.h"
#include "protocol/Messages.h"
#include "server/AppServer.h"

namespace appserver {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kPath = "/zentia";
const char* const kCborType = "application/cbor";

// One request between the handler's calls: the body as it arrives, then the answer a
// worker made while the connection was suspended.
struct Upload {
  QByteArray body;
  // The first bytes told who sends the body; until then (and for nobody known) the body
  // may hold kMaxUnauthenticatedBytes.
  bool startKnown = false;
  bool login = false;
  std::size_t limit = kMaxUnauthenticatedBytes;
  std::optional<std::size_t> declared;  // Content-Length
  bool tooLarge = false;
  // Refused whatever the body holds (its HTTP status and answer); the body is read and
  // dropped first, since a client still sending would miss an answer sent before.
  unsigned refusedStatus = 0;
  QByteArray refusal;
  bool dispatched = false;
  QByteArray response;
  QString address;
  QElapsedTimer timer;
};

// The connections open on this libmicrohttpd thread: a connection is accepted, served and
// closed on one thread.
thread_local int tConnectionsOnThread = 0;

QString ClientAddress(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return QString();
  char text[INET6_ADDRSTRLEN] = {};
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  return QString::fromLatin1(text);
}

// Whether a Content-Type header names CBOR (parameters after ";" aside).
bool IsCbor(const char* contentType) {
  if (!contentType) return false;
  const QByteArray type = QByteArray(contentType).split(';').first().trimmed().toLower();
  return type == kCborType;
}

QByteArray FailureBody(const QString& message) {
  return protocol::EncodeResponse(
      protocol::Response::Failure(QStringLiteral("EDatabaseError"), message));
}

}  // namespace

class HttpServerImpl {
 public:
  HttpServerImpl(server::AppServer& server, HttpOptions options)
      : server_(server),
        options_(std::move(options)),
        throttle_(options_.loginFailuresPerAddress, std::chrono::minutes(15)) {}

  void Start();
  void Stop();
  quint16 Port() const { return port_; }

 private:
  static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url,
                              const char* method, const char* version, const char* uploadData,
                              size_t* uploadSize, void** reqCls);
  static void OnCompleted(void* cls, MHD_Connection* connection, void** reqCls,
                          MHD_RequestTerminationCode code);
  static void OnConnection(void* cls, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code);

  // The head of a request arrived: refuses at once what cannot be served whatever the body.
  MHD_Result Begin(MHD_Connection* connection, const char* url, const char* method, Upload* upload);
  MHD_Result Answer(MHD_Connection* connection, const char* url, const char* method,
                    const char* uploadData, size_t* uploadSize, Upload* upload);
  // Takes the next bytes of a body, within the limit of whoever sends it; a body of an open
  // session is free of the head deadline from there on.
  void Receive(MHD_Connection* connection, Upload& upload, const char* data, std::size_t size);
  // Hands the complete request to a worker (the connection suspended) or answers it on
  // this thread; false when it was answered here and its response is ready.
  bool Dispatch(MHD_Connection* connection, Upload* upload);
  // The wait a login must have now before its password is checked (0: none, or no login).
  int LoginDelay(const Upload& upload);
  // Sends a login to wait `delay` ms with its connection suspended, holding no thread, then
  // to the workers; false when stopping (nothing scheduled).
  bool Delay(MHD_Connection* connection, Upload* upload, int delay,
             const std::function<void()>& accepted = {});
  // From the delay thread: a login whose wait is over goes to the workers.
  void DelayOver(MHD_Connection* connection, Upload* upload);
  // Answers the complete request body of `upload` into its response. A login's delay was
  // waited here (or was none): the server never waits it on a thread.
  void Handle(Upload& upload);
  // Takes a turn at answering on the connection's own thread: granted while another
  // libmicrohttpd thread stays free to accept and serve new connections. Released with
  // EndInline.
  bool BeginInline();
  void EndInline() { inlineBusy_.fetch_sub(1); }
  // Header deadlines: a connection must complete a request head by its deadline.
  void SetDeadline(MHD_Connection* connection, std::optional<Clock::time_point> deadline);
  // Closes the connections past their deadline (the delay thread's periodic task).
  void CloseLateConnections();
  static MHD_Result Reply(MHD_Connection* connection, unsigned status, const QByteArray& body,
                          const char* type);
  void Log(const QString& line) const {
    if (options_.log) options_.log(line);
  }

  server::AppServer& server_;
  HttpOptions options_;
  // Answers the requests. The connections' input and output run on libmicrohttpd's own
  // threads; a connection stays on the thread that accepted it, so while other connections
  // share that thread the answering is handed to this pool with the connection suspended:
  // however the connections fall on those threads, as many requests are answered at once as
  // there are workers. A connection alone on its thread is answered there, which spares the
  // two thread hand-offs of a round trip, as long as another of those threads stays free:
  // a thread answering a long statement accepts nobody, so with a single thread, or with
  // all the others answering, the request goes to the pool as well.
  Workers workers_;
  // Logins are answered by threads of their own: a flood of password checks (each a costly
  // hash) waits in their queue and never before a session's calls.
  Workers loginWorkers_;
  // Delayed logins wait here with their connection suspended, holding no worker; the same
  // thread closes the connections late with their request head.
  DelayedTasks delayed_;
  LoginThrottle throttle_;
  int ioThreads_ = 1;
  std::atomic<int> inlineBusy_{0};
  MHD_Daemon* daemon_ = nullptr;
  quint16 port_ = 0;
  std::mutex mutex_;
  std::condition_variable idle_;
  int inFlight_ = 0;
  // The open connections' sockets and head deadlines (none while a request is served).
  struct Tracked {
    MHD_socket socket;
    std::optional<Clock::time_point> deadline;
  };
  std::mutex connectionsMutex_;
  std::unordered_map<MHD_Connection*, Tracked> connections_;
};

void HttpServerImpl::Start() {
  if (daemon_) return;
  sockaddr_storage storage{};
  const QByteArray address = options_.address.toLatin1();
  unsigned flags =
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ITC | MHD_USE_POLL | MHD_ALLOW_SUSPEND_RESUME;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.constData(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(options_.port);
  } else if (inet_pton(AF_INET6, address.constData(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(options_.port);
    flags |= MHD_USE_IPv6;
  } else {
    throw rtl::EDatabaseError(
        QStringLiteral("Dirección de escucha no válida: %1").arg(options_.address));
  }
  const bool tls = !options_.tlsCertPem.isEmpty() && !options_.tlsKeyPem.isEmpty();
  if (tls) flags |= MHD_USE_TLS;
  const int threads =
      options_.threads > 0 ? options_.threads : qMax(1, QThread::idealThreadCount());
  const int ioThreads = qBound(1, threads / 4, 4);
  ioThreads_ = ioThreads;

  std::vector<MHD_OptionItem> items{
      {MHD_OPTION_SOCK_ADDR, 0, &storage},
      {MHD_OPTION_THREAD_POOL_SIZE, ioThreads, nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, options_.connectionLimit, nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, options_.connectionTimeoutSeconds, nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&HttpServerImpl::OnCompleted), this},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&HttpServerImpl::OnConnection),
       this},
  };
  if (options_.connectionsPerAddress > 0)
    items.push_back({MHD_OPTION_PER_IP_CONNECTION_LIMIT, options_.connectionsPerAddress, nullptr});
  // The PEM texts stay in options_ for the daemon's life.
  if (tls) {
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, options_.tlsCertPem.data()});
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, options_.tlsKeyPem.data()});
  }
  items.push_back({MHD_OPTION_END, 0, nullptr});
  // The workers keep their database connections for the server's life.
  workers_.Start(threads);
  loginWorkers_.Start(std::max(2, threads / 4));
  delayed_.Start(std::chrono::milliseconds(250), [this] { CloseLateConnections(); });
  daemon_ = MHD_start_daemon(flags, options_.port, nullptr, nullptr, &HttpServerImpl::OnRequest,
                             this, MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
  if (!daemon_) {
    delayed_.Stop();
    loginWorkers_.Stop();
    workers_.Stop();
    throw rtl::EDatabaseError(
        QStringLiteral("No se pudo escuchar en %1:%2%3")
            .arg(options_.address)
            .arg(options_.port)
            .arg(tls ? QStringLiteral(" (revise el certificado y la clave)") : QString()));
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : options_.port;
}

void HttpServerImpl::Stop() {
  if (!daemon_) return;
  const MHD_socket listening = MHD_quiesce_daemon(daemon_);
  if (listening != MHD_INVALID_SOCKET) ::close(listening);
  {
    std::unique_lock lock(mutex_);
    if (!idle_.wait_for(lock, std::chrono::seconds(std::max(0, options_.stopGraceSeconds)),
                        [this] { return inFlight_ == 0; })) {
      Log(QStringLiteral("Deteniendo: %1 solicitudes siguen en curso tras %2 s; se cancelan")
              .arg(inFlight_)
              .arg(options_.stopGraceSeconds));
    }
  }
  // From here every statement running is cancelled and every new request refused at once;
  // the delayed logins and the workers' queue are answered, so no connection stays suspended.
  server_.InterruptStatements();
  delayed_.Stop();
  loginWorkers_.Stop();
  workers_.Stop();
  {
    // The answers just made (the cancellations among them) get a moment to be sent; what
    // is still uploading is not waited for.
    std::unique_lock lock(mutex_);
    idle_.wait_for(lock, std::chrono::seconds(2), [this] { return inFlight_ == 0; });
  }
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

MHD_Result HttpServerImpl::OnRequest(void* cls, MHD_Connection* connection, const char* url,
                                     const char* method, const char*, const char* uploadData,
                                     size_t* uploadSize, void** reqCls) {
  auto* self = static_cast<HttpServerImpl*>(cls);
  if (*reqCls == nullptr) {
    // The headers arrived: from here on the request counts as in flight.
    auto* upload = new Upload;
    upload->timer.start();
    *reqCls = upload;
    {
      std::lock_guard lock(self->mutex_);
      ++self->inFlight_;
    }
    // The head deadline keeps running over the body until its first bytes name an open
    // session: nobody unknown holds the connection by trickling a body either.
    return self->Begin(connection, url, method, upload);
  }
  return self->Answer(connection, url, method, uploadData, uploadSize,
                      static_cast<Upload*>(*reqCls));
}

void HttpServerImpl::OnCompleted(void* cls, MHD_Connection* connection, void** reqCls,
                                 MHD_RequestTerminationCode) {
  auto* self = static_cast<HttpServerImpl*>(cls);
  auto* upload = static_cast<Upload*>(*reqCls);
  if (!upload) return;
  delete upload;
  *reqCls = nullptr;
  // The next request's head is due within the header time from now.
  self->SetDeadline(connection,
                    Clock::now() + std::chrono::seconds(self->options_.headerTimeoutSeconds));
  std::lock_guard lock(self->mutex_);
  if (--self->inFlight_ == 0) self->idle_.notify_all();
}

void HttpServerImpl::OnConnection(void* cls, MHD_Connection* connection, void**,
                                  MHD_ConnectionNotificationCode code) {
  auto* self = static_cast<HttpServerImpl*>(cls);
  const bool started = code == MHD_CONNECTION_NOTIFY_STARTED;
  tConnectionsOnThread += started ? 1 : -1;
  std::lock_guard lock(self->connectionsMutex_);
  if (!started) {
    // libmicrohttpd closes the socket after this notice.
    self->connections_.erase(connection);
    return;
  }
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (!info) return;
  self->connections_[connection] = Tracked{
      info->connect_fd, Clock::now() + std::chrono::seconds(self->options_.headerTimeoutSeconds)};
}

void HttpServerImpl::SetDeadline(MHD_Connection* connection,
                                 std::optional<Clock::time_point> deadline) {
  std::lock_guard lock(connectionsMutex_);
  const auto it = connections_.find(connection);
  if (it != connections_.end()) it->second.deadline = deadline;
}

void HttpServerImpl::CloseLateConnections() {
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(connectionsMutex_);
  for (auto& [connection, tracked] : connections_) {
    if (!tracked.deadline || *tracked.deadline > now) continue;
    // The connection's thread sees the socket end and closes the connection; the socket
    // stays open (and so ours) until the closing notice, which waits for this lock.
    ::shutdown(tracked.socket, SHUT_RDWR);
    tracked.deadline.reset();
  }
}

MHD_Result HttpServerImpl::Begin(MHD_Connection* connection, const char* url, const char* method,
                                 Upload* upload) {
  if (std::strcmp(url, kPath) != 0 || std::strcmp(method, MHD_HTTP_METHOD_POST) != 0)
    return MHD_YES;  // answered once the body was dropped
  upload->address = ClientAddress(connection);
  if (!IsCbor(
          MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE))) {
    upload->refusedStatus = MHD_HTTP_UNSUPPORTED_MEDIA_TYPE;
    upload->refusal = FailureBody(
        QStringLiteral("Tipo de contenido no admitido: la solicitud debe ser application/cbor"));
    return MHD_YES;
  }
  if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                       MHD_HTTP_HEADER_CONTENT_LENGTH)) {
    bool ok = false;
    const qulonglong declared = QByteArray(length).trimmed().toULongLong(&ok);
    if (ok) upload->declared = std::size_t(declared);
    if (ok && declared > kMaxRequestBytes) {
      // Refused before a byte of it is read: nobody may make the server read that much.
      Log(QStringLiteral("POST %1 -> 413 (%2 bytes declarados)").arg(kPath).arg(declared));
      return Reply(connection, MHD_HTTP_CONTENT_TOO_LARGE,
                   FailureBody(QStringLiteral("La solicitud supera el tamaño máximo de %1 MiB")
                                   .arg(kMaxRequestBytes / (1024 * 1024))),
                   kCborType);
    }
  }
  return MHD_YES;
}

void HttpServerImpl::Receive(MHD_Connection* connection, Upload& upload, const char* data,
                             std::size_t size) {
  if (upload.tooLarge || upload.refusedStatus) return;
  if (!upload.startKnown) {
    // The kind and token sit in the first few hundred bytes.
    QByteArray first = upload.body;
    first.append(data, qsizetype(std::min<std::size_t>(size, 1024)));
    try {
      if (const std::optional<protocol::RequestStart> start = protocol::PeekRequestStart(first)) {
        upload.startKnown = true;
        upload.login = start->kind == protocol::MessageKind::Login;
        if (!upload.login && server_.HasSession(start->token)) {
          upload.limit = kMaxRequestBytes;
          SetDeadline(connection, std::nullopt);
        }
      }
    } catch (const protocol::DecodeError&) {
      upload.startKnown = true;  // no request: decoding refuses it, within the small limit
    }
    if (upload.startKnown && upload.declared && *upload.declared > upload.limit)
      upload.tooLarge = true;
  }
  if (upload.tooLarge || upload.body.size() + size > upload.limit) {
    // The rest of the body is read and dropped; nothing of it is kept.
    upload.tooLarge = true;
    upload.body = QByteArray();
    return;
  }
  upload.body.append(data, qsizetype(size));
}

MHD_Result HttpServerImpl::Answer(MHD_Connection* connection, const char* url, const char* method,
                                  const char* uploadData, size_t* uploadSize, Upload* upload) {
  const bool wrongPath = std::strcmp(url, kPath) != 0;
  const bool wrongMethod = std::strcmp(method, MHD_HTTP_METHOD_POST) != 0;
  if (wrongPath || wrongMethod) {
    // The answer waits for the end of the body, which is read and dropped.
    if (*uploadSize != 0) {
      *uploadSize = 0;
      return MHD_YES;
    }
    SetDeadline(connection, std::nullopt);
    const unsigned status = wrongPath ? MHD_HTTP_NOT_FOUND : MHD_HTTP_METHOD_NOT_ALLOWED;
    Log(QStringLiteral("%1 %2 -> %3")
            .arg(QString::fromLatin1(method), QString::fromUtf8(url).left(200))
            .arg(status));
    return Reply(connection, status, wrongPath ? "No encontrado\n" : "Use POST\n",
                 "text/plain; charset=utf-8");
  }
  if (*uploadSize != 0) {
    Receive(connection, *upload, uploadData, *uploadSize);
    *uploadSize = 0;
    return MHD_YES;
  }
  // The whole request is in: answering it is not bounded by the head deadline.
  SetDeadline(connection, std::nullopt);
  if (upload->refusedStatus) {
    Log(QStringLiteral("POST %1 -> %2").arg(kPath).arg(upload->refusedStatus));
    return Reply(connection, upload->refusedStatus, upload->refusal, kCborType);
  }
  if (upload->tooLarge) {
    const bool anonymous = upload->limit < kMaxRequestBytes;
    Log(QStringLiteral("POST %1 -> 413 (más de %2 bytes%3)")
            .arg(kPath)
            .arg(upload->limit)
            .arg(anonymous ? QStringLiteral(" sin sesión") : QString()));
    const QString message = anonymous
                                ? QStringLiteral(
                                      "La solicitud sin una sesión válida supera el tamaño máximo "
                                      "de %1 KiB")
                                      .arg(kMaxUnauthenticatedBytes / 1024)
                                : QStringLiteral("La solicitud supera el tamaño máximo de %1 MiB")
                                      .arg(kMaxRequestBytes / (1024 * 1024));
    return Reply(connection, MHD_HTTP_CONTENT_TOO_LARGE, FailureBody(message), kCborType);
  }
  if (!upload->dispatched) {
    upload->dispatched = true;
    if (upload->login && throttle_.Refused(upload->address)) {
      Log(QStringLiteral("login rechazado: demasiados intentos fallidos desde %1")
              .arg(upload->address));
      protocol::LoginResponse refused;
      refused.result = 1;
      refused.error = QStringLiteral(
          "Demasiados inicios de sesión fallidos desde este equipo: espere unos minutos antes "
          "de intentarlo de nuevo.");
      protocol::Response response;
      response.body = refused;
      return Reply(connection, MHD_HTTP_OK, protocol::EncodeResponse(response), kCborType);
    }
    const int delay = LoginDelay(*upload);
    if (delay > 0 &&
        Delay(connection, upload, delay, [connection] { MHD_suspend_connection(connection); })) {
      return MHD_YES;
    }
    if (Dispatch(connection, upload)) return MHD_YES;
  }
  return Reply(connection, MHD_HTTP_OK, upload->response, kCborType);
}

bool HttpServerImpl::Dispatch(MHD_Connection* connection, Upload* upload) {
  if (tConnectionsOnThread <= 1 && BeginInline()) {
    // Nobody else waits on this thread, and another one accepts.
    struct Turn {
      HttpServerImpl* server;
      ~Turn() { server->EndInline(); }
    } turn{this};
    Handle(*upload);
    return false;
  }
  // A worker answers it and resumes the connection, which calls this handler once more to
  // send the answer. A login that meanwhile became due for a delay (failures of its user
  // answered while it queued) goes to wait instead, its connection still suspended.
  Workers& workers = upload->login ? loginWorkers_ : workers_;
  if (workers.Submit(
          [this, connection, upload] {
            const int delay = LoginDelay(*upload);
            if (delay > 0 && Delay(connection, upload, delay)) return;
            Handle(*upload);
            MHD_resume_connection(connection);
          },
          [connection] { MHD_suspend_connection(connection); })) {
    return true;
  }
  // Stopping: the server refuses it at once.
  Handle(*upload);
  return false;
}

int HttpServerImpl::LoginDelay(const Upload& upload) {
  return upload.login ? server_.LoginDelay(upload.body) : 0;
}

bool HttpServerImpl::Delay(MHD_Connection* connection, Upload* upload, int delay,
                           const std::function<void()>& accepted) {
  return delayed_.Schedule(
      Clock::now() + std::chrono::milliseconds(delay),
      [this, connection, upload] { DelayOver(connection, upload); }, accepted);
}

void HttpServerImpl::DelayOver(MHD_Connection* connection, Upload* upload) {
  auto answer = [this, connection, upload] {
    Handle(*upload);
    MHD_resume_connection(connection);
  };
  if (!loginWorkers_.Submit(answer)) answer();
}

bool HttpServerImpl::BeginInline() {
  int busy = inlineBusy_.load();
  while (busy + 1 < ioThreads_) {
    if (inlineBusy_.compare_exchange_weak(busy, busy + 1)) return true;
  }
  return false;
}

void HttpServerImpl::Handle(Upload& upload) {
  const QString what = DescribeRequest(upload.body);
  server::RequestOrigin origin;
  origin.loginDelayServed = true;
  upload.response = server_.Handle(upload.body, origin);
  upload.body = QByteArray();
  if (upload.login) {
    try {
      const protocol::ResponseHead head = protocol::PeekResponse(upload.response);
      if (head.ok && head.kind == protocol::MessageKind::Login && head.loginResult == 1)
        throttle_.Failed(upload.address);
    } catch (const protocol::DecodeError&) {
    }
  }
  Log(QStringLiteral("%1 %2 ms %3")
          .arg(what)
          .arg(upload.timer.elapsed())
          .arg(DescribeResponse(upload.response)));
}

MHD_Result HttpServerImpl::Reply(MHD_Connection* connection, unsigned status,
                                 const QByteArray& body, const char* type) {
  MHD_Response* response = MHD_create_response_from_buffer(
      size_t(body.size()), const_cast<char*>(body.constData()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
  const MHD_Result queued = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return queued;
}

HttpServer::HttpServer(server::AppServer& server, HttpOptions options)
    : impl_(std::make_unique<HttpServerImpl>(server, std::move(options))) {}
HttpServer::~HttpServer() { Stop(); }
void HttpServer::Start() { impl_->Start(); }
quint16 HttpServer::Port() const { return impl_->Port(); }
void HttpServer::Stop() { impl_->Stop(); }

}  // namespace appserver
