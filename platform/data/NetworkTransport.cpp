/*
 * Sends each request as an HTTP POST through libcurl and returns the response body, turning a
 * failed transfer or an unexpected status into rtl::EDatabaseError with a Spanish reason. The
 * constructor builds the URL from the computer name once; Exchange then uses it with one curl
 * handle kept between calls. A mutex is held for the whole exchange, so threads sharing an object
 * take turns.
 */
#include "platform/data/NetworkTransport.h"

#include <curl/curl.h>

#include "platform/rtl/Exceptions.h"

namespace data {
namespace {

// Both placeholders are filled by one arg(computer_, reason) call, so a %2 inside the computer
// name stays as text instead of being replaced by the reason.
const char* const kUnreachable =
    "No fue posible comunicarse con el servidor de aplicaciones %1: %2";

// Unset, non-numeric, zero and negative values give the fallback: with fallback 10, "0" gives 10
// and "25" gives 25. Zero must not get through, because curl reads a total timeout of 0 as no
// limit.
int EnvSeconds(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

// curl may call this many times for one response, so it appends. Returning anything but the byte
// count received makes curl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
  return size * count;
}

// Why a transfer failed, in words the user can act on.
QString Reason(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return QStringLiteral("la conexión fue rechazada o el servidor no está en marcha");
    case CURLE_COULDNT_RESOLVE_HOST:
      return QStringLiteral("no se encontró el equipo");
    case CURLE_OPERATION_TIMEDOUT:
      return QStringLiteral("el servidor no respondió a tiempo");
    case CURLE_PEER_FAILED_VERIFICATION:
      return QStringLiteral("el certificado del servidor no es de confianza");
    case CURLE_SSL_CONNECT_ERROR:
      return QStringLiteral("no se pudo establecer la conexión segura");
    case CURLE_SSL_CACERT_BADFILE:
      return QStringLiteral("no se pudo leer el archivo de certificados de confianza");
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return QStringLiteral("se perdió la conexión");
    default:
      return QStringLiteral("error de red (%1)").arg(QString::fromUtf8(curl_easy_strerror(code)));
  }
}

}  // namespace

NetworkSettings NetworkSettings::FromEnvironment() {
  NetworkSettings s;
  s.connectTimeoutSeconds = EnvSeconds("ZENTIA_CONNECT_TIMEOUT", s.connectTimeoutSeconds);
  s.callTimeoutSeconds = EnvSeconds("ZENTIA_CALL_TIMEOUT", s.callTimeoutSeconds);
  s.caFile = qEnvironmentVariable("ZENTIA_CA_FILE");
  s.tls = qEnvironmentVariable("ZENTIA_TLS") == QLatin1String("1");
  return s;
}

NetworkTransport::NetworkTransport(const QString& computer, NetworkSettings settings)
    : computer_(computer.trimmed()), settings_(std::move(settings)) {
  // The static local runs curl_global_init once per process, before this class makes a handle,
  // even when several threads build transports.
  static const bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialized;
  QString hostPort = computer_;
  bool tls = settings_.tls;
  if (hostPort.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    tls = true;
    hostPort = hostPort.mid(8);
  } else if (hostPort.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
    hostPort = hostPort.mid(7);
  }
  while (hostPort.endsWith(QLatin1Char('/'))) hostPort.chop(1);
  // Only a host and a port: nothing from the computer name reaches the path or the query.
  if (hostPort.isEmpty() || hostPort.contains(QLatin1Char('/')) ||
      hostPort.contains(QLatin1Char('?')) || hostPort.contains(QLatin1Char('#')) ||
      hostPort.contains(QLatin1Char('@')) || hostPort.contains(QLatin1Char(' ')))
    Fail(QStringLiteral("el nombre del equipo no es válido"));
  url_ = (tls ? QStringLiteral("https://") : QStringLiteral("http://")) + hostPort +
         QStringLiteral("/zentia");
}

NetworkTransport::~NetworkTransport() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

void NetworkTransport::Fail(const QString& reason) const {
  throw rtl::EDatabaseError(QString::fromUtf8(kUnreachable).arg(computer_, reason));
}

QByteArray NetworkTransport::Exchange(const QByteArray& request) {
  std::lock_guard lock(mutex_);
  if (!handle_) {
    handle_ = curl_easy_init();
    if (!handle_) Fail(QStringLiteral("no se pudo preparar la conexión"));
  }
  CURL* curl = static_cast<CURL*>(handle_);
  const QByteArray url = url_.toUtf8();
  const QByteArray caFile = settings_.caFile.toLocal8Bit();
  QByteArray body;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/cbor");
  // An empty Expect header stops curl from asking for "100 Continue" and waiting before it sends a
  // larger body.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // curl does not copy the body: request must stay alive and unchanged until curl_easy_perform
  // returns.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.constData());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(settings_.connectTimeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(settings_.callTimeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // The handle outlives this call, so it must let go of the list before the list is freed. Both
  // steps come before Fail, which throws and would leak the list.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  // CURLE_OK means a response arrived, whatever its HTTP status, so the status is checked
  // separately.
  if (code != CURLE_OK) Fail(Reason(code));
  // 413 carries the server's own failure response; anything else but 200 is no answer.
  if (status != 200 && status != 413)
    Fail(QStringLiteral("el servidor respondió HTTP %1").arg(status));
  return body;
}

}  // namespace data
