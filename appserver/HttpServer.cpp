#include "appserver/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "appserver/RequestSummary.h"
#include "platform/rtl/Exceptions.h"
#include "protocol/Codec.h"
#include "protocol/Messages.h"
#include "server/AppServer.h"

namespace appserver {
namespace {

const char* const kPath = "/zentia";
const char* const kCborType = "application/cbor";

// One request between the handler's calls: the body as it arrives, then the answer a
// worker made while the connection was suspended.
struct Upload {
  QByteArray body;
  bool tooLarge = false;
  bool dispatched = false;
  QByteArray response;
  QElapsedTimer timer;
};

// Threads running queued jobs in order of arrival. Plain threads, joined at the end: a thread's
// own database connections close as it ends (its thread-local clean-up), and a join waits for
// that clean-up to finish.
class Workers {
 public:
  void Start(int count) {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Run(); });
  }
  void Submit(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }
  // Runs the jobs already queued, then ends and joins every thread.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }
  ~Workers() { Stop(); }

 private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// The connections open on this libmicrohttpd thread: a connection is accepted, served and
// closed on one thread.
thread_local int tConnectionsOnThread = 0;

}  // namespace

class HttpServerImpl {
 public:
  HttpServerImpl(server::AppServer& server, HttpOptions options)
      : server_(server), options_(std::move(options)) {}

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

  MHD_Result Answer(MHD_Connection* connection, const char* url, const char* method,
                    const char* uploadData, size_t* uploadSize, Upload* upload);
  // Answers the complete request body of `upload` into its response.
  void Handle(Upload& upload);
  // Takes a turn at answering on the connection's own thread: granted while another
  // libmicrohttpd thread stays free to accept and serve new connections. Released with
  // EndInline.
  bool BeginInline();
  void EndInline() { inlineBusy_.fetch_sub(1); }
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
  int ioThreads_ = 1;
  std::atomic<int> inlineBusy_{0};
  MHD_Daemon* daemon_ = nullptr;
  quint16 port_ = 0;
  std::mutex mutex_;
  std::condition_variable idle_;
  int inFlight_ = 0;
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
  // The PEM texts stay in options_ for the daemon's life.
  if (tls) {
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, options_.tlsCertPem.data()});
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, options_.tlsKeyPem.data()});
  }
  items.push_back({MHD_OPTION_END, 0, nullptr});
  // The workers keep their database connections for the server's life.
  workers_.Start(threads);
  daemon_ = MHD_start_daemon(flags, options_.port, nullptr, nullptr, &HttpServerImpl::OnRequest,
                             this, MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
  if (!daemon_) {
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
    idle_.wait(lock, [this] { return inFlight_ == 0; });
  }
  workers_.Stop();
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
    std::lock_guard lock(self->mutex_);
    ++self->inFlight_;
    return MHD_YES;
  }
  return self->Answer(connection, url, method, uploadData, uploadSize,
                      static_cast<Upload*>(*reqCls));
}

void HttpServerImpl::OnCompleted(void* cls, MHD_Connection*, void** reqCls,
                                 MHD_RequestTerminationCode) {
  auto* self = static_cast<HttpServerImpl*>(cls);
  auto* upload = static_cast<Upload*>(*reqCls);
  if (!upload) return;
  delete upload;
  *reqCls = nullptr;
  std::lock_guard lock(self->mutex_);
  if (--self->inFlight_ == 0) self->idle_.notify_all();
}

void HttpServerImpl::OnConnection(void*, MHD_Connection*, void**,
                                  MHD_ConnectionNotificationCode code) {
  tConnectionsOnThread += code == MHD_CONNECTION_NOTIFY_STARTED ? 1 : -1;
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
    const unsigned status = wrongPath ? MHD_HTTP_NOT_FOUND : MHD_HTTP_METHOD_NOT_ALLOWED;
    Log(QStringLiteral("%1 %2 -> %3")
            .arg(QString::fromLatin1(method), QString::fromUtf8(url).left(200))
            .arg(status));
    return Reply(connection, status, wrongPath ? "No encontrado\n" : "Use POST\n",
                 "text/plain; charset=utf-8");
  }
  if (*uploadSize != 0) {
    // Past the limit the rest of the body is read and dropped.
    if (!upload->tooLarge && upload->body.size() + *uploadSize > kMaxRequestBytes) {
      upload->tooLarge = true;
      upload->body = QByteArray();
    }
    if (!upload->tooLarge) upload->body.append(uploadData, qsizetype(*uploadSize));
    *uploadSize = 0;
    return MHD_YES;
  }
  if (upload->tooLarge) {
    Log(QStringLiteral("POST %1 -> 413 (más de %2 bytes)").arg(kPath).arg(kMaxRequestBytes));
    const QByteArray failure = protocol::EncodeResponse(
        protocol::Response::Failure(QStringLiteral("EDatabaseError"),
                                    QStringLiteral("La solicitud supera el tamaño máximo de %1 MiB")
                                        .arg(kMaxRequestBytes / (1024 * 1024))));
    return Reply(connection, MHD_HTTP_CONTENT_TOO_LARGE, failure, kCborType);
  }
  if (!upload->dispatched) {
    upload->dispatched = true;
    if (tConnectionsOnThread <= 1 && BeginInline()) {
      // Nobody else waits on this thread, and another one accepts.
      struct Turn {
        HttpServerImpl* server;
        ~Turn() { server->EndInline(); }
      } turn{this};
      Handle(*upload);
    } else {
      // A worker answers it and resumes the connection, which calls this handler once more
      // to send the answer.
      MHD_suspend_connection(connection);
      workers_.Submit([this, connection, upload] {
        Handle(*upload);
        MHD_resume_connection(connection);
      });
      return MHD_YES;
    }
  }
  return Reply(connection, MHD_HTTP_OK, upload->response, kCborType);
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
  upload.response = server_.Handle(upload.body);
  upload.body = QByteArray();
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
