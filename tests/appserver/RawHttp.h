#pragma once
// A plain HTTP/1.1 exchange over a loopback socket, so a test controls every byte (and the
// source address: any of 127.0.0.0/8, to play several clients from one machine).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <utility>

#include "protocol/Codec.h"
#include "protocol/Messages.h"

namespace testsupport {

class RawHttp {
 public:
  // Connects to 127.0.0.1:`port` from `source` (an IPv4 loopback address; null: the
  // system's choice). Every receive gives up after `timeoutMs`.
  explicit RawHttp(quint16 port, const char* source = nullptr, int timeoutMs = 30000) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (source) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      inet_pton(AF_INET, source, &from.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawHttp() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawHttp(const RawHttp&) = delete;
  RawHttp& operator=(const RawHttp&) = delete;

  bool Connected() const { return connected_; }
  // Sends every byte; false when the peer stopped taking them.
  bool Send(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += n;
    }
    return true;
  }
  // Reads to the end of the connection; returns the status and the body (0 without an
  // HTTP answer).
  std::pair<int, QByteArray> Receive() {
    QByteArray all;
    char buffer[65536];
    ssize_t n;
    while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) all.append(buffer, n);
    const qsizetype split = all.indexOf("\r\n\r\n");
    if (!all.startsWith("HTTP/1.1 ") || split < 0) return {0, all};
    return {all.mid(9, 3).toInt(), all.mid(split + 4)};
  }
  // Whether the server closed the connection within `waitMs` (nothing more to read).
  bool ClosedByPeer(int waitMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return false;
    char byte;
    return ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// The head of a request with a body of `length` bytes.
inline QByteArray Head(const char* method, const char* path, qsizetype length,
                       const char* type = "application/cbor") {
  return QByteArray(method) + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
         "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

inline QByteArray LoginBody(const QString& user, const QString& password) {
  protocol::LoginRequest login{{QString(), user, password, QString("D"), 0, QString("ZZaRadid"),
                                QString("127.0.0.1"), QString("DCOM")}};
  return protocol::EncodeRequest(protocol::Request{QString(), login});
}

// The token of a successful login response, or empty.
inline QString TokenOf(const QByteArray& body) {
  try {
    const protocol::Response r = protocol::DecodeResponse(body);
    const auto* login = std::get_if<protocol::LoginResponse>(&r.body);
    return r.ok && login && login->result != 1 ? login->token : QString();
  } catch (const protocol::DecodeError&) {
    return QString();
  }
}

// One request on a connection of its own from `source`: the HTTP status and the response
// (a failure response "sin respuesta" when none came).
inline std::pair<int, protocol::Response> Exchange(quint16 port, const protocol::Request& request,
                                                   const char* source = nullptr,
                                                   int timeoutMs = 30000) {
  RawHttp http(port, source, timeoutMs);
  const QByteArray body = protocol::EncodeRequest(request);
  http.Send(Head("POST", "/zentia", body.size()) + body);
  const auto [status, reply] = http.Receive();
  try {
    return {status, protocol::DecodeResponse(reply)};
  } catch (const protocol::DecodeError&) {
    return {status, protocol::Response::Failure("", "sin respuesta")};
  }
}

}  // namespace testsupport
